/*
 * Compares points coordinate by coordinate; the tolerance on x and y is relative, so it vanishes
 * where a's coordinate is 0.
 */
#include "geo/point.h"

#include <cmath>

namespace GEOLIB
{
namespace
{
constexpr double kSqrtDblMin = 1.4916681462400413e-154;
}

bool lexicographicLess(const Point& a, const Point& b)
{
    for (std::size_t i = 0; i < 2; ++i)
        if (std::fabs(a[i] - b[i]) > std::fabs(a[i]) * kSqrtDblMin)
            return a[i] < b[i];
    return a[2] < b[2];
}
}  // namespace GEOLIB
