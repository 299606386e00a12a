/*
 * Checks how closed polylines are turned into triangulated surfaces and how those surfaces answer
 * point queries. A PointSet holds the shared point vector and surfaces refer to corners by index
 * into it, so the tests declare the set before the surface that uses it. Small shapes with answers
 * known by hand come first, then rings and height fields drawn from seeded generators. The grid
 * that speeds up containsPoint is compared with a plain search over the triangles, and its cell
 * counts are compared with worked numbers. Console output is captured because the progress and
 * error texts are part of the expected behaviour.
 */
#include "geo/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "geo/polyline.h"
#include "geo/surface_grid.h"
#include "tests/geo/point_set.h"
#include "tests/support/capture.h"

namespace
{
using GEOLIB::Point;
using GEOLIB::Surface;
using trx::test::Capture;
using trx::test::PointSet;

TEST(Triangle, CornersLongestEdgeAndContainment)
{
    PointSet set{{0, 0, 0}, {3, 0, 0}, {0, 4, 0}};
    const GEOLIB::Triangle t(set.pnts, 0, 1, 2);
    EXPECT_TRUE(t.isInitialised());
    EXPECT_EQ(t[1], 1u);
    EXPECT_EQ(t.getPoint(2), set.pnts[2]);
    // The legs along the axes are 3 and 4 long, so the longest edge is the hypotenuse, sqrt(9 +
    // 16) = 5.
    EXPECT_DOUBLE_EQ(t.getLongestEdge(), 5.0);
    // A point is inside while x / 3 + y / 4 stays at or below 1: (1, 1) gives 7 / 12, (3, 3) gives
    // 1.75.
    EXPECT_TRUE(t.containsPoint(Point(1, 1, 0), 1e-12));
    EXPECT_FALSE(t.containsPoint(Point(3, 3, 0), 1e-12));
}

TEST(CreateSurface, SquareGivesTwoTrianglesWithProgressLine)
{
    PointSet set{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::unique_ptr<Surface> sfc;
    // The ring is closed by naming its first id again at the end; without the second 0 it would be
    // refused as open.
    const auto r = Capture([&] { sfc = Surface::createSurface(set.polyline({0, 1, 2, 3, 0})); });
    EXPECT_EQ(r.out, "triangulation of surface: ... done - 2 triangles \n");
    ASSERT_TRUE(sfc);
    EXPECT_EQ(sfc->getNTriangles(), 2u);
    // The surface hands back the very vector of the set, not a copy, so the set has to outlive the
    // surface.
    EXPECT_EQ(&sfc->getPointVec(), &set.pnts);
    EXPECT_EQ(sfc->getAABB().getMaxPoint()[1], 1.0);
    EXPECT_TRUE(sfc->containsPoint(Point(0.3, 0.6, 0), 1e-12));
    EXPECT_FALSE(sfc->containsPoint(Point(0.3, 1.6, 0), 1e-12));
}

TEST(CreateSurface, RefusesOpenAndShortPolylines)
{
    PointSet set{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    std::unique_ptr<Surface> sfc;
    auto r = Capture([&] { sfc = Surface::createSurface(set.polyline({0, 1, 2})); });
    EXPECT_EQ(r.out, "Error in Surface::createSurface() - Polyline is not closed...\n");
    EXPECT_FALSE(sfc);
    // The ids 0, 0 form a closed polyline, so this gets past the check for open ones and reaches
    // the check for the number of points.
    r = Capture([&] { sfc = Surface::createSurface(set.polyline({0, 0})); });
    EXPECT_EQ(r.out,
              "Error in Surface::createSurface() - Polyline consists of less than three points and "
              "therefore cannot be triangulated...\n");
    EXPECT_FALSE(sfc);
    // For an empty polyline only the missing surface is checked, not the text that is printed.
    r = Capture([&] { sfc = Surface::createSurface(set.polyline({})); });
    EXPECT_FALSE(sfc);
}

TEST(CreateSurface, SelfIntersectingPolylineIsSplitAndTriangulated)
{
    PointSet set{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    std::unique_ptr<Surface> sfc;
    // The edges 0-1 and 2-3 cross at (1, 1), which is not one of the four given points. Each wing
    // is triangulated by itself, hence one progress line per wing.
    const auto r = Capture([&] { sfc = Surface::createSurface(set.polyline({0, 1, 2, 3, 0})); });
    EXPECT_EQ(r.out,
              "triangulation of surface: ... done - 1 triangles \n"
              "triangulation of surface: ... done - 1 triangles \n");
    ASSERT_TRUE(sfc);
    EXPECT_EQ(sfc->getNTriangles(), 2u);
    // The wings meet at (1, 1): one on the left, one on the right.
    EXPECT_TRUE(sfc->containsPoint(Point(0.5, 1, 0), 1e-12));
    EXPECT_TRUE(sfc->containsPoint(Point(1.5, 1, 0), 1e-12));
    EXPECT_FALSE(sfc->containsPoint(Point(1, 0.5, 0), 1e-12));  // between the wings
}

TEST(CreateSurface, RandomRingsAlwaysEnd)
{
    std::mt19937 gen(31);
    for (int round = 0; round < 200; ++round)
    {
        // Whole coordinates from 0 to 3 make coinciding points and collinear edges frequent, the
        // inputs on which a triangulation could loop forever. Odd rounds also draw z from 0 and 1,
        // so those rings need not be planar.
        PointSet set;
        const std::size_t n_points = 3 + gen() % 7;
        for (std::size_t i = 0; i < n_points; ++i)
            set.add(static_cast<double>(gen() % 4), static_cast<double>(gen() % 4),
                    round % 2 == 0 ? 0.0 : static_cast<double>(gen() % 2));
        std::vector<std::size_t> ids;
        // The bound is drawn anew at each check, so the length varies within a round, but it is at
        // least three ids. Neighbouring ids may be equal.
        for (std::size_t i = 0; i < 3 + gen() % 12; ++i)
            ids.push_back(gen() % n_points);
        ids.push_back(ids.front());
        std::unique_ptr<Surface> sfc;
        const auto r = Capture([&] { sfc = Surface::createSurface(set.polyline(ids)); });
        // An exit code would mean that the triangulation ended the program instead of returning.
        EXPECT_FALSE(r.exit_code.has_value());
        ASSERT_TRUE(sfc);
        // Corner ids are compared with the size of the vector after the call, so points added
        // during the triangulation count as valid.
        for (std::size_t t = 0; t < sfc->getNTriangles(); ++t)
            for (std::size_t c = 0; c < 3; ++c)
                ASSERT_LT((*(*sfc)[t])[c], set.pnts.size());
    }
}

TEST(Surface, AppendTriangleDropsTheGrid)
{
    PointSet set{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Surface sfc(set.pnts);
    EXPECT_FALSE(sfc.containsPoint(Point(0.5, 0.5, 0), 1e-12));  // empty surface
    ASSERT_TRUE(sfc.appendTriangle(0, 1, 2));
    EXPECT_FALSE(sfc.appendTriangle(0, 1, 4));  // id outside the point vector
    // The refused triangle must not leave anything behind: the count is still that of the one
    // accepted before.
    EXPECT_EQ(sfc.getNTriangles(), 1u);
    const Point upper_left(0.2, 0.8, 0);
    // The first triangle covers y <= x, so (0.2, 0.8) lies outside it. The query comes before the
    // second append on purpose: an answer still based on the state of this moment would miss the
    // new triangle.
    EXPECT_FALSE(sfc.containsPoint(upper_left, 1e-12));
    ASSERT_TRUE(sfc.appendTriangle(0, 2, 3));
    EXPECT_TRUE(sfc.containsPoint(upper_left, 1e-12));
    sfc.makeSurfaceGrid();
    EXPECT_TRUE(sfc.containsPoint(Point(0.8, 0.2, 0), 1e-12));
}

TEST(Surface, BoxToleranceDoesNotReachTheGrid)
{
    PointSet set{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Surface sfc(set.pnts);
    sfc.appendTriangle(0, 1, 2);
    sfc.appendTriangle(0, 2, 3);
    const Point below_min_x(-1e-4, 0.5, 0);
    EXPECT_TRUE(sfc.boxContains(below_min_x, 1e-3));
    // The same point and tolerance pass the box test but not this one. The grid starts exactly at
    // the smallest x, and a point below that has no cell in which triangles could be looked up.
    EXPECT_FALSE(sfc.containsPoint(below_min_x, 1e-3));
    EXPECT_FALSE(sfc.boxContains(Point(-1e-2, 0.5, 0), 1e-3));
}

// A height field over [0, 4] x [0, 3]: two triangles per unit square.
void HeightField(PointSet& set, Surface& sfc, std::mt19937& gen)
{
    std::uniform_real_distribution<double> height(-0.5, 0.5);
    const int nx = 5, ny = 4;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            set.add(i, j, height(gen));
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i)
        {
            // Points are stored row by row, so the set must be empty on entry for these ids to
            // fit. For i = 1, j = 2 the square has a = 11, b = 12, c = 17, d = 16, and the
            // diagonal a-c splits it.
            const std::size_t a = j * nx + i, b = a + 1, c = a + nx + 1, d = a + nx;
            sfc.appendTriangle(a, b, c);
            sfc.appendTriangle(a, c, d);
        }
}

TEST(SurfaceGrid, AgreesWithTestingEveryTriangle)
{
    std::mt19937 gen(9);
    for (const bool flat : {true, false})
    {
        PointSet set;
        Surface sfc(set.pnts);
        if (flat)
        {
            // A random TIN in the unit square at z = 0.
            std::uniform_real_distribution<double> coord(0.0, 1.0);
            for (int t = 0; t < 300; ++t)
            {
                const std::size_t a = set.add(coord(gen), coord(gen), 0);
                const std::size_t b = set.add(coord(gen), coord(gen), 0);
                const std::size_t c = set.add(coord(gen), coord(gen), 0);
                sfc.appendTriangle(a, b, c);
            }
        }
        else
        {
            HeightField(set, sfc, gen);
        }
        sfc.makeSurfaceGrid();
        // The ranges reach 0.2 past the height field in x and y, and past the heights in z, so
        // that some queries miss the surface or its box.
        std::uniform_real_distribution<double> qx(-0.2, 4.2), qy(-0.2, 3.2), qz(-0.6, 0.6);
        std::uniform_real_distribution<double> bary(0.0, 1.0);
        int hits = 0;
        for (int n = 0; n < 4000; ++n)
        {
            Point p;
            if (n % 2 == 0)
            {
                // A point on a random triangle.
                const GEOLIB::Triangle& t = *sfc[gen() % sfc.getNTriangles()];
                double s = bary(gen), u = bary(gen);
                // Pairs beyond the diagonal are folded back into the triangle: s = 0.7, u = 0.6
                // becomes 0.3, 0.4. Without this, points of the other half of the parallelogram
                // would be drawn.
                if (s + u > 1.0)
                {
                    s = 1.0 - s;
                    u = 1.0 - u;
                }
                for (std::size_t i = 0; i < 3; ++i)
                    p[i] = (*t.getPoint(0))[i] + s * ((*t.getPoint(1))[i] - (*t.getPoint(0))[i]) +
                           u * ((*t.getPoint(2))[i] - (*t.getPoint(0))[i]);
            }
            else
            {
                p = flat ? Point(qx(gen) / 4.0, qy(gen) / 3.0, 0)
                         : Point(qx(gen), qy(gen), qz(gen));
            }
            // The reference answer comes from testing triangle after triangle without the grid,
            // with the same tolerance as the query.
            bool expected = false;
            for (std::size_t t = 0; t < sfc.getNTriangles() && !expected; ++t)
                expected = sfc[t]->containsPoint(p, 1e-10);
            ASSERT_EQ(sfc.containsPoint(p, 1e-10), expected) << "flat " << flat << " query " << n;
            hits += expected;
        }
        // Even n, half of the 4000 queries, are built to lie on a triangle; random hits among the
        // odd ones can only add to the 2000.
        EXPECT_GE(hits, 2000);  // every point taken on a triangle is found
    }
}

TEST(SurfaceGrid, CellCounts)
{
    // dy / dx = 1000: ny is capped at ceil(100 * nx).
    PointSet set{{0, 0, 0}, {1, 0, 1}, {1, 1000, 0}, {0, 1000, 1}};
    Surface sfc(set.pnts);
    sfc.appendTriangle(0, 1, 2);
    sfc.appendTriangle(0, 2, 3);
    const GEOLIB::SurfaceGrid grid(sfc);
    EXPECT_EQ(grid.getCellCount(0), 1u);
    EXPECT_EQ(grid.getCellCount(1), 100u);
    EXPECT_EQ(grid.getCellCount(2), 1u);
    // The box grows at the max corner only.
    EXPECT_EQ(grid.getMinPoint()[1], 0.0);
    // The extent of 1000 grows by one millionth of itself, that is by 0.001.
    EXPECT_DOUBLE_EQ(grid.getMaxPoint()[1], 1000.001);

    // A flat surface (z = 0) of 2 triangles over 8 x 2: z is widened by
    // 0.0005 * 8 to each side (8 and 2 grow by 1e-6 relative), then nx = ceil((2 * 8^2 / (2 * 5 *
    // 0.008))^(1/3)) = ceil(11.7), ny = ceil(12 * 2 / 8), nz = ceil(12 * 0.008 / 8).
    PointSet flat{{0, 0, 0}, {8, 0, 0}, {8, 2, 0}, {0, 2, 0}};
    Surface plane(flat.pnts);
    plane.appendTriangle(0, 1, 2);
    plane.appendTriangle(0, 2, 3);
    const GEOLIB::SurfaceGrid flat_grid(plane);
    // Whether the widening takes 8 or the enlarged 8.000008 as its base changes the result by
    // 4e-9, which the tolerance of 1e-8 allows.
    EXPECT_NEAR(flat_grid.getMinPoint()[2], -0.004, 1e-8);
    EXPECT_EQ(flat_grid.getCellCount(0), 12u);
    EXPECT_EQ(flat_grid.getCellCount(1), 3u);
    EXPECT_EQ(flat_grid.getCellCount(2), 1u);
    // Each triangle's corner box spans the whole grid: every cell lists both.
    EXPECT_EQ(flat_grid.getTrianglesInCell(11, 0, 0).size(), 2u);
    // The valid indices in x are 0 to 11; an index past the end gives an empty list.
    EXPECT_EQ(flat_grid.getTrianglesInCell(12, 0, 0).size(), 0u);

    // Tiny (but not zero) extents in y and z would ask for billions of cells.
    PointSet thin{{0, 0, 0}, {1, 1e-15, 0}, {1, 0, 1e-15}};
    Surface needle(thin.pnts);
    needle.appendTriangle(0, 1, 2);
    const GEOLIB::SurfaceGrid needle_grid(needle);
    // The leading 1.0 makes the product a double, since an integer product of huge counts could
    // wrap around and slip below the limit.
    const double cells = 1.0 * needle_grid.getCellCount(0) * needle_grid.getCellCount(1) *
                         needle_grid.getCellCount(2);
    EXPECT_LE(cells, 8.0 + 20000.0);
}

TEST(SurfaceGrid, CornersOutsideTheGridAreReportedAndFiledInside)
{
    // A corner without a number cannot be placed in the grid.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PointSet set{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 0.5, 0}};
    Surface sfc(set.pnts);
    sfc.appendTriangle(0, 1, 2);
    sfc.appendTriangle(0, 1, 3);
    std::unique_ptr<GEOLIB::SurfaceGrid> grid;
    const auto r = Capture([&] { grid = std::make_unique<GEOLIB::SurfaceGrid>(sfc); });
    // One line is printed for the one corner that cannot be placed, and construction goes on: the
    // intact triangle is still found below.
    EXPECT_EQ(r.out, "error computing indices \n");
    EXPECT_TRUE(grid->pointOnSurface(Point(0.2, 0.2, 0), 1e-12));
    EXPECT_FALSE(grid->pointOnSurface(Point(nan, 0.2, 0), 1e-12));
    EXPECT_FALSE(grid->pointOnSurface(Point(5, 0.2, 0), 1e-12));
}

TEST(SurfaceGrid, SinglePointBoxHasOneUsableCell)
{
    // At the origin neither the enlargement nor the widening gives an extent.
    PointSet set{{0, 0, 0}};
    Surface sfc(set.pnts);
    sfc.appendTriangle(0, 0, 0);
    const GEOLIB::SurfaceGrid grid(sfc);
    EXPECT_EQ(grid.getCellCount(0), 1u);  // ceil(1 / 5)
    EXPECT_EQ(grid.getCellCount(1), 1u);
    EXPECT_EQ(grid.getCellCount(2), 1u);
    EXPECT_FALSE(grid.pointOnSurface(Point(0, 0, 0), 1.0));  // a degenerate triangle
    // The box has no extent, so this point is outside it, and the tolerance of 1.0 does not bring
    // it in.
    EXPECT_FALSE(grid.pointOnSurface(Point(0.5, 0, 0), 1.0));
}
}  // namespace
