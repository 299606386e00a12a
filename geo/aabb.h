#pragma once
// GEOLIB::AABB: axis-aligned bounding box of points.
//
// A new box is empty: min is (DBL_MAX, DBL_MAX, DBL_MAX) and max its
// negative, so the first update sets both corners to that point. The box is
// the base of the search grids (node grid, surface grid), which may move its
// corners.

#include "geo/point.h"

namespace GEOLIB
{
class AABB
{
public:
    AABB();

    // Grows the box to hold the point.
    void update(const Point& p) { update(p[0], p[1], p[2]); }
    void update(double x, double y, double z);

    // True when each coordinate v passes: min <= v <= max, or |min - v| < eps,
    // or |v - max| < eps.
    bool containsPoint(const Point& p, double eps) const
    {
        return containsPoint(p.getCoords(), eps);
    }
    bool containsPoint(const double* coords, double eps) const;

    const Point& getMinPoint() const { return min_pnt_; }
    const Point& getMaxPoint() const { return max_pnt_; }

protected:
    Point min_pnt_;
    Point max_pnt_;
};
}  // namespace GEOLIB
