/*
 * Evaluates a piecewise linear curve at a list of points: the constructor checks the tables and
 * fills the results through getValue, which finds the interval by binary search. The object keeps
 * references to the supports and values, so both lists must outlive it for later getValue calls.
 */
#include "math/piecewise_linear_interpolation.h"

#include <algorithm>
#include <stdexcept>

namespace MathLib
{
PiecewiseLinearInterpolation::PiecewiseLinearInterpolation(const std::vector<double>& supports,
                                                           const std::vector<double>& values,
                                                           const std::vector<double>& points,
                                                           std::vector<double>& results)
    : supports_(supports), values_(values)
{
    if (supports.empty() || supports.size() != values.size())
        throw std::invalid_argument(
            "PiecewiseLinearInterpolation: supports and values must be non-empty lists of the "
            "same length");
    // Cleared only after the check, so a throw leaves the old results in place. The list must not
    // be one of the input lists, which would be emptied here.
    results.clear();
    results.reserve(points.size());
    for (const double x : points)
        results.push_back(getValue(x));
}

double PiecewiseLinearInterpolation::getValue(double x) const
{
    const std::size_t n = supports_.size();
    if (x <= supports_.front())
        return values_.front();
    if (x > supports_.back())
        return values_.back();
    // First k with supports[k] <= x <= supports[k + 1]: the support before the
    // first one at or beyond x.
    const std::size_t j =
        std::lower_bound(supports_.begin(), supports_.end(), x) - supports_.begin();
    if (j == 0 || j >= n)  // not a number
        return values_.back();
    const std::size_t k = j - 1;
    // The search gives supports[k] < x <= supports[k + 1], so the divisor is positive even with
    // repeated supports. With supports 0, 10, 20 and values 0, 5, 25, x = 15 gives k = 1, slope 2
    // and result 15.
    const double slope = (values_[k + 1] - values_[k]) / (supports_[k + 1] - supports_[k]);
    return values_[k] + slope * (x - supports_[k]);
}
}  // namespace MathLib
