#pragma once
// GEOLIB::Triangle: three point ids into a shared point vector (a, b, c in
// this order), with the length of its longest edge.

#include <cassert>
#include <cstddef>
#include <vector>

#include "geo/point.h"

namespace GEOLIB
{
class Triangle
{
public:
    // The ids must index the point vector, which outlives the triangle.
    Triangle(const std::vector<Point*>& pnt_vec, std::size_t pnt_a, std::size_t pnt_b,
             std::size_t pnt_c);

    // Point id i (0, 1, 2).
    std::size_t operator[](std::size_t i) const
    {
        assert(i < 3);
        return pnt_ids_[i];
    }
    const Point* getPoint(std::size_t i) const { return pnts_[(*this)[i]]; }
    bool isInitialised() const { return initialised_; }
    double getLongestEdge() const { return longest_edge_; }

    // MathLib::isPointInTriangle of p and the three corners with tolerance eps.
    bool containsPoint(const Point& p, double eps) const;

private:
    const std::vector<Point*>& pnts_;
    std::size_t pnt_ids_[3];
    bool initialised_ = false;
    double longest_edge_ = 0.0;
};
}  // namespace GEOLIB
