#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "mesh/fem_mesh.h"
#include "tests/mesh/mesh_test_support.h"

namespace
{
using MeshLib::CElem;
using MshElemType::HEXAHEDRON;
using MshElemType::LINE;
using MshElemType::PRISM;
using MshElemType::PYRAMID;
using MshElemType::QUAD;
using MshElemType::TETRAHEDRON;
using MshElemType::TRIANGLE;
using trx::test::BuildMesh;
using trx::test::Construct;
using trx::test::ConstructWithEdges;
using trx::test::MakeMesh;

// The unit square as two counter-clockwise triangles sharing the side 0-2.
const std::vector<trx::test::Xyz> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

std::set<int> CornerSet(const CElem& e, int face)
{
    int local[MeshLib::kMaxFaceNodes];
    const int n = e.GetElementFaceNodes(face, local);
    std::set<int> s;
    for (int k = 0; k < n; ++k)
        s.insert(e.node_indices[local[k]]);
    return s;
}

TEST(ConstructGrid, TwoTrianglesShareOneSide)
{
    auto mesh = MakeMesh(kSquare, {{TRIANGLE, {0, 1, 2}}, {TRIANGLE, {0, 2, 3}}});
    const auto r = ConstructWithEdges(*mesh);
    EXPECT_EQ(r.out, "Executing ConstructGrid() ...  done.\n");
    const CElem& a = *mesh->elements[0];
    const CElem& b = *mesh->elements[1];

    // Side 2 of a (2-0) is side 0 of b (0-2).
    EXPECT_EQ(a.neighbours[2], &b);
    EXPECT_EQ(b.neighbours[0], &a);
    ASSERT_EQ(mesh->edges.size(), 5u);
    EXPECT_EQ(a.edges[2], b.edges[0]);
    EXPECT_EQ(a.edge_orientation[2], 1);
    EXPECT_EQ(b.edge_orientation[0], -1);
    EXPECT_EQ(a.edges[2]->GetNode(0), mesh->nodes[2]);

    // The four outer sides get line face elements with their owners.
    ASSERT_EQ(mesh->faces.size(), 4u);
    for (const CElem* face : mesh->faces)
    {
        EXPECT_EQ(face->elem_type, LINE);
        EXPECT_EQ(face->owner->neighbours[face->face_number], face);
    }
    EXPECT_EQ(a.boundary_face_count, 2);
    EXPECT_EQ(b.boundary_face_count, 2);

    EXPECT_EQ(mesh->GetTriCount(), 2);
    EXPECT_EQ(mesh->max_element_dimension, 2);
    EXPECT_FALSE(mesh->mixed_dimensions);
    EXPECT_EQ(mesh->nodes[0]->connected_elements, (std::vector<int>{0, 1}));
    EXPECT_EQ(mesh->nodes[1]->connected_elements, (std::vector<int>{0}));
    EXPECT_EQ(mesh->ConnectedNodes(0), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(mesh->ConnectedNodes(3), (std::vector<int>{0, 2, 3}));
    EXPECT_DOUBLE_EQ(a.volume, 0.5);
    EXPECT_DOUBLE_EQ(b.gravity_centre[0], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(b.gravity_centre[1], 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(mesh->getMinEdgeLength(), 1.0);
    EXPECT_EQ(mesh->nodes[3]->eqs_index, 3);
    EXPECT_NE(mesh->NodeGrid(), nullptr);
}

// ConstructGrid makes no edge objects, yet takes the search lengths from
// the edges the elements share. BuildEdges makes them once, the face
// elements' sides too; an edge takes the mark of the last element that
// names it.
TEST(ConstructGrid, EdgesAreMadeOnFirstUse)
{
    auto mesh = trx::test::MakeTetBox(2);
    Construct(*mesh);
    EXPECT_FALSE(mesh->EdgesBuilt());
    EXPECT_TRUE(mesh->edges.empty());
    for (std::size_t k = 0; k < mesh->elements[0]->edges.Size(); ++k)
        EXPECT_EQ(mesh->elements[0]->edges[k], nullptr);
    EXPECT_DOUBLE_EQ(mesh->getMinEdgeLength(), 0.5);
    const double search_length = mesh->getSearchLength();

    CElem& last = *mesh->elements.back();
    last.MarkWithNodesAndEdges(false);
    mesh->BuildEdges();
    ASSERT_EQ(mesh->edges.size(), 98u);
    const MeshLib::CEdge* first = mesh->elements[0]->edges[0];
    mesh->BuildEdges();
    EXPECT_EQ(mesh->edges.size(), 98u);
    EXPECT_EQ(mesh->elements[0]->edges[0], first);
    mesh->computeSearchLength();
    EXPECT_EQ(mesh->getSearchLength(), search_length);

    int unmarked = 0;
    for (const MeshLib::CEdge* edge : mesh->edges)
        unmarked += !edge->marked;
    EXPECT_EQ(unmarked, 6);
    for (std::size_t k = 0; k < last.edges.Size(); ++k)
        EXPECT_FALSE(last.edges[k]->marked) << k;

    for (const CElem* face : mesh->faces)
    {
        ASSERT_EQ(face->edges.Size(), 3u);
        const CElem& owner = *face->owner;
        const std::vector<const MeshLib::CEdge*> own(&owner.edges[0], &owner.edges[0] + 6);
        for (std::size_t g = 0; g < 3; ++g)
        {
            EXPECT_NE(std::find(own.begin(), own.end(), face->edges[g]), own.end());
            EXPECT_EQ(face->edges[g]->boundary_marker, 'B');
        }
    }
}

TEST(ConstructGrid, CoordinateSystemCodes)
{
    const struct
    {
        const char* what;
        std::vector<trx::test::Xyz> nodes;
        std::vector<trx::test::ElementNodes> elements;
        int code;
        int max_dim;
        int element_dimension;
    } cases[] = {
        {"lines along x",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         {{LINE, {0, 1}}, {LINE, {1, 2}}},
         10,
         0,
         1},
        {"lines along y",
         {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}},
         {{LINE, {0, 1}}, {LINE, {1, 2}}},
         11,
         0,
         1},
        {"lines along z", {{0, 0, 0}, {0, 0, 1}}, {{LINE, {0, 1}}}, 12, 0, 1},
        {"triangles in x-y", kSquare, {{TRIANGLE, {0, 1, 2}}, {TRIANGLE, {0, 2, 3}}}, 21, 1, 2},
        {"triangles in x-y and a line",
         kSquare,
         {{TRIANGLE, {0, 1, 2}}, {TRIANGLE, {0, 2, 3}}, {LINE, {0, 2}}},
         32,
         2,
         2},
        {"quadrilateral in x-z",
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
         {{QUAD, {0, 1, 2, 3}}},
         22,
         1,
         2},
        {"tetrahedron",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {{TETRAHEDRON, {0, 1, 2, 3}}},
         32,
         2,
         3},
        {"triangle in y-z keeps 1",
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {{TRIANGLE, {0, 1, 2}}},
         1,
         -1,
         2},
    };
    for (const auto& c : cases)
    {
        const auto mesh = BuildMesh(c.nodes, c.elements);
        EXPECT_EQ(mesh->coordinate_system, c.code) << c.what;
        EXPECT_EQ(mesh_max_dim, c.max_dim) << c.what;
        EXPECT_EQ(mesh->max_element_dimension, c.element_dimension) << c.what;
    }
}

TEST(ConstructGrid, CollinearLinesAreNeighboursAcrossBothEnds)
{
    const auto mesh =
        BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{LINE, {0, 1}}, {LINE, {1, 2}}});
    mesh->BuildEdges();
    const CElem& a = *mesh->elements[0];
    const CElem& b = *mesh->elements[1];
    EXPECT_TRUE(mesh->faces.empty());
    EXPECT_EQ(a.neighbours[0], &b);
    EXPECT_EQ(a.neighbours[1], &b);
    EXPECT_EQ(b.neighbours[0], &a);
    EXPECT_EQ(b.neighbours[1], &a);
    EXPECT_EQ(mesh->edges.size(), 2u);
    EXPECT_EQ(mesh->GetLineCount(), 2);
}

TEST(ConstructGrid, WithoutEdgesTheDefaultLengthsStay)
{
    auto mesh = MakeMesh({{0, 0, 0}, {1, 2, 3}}, {});
    const auto r = Construct(*mesh);
    EXPECT_DOUBLE_EQ(mesh->getMinEdgeLength(), 0.001);
    EXPECT_DOUBLE_EQ(mesh->getSearchLength(), 0.001);
    EXPECT_NE(r.err.find("no edges found"), std::string::npos);
    EXPECT_EQ(mesh->coordinate_system, 32);
}

// Every face shared by two tetrahedra of the box is a mutual neighbour pair
// (checked against a search of all pairs), the rest are boundary faces, and
// edges are distinct node pairs: 27 nodes, 48 tetrahedra, 120 faces of which
// 48 on the boundary, and by Euler's formula 27 + 120 - 48 - 1 = 98 edges.
TEST(ConstructGrid, TetrahedralBoxAgreesWithAPairwiseSearch)
{
    auto mesh = trx::test::MakeTetBox(2);
    ConstructWithEdges(*mesh);
    ASSERT_EQ(mesh->elements.size(), 48u);
    EXPECT_EQ(mesh->faces.size(), 48u);
    EXPECT_EQ(mesh->edges.size(), 98u);

    for (std::size_t i = 0; i < mesh->elements.size(); ++i)
    {
        const CElem& e = *mesh->elements[i];
        for (int f = 0; f < e.face_count; ++f)
        {
            const CElem* expected = nullptr;
            for (std::size_t j = 0; j < mesh->elements.size(); ++j)
                for (int g = 0; g < 4 && j != i; ++g)
                    if (CornerSet(*mesh->elements[j], g) == CornerSet(e, f))
                        expected = mesh->elements[j];
            if (expected != nullptr)
                EXPECT_EQ(e.neighbours[f], expected) << i << " " << f;
            else
            {
                ASSERT_NE(e.neighbours[f], nullptr);
                EXPECT_EQ(e.neighbours[f]->owner, &e);
                const CElem& face = *e.neighbours[f];
                EXPECT_EQ(std::set<int>(&face.node_indices[0], &face.node_indices[0] + 3),
                          CornerSet(e, f));
            }
        }
        // Each local edge joins the element's two local end nodes, in the
        // direction its orientation says.
        for (int k = 0; k < e.edge_count; ++k)
        {
            int ends[2];
            e.GetLocalIndicesOfEdgeNodes(k, ends);
            const MeshLib::CEdge& edge = *e.edges[k];
            const int first = e.edge_orientation[k] == 1 ? ends[0] : ends[1];
            const int second = e.edge_orientation[k] == 1 ? ends[1] : ends[0];
            EXPECT_EQ(edge.GetNode(0), e.nodes[first]);
            EXPECT_EQ(edge.GetNode(1), e.nodes[second]);
        }
    }
    std::set<std::pair<int, int>> pairs;
    for (const MeshLib::CEdge* edge : mesh->edges)
        pairs.insert(std::minmax(edge->GetNode(0)->index, edge->GetNode(1)->index));
    EXPECT_EQ(pairs.size(), mesh->edges.size());

    double volume = 0.0;
    for (const CElem* e : mesh->elements)
        volume += e->volume;
    EXPECT_NEAR(volume, 1.0, 1e-14);
    EXPECT_DOUBLE_EQ(mesh->getMinEdgeLength(), 0.5);
}

// A unit cube with a pyramid on its top, a prism against its x = 1 side and
// a tetrahedron on one triangle of the pyramid.
std::unique_ptr<CFEMesh> SolidsOfEveryKind()
{
    const std::vector<trx::test::Xyz> xyz = {
        {0, 0, 0},         {1, 0, 0}, {1, 1, 0}, {0, 1, 0},  // 0-3 cube bottom
        {0, 0, 1},         {1, 0, 1}, {1, 1, 1}, {0, 1, 1},  // 4-7 cube top
        {0.5, 0.5, 1.5},                                     // 8 pyramid apex
        {2, 0, 0},         {2, 1, 0},                        // 9, 10 prism
        {0.5, -0.5, 1.25},                                   // 11 tetrahedron tip
    };
    return BuildMesh(xyz, {{HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}},
                           {PYRAMID, {4, 5, 6, 7, 8}},
                           {PRISM, {1, 9, 5, 2, 10, 6}},
                           {TETRAHEDRON, {4, 5, 8, 11}}});
}

