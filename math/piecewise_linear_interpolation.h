#pragma once
// Piecewise linear interpolation of values given at ascending supporting
// points (for example the cumulative lengths of a polyline), evaluated at
// other points (the distances of mesh nodes along it).
//
// A point equal to an inner support uses the interval on its left. A point
// outside [first support, last support] gets the value of the nearest end
// support. Supports and values must have the same, non-zero length
// (std::invalid_argument otherwise).

#include <vector>

namespace MathLib
{
class PiecewiseLinearInterpolation
{
public:
    // Empties `results` and appends one interpolated value per entry of
    // `points`, in order. The lists stay the caller's.
    PiecewiseLinearInterpolation(const std::vector<double>& supports,
                                 const std::vector<double>& values,
                                 const std::vector<double>& points, std::vector<double>& results);
    virtual ~PiecewiseLinearInterpolation() = default;

    // The interpolated value at x.
    double getValue(double x) const;

private:
    const std::vector<double>& supports_;
    const std::vector<double>& values_;
};
}  // namespace MathLib
