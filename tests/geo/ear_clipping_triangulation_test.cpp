/*
 * Tests the ear clipping of closed rings into triangles. A test fills a PointSet, names a ring by
 * point ids, normally with the first id repeated at the end, and gets the triangles from
 * Triangulate(). Results are judged by count, area and corner ids, not by the order of the
 * triangles, so the clipping order may change without breaking a test. Simple rings of n corners
 * must give n - 2 triangles; for random crossing or degenerate rings it matters that the call
 * returns at all.
 */
#include "geo/ear_clipping_triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "math/vector3_helpers.h"
#include "tests/geo/point_set.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::PointSet;
using Ids = std::vector<std::size_t>;
using TriangleSet = std::set<std::set<std::size_t>>;

// The constructor does the work and fills the list it is given. The polygon is gone once the list
// is returned, yet Area() still reads the triangles' points, so these must not depend on the
// polygon.
std::list<GEOLIB::Triangle> Triangulate(PointSet& set, const Ids& ids)
{
    const GEOLIB::Polygon polygon(set.polyline(ids), false);
    std::list<GEOLIB::Triangle> triangles;
    const MathLib::EarClippingTriangulation triangulation(polygon, triangles);
    return triangles;
}

// Makes results comparable whatever the order of triangles and of corners within them. Equal
// triangles merge into one entry, so a count has to be checked on the list.
TriangleSet CornerSets(const std::list<GEOLIB::Triangle>& triangles)
{
    TriangleSet result;
    for (const auto& t : triangles)
        result.insert({t[0], t[1], t[2]});
    return result;
}

// Overlapping triangles count twice here, so an overlap shows up as too large an area.
double Area(const std::list<GEOLIB::Triangle>& triangles)
{
    double area = 0.0;
    for (const auto& t : triangles)
        area += MTriangleArea(t.getPoint(0)->getCoords(), t.getPoint(1)->getCoords(),
                              t.getPoint(2)->getCoords());
    return area;
}

