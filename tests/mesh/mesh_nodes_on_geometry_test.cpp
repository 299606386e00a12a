#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geo/gl_geo_point.h"
#include "geo/gl_polyline.h"
#include "geo/gl_surface.h"
#include "geo/point.h"
#include "geo/polyline.h"
#include "geo/surface.h"
#include "mesh/fem_mesh.h"
#include "tests/mesh/mesh_test_support.h"

namespace
{
using MshElemType::LINE;
using MshElemType::QUAD;
using MshElemType::TRIANGLE;
using trx::test::BuildMesh;
using trx::test::Capture;
using trx::test::ElementNodes;
using trx::test::Xyz;

// An n x n grid of 1 x dy rectangles at z = 0 (node (i, j) is
// i + (n + 1) j), as quadrilaterals.
std::unique_ptr<CFEMesh> RectangleGrid(int n, double dy)
{
    std::vector<Xyz> xyz;
    std::vector<ElementNodes> quads;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            xyz.push_back({double(i), dy * j, 0.0});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const int a = i + (n + 1) * j;
            quads.push_back({QUAD, {a, a + 1, a + n + 2, a + n + 1}});
        }
    return BuildMesh(xyz, quads);
}

// Geometry-library points owned by the test.
struct Points
{
    explicit Points(const std::vector<Xyz>& xyz)
    {
        for (const Xyz& p : xyz)
            own.push_back(std::make_unique<GEOLIB::Point>(p[0], p[1], p[2]));
        for (const auto& p : own)
            raw.push_back(p.get());
    }
    std::vector<std::unique_ptr<GEOLIB::Point>> own;
    std::vector<GEOLIB::Point*> raw;
};

// An older polyline over points owned by the test.
struct OlderPolyline
{
    OlderPolyline(const std::vector<Xyz>& xyz, double epsilon)
    {
        for (const Xyz& p : xyz)
            points.push_back(std::make_unique<CGLGeoPoint>(p[0], p[1], p[2]));
        for (const auto& p : points)
            polyline.point_vector.push_back(p.get());
        polyline.epsilon = epsilon;
        polyline.name = "PLY";
    }
    std::vector<std::unique_ptr<CGLGeoPoint>> points;
    CGLPolyline polyline;
};

TEST(MeshNodesOnGeometry, NearestNodeNeedsTheGrid)
{
    auto mesh = trx::test::MakeMesh({{0, 0, 0}, {1, 0, 0}}, {{LINE, {0, 1}}});
    EXPECT_EQ(mesh->GetNearestNode(GEOLIB::Point(0.9, 0, 0)), -1);
    trx::test::Construct(*mesh);
    EXPECT_EQ(mesh->GetNearestNode(GEOLIB::Point(0.9, 0.2, 0)), 1);
}

TEST(MeshNodesOnGeometry, PolylineNodesInCacheOrder)
{
    // Rows 4 apart: the polyline's reach (the shortest edge, 1) takes one
    // row, also once the mid nodes exist.
    auto mesh = RectangleGrid(3, 4.0);
    // Along the top side, from right to left.
    Points points({{3, 12, 0}, {0, 12, 0}});
    GEOLIB::Polyline top(points.raw);
    top.addPoint(0);
    top.addPoint(1);
    std::vector<long> ids = {99};
    mesh->GetNodeIDsOnPolyline(top, ids);
    EXPECT_EQ(ids, (std::vector<long>{15, 14, 13, 12}));
    mesh->GetNodesOnPolyline(top, ids);
    EXPECT_EQ(ids.size(), 8u);
    EXPECT_EQ(mesh->polyline_node_caches.size(), 1u);

    // A quadratic mesh hands out the mid nodes after the corners.
    mesh->GenerateQuadraticNodes();
    Points low({{0, 0, 0}, {3, 0, 0}});
    GEOLIB::Polyline bottom(low.raw);
    bottom.addPoint(0);
    bottom.addPoint(1);
    mesh->GetNodeIDsOnPolyline(bottom, ids);
    EXPECT_EQ(ids, (std::vector<long>{0, 1, 2, 3}));
    mesh->quadratic = true;
    mesh->GetNodeIDsOnPolyline(bottom, ids);
    ASSERT_EQ(ids.size(), 7u);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_DOUBLE_EQ(mesh->nodes[ids[4 + k]]->x, 0.5 + k);
        EXPECT_DOUBLE_EQ(mesh->nodes[ids[4 + k]]->y, 0.0);
    }
}

