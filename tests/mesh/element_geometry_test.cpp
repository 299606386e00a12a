/*
 * Checks the geometry that mesh elements derive from their node coordinates: volume,
 * representative length, centre, normals and the tensor of local axes. Small meshes are built from
 * literal coordinates, and the stored or computed values are compared with results worked out by
 * hand. Volumes, lengths and centres are read straight after the mesh is built, whereas normals
 * and the transform tensor are requested by explicit calls first. Solids and an unknown element
 * type cover the cases where a quantity is not produced.
 */
#include <gtest/gtest.h>

#include <cmath>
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

TEST(ElementGeometry, VolumesAndRepresentativeLengths)
{
    // The expected length depends on the type: the line's own length, the root of the area for the
    // square, 4 * sqrt(area) for the triangle, 6 * sqrt(volume) for the tetrahedron and the cube
    // root of the volume for hexahedra and the prism. The pyramid is expected to have 0.
    const struct
    {
        const char* what;
        MshElemType::type type;
        std::vector<Xyz> nodes;
        double volume;
        double length;
    } cases[] = {
        {"line along y", LINE, {{0, 0, 0}, {0, 2, 0}}, 2.0, 2.0},
        {"unit square", QUAD, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0, 1.0},
        {"right triangle", TRIANGLE, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0.5, 4.0 * std::sqrt(0.5)},
        {"unit cube",
         HEXAHEDRON,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
         1.0,
         1.0},
        // Spanned by (2, 0, 0), (0.5, 1, 0), (0, 0.3, 3): determinant 6.
        {"parallelepiped",
         HEXAHEDRON,
         {{0, 0, 0},
          {2, 0, 0},
          {2.5, 1, 0},
          {0.5, 1, 0},
          {0, 0.3, 3},
          {2, 0.3, 3},
          {2.5, 1.3, 3},
          {0.5, 1.3, 3}},
         6.0,
         std::cbrt(6.0)},
        {"unit tetrahedron",
         TETRAHEDRON,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         1.0 / 6.0,
         6.0 * std::sqrt(1.0 / 6.0)},
        // Triangle of area 1 moved by (0.5, 0.5, 2): height 2.
        {"oblique prism",
         PRISM,
         {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0.5, 0.5, 2}, {2.5, 0.5, 2}, {0.5, 1.5, 2}},
         2.0,
         std::cbrt(2.0)},
        {"pyramid",
         PYRAMID,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}},
         1.0 / 3.0,
         0.0},
    };
    for (const auto& c : cases)
    {
        std::vector<int> corners;
        for (std::size_t k = 0; k < c.nodes.size(); ++k)
            corners.push_back(static_cast<int>(k));
        // Every case gets a mesh of its own whose single element uses the nodes in the order
        // listed, so that order has to follow the corner numbering of the type.
        const auto mesh = BuildMesh(c.nodes, {{c.type, corners}});
        const CElem& e = *mesh->elements[0];
        EXPECT_NEAR(e.volume, c.volume, 1e-14) << c.what;
        EXPECT_NEAR(e.representative_length, c.length, 1e-14) << c.what;
        // Recomputing the volume has to reproduce the stored one.
        EXPECT_DOUBLE_EQ(e.CalcElementVolume(), e.volume) << c.what;
    }
}

TEST(ElementGeometry, UnknownTypeHasNoVolume)
{
    CElem e(0);
    // 7 is a marker: an unhandled type sets the volume to 0 but leaves the length as it was. The
    // single call prints its message twice.
    e.representative_length = 7.0;
    const auto r = trx::test::Capture([&] { e.ComputeVolume(); });
    EXPECT_EQ(e.volume, 0.0);
    EXPECT_EQ(e.representative_length, 7.0);
    EXPECT_EQ(r.err,
              "Error in CElem::ComputeVolume() - MshElemType not handled\n"
              "Error in CElem::ComputeVolume() - MshElemType not handled\n");
}