// Area of a ring in the x-y plane by the shoelace formula.
double ShoelaceArea(const PointSet& set, const Ids& ids)
{
    // The pairs include the closing edge only because ids ends with its first id. For the unit
    // square the terms are 0, 1, 1, 0, giving 2 / 2 = 1; fabs makes clockwise rings count the
    // same.
    double twice = 0.0;
    for (std::size_t k = 0; k + 1 < ids.size(); ++k)
    {
        const GEOLIB::Point& p = *set.pnts[ids[k]];
        const GEOLIB::Point& q = *set.pnts[ids[k + 1]];
        twice += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(twice) / 2.0;
}

TEST(EarClipping, SquareGivesTwoTrianglesOverItsIds)
{
    // Point 0 is not on the ring, so an id and its position in the ring differ by one.
    PointSet set{{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const auto triangles = Triangulate(set, {1, 2, 3, 4, 1});
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_DOUBLE_EQ(Area(triangles), 1.0);
    for (const auto& t : triangles)
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NE(t[i], 0u);  // ids are the polygon's, not positions
}

TEST(EarClipping, BothOrientationsGiveTheSameTriangles)
{
    // An L-shaped ring, counter-clockwise, and the same ring clockwise.
    PointSet set{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    // The inner corner, point 3, is reflex and cannot be an ear at the start. Six corners give 4
    // triangles, and the area is 2 * 2 - 1 = 3.
    const auto ccw = Triangulate(set, {0, 1, 2, 3, 4, 5, 0});
    const auto cw = Triangulate(set, {5, 4, 3, 2, 1, 0, 5});
    EXPECT_EQ(ccw.size(), 4u);
    EXPECT_EQ(CornerSets(ccw), CornerSets(cw));
    EXPECT_DOUBLE_EQ(Area(ccw), 3.0);
}

TEST(EarClipping, CollinearVertexIsDropped)
{
    // Point 4 lies in the middle of the bottom edge.
    PointSet set{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 0, 0}};
    // Five corners would give three triangles; without point 4 it is two.
    const auto triangles = Triangulate(set, {0, 4, 1, 2, 3, 0});
    ASSERT_EQ(triangles.size(), 2u);
    for (const auto& t : triangles)
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NE(t[i], 4u);
    EXPECT_DOUBLE_EQ(Area(triangles), 4.0);
}

TEST(EarClipping, VerticalPolygonIsRotatedFirst)
{
    // A square in the plane x = 5 projects onto a line in x-y; only the
    // rotation into its own plane lets it be triangulated.
    PointSet set{{5, 0, 0}, {5, 1, 0}, {5, 1, 1}, {5, 0, 1}};
    const auto triangles = Triangulate(set, {0, 1, 2, 3, 0});
    EXPECT_EQ(triangles.size(), 2u);
    EXPECT_DOUBLE_EQ(Area(triangles), 1.0);
    PointSet flat{{0, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}};
    EXPECT_DOUBLE_EQ(Area(Triangulate(flat, {0, 1, 2, 3, 0})), 1.0);
}

TEST(EarClipping, RandomStarShapedPolygonsAreCoveredExactly)
{
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> radius(0.3, 1.0);
    for (int round = 0; round < 200; ++round)
    {
        const std::size_t n = 3 + gen() % 30;
        PointSet set;
        Ids ids;
        for (std::size_t k = 0; k < n; ++k)
        {
            // Each vertex stays 0.15 to 0.5 of a sector past the start of its own sector, so the
            // angles strictly increase and the ring cannot cross itself. Neighbours are at most
            // 1.35 sectors apart, 162 degrees for n = 3, which keeps the origin inside.
            const double angle = 2.0 * M_PI * (k + 0.5 * radius(gen)) / static_cast<double>(n);
            const double r = radius(gen);
            ids.push_back(set.add(r * std::cos(angle), r * std::sin(angle), 0.0));
        }
        ids.push_back(ids.front());
        // Odd rounds run clockwise, so both orientations are covered.
        if (round % 2 == 1)
            std::reverse(ids.begin(), ids.end());
        const auto triangles = Triangulate(set, ids);
        EXPECT_EQ(triangles.size(), n - 2) << "round " << round;
        EXPECT_NEAR(Area(triangles), ShoelaceArea(set, ids), 1e-12) << "round " << round;
    }
}

TEST(EarClipping, NonSimpleAndDegenerateRingsEnd)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> coord(0.0, 1.0);
    int out_of_ears = 0;
    for (int round = 0; round < 300; ++round)
    {
        PointSet set;
        const std::size_t n_points = 3 + gen() % 8;
        // Every third round draws from a 3 x 3 grid, which makes coinciding points and collinear
        // edges likely.
        for (std::size_t i = 0; i < n_points; ++i)
            if (round % 3 == 0)
                set.add(static_cast<double>(gen() % 3), static_cast<double>(gen() % 3), 0.0);
            else
                set.add(coord(gen), coord(gen), 0.0);
        // Ids may repeat, even side by side, so these rings can cross or touch themselves.
        Ids ids;
        for (std::size_t i = 0; i < 3 + gen() % 15; ++i)
            ids.push_back(gen() % n_points);
        ids.push_back(ids.front());
        const auto r = trx::test::Capture([&] { Triangulate(set, ids); });
        // An empty exit code means that the triangulation returned instead of ending the program.
        EXPECT_FALSE(r.exit_code.has_value());
        if (!r.err.empty())
        {
            // rfind with position 0 tests only the start of the text, since the message goes on
            // after this prefix.
            EXPECT_EQ(r.err.rfind("Warning: ear clipping found no ear among ", 0), 0u) << r.err;
            ++out_of_ears;
        }
    }
    EXPECT_GT(out_of_ears, 0);  // the stop for rings without ears was reached
    // Fewer than three points and all-collinear rings give nothing.
    PointSet line{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
    EXPECT_TRUE(Triangulate(line, {0, 1, 2, 3, 0}).empty());
    EXPECT_TRUE(Triangulate(line, {0, 1, 0}).empty());
    EXPECT_TRUE(Triangulate(line, {0}).empty());
    EXPECT_TRUE(Triangulate(line, {}).empty());
}
}  // namespace