TEST(MeshNodesOnGeometry, ElementsOnPolyline)
{
    // A tall triangle on the x axis and a line along its base.
    const auto mesh =
        BuildMesh({{0, 0, 0}, {1, 0, 0}, {0.5, 2, 0}}, {{TRIANGLE, {0, 1, 2}}, {LINE, {0, 1}}});
    Points points({{-0.5, 0, 0}, {1.5, 0, 0}});
    GEOLIB::Polyline axis(points.raw);
    axis.addPoint(0);
    axis.addPoint(1);
    std::vector<long> elements = {99};
    mesh->GetElementsOnPolyline(axis, elements, false);
    EXPECT_EQ(elements, (std::vector<long>{0, 1}));
    // Twice through the line's nodes and once through its edge.
    mesh->GetElementsOnPolyline(axis, elements, true);
    EXPECT_EQ(elements, (std::vector<long>{0, 1, 1, 1}));
}

TEST(MeshNodesOnGeometry, NodesNearOlderPolyline)
{
    const auto mesh = BuildMesh({{0, 0, 0}, {1, 0, 7}, {2, 0, 0}, {1, 0.5, 0}},
                                {{LINE, {0, 1}}, {LINE, {1, 2}}, {LINE, {1, 3}}});
    OlderPolyline ply({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.01);
    std::vector<long> nodes = {99};
    const auto r = Capture([&] { mesh->GetNodesNearPolyline(ply.polyline, nodes); });
    // Node 1 is taken at z = 0 and lies at the end of segment 0 and the start
    // of segment 1: it is reported once, for segment 0.
    EXPECT_EQ(nodes, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(ply.polyline.segment_numbers, (std::vector<long>{0, 0, 1}));
    ASSERT_EQ(ply.polyline.node_distances.size(), 3u);
    const double distances[3] = {0.0, 1.0, 1.0};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(ply.polyline.node_distances[k], distances[k], 1e-15) << k;
    EXPECT_EQ(r.out, "");
}

TEST(MeshNodesOnGeometry, EpsilonIsDoubledUntilANodeIsFound)
{
    const auto mesh =
        BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{LINE, {0, 1}}, {LINE, {1, 2}}});
    // 0.3 away: found at 32 times 0.01.
    OlderPolyline ply({{0.5, 0.3, 0}, {1.5, 0.3, 0}}, 0.01);
    std::vector<long> nodes;
    const auto r = Capture([&] { mesh->GetNodesNearPolyline(ply.polyline, nodes); });
    EXPECT_EQ(nodes, (std::vector<long>{1}));
    EXPECT_EQ(r.out, "!!! Epsilon increased in sources!\n");

    // An epsilon of 0 cannot grow: nothing, with a warning, and the search ends.
    OlderPolyline flat({{0.5, 0.3, 0}, {1.5, 0.3, 0}}, 0.0);
    const auto none = Capture([&] { mesh->GetNodesNearPolyline(flat.polyline, nodes); });
    EXPECT_TRUE(nodes.empty());
    EXPECT_NE(none.out.find("no node near polyline PLY (epsilon 0)"), std::string::npos);

    OlderPolyline point({{0.5, 0.3, 0}}, 0.01);
    nodes = {5};
    mesh->GetNodesNearPolyline(point.polyline, nodes);
    EXPECT_TRUE(nodes.empty());
}

// A cylinder surface (type 100) around the axis from p1 to p2.
struct Cylinder
{
    Cylinder(const Xyz& from, const Xyz& to, double radius)
        : p1(from[0], from[1], from[2]), p2(to[0], to[1], to[2])
    {
        surface.type = 100;
        surface.radius = radius;
        surface.epsilon = 1e-9;
        surface.polygon_point_vector = {&p1, &p2};
    }
    CGLGeoPoint p1;
    CGLGeoPoint p2;
    Surface surface;
};

class OlderSurfaceNodes : public testing::Test
{
protected:
    // Nodes at x, y in {-0.5, 0, 0.5, 1, 1.5} at z = 0, and three above.
    void SetUp() override
    {
        std::vector<Xyz> xyz;
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
                xyz.push_back({-0.5 + 0.5 * i, -0.5 + 0.5 * j, 0.0});
        xyz.push_back({0.5, 0.5, 0.5});    // 25
        xyz.push_back({0.5, 0.5, 2.0});    // 26
        xyz.push_back({0.5, 0.5, 0.005});  // 27
        mesh = BuildMesh(xyz, {});
    }
    std::vector<long> Select(Surface& surface)
    {
        std::vector<long> nodes = {99};
        mesh->GetNodesOnSurface(surface, nodes);
        return nodes;
    }
    std::unique_ptr<CFEMesh> mesh;
};