TEST(ConstructGrid, SolidsOfEveryKindMeetAtTheirFaces)
{
    const auto mesh = SolidsOfEveryKind();
    const CElem& hex = *mesh->elements[0];
    const CElem& pyramid = *mesh->elements[1];
    const CElem& prism = *mesh->elements[2];
    const CElem& tet = *mesh->elements[3];
    EXPECT_EQ(hex.neighbours[1], &pyramid);
    EXPECT_EQ(pyramid.neighbours[0], &hex);
    EXPECT_EQ(hex.neighbours[3], &prism);
    EXPECT_EQ(prism.neighbours[3], &hex);
    EXPECT_EQ(pyramid.neighbours[1], &tet);
    // Tetrahedron face 3 is (0, 2, 1): nodes 4, 8, 5.
    EXPECT_EQ(tet.neighbours[3], &pyramid);
    // 4 + 3 + 4 + 3 boundary faces, quadrilaterals and triangles by type.
    ASSERT_EQ(mesh->faces.size(), 14u);
    int quads = 0;
    for (const CElem* face : mesh->faces)
        quads += face->elem_type == QUAD;
    // The cube's four free sides and the prism's two free sides.
    EXPECT_EQ(quads, 4 + 2);
    // Prism: triangle of area 1/2 times 1; pyramid: base 1 times height 1/2
    // over 3; tetrahedron: edges (1, 0, 0), (0.5, 0.5, 0.5), (0.5, -0.5,
    // 0.25) from node 4, determinant 0.375, over 6.
    EXPECT_DOUBLE_EQ(hex.volume, 1.0);
    EXPECT_DOUBLE_EQ(pyramid.volume, 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(prism.volume, 0.5);
    EXPECT_NEAR(tet.volume, 0.0625, 1e-15);
    EXPECT_EQ(
        mesh->GetHexCount() + mesh->GetPyramidCount() + mesh->GetPrismCount() + mesh->GetTetCount(),
        4);
    EXPECT_EQ(mesh->max_element_dimension, 3);
}

TEST(ConstructGrid, UnmarkedElementsAreNotNeighbours)
{
    auto mesh = MakeMesh(kSquare, {{TRIANGLE, {0, 1, 2}}, {TRIANGLE, {0, 2, 3}}});
    mesh->elements[1]->marked = false;
    Construct(*mesh);
    // b finds a, but a cannot find b (b is in no node-element list), so the
    // pair still links through b's search.
    EXPECT_EQ(mesh->elements[1]->neighbours[0], mesh->elements[0]);
    EXPECT_EQ(mesh->elements[0]->neighbours[2], mesh->elements[1]);
    EXPECT_EQ(mesh->nodes[3]->connected_elements, std::vector<int>{});
    // The unmarked element, processed later, shares the marked one's edge.
    EXPECT_EQ(mesh->elements[1]->edges[0], mesh->elements[0]->edges[2]);
}

TEST(ConstructGrid, ElementNodeOutsideTheMeshEndsTheProgram)
{
    auto mesh = MakeMesh(kSquare, {{TRIANGLE, {0, 1, 7}}});
    const auto r = Construct(*mesh);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("element 0 refers to node 7, but the mesh has 4 nodes"),
              std::string::npos);
}

