/*
 * Checks the tables that describe seven mesh element types: their names, counts, edges and faces.
 * The expected values come from hand-written rows and from index rules, so a wrong table entry
 * shows up as a mismatch with something stated separately. The tests share only the list of types
 * and build on each other in meaning: the counts bound the loops over edges and faces, and the
 * face test looks up its edges in the table that the edge test checks.
 */
#include "mesh/msh_elem_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace
{
using MeshLib::LocalEdgeNodes;
using MeshLib::LocalFaceOf;
using MeshLib::PropertiesOf;

// The loops below dereference PropertiesOf for each entry without a null check, so only types that
// have properties belong here; INVALID does not.
constexpr MshElemType::type kAllTypes[] = {
    MshElemType::LINE,        MshElemType::QUAD,  MshElemType::HEXAHEDRON, MshElemType::TRIANGLE,
    MshElemType::TETRAHEDRON, MshElemType::PRISM, MshElemType::PYRAMID};

TEST(MshElemType, WordsAreExactAndCaseSensitive)
{
    const std::pair<const char*, int> cases[] = {
        {"line", 1}, {"quad", 2},   {"hex", 3},  {"tri", 4},   {"tet", 5}, {"pris", 6},
        {"pyra", 7}, {"prism", -1}, {"Tri", -1}, {"tri ", -1}, {"", -1},   {"hexahedron", -1}};
    for (const auto& [word, code] : cases)
        EXPECT_EQ(MshElemTypeFromString(word), code) << "'" << word << "'";
}

TEST(MshElemType, CountsPerType)
{
    // The rows fill this by position, so the order of the fields matters. The quadratic count is
    // corners plus edges (hexahedron 8 + 12 = 20), except for QUAD, which has one node more: 4 + 4
    // + 1 = 9.
    struct Row
    {
        MshElemType::type type;
        int nodes, quadratic_nodes, dimension, faces, edges;
    };
    const Row rows[] = {
        {MshElemType::LINE, 2, 3, 1, 2, 1},         {MshElemType::QUAD, 4, 9, 2, 4, 4},
        {MshElemType::HEXAHEDRON, 8, 20, 3, 6, 12}, {MshElemType::TRIANGLE, 3, 6, 2, 3, 3},
        {MshElemType::TETRAHEDRON, 4, 10, 3, 4, 6}, {MshElemType::PRISM, 6, 15, 3, 5, 9},
        {MshElemType::PYRAMID, 5, 13, 3, 5, 8}};
    for (const Row& r : rows)
    {
        const MeshLib::ElementTypeProperties* p = PropertiesOf(r.type);
        ASSERT_NE(p, nullptr) << r.type;
        EXPECT_EQ(p->node_count, r.nodes) << r.type;
        EXPECT_EQ(p->quadratic_node_count, r.quadratic_nodes) << r.type;
        EXPECT_EQ(p->dimension, r.dimension) << r.type;
        EXPECT_EQ(p->face_count, r.faces) << r.type;
        EXPECT_EQ(p->edge_count, r.edges) << r.type;
    }
    EXPECT_EQ(PropertiesOf(MshElemType::INVALID), nullptr);
    // 8 is one past the largest code that the word test expects, so the lookup must reject it by
    // range.
    EXPECT_EQ(PropertiesOf(static_cast<MshElemType::type>(8)), nullptr);
}

// The edge tables follow closed rules per type; check every entry against them.
TEST(MshElemType, LocalEdgesFollowTheirRules)
{
    // Gives the ends as an ordered pair: an edge stored in the opposite direction fails too.
    auto expected = [](MshElemType::type t, int e) -> std::pair<int, int>
    {
        switch (t)
        {
            case MshElemType::LINE:
                return {0, 1};
            case MshElemType::QUAD:
                return {e, (e + 1) % 4};
            case MshElemType::HEXAHEDRON:
                // Edges 0-3 and 4-7 run round the two quadrilateral rings, 8-11 join them: e = 7
                // gives (7, 4), e = 9 gives (1, 5).
                return e < 8 ? std::pair{e, (e + 1) % 4 + 4 * (e / 4)}
                             : std::pair{e % 4, e % 4 + 4};
            case MshElemType::TRIANGLE:
                return {e, (e + 1) % 3};
            case MshElemType::TETRAHEDRON:
            {
                constexpr std::pair<int, int> apex[3] = {{3, 1}, {3, 2}, {3, 0}};
                return e < 3 ? std::pair{e, (e + 1) % 3} : apex[e - 3];
            }
            case MshElemType::PRISM:
                // The same scheme with rings of three: e = 5 gives (5, 3), e = 7 gives (1, 4).
                return e < 6 ? std::pair{e, (e + 1) % 3 + 3 * (e / 3)}
                             : std::pair{e % 3, e % 3 + 3};
            default:  // pyramid
                return e < 4 ? std::pair{e, (e + 1) % 4} : std::pair{e % 4, 4};
        }
    };
    for (const MshElemType::type t : kAllTypes)
    {
        const int edges = PropertiesOf(t)->edge_count;
        for (int e = 0; e < edges; ++e)
        {
            int ends[2] = {-1, -1};
            ASSERT_TRUE(LocalEdgeNodes(t, e, ends)) << t << " edge " << e;
            EXPECT_EQ(std::pair(ends[0], ends[1]), expected(t, e)) << t << " edge " << e;
        }
        // The first index past the end must be refused without writing to the output.
        int untouched[2] = {-7, -7};
        EXPECT_FALSE(LocalEdgeNodes(t, edges, untouched));
        EXPECT_EQ(untouched[0], -7);
    }
    int ends[2] = {-7, -7};
    EXPECT_FALSE(LocalEdgeNodes(MshElemType::INVALID, 0, ends));
    EXPECT_EQ(ends[0], -7);
}

TEST(MshElemType, NamedFaces)
{
    const MeshLib::LocalFace* hex2 = LocalFaceOf(MshElemType::HEXAHEDRON, 2);
    ASSERT_NE(hex2, nullptr);
    EXPECT_EQ(std::vector<int>(hex2->corners, hex2->corners + 4), (std::vector<int>{0, 4, 5, 1}));
    const MeshLib::LocalFace* prism3 = LocalFaceOf(MshElemType::PRISM, 3);
    ASSERT_NE(prism3, nullptr);
    EXPECT_EQ(std::vector<int>(prism3->corners, prism3->corners + 4),
              (std::vector<int>{5, 2, 0, 3}));
    // Each mid node is 6 plus the number of the edge between two consecutive corners: side 5-2 is
    // edge 8, hence 14, and side 2-0 is edge 2, hence 8.
    EXPECT_EQ(std::vector<int>(prism3->mid_nodes, prism3->mid_nodes + 4),
              (std::vector<int>{14, 8, 12, 11}));
    EXPECT_EQ(LocalFaceOf(MshElemType::TETRAHEDRON, 4), nullptr);
    EXPECT_EQ(LocalFaceOf(MshElemType::INVALID, 0), nullptr);
}

// The face table and the edge table are written independently; they must
// agree: the mid-edge node between two consecutive face corners is the
// quadratic node node_count + e of the edge e joining them, and every edge
// of a solid bounds exactly two faces.
TEST(MshElemType, FaceMidNodesAreTheMidNodesOfTheFaceEdges)
{
    for (const MshElemType::type t : kAllTypes)
    {
        if (t == MshElemType::LINE)
            continue;
        const MeshLib::ElementTypeProperties& p = *PropertiesOf(t);
        std::multiset<int> edge_uses;
        for (int f = 0; f < p.face_count; ++f)
        {
            const MeshLib::LocalFace& face = *LocalFaceOf(t, f);
            // A face of two corners has a single side; going round it would count the same edge
            // twice.
            const int sides = face.corner_count == 2 ? 1 : face.corner_count;
            for (int g = 0; g < sides; ++g)
            {
                const int a = face.corners[g];
                const int b = face.corners[(g + 1) % face.corner_count];
                int found = -1;
                for (int e = 0; e < p.edge_count; ++e)
                {
                    int ends[2];
                    LocalEdgeNodes(t, e, ends);
                    // A face may run along an edge backwards: hexahedron face 2 goes from 5 to 1,
                    // while edge 9 is (1, 5).
                    if ((ends[0] == a && ends[1] == b) || (ends[0] == b && ends[1] == a))
                        found = e;
                }
                ASSERT_GE(found, 0) << t << " face " << f << " side " << g;
                EXPECT_EQ(face.mid_nodes[g], p.node_count + found) << t << " face " << f;
                edge_uses.insert(found);
            }
        }
        // In a plane element the faces are the edges themselves, so each is used once, not twice.
        if (p.dimension != 3)
            continue;
        for (int e = 0; e < p.edge_count; ++e)
            EXPECT_EQ(edge_uses.count(e), 2u) << t << " edge " << e;
    }
}

TEST(MshElemType, FaceTypes)
{
    using MeshLib::FaceTypeOf;
    EXPECT_EQ(FaceTypeOf(MshElemType::HEXAHEDRON, 5), MshElemType::QUAD);
    EXPECT_EQ(FaceTypeOf(MshElemType::TETRAHEDRON, 0), MshElemType::TRIANGLE);
    EXPECT_EQ(FaceTypeOf(MshElemType::PRISM, 1), MshElemType::TRIANGLE);
    EXPECT_EQ(FaceTypeOf(MshElemType::PRISM, 2), MshElemType::QUAD);
    EXPECT_EQ(FaceTypeOf(MshElemType::PYRAMID, 0), MshElemType::QUAD);
    EXPECT_EQ(FaceTypeOf(MshElemType::PYRAMID, 4), MshElemType::TRIANGLE);
    EXPECT_EQ(FaceTypeOf(MshElemType::QUAD, 3), MshElemType::LINE);
    EXPECT_EQ(FaceTypeOf(MshElemType::TRIANGLE, 0), MshElemType::LINE);
    // Face 0 of a line exists, but it has no element type of its own.
    EXPECT_EQ(FaceTypeOf(MshElemType::LINE, 0), MshElemType::INVALID);
}
}  // namespace
