/*
 * Checks a node grid by its cell counts, by the cells it assigns to points and by its nearest-node
 * answers. A test makes a Cloud, usually by passing a point function to MakeCloud, builds the grid
 * from the raw pointers in nodes, and queries it. BruteForceNearest scans the same nodes and
 * serves as the reference answer. The Cloud owns the nodes, so it has to stay alive as long as the
 * grid is queried. Random input comes from fixed seeds, so a failing case can be run again.
 */
#include "mesh/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mesh/mesh_node.h"
#include "tests/support/capture.h"

namespace
{
using MeshLib::CNode;
using NodeGrid = GEOLIB::Grid<CNode>;

// Target number of nodes per cell handed to the grid; the expected cell counts below divide by
// this same number.
constexpr std::size_t kPerCell = 511;

// Owns the nodes and lists them as raw pointers in the same order. Each node is a separate heap
// object, so its pointer stays valid when either vector grows or the Cloud is moved.
struct Cloud
{
    std::vector<std::unique_ptr<CNode>> owned;
    std::vector<CNode*> nodes;
    void Add(double x, double y, double z)
    {
        // The size is read before the push, so a node's index equals its position in both vectors,
        // starting at 0.
        owned.push_back(std::make_unique<CNode>(static_cast<int>(owned.size()), x, y, z));
        nodes.push_back(owned.back().get());
    }
};

// Cloud of n points p(i, random) for i = 0 .. n-1.
Cloud MakeCloud(std::size_t n,
                const std::function<std::array<double, 3>(std::size_t, std::mt19937&)>& p)
{
    // Each cloud starts the generator afresh, so its points depend only on n and the point
    // function, not on clouds made earlier.
    std::mt19937 random(12345);
    Cloud c;
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto xyz = p(i, random);
        c.Add(xyz[0], xyz[1], xyz[2]);
    }
    return c;
}

// Draws from the caller's generator and advances it. Used inside a braced list the draws run left
// to right, so x is drawn before y and y before z.
double Uniform(std::mt19937& r, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(r);
}

