#include "geo/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "tests/geo/point_set.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::IdsOf;
using trx::test::PointSet;
using Ids = std::vector<std::size_t>;

// The ring of a closed id list as a set of its distinct ids.
std::set<std::size_t> RingSet(const GEOLIB::Polyline& ply)
{
    const Ids ids = IdsOf(ply);
    return {ids.begin(), ids.end()};
}

TEST(Polygon, InitialiseMakesRingsClockwise)
{
    PointSet set{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const GEOLIB::Polygon ccw(set.polyline({0, 1, 2, 3, 0}));
    EXPECT_EQ(IdsOf(ccw), (Ids{0, 3, 2, 1, 0}));
    // The lengths follow the reversed order.
    EXPECT_EQ(ccw.getLength(1), 1.0);
    EXPECT_EQ(ccw.getLength(4), 4.0);
    const GEOLIB::Polygon cw(set.polyline({0, 3, 2, 1, 0}));
    EXPECT_EQ(IdsOf(cw), (Ids{0, 3, 2, 1, 0}));
    EXPECT_EQ(cw.getBoundingBox().getMinPoint()[0], 0.0);
    EXPECT_EQ(cw.getBoundingBox().getMaxPoint()[1], 1.0);

    // The same ring standing upright in the plane y = 0 (seen from -y).
    PointSet upright{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    const GEOLIB::Polygon vertical(upright.polyline({0, 1, 2, 3, 0}));
    EXPECT_EQ(vertical.getNumberOfPoints(), 5u);
}

TEST(Polygon, OrientationIsJudgedAtTheTopmostOfTheLeftmostVertices)
{
    // A(0,0) D(0,-1) C(2,2) B(0,2): counter-clockwise. The leftmost vertices
    // are A, D and B; at B (largest y) the ring turns counter-clockwise, at A
    // it runs straight on.
    PointSet set{{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {0, -1, 0}};
    const GEOLIB::Polygon p(set.polyline({0, 3, 2, 1, 0}));
    EXPECT_EQ(IdsOf(p), (Ids{0, 1, 2, 3, 0}));
}

TEST(Polygon, OpenPolylineIsReported)
{
    PointSet set{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    std::unique_ptr<GEOLIB::Polygon> p;
    const auto r = Capture([&] { p = std::make_unique<GEOLIB::Polygon>(set.polyline({0, 1, 2})); });
    EXPECT_EQ(r.err, "ERROR in Polygon::initialise() - base polyline is not closed\n");
    EXPECT_EQ(IdsOf(*p), (Ids{0, 1, 2}));
    EXPECT_EQ(p->getBoundingBox().getMinPoint()[0], DBL_MAX);  // empty box
}

TEST(SimplePolygons, SimplePolygonIsItsOwnList)
{
    PointSet set{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    GEOLIB::Polygon p(set.polyline({0, 1, 2, 3, 0}));
    const auto& uncomputed = p.getSimplePolygons();
    ASSERT_EQ(uncomputed.size(), 1u);
    EXPECT_EQ(uncomputed.front(), &p);

    GEOLIB::Polygon q(set.polyline({0, 1, 2, 3, 0}));
    q.computeSimplePolygons();
    ASSERT_EQ(q.getSimplePolygons().size(), 1u);
    EXPECT_EQ(q.getSimplePolygons().front(), &q);
    EXPECT_EQ(set.pnts.size(), 4u);
}

TEST(SimplePolygons, FigureEightSplitsAtTheSharedPoint)
{
    // Two triangles touching at point 0; with and without a repeated closing id.
    for (const Ids& ids : {Ids{0, 1, 2, 0, 3, 4, 0}, Ids{0, 1, 2, 0, 3, 4, 0, 0}})
    {
        PointSet set{{0, 0, 0}, {1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}};
        GEOLIB::Polygon p(set.polyline(ids));
        p.computeSimplePolygons();
        const auto& parts = p.getSimplePolygons();
        ASSERT_EQ(parts.size(), 2u) << ids.size() << " ids";
        std::set<std::set<std::size_t>> rings;
        for (const GEOLIB::Polygon* part : parts)
        {
            EXPECT_TRUE(part->isClosed());
            EXPECT_EQ(part->getNumberOfPoints(), 4u);
            rings.insert(RingSet(*part));
        }
        EXPECT_EQ(rings, (std::set<std::set<std::size_t>>{{0, 1, 2}, {0, 3, 4}}));
        EXPECT_EQ(set.pnts.size(), 5u);  // no point was added
    }
}

TEST(SimplePolygons, BowTieSplitsAtTheCrossing)
{
    PointSet set{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    GEOLIB::Polygon p(set.polyline({0, 1, 2, 3, 0}));
    p.computeSimplePolygons();
    ASSERT_EQ(set.pnts.size(), 5u);
    EXPECT_DOUBLE_EQ((*set.pnts[4])[0], 1.0);
    EXPECT_DOUBLE_EQ((*set.pnts[4])[1], 1.0);
    const auto& parts = p.getSimplePolygons();
    ASSERT_EQ(parts.size(), 2u);
    std::set<std::set<std::size_t>> rings;
    for (const GEOLIB::Polygon* part : parts)
    {
        EXPECT_EQ(part->getNumberOfPoints(), 4u);
        rings.insert(RingSet(*part));
    }
    EXPECT_EQ(rings, (std::set<std::set<std::size_t>>{{0, 3, 4}, {1, 2, 4}}));
}

TEST(SimplePolygons, DegenerateRingsEndWithSimplePieces)
{
    // Random rings over few points: repeated points, crossings, collinear runs
    // and spikes. Splitting must end, and every piece must be simple and closed.
    std::mt19937 gen(12);
    for (int round = 0; round < 600; ++round)
    {
        PointSet set;
        // Points on a 4 x 4 lattice (many collinear and repeated), or anywhere.
        const bool lattice = round % 2 == 0;
        std::uniform_int_distribution<int> coord(0, 3);
        std::uniform_real_distribution<double> real(0.0, 3.0);
        const std::size_t n_points = 3 + gen() % 6;
        for (std::size_t i = 0; i < n_points; ++i)
            if (lattice)
                set.add(coord(gen), coord(gen), 0);
            else
                set.add(real(gen), real(gen), 0);
        Ids ids;
        const std::size_t n_ids = 3 + gen() % 25;
        for (std::size_t i = 0; i < n_ids; ++i)
            ids.push_back(gen() % n_points);
        ids.push_back(ids.front());
        GEOLIB::Polygon p(set.polyline(ids));
        p.computeSimplePolygons();
        for (const GEOLIB::Polygon* part : p.getSimplePolygons())
        {
            ASSERT_TRUE(part->isClosed());
            ASSERT_GE(part->getNumberOfPoints(), 4u);
            std::size_t i = 0, j = 0;
            GEOLIB::Point s;
            ASSERT_FALSE(GEOLIB::Polyline::findSelfIntersection(*part, i, j, s))
                << "round " << round;
        }
    }

    // A ring made only of spikes has no area and no simple polygon.
    PointSet set{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    GEOLIB::Polygon spikes(set.polyline({0, 1, 0, 2, 0}));
    spikes.computeSimplePolygons();
    EXPECT_TRUE(spikes.getSimplePolygons().empty());
}
}  // namespace
