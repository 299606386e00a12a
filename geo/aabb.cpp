/*
 * Grows a box one coordinate at a time and tests points against it with a tolerance.
 */
#include "geo/aabb.h"

#include <cfloat>
#include <cmath>

namespace GEOLIB
{
AABB::AABB() : min_pnt_(DBL_MAX, DBL_MAX, DBL_MAX), max_pnt_(-DBL_MAX, -DBL_MAX, -DBL_MAX) {}

void AABB::update(double x, double y, double z)
{
    const double coords[3] = {x, y, z};
    for (std::size_t i = 0; i < 3; ++i)
    {
        if (coords[i] < min_pnt_[i])
            min_pnt_[i] = coords[i];
        // Not an else branch: the first point of an empty box is both its new minimum and its new
        // maximum.
        if (coords[i] > max_pnt_[i])
            max_pnt_[i] = coords[i];
    }
}

bool AABB::containsPoint(const double* coords, double eps) const
{
    for (std::size_t i = 0; i < 3; ++i)
    {
        const double v = coords[i];
        const bool inside = min_pnt_[i] <= v && v <= max_pnt_[i];
        if (!inside && !(std::fabs(min_pnt_[i] - v) < eps) && !(std::fabs(v - max_pnt_[i]) < eps))
            return false;
    }
    return true;
}
}  // namespace GEOLIB
