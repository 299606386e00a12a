/*
 * Builds a triangle from three ids into a shared point vector and hands point tests to the MathLib
 * helper.
 */
#include "geo/triangle.h"

#include <algorithm>
#include <cmath>

#include "geo/geometric_helpers.h"

namespace GEOLIB
{
Triangle::Triangle(const std::vector<Point*>& pnt_vec, std::size_t pnt_a, std::size_t pnt_b,
                   std::size_t pnt_c)
    : pnts_(pnt_vec), pnt_ids_{pnt_a, pnt_b, pnt_c}, initialised_(true)
{
    const Point& a = *pnts_[pnt_a];
    const Point& b = *pnts_[pnt_b];
    const Point& c = *pnts_[pnt_c];
    // Comparing squares leaves a single root to take: sides 3, 4 and 5 give the maximum 25, so 5.
    // Points moved later do not update it.
    longest_edge_ =
        std::sqrt(std::max({MathLib::squaredDistance(a, b), MathLib::squaredDistance(b, c),
                            MathLib::squaredDistance(c, a)}));
}

bool Triangle::containsPoint(const Point& p, double eps) const
{
    return MathLib::isPointInTriangle(p, *getPoint(0), *getPoint(1), *getPoint(2), eps);
}
}  // namespace GEOLIB