// What the search through the node-element lists gives, element by element
// in list order: for every face the element across it (-1 for none), for
// every local edge the (element, local edge) whose object it takes (itself
// for a new one) and its orientation. Elements have distinct corners here,
// so a face is found by its corner set.
struct ListSearch
{
    std::vector<std::vector<int>> across;
    std::vector<std::vector<std::pair<int, int>>> edge_of;
    std::vector<std::vector<int>> orientation;
};

ListSearch SearchThroughNodeLists(const CFEMesh& mesh)
{
    const std::size_t n = mesh.elements.size();
    std::vector<std::vector<int>> around(mesh.nodes.size());
    for (std::size_t i = 0; i < n; ++i)
        if (mesh.elements[i]->marked)
            for (int k = 0; k < mesh.elements[i]->node_count; ++k)
                around[mesh.elements[i]->node_indices[k]].push_back(static_cast<int>(i));
    ListSearch r;
    r.across.resize(n);
    r.edge_of.resize(n);
    r.orientation.resize(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        r.across[i].assign(mesh.elements[i]->face_count, -1);
        r.edge_of[i].assign(mesh.elements[i]->edge_count, {-1, -1});
        r.orientation[i].assign(mesh.elements[i]->edge_count, 1);
    }
    const auto ends = [&](int e, int k)
    {
        int local[2];
        mesh.elements[e]->GetLocalIndicesOfEdgeNodes(k, local);
        return std::pair<int, int>(mesh.elements[e]->node_indices[local[0]],
                                   mesh.elements[e]->node_indices[local[1]]);
    };
    for (std::size_t i = 0; i < n; ++i)
    {
        const CElem& e = *mesh.elements[i];
        const int self = static_cast<int>(i);
        for (int f = 0; f < e.face_count; ++f)
        {
            if (r.across[i][f] != -1)
                continue;
            const std::set<int> corners = CornerSet(e, f);
            bool found = false;
            for (int v : corners)
                for (int k : around[v])
                    for (int g = 0; !found && k != self && g < mesh.elements[k]->face_count; ++g)
                        if (CornerSet(*mesh.elements[k], g) == corners)
                        {
                            r.across[i][f] = k;
                            r.across[k][g] = self;
                            found = true;
                        }
        }
        for (int k = 0; k < e.edge_count; ++k)
        {
            const auto [a, b] = ends(self, k);
            r.edge_of[i][k] = {self, k};
            bool found = false;
            for (int v : {a, b})
                for (int other : around[v])
                    for (int l = 0; !found && other != self && l < mesh.elements[other]->edge_count;
                         ++l)
                    {
                        const auto [c, d] = ends(other, l);
                        if (r.edge_of[other][l].first == -1 ||
                            !((c == a && d == b) || (c == b && d == a)))
                            continue;
                        r.edge_of[i][k] = r.edge_of[other][l];
                        const auto [first, second] =
                            ends(r.edge_of[i][k].first, r.edge_of[i][k].second);
                        r.orientation[i][k] = first == b && second == a ? -1 : 1;
                        found = true;
                    }
        }
    }
    // Lines then take the other element at a node with exactly two, over
    // what their faces found.
    for (std::size_t i = 0; i < n; ++i)
        if (mesh.elements[i]->elem_type == LINE)
            for (int k = 0; k < 2; ++k)
            {
                const std::vector<int>& at = around[mesh.elements[i]->node_indices[k]];
                if (at.size() == 2)
                    r.across[i].assign(2, at[0] == static_cast<int>(i) ? at[1] : at[0]);
            }
    return r;
}

