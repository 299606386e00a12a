/*
 * Pins down how a point is written and read as text, that a point with an ID keeps both, and how
 * lexicographicLess orders points. The order is checked twice: a hand-made table covers its
 * tolerance and single axes, random pairs then compare it with the order of std::tuple.
 */
#include "geo/point.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace
{
using GEOLIB::lexicographicLess;
using GEOLIB::Point;

TEST(Point, CoordinatesWriteAndRead)
{
    const Point origin;
    EXPECT_EQ(origin[0], 0.0);
    EXPECT_EQ(origin[2], 0.0);
    Point p(1.5, -2.0, 3.0);
    p[2] = 4.0;
    std::ostringstream os;
    p.write(os);
    EXPECT_EQ(os.str(), "1.5 -2 4");

    std::istringstream is("7 8 9 x");
    Point q;
    q.read(is);
    EXPECT_EQ(q[1], 8.0);
    EXPECT_FALSE(is.fail());
    // The first read stopped before "x" with the stream still good; this one meets "x" where a
    // number is due, which sets failbit.
    q.read(is);
    EXPECT_TRUE(is.fail());

    const GEOLIB::PointWithID node(1, 2, 3, 42);
    EXPECT_EQ(node.getID(), 42u);
    EXPECT_EQ(node[1], 2.0);
}

TEST(LexicographicLess, OrderTable)
{
    const struct
    {
        Point a, b;
        bool less;
    } cases[] = {
        {{1, 5, 0}, {2, 0, 0}, true},
        {{2, 0, 0}, {1, 5, 0}, false},
        {{1, 2, 3}, {1, 2, 3}, false},
        {{0, 0, 1}, {0, 0, 0}, false},
        {{0, 0, 0}, {0, 0, 1}, true},
        {{1, 1, 9}, {1, 2, 0}, true},
        // a difference within |a.x| * sqrt(DBL_MIN) does not count
        {{1e300, 5, 0}, {1e300 * (1 + 1e-16), 0, 0}, false},
        {{0, 0, 0}, {1e-300, -1, 0}, true},  // a.x == 0: every difference counts
    };
    for (const auto& tc : cases)
        EXPECT_EQ(lexicographicLess(tc.a, tc.b), tc.less)
            << "(" << tc.a[0] << "," << tc.a[1] << "," << tc.a[2] << ") < (" << tc.b[0] << ","
            << tc.b[1] << "," << tc.b[2] << ")";
}

TEST(LexicographicLess, IsAStrictOrderOnRandomGridPoints)
{
    // Small integer coordinates: many ties per axis; compare with the plain
    // tuple order.
    std::mt19937 gen(1);
    // Five values per axis make a pair tie on x in about 400 of the 2000 rounds and on all three
    // axes in about 16, so later axes and equal points get tested too.
    std::uniform_int_distribution<int> dist(-2, 2);
    for (int n = 0; n < 2000; ++n)
    {
        const Point a(dist(gen), dist(gen), dist(gen));
        const Point b(dist(gen), dist(gen), dist(gen));
        const bool tuple_less = std::tie(a[0], a[1], a[2]) < std::tie(b[0], b[1], b[2]);
        ASSERT_EQ(lexicographicLess(a, b), tuple_less);
    }
}
}  // namespace
