/*
 * Checks that a polyline keeps its ids and cumulative lengths in step while points are appended or
 * inserted, that it refuses bad positions and ids, and what the self-intersection search reports.
 * A polyline stores ids into the point vector of a PointSet, so the set must outlive the lines
 * made from it.
 */
#include "geo/polyline.h"

#include <gtest/gtest.h>

#include "tests/geo/point_set.h"

namespace
{
using trx::test::PointSet;

// Entry k is the distance along the line from its first point to point k, so the list starts with
// 0.
std::vector<double> Lengths(const GEOLIB::Polyline& ply)
{
    std::vector<double> lengths;
    for (std::size_t k = 0; k < ply.getNumberOfPoints(); ++k)
        lengths.push_back(ply.getLength(k));
    return lengths;
}

TEST(Polyline, CumulativeLengthsAndCopies)
{
    PointSet set{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {1, 0, 0}, {-2, 0, 0}};
    GEOLIB::Polyline empty(set.pnts);
    EXPECT_EQ(empty.getNumberOfPoints(), 0u);
    EXPECT_EQ(empty.getLength(0), 0.0);
    EXPECT_FALSE(empty.isClosed());

    GEOLIB::Polyline ply = set.polyline({0, 1, 2});
    EXPECT_EQ(Lengths(ply), (std::vector<double>{0, 3, 7}));
    const GEOLIB::Polyline copy(ply);
    EXPECT_EQ(Lengths(copy), (std::vector<double>{0, 3, 7}));
    EXPECT_EQ(copy.getPoint(2), set.pnts[2]);
    // A copy shares the point vector; only ids and lengths are its own, which is why the inserts
    // below leave ply unchanged.
    EXPECT_EQ(&copy.getPointsVec(), &set.pnts);

    GEOLIB::Polyline middle(ply);
    ASSERT_TRUE(middle.insertPoint(1, 3));  // (1, 0, 0) on the first segment
    EXPECT_EQ(trx::test::IdsOf(middle), (std::vector<std::size_t>{0, 3, 1, 2}));
    // The new point splits the segment of length 3 into 1 and 2, so the lengths behind it stay.
    EXPECT_EQ(Lengths(middle), (std::vector<double>{0, 1, 3, 7}));

    GEOLIB::Polyline front(ply);
    ASSERT_TRUE(front.insertPoint(0, 4));  // (-2, 0, 0), 2 away from the first point
    // The new first segment shifts every later length by 2: 3 becomes 5 and 7 becomes 9.
    EXPECT_EQ(Lengths(front), (std::vector<double>{0, 2, 5, 9}));

    GEOLIB::Polyline back(ply);
    // Position 3 equals the number of points and is still valid. The way from (3, 4, 0) back to
    // (0, 0, 0) is 5 long, so 7 grows to 12.
    ASSERT_TRUE(back.insertPoint(3, 0));  // at the end: closes it
    EXPECT_EQ(Lengths(back), (std::vector<double>{0, 3, 7, 12}));
    EXPECT_TRUE(back.isClosed());
    EXPECT_FALSE(ply.isClosed());
}

TEST(Polyline, RefusesPositionsAndIdsOutOfRange)
{
    PointSet set{{0, 0, 0}, {1, 0, 0}};
    GEOLIB::Polyline ply = set.polyline({0, 1});
    EXPECT_FALSE(ply.addPoint(2));
    EXPECT_FALSE(ply.insertPoint(3, 0));
    EXPECT_FALSE(ply.insertPoint(0, 7));
    EXPECT_EQ(ply.getNumberOfPoints(), 2u);
    EXPECT_EQ(Lengths(ply), (std::vector<double>{0, 1}));
}

TEST(Polyline, FindSelfIntersection)
{
    // Bow-tie: segment 0 (0,0)-(2,2) crosses segment 2 (2,0)-(0,2) at (1,1).
    PointSet set{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    // Neither start value is a segment index of this ring, so the checks below fail unless the
    // call sets both.
    std::size_t i = 9, j = 9;
    GEOLIB::Point s;
    ASSERT_TRUE(GEOLIB::Polyline::findSelfIntersection(set.polyline({0, 1, 2, 3, 0}), i, j, s));
    EXPECT_EQ(i, 0u);
    EXPECT_EQ(j, 2u);
    EXPECT_DOUBLE_EQ(s[0], 1.0);
    EXPECT_DOUBLE_EQ(s[1], 1.0);

    // A closed square: its first and last segments meet only at the closing point.
    PointSet square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_FALSE(GEOLIB::Polyline::findSelfIntersection(square.polyline({0, 1, 2, 3, 0}), i, j, s));
    // Too short to intersect itself.
    EXPECT_FALSE(GEOLIB::Polyline::findSelfIntersection(square.polyline({0, 1, 2}), i, j, s));
    EXPECT_FALSE(GEOLIB::Polyline::findSelfIntersection(square.polyline({}), i, j, s));
}
}  // namespace