TEST_F(OlderSurfaceNodes, PolygonAndPlanarSurfaces)
{
    // Nodes of the square's 3 x 3 grid, within the epsilon of 1e-6.
    const std::vector<long> square = {6, 7, 8, 11, 12, 13, 16, 17, 18};
    // The planar surface (type 3) flattens its polyline to z = 0: the ring
    // at z = 2 selects the nodes at z = 0, not the node at z = 2.
    const struct
    {
        int type;
        double ring_z;
    } cases[] = {{0, 0.0}, {3, 2.0}};
    for (const auto& c : cases)
    {
        const double z = c.ring_z;
        OlderPolyline ring({{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}, {0, 0, z}}, 0.01);
        Surface surface;
        surface.type = c.type;
        surface.epsilon = 1e-6;
        surface.polyline_of_surface_vector.push_back(&ring.polyline);
        EXPECT_EQ(Select(surface), square) << c.type;
    }

    Surface other;
    other.type = 2;
    EXPECT_TRUE(Select(other).empty());
}

TEST_F(OlderSurfaceNodes, TinSurface)
{
    Surface tin;
    tin.type = 1;
    tin.epsilon = 0.01;
    tin.TIN = std::make_unique<SurfaceTIN>();
    CTriangle t;
    t.x[1] = 2.0;
    t.y[2] = 2.0;
    tin.TIN->Triangles.push_back(t);
    // Within 0.01 of the triangle (0,0,0) (2,0,0) (0,2,0): the grid nodes
    // with x, y >= 0 and x + y <= 2 at z = 0 (those on its sides too), and
    // node 27 at z = 0.005; node 25 at 0.5 and the nodes beyond the
    // hypotenuse are not.
    EXPECT_EQ(Select(tin), (std::vector<long>{6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 21, 22, 27}));
}

TEST_F(OlderSurfaceNodes, CylinderSurface)
{
    // Axis from (0.5, 0.5, 0) to (0.5, 0.5, 2), radius 0.5: the nodes at
    // distance 0.5 from it, between the end planes.
    Cylinder cylinder({0.5, 0.5, 0.0}, {0.5, 0.5, 2.0}, 0.5);
    EXPECT_EQ(Select(cylinder.surface), (std::vector<long>{7, 11, 13, 17}));

    // The end plane is included, a little beyond it is not.
    mesh->nodes[7]->z = 2.0;
    mesh->nodes[11]->z = 2.0 + 1e-9;
    EXPECT_EQ(Select(cylinder.surface), (std::vector<long>{7, 13, 17}));
}

TEST(CylinderSurface, QuadraticFacesAreCompletedOnlyWhenAllTheirCornersAreOnIt)
{
    // A triangle in the plane z = 1 whose side 0 joins two mantle nodes of
    // the cylinder of radius 1 around the z axis; side 1 starts on the
    // mantle but ends on the axis.
    auto mesh = BuildMesh({{1, 0, 1}, {0, 1, 1}, {0, 0, 1}}, {{TRIANGLE, {0, 1, 2}}});
    mesh->GenerateQuadraticNodes();
    mesh->quadratic = true;
    Cylinder cylinder({0, 0, 0}, {0, 0, 2}, 1.0);
    std::vector<long> nodes;
    mesh->GetNodesOnSurface(cylinder.surface, nodes);
    // Node 3 is the mid node of side 0.
    EXPECT_EQ(nodes, (std::vector<long>{0, 1, 3}));
}

TEST(GeoSurfaceNodes, WithinHalfTheSearchLength)
{
    auto mesh = RectangleGrid(2, 1.0);
    mesh->nodes[4]->z = 0.0009;  // the centre node, just above the surface
    Points points({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    GEOLIB::Surface surface(points.raw);
    surface.appendTriangle(0, 1, 2);
    surface.appendTriangle(0, 2, 3);
    std::vector<long> nodes = {99};
    mesh->_search_length = 0.002;
    mesh->GetNodesOnGeoSurface(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    mesh->_search_length = 0.0016;
    mesh->GetNodesOnGeoSurface(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{0, 1, 2, 3, 5, 6, 7, 8}));
}
}  // namespace