const std::vector<MshElemType::type> kEveryType = {LINE,        QUAD,  HEXAHEDRON, TRIANGLE,
                                                   TETRAHEDRON, PRISM, PYRAMID};

// Random elements of the given types on few nodes, so that faces and edges
// are shared by many elements, in most meshes some of them unmarked, and
// some given twice.
std::unique_ptr<CFEMesh> RandomMesh(std::mt19937& random,
                                    const std::vector<MshElemType::type>& types)
{
    const int node_count = 9 + static_cast<int>(random() % 8);
    std::vector<trx::test::Xyz> xyz;
    for (int v = 0; v < node_count; ++v)
        xyz.push_back({double(random() % 7), double(random() % 7), double(random() % 7)});
    std::vector<trx::test::ElementNodes> elements;
    for (int i = 0, count = 8 + static_cast<int>(random() % 30); i < count; ++i)
    {
        if (i > 0 && random() % 4 == 0)
        {
            // Another element's nodes again, in another order.
            trx::test::ElementNodes again = elements[random() % elements.size()];
            std::shuffle(again.nodes.begin(), again.nodes.end(), random);
            elements.push_back(again);
            continue;
        }
        const MshElemType::type type = types[random() % types.size()];
        std::vector<int> nodes(node_count);
        for (int v = 0; v < node_count; ++v)
            nodes[v] = v;
        std::shuffle(nodes.begin(), nodes.end(), random);
        nodes.resize(MeshLib::PropertiesOf(type)->node_count);
        elements.push_back({type, nodes});
    }
    auto mesh = MakeMesh(xyz, elements);
    // A third of the meshes have every element marked.
    const bool all_marked = random() % 3 == 0;
    for (CElem* e : mesh->elements)
        e->marked = all_marked || random() % 5 != 0;
    return mesh;
}

