/*
 * Tests an axis-aligned box that starts inverted, with its minimum at DBL_MAX and its maximum at
 * -DBL_MAX, so that the first update sets both ends, and that then answers containment with a
 * tolerance.
 */
#include "geo/aabb.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
using GEOLIB::AABB;
using GEOLIB::Point;

TEST(AABB, NewBoxIsEmptyUntilTheFirstUpdate)
{
    AABB box;
    EXPECT_EQ(box.getMinPoint()[0], DBL_MAX);
    EXPECT_EQ(box.getMaxPoint()[2], -DBL_MAX);
    // Even 1e300 is tiny beside DBL_MAX (about 1.8e308), so no such tolerance lets a point into an
    // empty box.
    for (const double eps : {0.0, 1.0, 1e300})
        EXPECT_FALSE(box.containsPoint(Point(0, 0, 0), eps)) << eps;

    const Point p(1, -2, 3);
    box.update(p);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(box.getMinPoint()[i], p[i]);
        EXPECT_EQ(box.getMaxPoint()[i], p[i]);
    }
    EXPECT_TRUE(box.containsPoint(p, 0.0));
}

TEST(AABB, ClosedBoxWithTolerance)
{
    AABB box;
    box.update(0, 0, 0);
    box.update(1, 2, 3);
    EXPECT_EQ(box.getMinPoint()[1], 0.0);
    EXPECT_EQ(box.getMaxPoint()[1], 2.0);
    // All three coordinates must lie within the box widened by eps on both sides: with eps 0.001
    // the upper x limit is 1.001, which admits 1.0005 but not 1.002.
    const struct
    {
        Point p;
        double eps;
        bool inside;
    } cases[] = {
        {{0, 0, 0}, 0.0, true},          // corner, closed box
        {{1, 2, 3}, 0.0, true},          // opposite corner
        {{0.5, 1, 1.5}, 0.0, true},      // interior
        {{1.0005, 1, 1}, 0.001, true},   // outside a face by less than eps
        {{-0.0005, 1, 1}, 0.001, true},  // outside the other face by less than eps
        {{1.002, 1, 1}, 0.001, false},  {{0.5, 1, 3.0005}, 0.0, false},
        {{0.5, -1, 1}, 0.5, false},  // only one coordinate fails
    };
    for (const auto& tc : cases)
        EXPECT_EQ(box.containsPoint(tc.p, tc.eps), tc.inside)
            << tc.p[0] << " " << tc.p[1] << " " << tc.p[2] << " eps " << tc.eps;
}
}  // namespace
