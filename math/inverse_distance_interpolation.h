#pragma once
// Inverse-distance weights between the places where values are wanted
// (points) and the places where they are known (stations), over the
// horizontal (x, y) distance; z is not used.
//
// Point and station types are pointers to objects indexed by coordinate
// ((*p)[0] is x, (*p)[1] is y). The weight of station j for point i is
// 1 / d^power with power 2; the value at a point is the weighted sum of the
// station values divided by the point's weight sum. A point that lies on a
// station (d not above the smallest normal double) takes that station's
// value: its weight there is 1 and every other weight of the point is 0
// (stations at the same place share the weight).

#include <cfloat>
#include <cmath>
#include <vector>

#include "math/mathlib_matrix.h"

namespace MathLib
{
template <typename PointPointer, typename StationPointer>
class InverseDistanceInterpolation
{
public:
    // Copies both lists (not the objects they point to) and computes the
    // weights.
    InverseDistanceInterpolation(const std::vector<PointPointer>& points,
                                 const std::vector<StationPointer>& stations)
        : points_(points),
          stations_(stations),
          weight_sums_(points.size(), 0.0),
          weights_(static_cast<unsigned>(points.size()), static_cast<unsigned>(stations.size()))
    {
        computeWeights();
    }
    virtual ~InverseDistanceInterpolation() = default;

    double getPower() const { return power_; }
    const std::vector<PointPointer>& getPoints() const { return points_; }
    const std::vector<StationPointer>& getStations() const { return stations_; }
    // Weight of station j for point i.
    double getWeight(unsigned i, unsigned j) const { return weights_(i, j); }
    // Sum of point i's weights over all stations.
    double getSumOfWeights(unsigned i) const { return weight_sums_[i]; }

private:
    void computeWeights()
    {
        const std::size_t n_stations = stations_.size();
        double* w = weights_.data();
        for (std::size_t i = 0; i < points_.size(); ++i, w += n_stations)
        {
            const double px = (*points_[i])[0];
            const double py = (*points_[i])[1];
            bool on_station = false;
            double sum = 0.0;
            for (std::size_t j = 0; j < n_stations; ++j)
            {
                const double dx = (*stations_[j])[0] - px;
                const double dy = (*stations_[j])[1] - py;
                const double d = std::sqrt(dx * dx + dy * dy);
                if (d <= DBL_MIN)
                {
                    if (!on_station)  // the first coincident station drops the others
                    {
                        std::fill(w, w + j, 0.0);
                        sum = 0.0;
                        on_station = true;
                    }
                    w[j] = 1.0;
                }
                else if (on_station)
                    w[j] = 0.0;
                else
                    w[j] = power_ == 2.0 ? 1.0 / (d * d) : 1.0 / std::pow(d, power_);
                sum += w[j];
            }
            weight_sums_[i] = sum;
        }
    }

    double power_ = 2.0;
    std::vector<PointPointer> points_;
    std::vector<StationPointer> stations_;
    std::vector<double> weight_sums_;
    MathLib::Matrix<double> weights_;
};
}  // namespace MathLib