// 300 random meshes of the given types against the node-list search.
void ExpectNodeListSearchResults(const std::vector<MshElemType::type>& types)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round)
    {
        auto mesh = RandomMesh(random, types);
        const ListSearch expected = SearchThroughNodeLists(*mesh);
        ConstructWithEdges(*mesh);
        const auto& elements = mesh->elements;
        // The edge objects in the order of the local edges that made them.
        std::vector<const MeshLib::CEdge*> made;
        for (std::size_t i = 0; i < elements.size(); ++i)
        {
            const CElem& e = *elements[i];
            for (int f = 0; f < e.face_count; ++f)
            {
                const int k = expected.across[i][f];
                if (k >= 0)
                    EXPECT_EQ(e.neighbours[f], elements[k]) << round << " " << i << " " << f;
                else if (e.elem_type == LINE)
                    EXPECT_EQ(e.neighbours[f], nullptr) << round << " " << i;
                else
                {
                    ASSERT_NE(e.neighbours[f], nullptr) << round << " " << i;
                    EXPECT_EQ(e.neighbours[f]->owner, &e) << round << " " << i;
                    EXPECT_EQ(e.neighbours[f]->face_number, f) << round << " " << i;
                }
            }
            for (int k = 0; k < e.edge_count; ++k)
            {
                const auto [maker, local] = expected.edge_of[i][k];
                if (maker == static_cast<int>(i) && local == k)
                    made.push_back(e.edges[k]);
                EXPECT_EQ(e.edges[k], elements[maker]->edges[local]) << round << " " << i;
                EXPECT_EQ(e.edge_orientation[k], expected.orientation[i][k]) << round << " " << i;
            }
        }
        ASSERT_EQ(made.size(), mesh->edges.size()) << round;
        for (std::size_t g = 0; g < made.size(); ++g)
        {
            EXPECT_EQ(mesh->edges[g], made[g]) << round << " " << g;
            EXPECT_EQ(mesh->edges[g]->index, static_cast<int>(g)) << round;
        }
        // The node lists: marked elements in order, nodes sharing one.
        for (std::size_t v = 0; v < mesh->nodes.size(); ++v)
        {
            std::vector<int> around;
            std::set<int> near;
            for (std::size_t i = 0; i < elements.size(); ++i)
                for (int k = 0; k < elements[i]->node_count; ++k)
                    if (elements[i]->marked && elements[i]->node_indices[k] == static_cast<int>(v))
                    {
                        around.push_back(static_cast<int>(i));
                        near.insert(&elements[i]->node_indices[0],
                                    &elements[i]->node_indices[0] + elements[i]->node_count);
                    }
            EXPECT_EQ(mesh->nodes[v]->connected_elements, around) << round << " " << v;
            EXPECT_EQ(mesh->ConnectedNodes(v), std::vector<int>(near.begin(), near.end()))
                << round << " " << v;
        }
    }
}