// Squared distance without a root. Both sides of the comparisons below go through this function,
// so two nodes at the same coordinates give exactly equal values and EXPECT_EQ on doubles is
// sound.
double SqrDistance(const CNode& n, const double* p)
{
    const double d[3] = {n.x - p[0], n.y - p[1], n.z - p[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Reference answer by full scan. The strict comparison keeps the earliest of equally near nodes;
// an empty cloud gives nullptr.
const CNode* BruteForceNearest(const Cloud& c, const double* p)
{
    const CNode* best = nullptr;
    double best_sqr = 0.0;
    for (const CNode* n : c.nodes)
        if (best == nullptr || SqrDistance(*n, p) < best_sqr)
        {
            best = n;
            best_sqr = SqrDistance(*n, p);
        }
    return best;
}

// The first factor is widened to size_t, so the whole product is computed in that type and does
// not wrap in a narrower one.
std::size_t CellProduct(const NodeGrid& g)
{
    const auto& c = g.getCellCounts();
    return std::size_t{c[0]} * c[1] * c[2];
}

// The box max after the enlargement (max + |max| 1e-6 for these clouds).
double Enlarged(double max)
{
    return max + std::fabs(max) * 1e-6;
}

TEST(NodeGrid, CellCountsOfPlanesAndLines)
{
    // z = 0 plane over [0, 4] x [0, 1]: nz = 1 and nx from sqrt(n dx / (511 dy)).
    const std::size_t n = 5000;
    const Cloud plane = MakeCloud(n,
                                  [](std::size_t i, std::mt19937& r) -> std::array<double, 3>
                                  {
                                      // The first two points pin the box to exactly [0, 4] x [0,
                                      // 1]. Random draws alone would stop a little short of the
                                      // corners and the expected counts could not be computed by
                                      // hand.
                                      if (i == 0)
                                          return {0, 0, 0};
                                      if (i == 1)
                                          return {4, 1, 0};
                                      return {Uniform(r, 0, 4), Uniform(r, 0, 1), 0};
                                  });
    const NodeGrid g(plane.nodes, kPerCell);
    // The box minimum is 0 on both axes, so the enlarged maximum is also the extent: 4.000004 and
    // 1.000001.
    const double dx = Enlarged(4.0);
    const double dy = Enlarged(1.0);
    const double nx = std::ceil(std::sqrt(n * dx / (kPerCell * dy)));
    EXPECT_EQ(g.getCellCounts()[0], nx);
    EXPECT_EQ(g.getCellCounts()[1], std::ceil(nx * dy / dx));
    EXPECT_EQ(g.getCellCounts()[2], 1u);
    EXPECT_EQ(g.getCellCounts()[0], 7u);  // by hand: ceil(sqrt(39.14)) = 7
    // 7 cells over a length of 4 give 7 / 4 = 1.75 cells over a length of 1, rounded up to 2.
    EXPECT_EQ(g.getCellCounts()[1], 2u);

    // Points on one axis: ceil(n / 511) cells along it.
    for (std::size_t axis = 0; axis < 3; ++axis)
    {
        // 2000 / 511 = 3.91, so 4 cells along the line and 1 on each of the flat axes.
        const Cloud line = MakeCloud(2000,
                                     [axis](std::size_t i, std::mt19937&)
                                     {
                                         std::array<double, 3> p{0, 0, 0};
                                         p[axis] = static_cast<double>(i);
                                         return p;
                                     });
        const NodeGrid lg(line.nodes, kPerCell);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(lg.getCellCounts()[i], i == axis ? 4u : 1u) << axis;
    }

    // A cube: (n dx dx / (511 dy dz))^(1/3) cells on each side.
    const Cloud cube = MakeCloud(10000,
                                 [](std::size_t i, std::mt19937& r) -> std::array<double, 3>
                                 {
                                     // Points 0 and 1 are (0, 0, 0) and (1, 1, 1), which fix the
                                     // box to the unit cube.
                                     if (i < 2)
                                         return {double(i), double(i), double(i)};
                                     return {Uniform(r, 0, 1), Uniform(r, 0, 1), Uniform(r, 0, 1)};
                                 });
    const NodeGrid cg(cube.nodes, kPerCell);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(cg.getCellCounts()[i], 3u);  // ceil(cbrt(19.57))
}

// Clouds for which the plain cell-count rule divides by zero or asks for an
// enormous grid still get at least one cell per axis and a bounded total.
TEST(NodeGrid, DegenerateCloudsGetBoundedCellCounts)
{
    // Each cloud has at least one extent that is zero or tiny against the others, or no real
    // extent at all.
    const struct
    {
        const char* name;
        std::function<std::array<double, 3>(std::size_t, std::mt19937&)> point;
    } clouds[] = {
        {"plane x = 0",
         [](std::size_t, std::mt19937& r) -> std::array<double, 3> {
             return {0, Uniform(r, 0, 1), Uniform(r, 0, 1)};
         }},
        {"plane z = 5",
         [](std::size_t, std::mt19937& r) -> std::array<double, 3> {
             // By the rule in Enlarged this plane gets a box 5e-6 thick, so the extent is tiny but
             // not zero.
             return {Uniform(r, 0, 1), Uniform(r, 0, 1), 5};
         }},
        {"line at y = 1e-9",
         [](std::size_t i, std::mt19937&) -> std::array<double, 3> {
             return {double(i), 1e-9, 0};
         }},
        {"thin slab",
         [](std::size_t, std::mt19937& r) -> std::array<double, 3> {
             return {Uniform(r, 0, 1e-12), Uniform(r, 0, 1), Uniform(r, 0, 1)};
         }},
        {"one point repeated",
         [](std::size_t, std::mt19937&) -> std::array<double, 3> {
             return {3, 3, 3};
         }},
    };
    for (const std::size_t n : {1u, 50u, 20000u})
        for (const auto& c : clouds)
        {
            const Cloud cloud = MakeCloud(n, c.point);
            const NodeGrid g(cloud.nodes, kPerCell);
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_GE(g.getCellCounts()[i], 1u) << c.name << " n " << n;
            // At most 4 cells per node, with a floor of 64 for small clouds: the limit is 64 for n
            // = 1, 200 for n = 50 and 80000 for n = 20000.
            EXPECT_LE(CellProduct(g), std::max<std::size_t>(4 * n, 64)) << c.name << " n " << n;
            std::mt19937 r(7);
            for (int q = 0; q < 200; ++q)
            {
                // The range reaches past the unit-sized clouds on both sides and, in z, past the
                // plane at 5.
                const double p[3] = {Uniform(r, -2, 3), Uniform(r, -2, 3), Uniform(r, -2, 7)};
                const CNode* found = g.getNearestPoint(p);
                ASSERT_NE(found, nullptr);
                // Distances are compared, not pointers, because several nodes can be equally near;
                // with one point repeated every node is a right answer.
                EXPECT_EQ(SqrDistance(*found, p), SqrDistance(*BruteForceNearest(cloud, p), p))
                    << c.name << " n " << n;
            }
        }
}

// The grid answers like a scan of all nodes, for random and degenerate
// clouds and for queries inside, outside and far away from the box.
TEST(NodeGrid, NearestNodeAgreesWithBruteForce)
{
    const struct
    {
        const char* name;
        std::size_t n;
        std::function<std::array<double, 3>(std::size_t, std::mt19937&)> point;
    } clouds[] = {
        {"random box", 6000,
         [](std::size_t, std::mt19937& r) -> std::array<double, 3> {
             return {Uniform(r, -1, 3), Uniform(r, 0, 1), Uniform(r, 10, 12)};
         }},
        {"plane z = 0", 6000,
         [](std::size_t, std::mt19937& r) -> std::array<double, 3> {
             return {Uniform(r, 0, 5), Uniform(r, 0, 2), 0};
         }},
        {"diagonal line", 3000,
         [](std::size_t, std::mt19937& r) -> std::array<double, 3>
         {
             // One draw serves all three coordinates, which keeps the point on the diagonal.
             const double t = Uniform(r, 0, 1);
             return {t, t, t};
         }},
        {"two far clusters", 4000,
         [](std::size_t i, std::mt19937& r) -> std::array<double, 3>
         {
             // Even indices fall near the origin and odd ones near (100, 100, 100), so the space
             // between holds no nodes and a search may have to cross it.
             const double o = i % 2 == 0 ? 0.0 : 100.0;
             return {o + Uniform(r, 0, 1), o + Uniform(r, 0, 1), o + Uniform(r, 0, 1)};
         }},
        {"integer lattice with duplicates", 4000,
         [](std::size_t i, std::mt19937&) -> std::array<double, 3> {
             // The lattice has 10 * 10 * 20 = 2000 sites for 4000 points, so node i and node i +
             // 2000 share a place.
             return {double(i % 10), double((i / 10) % 10), double((i / 100) % 20)};
         }},
    };
    for (const auto& c : clouds)
    {
        const Cloud cloud = MakeCloud(c.n, c.point);
        const NodeGrid g(cloud.nodes, kPerCell);
        const GEOLIB::Point& lo = g.getMinPoint();
        const GEOLIB::Point& hi = g.getMaxPoint();
        std::mt19937 r(99);
        for (int q = 0; q < 600; ++q)
        {
            double p[3];
            const double spread = q < 400 ? 0.1 : (q < 500 ? 3.0 : 1e4);  // inside, near, far
            for (std::size_t i = 0; i < 3; ++i)
            {
                // The added 1 keeps the query range open on a flat axis. For the plane z = 0 the
                // size is 1, so even the closest queries leave the plane by up to 0.1.
                const double size = hi[i] - lo[i] + 1.0;
                // With x in about [-1, 3] the size is 5, so a spread of 0.1 draws x from about
                // [-1.5, 3.5].
                p[i] = Uniform(r, lo[i] - spread * size, hi[i] + spread * size);
            }
            const CNode* found = g.getNearestPoint(p);
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(SqrDistance(*found, p), SqrDistance(*BruteForceNearest(cloud, p), p))
                << c.name << " query " << q << " (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
        }
        // Every node finds itself (or a duplicate at distance 0).
        for (std::size_t i = 0; i < cloud.nodes.size(); i += 37)
        {
            // The query copies the node's coordinates unchanged, so the distance has to be exactly
            // 0. The stride of 37 samples the cloud.
            const double p[3] = {cloud.nodes[i]->x, cloud.nodes[i]->y, cloud.nodes[i]->z};
            EXPECT_EQ(SqrDistance(*g.getNearestPoint(p), p), 0.0) << c.name;
        }
    }
}

TEST(NodeGrid, TiesGoToTheEarlierNodeAndFarQueriesToTheNearest)
{
    Cloud c;
    c.Add(0, 0, 0);
    c.Add(2, 0, 0);
    c.Add(1, 5, 0);
    const NodeGrid g(c.nodes, kPerCell);
    // At distance 1 from both the first and the second node.
    const double middle[3] = {1, 0, 0};
    EXPECT_EQ(g.getNearestPoint(middle), c.nodes[0]);

    Cloud reversed;
    reversed.Add(2, 0, 0);
    reversed.Add(0, 0, 0);
    const NodeGrid rg(reversed.nodes, kPerCell);
    // The same two places in the other order: the winner is now the node at x = 2, so list order
    // decides a tie and not the coordinate.
    EXPECT_EQ(rg.getNearestPoint(middle), reversed.nodes[0]);

    // Far beyond the box, nearer to the third node than to the first two.
    const double far[3] = {1, 1e6, 0};
    EXPECT_EQ(g.getNearestPoint(far), c.nodes[2]);
    // The squared distances to nodes 0 and 2 differ by about 2e9, while doubles near 1e18 are 128
    // apart, so the order survives rounding.
    const double far_side[3] = {-1e9, 1, 0};
    EXPECT_EQ(g.getNearestPoint(far_side), c.nodes[0]);
}

TEST(NodeGrid, QueryInAnEmptyBorderCellSearchesShells)
{
    // A corner node and a dense cluster at the opposite corner leave the
    // cells at grid coordinate 0 next to the corner empty.
    Cloud c = MakeCloud(10000,
                        [](std::size_t i, std::mt19937& r) -> std::array<double, 3>
                        {
                            // This single node stretches the box to the origin, far from the
                            // cluster in [9, 10].
                            if (i == 0)
                                return {0, 0, 0};
                            return {Uniform(r, 9, 10), Uniform(r, 9, 10), Uniform(r, 9, 10)};
                        });
    const NodeGrid g(c.nodes, kPerCell);
    // Cells are about 3.33 wide, so the corner node lies in cell (0, 0, 0) and the cluster in (2,
    // 2, 2).
    ASSERT_EQ(g.getCellCounts()[0], 3u);
    // Falls into cell (0, 2, 0), which holds neither the corner node nor the cluster.
    const double p[3] = {0, 9.5, 0.5};
    const auto cell = g.cellCoordinatesOf(p);
    EXPECT_EQ(cell[0], 0u);
    EXPECT_EQ(g.getCellPoints(cell).size(), 0u);
    // Pointers can be compared here since the answer is unique: the corner node is about 9.51 away
    // and the cluster at least 12.3.
    EXPECT_EQ(g.getNearestPoint(p), BruteForceNearest(c, p));
}

TEST(NodeGrid, EmptyGridAndCellsOfOutsidePoints)
{
    // Without nodes the grid still has one cell, and a query returns nullptr.
    const NodeGrid empty({}, kPerCell);
    const double p[3] = {1, 2, 3};
    EXPECT_EQ(empty.getNearestPoint(p), nullptr);
    EXPECT_EQ(CellProduct(empty), 1u);

    Cloud c = MakeCloud(2000,
                        [](std::size_t i, std::mt19937&) -> std::array<double, 3> {
                            return {double(i), 0, 0};
                        });
    const NodeGrid g(c.nodes, kPerCell);
    const double below[3] = {-5, 0, 0};
    const double above[3] = {1e9, 0, 0};
    // Converting a NaN to an integer is undefined in C++, so the expected cell 0 means the grid
    // has to settle this case before any conversion.
    const double nan[3] = {std::nan(""), 0, 0};
    EXPECT_EQ(g.cellCoordinatesOf(below)[0], 0u);
    EXPECT_EQ(g.cellCoordinatesOf(above)[0], 3u);
    EXPECT_EQ(g.cellCoordinatesOf(nan)[0], 0u);
    EXPECT_EQ(g.getNearestPoint(above), c.nodes.back());
    EXPECT_NE(g.getNearestPoint(nan), nullptr);  // ends with some node

    std::vector<CNode*> collected;
    const double at[3] = {600, 0, 0};
    // Four cells of 1999.002 / 4 = 499.75; the cube [500, 700] meets cell 1
    // only, which holds the nodes at 500 .. 999.
    g.collectPointsInCube(at, 100, collected);
    // Whole cells are collected: nodes 701 to 999 are included although they lie outside the cube.
    // The size is asserted first because front() needs a non-empty vector.
    ASSERT_EQ(collected.size(), 500u);
    EXPECT_EQ(collected.front(), c.nodes[500]);
    EXPECT_EQ(collected.back(), c.nodes[999]);
}

TEST(NodeGrid, NodeFiledOutsideItsCountIsReported)
{
    // A denormal extent makes the inverse cell size overflow; the node goes
    // to the last cell.
    Cloud c;
    c.Add(0, 0, 0);
    c.Add(1e-310, 0, 0);
    // Declared outside the lambda so that the grid built under Capture can still be inspected
    // afterwards.
    std::unique_ptr<NodeGrid> g;
    const auto r = trx::test::Capture([&] { g = std::make_unique<NodeGrid>(c.nodes, kPerCell); });
    EXPECT_EQ(r.out, "error computing indices \n");
    EXPECT_EQ(g->getCellPoints({0, 0, 0}).size(), 2u);
}

TEST(NodeGrid, MovedNodesAreMeasuredAfterRefresh)
{
    Cloud c = MakeCloud(1500,
                        [](std::size_t i, std::mt19937&) -> std::array<double, 3> {
                            return {double(i % 10), double(i / 10), 0};
                        });
    NodeGrid g(c.nodes, kPerCell);
    c.nodes[0]->z = 0.25;  // moves within its cell
    // Nodes are moved from outside, so the grid has to be told before the next query.
    g.refreshCoordinates();
    const double p[3] = {0, 0, 0.25};
    const CNode* found = g.getNearestPoint(p);
    ASSERT_EQ(found, c.nodes[0]);
}
}  // namespace
