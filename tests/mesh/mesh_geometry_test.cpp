/*
 * Checks geometry computed on whole meshes: transform tensors, face normals, point location and
 * the surface share of nodes. BuildMesh turns literal coordinates and corner lists into a mesh,
 * one operation is run on it, and the results are read from its elements, faces or nodes. Several
 * tests change marks or the coordinate code between building and computing, since the operations
 * depend on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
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
using trx::test::Xyz;

// Corners run counter-clockwise. The triangle meshes below split the square along the diagonal
// from node 0 to node 2.
const std::vector<Xyz> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// The four bottom corners come first, then the four top corners in the same order, so node k + 4
// is above node k.
const std::vector<Xyz> kCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// Counts the elements that have a transform tensor, by type.
int TensorCount(const CFEMesh& mesh, MshElemType::type type)
{
    int n = 0;
    // The comparison yields a bool that is added as 0 or 1.
    for (const CElem* e : mesh.elements)
        n += e->elem_type == type && e->TransformTensor() != nullptr;
    return n;
}

TEST(FillTransformMatrices, OnlyMeshesThatNeedThem)
{
    // Solids only: none.
    auto cube = BuildMesh(kCube, {{HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}}});
    cube->FillTransformMatrices(false);
    EXPECT_EQ(TensorCount(*cube, HEXAHEDRON), 0);

    // A flat triangle mesh (code 21) needs none.
    auto flat = BuildMesh(kSquare, {{TRIANGLE, {0, 1, 2}}, {TRIANGLE, {0, 2, 3}}});
    flat->FillTransformMatrices(false);
    EXPECT_EQ(TensorCount(*flat, TRIANGLE), 0);

    // A line in the plane makes the code 32: lines and triangles get them;
    // unmarked elements do not.
    auto mixed = BuildMesh(kSquare, {{TRIANGLE, {0, 1, 2}}, {TRIANGLE, {0, 2, 3}}, {LINE, {0, 2}}});
    // Of the two triangles only the first stays marked, hence the count of 1 below.
    mixed->elements[1]->marked = false;
    mixed->FillTransformMatrices(false);
    EXPECT_EQ(TensorCount(*mixed, TRIANGLE), 1);
    EXPECT_EQ(TensorCount(*mixed, LINE), 1);

    // A tetrahedron with a triangle on its face: the triangle only.
    auto solid = BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                           {{TETRAHEDRON, {0, 1, 2, 3}}, {TRIANGLE, {0, 1, 2}}});
    solid->FillTransformMatrices(false);
    EXPECT_EQ(TensorCount(*solid, TRIANGLE), 1);
    EXPECT_EQ(TensorCount(*solid, TETRAHEDRON), 0);
}

TEST(FillTransformMatrices, PlaneCodeWithFluidMomentumTensorsOnlyLines)
{
    auto mesh = BuildMesh(kSquare, {{TRIANGLE, {0, 1, 2}}, {LINE, {0, 2}}});
    // Set by hand over what the mesh was built with: a line lying in a triangle mesh would
    // otherwise count as the mixed case tested above.
    mesh->coordinate_system = 21;
    mesh->mixed_dimensions = false;
    mesh->FillTransformMatrices(false);
    EXPECT_EQ(TensorCount(*mesh, LINE), 0);

    // The model has a FLUID_MOMENTUM process.
    mesh->FillTransformMatrices(true);
    // The second call runs on the same mesh, so the tensor comes from the flag alone; the triangle
    // still gets none.
    EXPECT_EQ(TensorCount(*mesh, LINE), 1);
    EXPECT_EQ(TensorCount(*mesh, TRIANGLE), 0);
}

TEST(ComputeFaceNormals, BoundarySidesOfAFlatMeshPointOutwards)
{
    auto mesh = BuildMesh(kSquare, {{TRIANGLE, {0, 1, 2}}, {TRIANGLE, {0, 2, 3}}});
    mesh->ComputeFaceNormals();
    // One normal for each border side; the diagonal shared by the two triangles is no border and
    // adds none.
    ASSERT_EQ(mesh->face_normals.size(), 4u);
    for (std::size_t f = 0; f < mesh->faces.size(); ++f)
    {
        const CElem& face = *mesh->faces[f];
        // The side's midpoint lies on the square's border; its outward
        // normal points from the square's centre through it.
        const double mx = 0.5 * (face.nodes[0]->x + face.nodes[1]->x) - 0.5;
        // Midpoint relative to the centre. The bottom side gives (0, -0.5), and doubling it gives
        // the unit normal (0, -1).
        const double my = 0.5 * (face.nodes[0]->y + face.nodes[1]->y) - 0.5;
        EXPECT_DOUBLE_EQ(mesh->face_normals[f][0], 2.0 * mx) << f;
        EXPECT_DOUBLE_EQ(mesh->face_normals[f][1], 2.0 * my) << f;
        // For a side, volume holds its length.
        EXPECT_DOUBLE_EQ(face.volume, 1.0);
    }
    // Made once.
    mesh->face_normals[0][0] = 7.0;
    // The altered value has to survive, which shows that a second call does not compute the
    // normals again.
    mesh->ComputeFaceNormals();
    EXPECT_EQ(mesh->face_normals[0][0], 7.0);
}

TEST(ComputeFaceNormals, UnmarkedOwnerGivesZero)
{
    auto mesh = BuildMesh(kSquare, {{QUAD, {0, 1, 2, 3}}});
    mesh->elements[0]->marked = false;
    mesh->ComputeFaceNormals();
    // The entries exist even though the only element is unmarked, so face_normals can still be
    // indexed by face number.
    ASSERT_EQ(mesh->face_normals.size(), 4u);
    EXPECT_EQ(mesh->face_normals[2][1], 0.0);
}

TEST(OrientFaceNormals, TopFacesOfABoxAreMarkedAndPointUp)
{
    auto mesh = trx::test::MakeTetBox(2);
    // The topology has to be constructed first, since the faces oriented next are taken from the
    // mesh.
    trx::test::Construct(*mesh);
    mesh->OrientFaceNormals();
    int top = 0;
    int bottom = 0;
    for (const CElem* face : mesh->faces)
    {
        ASSERT_NE(face->TransformTensor(), nullptr);
        // Entries 6 to 8 are the third column of the tensor, which holds the face normal.
        const double t[3] = {face->getTransformTensor(6), face->getTransformTensor(7),
                             face->getTransformTensor(8)};
        // Exact comparison works because the box has nodes at multiples of 0.5, which doubles
        // represent exactly.
        const bool at_top =
            face->nodes[0]->z == 1.0 && face->nodes[1]->z == 1.0 && face->nodes[2]->z == 1.0;
        const bool at_bottom =
            face->nodes[0]->z == 0.0 && face->nodes[1]->z == 0.0 && face->nodes[2]->z == 0.0;
        if (at_top)
        {
            ++top;
            EXPECT_TRUE(face->marked);
            EXPECT_DOUBLE_EQ(t[2], 1.0);
        }
        else if (at_bottom)
        {
            ++bottom;
            EXPECT_FALSE(face->marked);
            EXPECT_DOUBLE_EQ(t[2], -1.0);
        }
        else
        {
            EXPECT_FALSE(face->marked);
            // Faces on the four vertical sides have a horizontal normal, up to rounding.
            EXPECT_NEAR(t[2], 0.0, 1e-15);
        }
        EXPECT_DOUBLE_EQ(face->volume, 0.125);
    }
    // The top is 2 x 2 squares of two triangles each; 8 * 0.125 adds up to its full area of 1.
    EXPECT_EQ(top, 8);
    EXPECT_EQ(bottom, 8);
}

TEST(FindElementByPoint, EveryTypeContainsItsInnerPoints)
{
    // Each outside point misses by one condition. For the triangle, tetrahedron and prism the
    // coordinates that must sum to at most 1 sum to 1.2; the pyramid at z = 0.5 reaches only from
    // 0.25 to 0.75, so 0.9 is out.
    const struct
    {
        const char* what;
        MshElemType::type type;
        std::vector<Xyz> nodes;
        Xyz inside;
        Xyz outside;
    } cases[] = {
        {"line", LINE, {{0, 0, 0}, {2, 2, 0}}, {0.5, 0.5, 0}, {0.5, 0.6, 0}},
        {"quadrilateral", QUAD, kSquare, {0.9, 0.2, 0}, {1.1, 0.2, 0}},
        {"hexahedron", HEXAHEDRON, kCube, {0.2, 0.7, 0.9}, {0.2, 0.7, 1.01}},
        {"triangle", TRIANGLE, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0.2, 0.2, 0}, {0.6, 0.6, 0}},
        {"tetrahedron",
         TETRAHEDRON,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {0.2, 0.2, 0.2},
         {0.4, 0.4, 0.4}},
        {"prism",
         PRISM,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
         {0.3, 0.3, 0.9},
         {0.6, 0.6, 0.5}},
        {"pyramid",
         PYRAMID,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}},
         {0.5, 0.5, 0.25},
         {0.9, 0.9, 0.5}},
    };
    for (const auto& c : cases)
    {
        // The nodes are listed in local order, so the corner list is just 0, 1, 2 and so on.
        std::vector<int> corners;
        for (std::size_t k = 0; k < c.nodes.size(); ++k)
            corners.push_back(static_cast<int>(k));
        const auto mesh = BuildMesh(c.nodes, {{c.type, corners}});
        EXPECT_EQ(mesh->FindElementByPoint(c.inside.data()), 0) << c.what;
        // No element holds the point, which is reported as -1.
        EXPECT_EQ(mesh->FindElementByPoint(c.outside.data()), -1) << c.what;
        // A corner is on the boundary.
        EXPECT_EQ(mesh->FindElementByPoint(c.nodes.back().data()), 0) << c.what;
    }
}

TEST(FindElementByPoint, BoundaryPointBelongsToTheFirstElement)
{
    const auto mesh = BuildMesh(kSquare, {{TRIANGLE, {0, 1, 2}}, {TRIANGLE, {0, 2, 3}}});
    // Lies on the edge shared by both triangles, so both contain it and the lower element number
    // wins.
    const double diagonal[3] = {0.5, 0.5, 0.0};
    const double upper[3] = {0.2, 0.7, 0.0};
    // Directly over the second triangle but 0.1 off its plane, so flat elements also test the
    // distance from their plane.
    const double above[3] = {0.2, 0.7, 0.1};
    EXPECT_EQ(mesh->FindElementByPoint(diagonal), 0);
    EXPECT_EQ(mesh->FindElementByPoint(upper), 1);
    EXPECT_EQ(mesh->FindElementByPoint(above), -1);
}

TEST(ComputeNodePatchAreas, EachNodeGetsItsShareOfTheSurface)
{
    // Two triangles of area 1/2: a third of each to each of its nodes.
    auto triangles = BuildMesh(kSquare, {{TRIANGLE, {0, 1, 2}}, {TRIANGLE, {0, 2, 3}}});
    triangles->ComputeNodePatchAreas();
    // Nodes 0 and 2 belong to both triangles and get 1/6 + 1/6; nodes 1 and 3 belong to one. The
    // shares add up to the area of 1.
    const double expected[4] = {1.0 / 3.0, 1.0 / 6.0, 1.0 / 3.0, 1.0 / 6.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(triangles->nodes[i]->patch_area, expected[i], 1e-15) << i;

    // A 2 x 1 rectangle: a quarter to each corner.
    auto quad =
        BuildMesh({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {5, 5, 5}}, {{QUAD, {0, 1, 2, 3}}});
    quad->ComputeNodePatchAreas();
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(quad->nodes[i]->patch_area, 0.5) << i;
    // The fifth node belongs to no element and ends with an area of 0.
    EXPECT_EQ(quad->nodes[4]->patch_area, 0.0);
}
}  // namespace