TEST(ConstructGrid, RandomMixedMeshesAgreeWithTheNodeListSearch)
{
    ExpectNodeListSearchResults(kEveryType);
}

// Plane meshes: every face of at most three corners, also where not every
// element is a simplex.
TEST(ConstructGrid, RandomPlaneMeshesAgreeWithTheNodeListSearch)
{
    ExpectNodeListSearchResults({LINE, QUAD, TRIANGLE});
}

// Meshes of lines, triangles and tetrahedra take their node lists from the
// matched edges.
TEST(ConstructGrid, RandomSimplexMeshesAgreeWithTheNodeListSearch)
{
    ExpectNodeListSearchResults({LINE, TRIANGLE, TETRAHEDRON});
}

// An element that names a node twice lists it once, also where the node's
// only edge joins it to itself.
TEST(ConstructGrid, SimplicesThatNameANodeTwiceListItOnce)
{
    const std::vector<trx::test::Xyz> xyz = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    auto mesh = MakeMesh(xyz, {{TETRAHEDRON, {0, 1, 1, 2}}, {TRIANGLE, {2, 3, 3}}, {LINE, {4, 4}}});
    Construct(*mesh);
    const std::vector<std::vector<int>> expected = {{0, 1, 2}, {0, 1, 2}, {0, 1, 2, 3}, {2, 3}, {4}};
    for (std::size_t v = 0; v < xyz.size(); ++v)
        EXPECT_EQ(mesh->ConnectedNodes(v), expected[v]) << v;
}