TEST(ElementGeometry, CentresAndNormals)
{
    const auto mesh =
        BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}},
                  {{TETRAHEDRON, {0, 1, 2, 3}}, {TRIANGLE, {0, 1, 2}}, {QUAD, {0, 1, 4, 3}}});
    const CElem& tet = *mesh->elements[0];
    // Mean of the four corners: each coordinate is 1 at one node and 0 at the other three, hence 1
    // / 4.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(tet.gravity_centre[i], 0.25);

    CElem& tri = *mesh->elements[1];
    CElem& quad = *mesh->elements[2];
    tri.ComputeNormalVector();
    quad.ComputeNormalVector();
    ASSERT_NE(tri.Normal(), nullptr);
    EXPECT_EQ(tri.Normal()[2], 1.0);
    // (1 - 0) x (3 - 0) = x x z = -y.
    EXPECT_EQ(quad.Normal()[1], -1.0);
    CElem& solid = *mesh->elements[0];
    // A solid has no single normal, so the call leaves the pointer null; callers have to test it
    // before indexing.
    solid.ComputeNormalVector();
    EXPECT_EQ(solid.Normal(), nullptr);

    // In-plane normals of the triangle's sides point out of it.
    double out[3];
    // Side direction crossed with the plane normal z: (1, 0, 0) x z = (0, -1, 0). For side 1-2,
    // (-1, 1, 0) x z = (1, 1, 0), which has the length 1 after scaling by sqrt(0.5).
    tri.ComputeEdgeNormal(0, 1, out);
    EXPECT_DOUBLE_EQ(out[0], 0.0);
    EXPECT_DOUBLE_EQ(out[1], -1.0);
    tri.ComputeEdgeNormal(1, 2, out);
    EXPECT_DOUBLE_EQ(out[0], std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(out[1], std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(out[2], 0.0);
    // For a solid the output array is not written, so the caller's old values stay in it.
    double untouched[3] = {9, 9, 9};
    solid.ComputeEdgeNormal(0, 1, untouched);
    EXPECT_EQ(untouched[0], 9.0);
}

TEST(ElementGeometry, TransformTensorColumnsAreTheLocalAxes)
{
    const double s = std::sqrt(0.5);
    // In the diagonal case e1 x (-s, 0, 0) = (0, 0, 0.5), so e3 needs scaling to length 1 before
    // e2 = e3 x e1 = (-s, s, 0) comes out as a unit vector.
    const struct
    {
        const char* what;
        MshElemType::type type;
        std::vector<Xyz> nodes;
        Xyz e1, e2, e3;
    } cases[] = {
        // e2 starts as (0, 0, 1), then e3 = e1 x e2 and e2 = e3 x e1.
        {"line along x", LINE, {{0, 0, 0}, {3, 0, 0}}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        // e2 starts as (1, 0, 0).
        {"line along y", LINE, {{0, 0, 0}, {0, 2, 0}}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"line along z", LINE, {{0, 0, 0}, {0, 0, 1}}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        // e2 starts as (-e1_x, 0, 0).
        {"diagonal line", LINE, {{0, 0, 0}, {1, 1, 0}}, {s, s, 0}, {-s, s, 0}, {0, 0, 1}},
        {"triangle", TRIANGLE, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"quadrilateral in x-z",
         QUAD,
         {{0, 0, 0}, {0, 0, 2}, {1, 0, 2}, {1, 0, 0}},
         {0, 0, 1},
         {1, 0, 0},
         {0, 1, 0}},
    };
    for (const auto& c : cases)
    {
        std::vector<int> corners;
        for (std::size_t k = 0; k < c.nodes.size(); ++k)
            corners.push_back(static_cast<int>(k));
        const auto mesh = BuildMesh(c.nodes, {{c.type, corners}});
        CElem& e = *mesh->elements[0];
        e.FillTransformMatrix();
        ASSERT_NE(e.TransformTensor(), nullptr) << c.what;
        for (int i = 0; i < 3; ++i)
        {
            // The flat index runs through one axis after the other: 0 to 2 are e1, 3 to 5 e2 and 6
            // to 8 e3.
            EXPECT_NEAR(e.getTransformTensor(i), c.e1[i], 1e-15) << c.what << " e1 " << i;
            EXPECT_NEAR(e.getTransformTensor(3 + i), c.e2[i], 1e-15) << c.what << " e2 " << i;
            EXPECT_NEAR(e.getTransformTensor(6 + i), c.e3[i], 1e-15) << c.what << " e3 " << i;
        }
    }
}

TEST(ElementGeometry, TensorIsMadeOnceAndNotForSolids)
{
    const auto mesh = BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                {{TETRAHEDRON, {0, 1, 2, 3}}, {LINE, {0, 1}}});
    CElem& tet = *mesh->elements[0];
    tet.FillTransformMatrix();
    EXPECT_EQ(tet.TransformTensor(), nullptr);
    CElem& line = *mesh->elements[1];
    // The line runs along x, so a fresh fill would put 1 at (0, 0). The 5 written there survives
    // the second call, which shows that an existing tensor is kept and not recomputed.
    line.FillTransformMatrix();
    (*line.TransformTensor())(0, 0) = 5.0;
    line.FillTransformMatrix();
    EXPECT_EQ(line.getTransformTensor(0), 5.0);
}
}  // namespace
