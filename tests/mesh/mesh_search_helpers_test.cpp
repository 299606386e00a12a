/*
 * Checks the geometric helpers of a mesh on small hand-made examples: the search length derived
 * from edge lengths, the cached nodes along a polyline, the surface area belonging to each node,
 * and the sorting of nodes into vertical columns. The meshes are put together directly from nodes,
 * edges and elements without grid construction, so each builder fills in the fields its helper
 * reads. Expected values are worked out by hand from the coordinates.
 */
#include "mesh/mesh_search_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geo/polyline.h"
#include "mesh/fem_mesh.h"
#include "mesh/polyline_node_cache.h"
#include "tests/support/capture.h"

namespace
{
using MeshLib::CEdge;
using MeshLib::CNode;

// The node number is the list size before the insertion, so numbers equal positions. Both counts
// are set to the new size, which makes each node a linear one until a test lowers
// linear_node_count.
void AddNode(CFEMesh& mesh, double x, double y, double z)
{
    mesh.AddNode(static_cast<int>(mesh.nodes.size()), x, y, z);
    mesh.linear_node_count = mesh.all_node_count = static_cast<int>(mesh.nodes.size());
}

// A mesh whose edges have the given lengths (each between two new nodes).
std::unique_ptr<CFEMesh> MeshWithEdges(const std::vector<double>& lengths)
{
    auto mesh = std::make_unique<CFEMesh>();
    for (const double l : lengths)
    {
        AddNode(*mesh, 0, 0, 0);
        AddNode(*mesh, 0, l, 0);
        auto* edge = new CEdge(static_cast<int>(mesh->edges.size()), false);
        // Joins the two nodes just added; the third entry stays null because these edges have no
        // mid node.
        edge->nodes = {mesh->nodes[mesh->nodes.size() - 2], mesh->nodes.back(), nullptr};
        mesh->edges.push_back(edge);
    }
    return mesh;
}

TEST(SearchLength, FromEdgeLengths)
{
    const struct
    {
        std::vector<double> lengths;
        double expected;
    } cases[] = {
        {{1, 1, 1, 1}, 1.0},  // no deviation: the mean
        // Mean 2, deviation sqrt(2): c = 2 shrinks by four factors of 0.9
        // until sqrt(2) c <= 2 (2 * 0.9^3 = 1.458 > 1.414 > 2 * 0.9^4).
        {{1, 3}, 2.0 - std::sqrt(2.0) * 2.0 * std::pow(0.9, 4)},
        {{0.25}, 0.25},  // one edge has no deviation: its length
    };
    for (const auto& c : cases)
    {
        const auto mesh = MeshWithEdges(c.lengths);
        // The argument is the starting c. For lengths 1 and 3 the squared differences sum to 2,
        // divided by n - 1 = 1, hence the deviation sqrt(2); the result is 2 - 1.4142 * 1.3122,
        // about 0.144. With a single edge n - 1 would be 0, hence the separate case.
        mesh->computeSearchLength(2.0);
        EXPECT_NEAR(mesh->getSearchLength(), c.expected, 1e-14) << c.lengths.size();
        EXPECT_GE(mesh->getSearchLength(), 0.0);
    }

    CFEMesh none;
    const auto r = trx::test::Capture([&] { none.computeSearchLength(); });
    EXPECT_EQ(r.err,
              "[CFEMesh::computeSearchLength] no edges found for computing "
              "_search_length, setting _search_lenght to 0.001\n");
    EXPECT_EQ(none.getSearchLength(), 0.001);
    EXPECT_EQ(none.getMinEdgeLength(), 0.001);
}

// A polyline over its own points.
struct Line
{
    // Declared before polyline, which is constructed from it: members are initialized in the order
    // of their declaration.
    std::vector<GEOLIB::Point*> points;
    std::vector<std::unique_ptr<GEOLIB::Point>> owned;
    GEOLIB::Polyline polyline{points};
    explicit Line(std::initializer_list<std::array<double, 3>> xyz)
    {
        for (const auto& p : xyz)
        {
            owned.push_back(std::make_unique<GEOLIB::Point>(p[0], p[1], p[2]));
            // The point has to be in the list before its index is given to addPoint.
            points.push_back(owned.back().get());
            polyline.addPoint(points.size() - 1);
        }
    }
};

TEST(PolylineNodeCache, NodesAlongAPolylineInDistanceOrder)
{
    // An L-shaped polyline (0,0) - (2,0) - (2,2); tolerance 0.1.
    const Line l({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    CFEMesh mesh;
    // Set by hand, as no edges exist to derive it from; it serves as the tolerance around the
    // polyline.
    mesh.min_edge_length = 0.1;
    AddNode(mesh, 2, 1, 0);       // 0: second segment, distance 3
    AddNode(mesh, 2, 0, 0);       // 1: on the vertex: first segment, distance 2
    AddNode(mesh, 0.5, 0.05, 0);  // 2: near the first segment, distance 0.5
    AddNode(mesh, -0.05, 0, 0);   // 3: before the first point, within reach: distance +0.05
    AddNode(mesh, 2, 2.09, 0);    // 4: just beyond the last point: distance 4.09
    AddNode(mesh, 2, 2.2, 0);     // 5: on the extension, too far beyond the end
    AddNode(mesh, 1, 0.2, 0);     // 6: too far from the line
    AddNode(mesh, 1, 0, 0);       // 7: quadratic node on the first segment
    AddNode(mesh, 2, 0.5, 0);     // 8: quadratic node on the second segment
    // Nodes 0 to 6 are linear and 7 and 8 quadratic, so the split between them is by position in
    // the node list.
    mesh.linear_node_count = 7;

    const CPolylineNodeCache& cache = mesh.GetPolylineNodeCache(l.polyline);
    EXPECT_EQ(cache.polyline, &l.polyline);
    EXPECT_EQ(cache.linear_node_count, 5u);
    // The first linear_node_count entries are the linear nodes by distance, followed by the
    // quadratic ones in an order of their own. That is why 1.0 and 2.5 come after 4.09 in the
    // distances.
    EXPECT_EQ(cache.node_ids, (std::vector<std::size_t>{3, 2, 1, 0, 4, 7, 8}));
    const std::vector<double> expected = {0.05, 0.5, 2.0, 3.0, 4.09, 1.0, 2.5};
    ASSERT_EQ(cache.distances.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(cache.distances[i], expected[i], 1e-12) << i;
}

TEST(PolylineNodeCache, BuiltOnceAndAppendedOnEveryRequest)
{
    const Line l({{0, 0, 0}, {1, 0, 0}});
    const Line other({{0, 1, 0}, {1, 1, 0}});
    CFEMesh mesh;
    AddNode(mesh, 0.5, 0, 0);
    AddNode(mesh, 0.25, 0, 0);
    std::vector<double> distances;
    mesh.GetPolylineNodeDistances(l.polyline, distances);
    // A rebuilt cache would give 0.25 and 0.75; the second request still yields 0.25 and 0.5,
    // appended to the first pair.
    mesh.nodes[0]->x = 0.75;  // caches are not refreshed
    mesh.GetPolylineNodeDistances(l.polyline, distances);
    EXPECT_EQ(distances, (std::vector<double>{0.25, 0.5, 0.25, 0.5}));
    EXPECT_EQ(mesh.polyline_node_caches.size(), 1u);
    // An empty result is cached as well, so the number of caches grows while the distances stay at
    // four.
    mesh.GetPolylineNodeDistances(other.polyline, distances);  // no node near it
    EXPECT_EQ(mesh.polyline_node_caches.size(), 2u);
    EXPECT_EQ(distances.size(), 4u);
}

// Right triangles (0,0)-(1,0)-(0,1) and (1,0)-(1,1)-(0,1): area 1/2 each.
std::unique_ptr<CFEMesh> TwoTriangles()
{
    auto mesh = std::make_unique<CFEMesh>();
    AddNode(*mesh, 0, 0, 0);
    AddNode(*mesh, 1, 0, 0);
    AddNode(*mesh, 0, 1, 0);
    AddNode(*mesh, 1, 1, 0);
    const int corners[2][3] = {{0, 1, 2}, {1, 3, 2}};
    for (int e = 0; e < 2; ++e)
    {
        auto* tri = new MeshLib::CElem(e);
        mesh->elements.push_back(tri);
        tri->setElementProperties(MshElemType::TRIANGLE);
        std::vector<CNode*> list;
        for (const int k : corners[e])
        {
            list.push_back(mesh->nodes[k]);
            // Each node needs the list of its triangles, which is filled here by hand; nodes 1 and
            // 2 lie on the shared side and get two entries.
            mesh->nodes[k]->connected_elements.push_back(e);
        }
        tri->SetNodes(list, true);
    }
    return mesh;
}

TEST(NodeAreas, OneThirdOfEveryConnectedTriangle)
{
    const auto mesh = TwoTriangles();
    std::vector<double> areas = {-1.0};
    const auto r = trx::test::Capture([&] { MSHComputeNodeAreas(*mesh, areas); });
    // Results are appended: the initial -1 keeps index 0, so the area of node k is found at k + 1.
    // The four shares, 1/6 + 1/3 + 1/3 + 1/6, add up to the total of 1.
    ASSERT_EQ(areas.size(), 5u);
    const double third = 0.5 / 3.0;
    EXPECT_DOUBLE_EQ(areas[1], third);
    EXPECT_DOUBLE_EQ(areas[2], 2 * third);
    EXPECT_DOUBLE_EQ(areas[3], 2 * third);
    EXPECT_DOUBLE_EQ(areas[4], third);
    EXPECT_EQ(r.out, "Total surface Area: 1\n");  // the whole square

    const CFEMesh empty;
    std::vector<double> none;
    const auto e = trx::test::Capture([&] { MSHComputeNodeAreas(empty, none); });
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(e.out, "Total surface Area: 0\n");
}

// Three columns at (0,0), (1,0) and (0,1), given out of order.
std::unique_ptr<CFEMesh> Columns()
{
    auto mesh = std::make_unique<CFEMesh>();
    // By position, column (0,0) holds nodes 5, 1 and 4 from bottom to top, column (0,1) only node
    // 2, and column (1,0) nodes 3 and 0.
    const double xyz[][3] = {{1, 0, 5}, {0, 0, 2}, {0, 1, 0}, {1, 0, -1}, {0, 0, 7}, {0, 0, 1}};
    for (const auto& p : xyz)
        AddNode(*mesh, p[0], p[1], p[2]);
    mesh->nodes[4]->index = 40;  // node numbers may differ from positions
    return mesh;
}

TEST(SurfaceNodes, TopNodeOfEveryColumn)
{
    const auto mesh = Columns();
    std::vector<GEOLIB::PointWithID> top;
    const auto r = trx::test::Capture([&] { top = MSHExtractSurfaceNodes(*mesh); });
    EXPECT_EQ(r.out, "Extracting surface nodes...\n");
    ASSERT_EQ(top.size(), 3u);
    // Columns come out ordered by x, then by y.
    EXPECT_EQ(top[0].getID(), 4u);  // (0, 0, 7): position, not node number
    EXPECT_EQ(top[1].getID(), 2u);  // (0, 1, 0)
    EXPECT_EQ(top[2].getID(), 0u);  // (1, 0, 5)
    EXPECT_EQ(top[0][2], 7.0);
    EXPECT_TRUE(MSHExtractSurfaceNodes(CFEMesh()).empty());
}

TEST(SurfaceNodes, SortIntoColumnsOnce)
{
    const auto mesh = Columns();
    mesh->SortNodesByCoordinates();
    EXPECT_TRUE(mesh->nodes_sorted);
    // Unlike the IDs of the extracted surface nodes, these entries are node numbers: 40 stands for
    // the node at position 4. Within a column they run from the lowest z to the highest.
    EXPECT_EQ(mesh->sorted_node_ids, (std::vector<int>{5, 1, 40, 2, 3, 0}));
    // The leading -1 lets column k span the entries from ends[k] + 1 to ends[k + 1]: 0 to 2, then
    // 3, then 4 to 5.
    EXPECT_EQ(mesh->sorted_column_ends, (std::vector<int>{-1, 2, 3, 5}));
    mesh->nodes[2]->x = 9;
    mesh->SortNodesByCoordinates();  // sorted already: nothing changes
    EXPECT_EQ(mesh->sorted_node_ids[3], 2);
    // Clearing the flag forces a new sort, in which the node moved to x = 9 forms the last column.
    mesh->nodes_sorted = false;
    mesh->SortNodesByCoordinates();
    EXPECT_EQ(mesh->sorted_node_ids, (std::vector<int>{5, 1, 40, 3, 0, 2}));
    EXPECT_EQ(mesh->sorted_column_ends, (std::vector<int>{-1, 2, 4, 5}));
}
}  // namespace