// Every node's list of connected nodes.
std::vector<std::vector<int>> NodeLists(const CFEMesh& mesh)
{
    std::vector<std::vector<int>> lists;
    for (std::size_t v = 0; v < mesh.nodes.size(); ++v)
        lists.emplace_back(mesh.ConnectedNodes(v).begin(), mesh.ConnectedNodes(v).end());
    return lists;
}

// Released node-node lists are made again on first use as they were, after ConstructGrid and
// after GenerateQuadraticNodes, whatever the elements' marks have become since; lists made from
// marked elements only stay.
TEST(ConstructGrid, NodeListsReadAfterTheirReleaseEqualTheFirst)
{
    std::mt19937 random(11);
    for (int round = 0; round < 100; ++round)
    {
        auto mesh = RandomMesh(random, kEveryType);
        Construct(*mesh);
        for (const bool quadratic : {false, true})
        {
            if (quadratic)
                mesh->GenerateQuadraticNodes();
            const std::vector<std::vector<int>> first = NodeLists(*mesh);
            mesh->ReleaseNodeConnections();
            for (CElem* e : mesh->elements)
                e->marked = !e->marked;
            EXPECT_EQ(NodeLists(*mesh), first) << round << " " << quadratic;
            const int* entries = nullptr;
            const std::uint32_t* start = nullptr;
            mesh->ReleaseNodeConnections();
            ASSERT_TRUE(mesh->NodeConnectionBlock(entries, start));
            for (std::size_t v = 0; v < first.size(); ++v)
                EXPECT_EQ(std::vector<int>(entries + start[v], entries + start[v + 1]), first[v])
                    << round << " " << quadratic << " " << v;
        }
    }
}

// A second construction finds the same neighbours and node lists, and
// appends a second set of edges and face elements to the lists.
TEST(ConstructGrid, RunningItAgainAppendsEdgesAndFaces)
{
    auto mesh = trx::test::MakeTetBox(2);
    ConstructWithEdges(*mesh);
    const CElem& fifth = *mesh->elements[5];
    const std::vector<const CElem*> across(&fifth.neighbours[0], &fifth.neighbours[0] + 4);
    const MeshLib::IndexRange first = mesh->ConnectedNodes(13);
    const std::vector<int> near(first.begin(), first.end());
    Construct(*mesh);
    EXPECT_EQ(mesh->edges.size(), 2 * 98u);
    EXPECT_EQ(mesh->faces.size(), 2 * 48u);
    EXPECT_EQ(mesh->edges[98]->index, 98);
    for (int f = 0; f < 4; ++f)
    {
        if (across[f]->owner == nullptr)
        {
            EXPECT_EQ(fifth.neighbours[f], across[f]);
        }
    }
    EXPECT_EQ(mesh->elements[0]->edges[0], mesh->edges[98]);
    EXPECT_EQ(mesh->ConnectedNodes(13), near);
}

TEST(GenerateQuadraticNodes, TwoQuadrilateralsShareTheirMidNode)
{
    auto mesh = BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                          {{QUAD, {0, 1, 4, 3}}, {QUAD, {1, 2, 5, 4}}});
    mesh->GenerateQuadraticNodes();
    // 7 sides and 2 centres.
    ASSERT_EQ(mesh->nodes.size(), 6u + 7u + 2u);
    EXPECT_EQ(mesh->linear_node_count, 6);
    EXPECT_EQ(mesh->all_node_count, 15);
    const CElem& a = *mesh->elements[0];
    const CElem& b = *mesh->elements[1];
    ASSERT_EQ(a.nodes.Size(), 9u);
    ASSERT_TRUE(a.quadratic && b.quadratic);
    // Side 1 of a (1-4) is side 3 of b (4-1).
    EXPECT_EQ(a.nodes[4 + 1], b.nodes[4 + 3]);
    EXPECT_DOUBLE_EQ(a.nodes[5]->x, 1.0);
    EXPECT_DOUBLE_EQ(a.nodes[5]->y, 0.5);
    EXPECT_DOUBLE_EQ(b.nodes[8]->x, 1.5);
    EXPECT_DOUBLE_EQ(b.nodes[8]->y, 0.5);
    for (std::size_t v = 6; v < mesh->nodes.size(); ++v)
    {
        EXPECT_EQ(mesh->nodes[v]->index, static_cast<int>(v));
        EXPECT_EQ(mesh->nodes[v]->eqs_index, static_cast<int>(v));
    }
    EXPECT_EQ(mesh->eqs_node_indices.size(), 15u);
    // The shared mid node lies in both quadrilaterals; node 1 now reaches
    // every node of both.
    EXPECT_EQ(a.nodes[5]->connected_elements, (std::vector<int>{0, 1}));
    EXPECT_EQ(mesh->ConnectedNodes(1).size(), 15u);
    EXPECT_EQ(a.node_indices[8], a.nodes[8]->index);
}

// The search grid, made on first use, holds the nodes ConstructGrid found, not the mid nodes
// added after it.
TEST(GenerateQuadraticNodes, TheSearchGridKeepsTheCornerNodes)
{
    auto mesh = BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                          {{QUAD, {0, 1, 4, 3}}, {QUAD, {1, 2, 5, 4}}});
    mesh->GenerateQuadraticNodes();
    ASSERT_EQ(mesh->nodes.size(), 15u);
    // The mid node of the shared side 1-4 lies at (1, 0.5): the nearest corners are 1 and 4.
    const long nearest = mesh->GetNearestNode(GEOLIB::Point(1.0, 0.5, 0.0));
    EXPECT_TRUE(nearest == 1 || nearest == 4) << nearest;
    const double centre[3] = {0.5, 0.5, 0.0};
    EXPECT_LT(mesh->NodeGrid()->getNearestPoint(centre)->index, 6);
}

TEST(GenerateQuadraticNodes, LineTakesTheMidNodeOfTheSideItLiesOn)
{
    // The line runs along the triangle's side 1 (local nodes 1-2 are mesh
    // nodes 0-1); the triangle's other sides touch the line's nodes too.
    auto mesh =
        BuildMesh({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}}, {{TRIANGLE, {2, 0, 1}}, {LINE, {0, 1}}});
    mesh->GenerateQuadraticNodes();
    const CElem& tri = *mesh->elements[0];
    const CElem& line = *mesh->elements[1];
    ASSERT_EQ(line.nodes.Size(), 3u);
    EXPECT_EQ(line.nodes[2], tri.nodes[3 + 1]);
    EXPECT_DOUBLE_EQ(line.nodes[2]->x, 0.5);
    EXPECT_DOUBLE_EQ(line.nodes[2]->y, 0.0);
    EXPECT_EQ(mesh->nodes.size(), 3u + 3u);
}

TEST(GenerateQuadraticNodes, SolidsGetOneSharedMidNodePerEdge)
{
    const auto mesh = SolidsOfEveryKind();
    mesh->BuildEdges();
    const std::size_t corners = mesh->nodes.size();
    const std::size_t edges = mesh->edges.size();
    mesh->GenerateQuadraticNodes();
    EXPECT_EQ(mesh->nodes.size(), corners + edges);
    for (const CElem* e : mesh->elements)
    {
        ASSERT_EQ(e->nodes.Size(), static_cast<std::size_t>(e->quadratic_node_count));
        // Local node node_count + k halves local edge k.
        for (int k = 0; k < e->edge_count; ++k)
        {
            int ends[2];
            e->GetLocalIndicesOfEdgeNodes(k, ends);
            const MeshLib::CNode& a = *e->nodes[ends[0]];
            const MeshLib::CNode& b = *e->nodes[ends[1]];
            const MeshLib::CNode& mid = *e->nodes[e->node_count + k];
            EXPECT_DOUBLE_EQ(mid.x, 0.5 * (a.x + b.x));
            EXPECT_DOUBLE_EQ(mid.y, 0.5 * (a.y + b.y));
            EXPECT_DOUBLE_EQ(mid.z, 0.5 * (a.z + b.z));
            EXPECT_EQ(&mid, e->edges[k]->GetNode(2));
        }
    }
}
}  // namespace
