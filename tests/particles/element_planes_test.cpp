// The element planes of the particle tracker: the rotation of an element's
// plane into the x-y plane, and the crossroad nodes where element planes of
// different orientation meet, with the projection of the other nodes'
// velocities into their plane.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mesh/mesh_registry.h"
#include "particles/fluid_momentum.h"
#include "particles/random_walk.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr const char* kVelocities[3] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};

class ElementPlanes : public testing::Test
{
protected:
    // The mesh in the registry with a tracker of its own; `code` replaces
    // the coordinate system the topology found (0 keeps it).
    CFEMesh& UseMesh(const std::vector<Xyz>& xyz, const std::vector<ElementNodes>& elements,
                     int code = 0)
    {
        auto mesh = BuildMesh(xyz, elements);
        if (code != 0)
            mesh->coordinate_system = code;
        auto tracker = std::make_unique<RandomWalk>(7);
        tracker->mesh = mesh.get();
        tracker_ = tracker.get();
        mesh->particle_tracker = std::move(tracker);
        mesh_registry.push_back(mesh.release());
        return *mesh_registry.back();
    }
    // The FLUID_MOMENTUM process with the velocity of every node, and the
    // reconstruction that works on it.
    CFluidMomentum& Reconstruction(const std::vector<Xyz>& velocities)
    {
        CQVProcess* p = model_.Add(ProcessType::FLUID_MOMENTUM);
        for (const char* name : kVelocities)
            p->AddPrimaryVariable(name, "m/s");
        p->AllocateValueTables(static_cast<long>(velocities.size()), 0);
        for (std::size_t v = 0; v < velocities.size(); ++v)
            for (int c = 0; c < 3; ++c)
                p->SetNodeValueAt(static_cast<long>(v), 2 * c + 1, velocities[v][c]);
        CreateFluidMomentumProcess("m");
        return *FluidMomentumObject();
    }
    static double Velocity(long v, int c)
    {
        return process_registry.front()->NodeValueAt(v, 2 * c + 1);
    }

    FreshModel model_;
    RandomWalk* tracker_ = nullptr;
};

TEST_F(ElementPlanes, AnXYMeshLiesInItsPlaneAtTheHeightOfItsCentre)
{
    CFEMesh& mesh =
        UseMesh({{0, 0, 2}, {3, 0, 2}, {0, 3, 2}}, {{MshElemType::TRIANGLE, {0, 1, 2}}});
    ASSERT_EQ(mesh.coordinate_system, 21);
    tracker_->ComputeElementRotationAngles(*mesh.elements[0]);
    const double* r = mesh.elements[0]->PlaneRotation();
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r[0], kTwoPi);
    EXPECT_EQ(r[1], 0.0);
    EXPECT_NEAR(r[2], 2.0, 1e-15);
}

TEST_F(ElementPlanes, ATurnedPlaneLiesAtItsOffset)
{
    // Triangles of several orientations in a mesh of solids: turned into
    // their own plane, their nodes have the third coordinate of the
    // plane's offset.
    const std::vector<std::vector<Xyz>> planes = {
        {{0, 0, 0}, {1, 0, 1}, {0, 1, 0.5}},  // tilted about both axes
        {{2, 0, 0}, {2, 1, 0}, {2, 0, 1}},    // x = 2
        {{0, 3, 0}, {0, 3, 1}, {1, 3, 0}},    // y = 3
        {{1, 1, 1}, {2, 1, 1}, {1, 1, 2}},    // y = 1, normal -y
    };
    for (const std::vector<Xyz>& triangle : planes)
    {
        PCSDestroyAll();
        std::vector<Xyz> xyz = triangle;
        for (const Xyz& p : std::vector<Xyz>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}})
            xyz.push_back({p[0] + 5, p[1], p[2]});
        CFEMesh& mesh = UseMesh(
            xyz, {{MshElemType::TRIANGLE, {0, 1, 2}}, {MshElemType::TETRAHEDRON, {3, 4, 5, 6}}});
        ASSERT_EQ(mesh.coordinate_system, 32);
        MeshLib::CElem& e = *mesh.elements[0];
        e.FillTransformMatrix();
        tracker_->ComputeElementRotationAngles(e);
        for (const Xyz& node : triangle)
        {
            double p[3] = {node[0], node[1], node[2]};
            tracker_->RotateToLocal(0, p);
            EXPECT_NEAR(p[2], e.PlaneRotation()[2], 1e-12);
            tracker_->RotateToGlobal(0, p);
            if (e.PlaneRotation()[1] == 0.0 || std::fabs(std::sin(e.PlaneRotation()[0])) < 1e-15)
            {
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(p[c], node[c], 1e-12);
            }
        }
    }
}

TEST_F(ElementPlanes, TurningThereAndBackIsTheIdentityWhenOneAngleIsZero)
{
    CFEMesh& mesh =
        UseMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{MshElemType::TRIANGLE, {0, 1, 2}}});
    mesh.max_element_dimension = 3;  // as in a mesh of solids
    mesh.elements[0]->Rare().plane_rotation = std::make_unique<double[]>(3);
    double* r = mesh.elements[0]->PlaneRotation();
    const double cases[2][2] = {{0.7, 0.0}, {0.0, -0.4}};
    for (const auto& angles : cases)
    {
        r[0] = angles[0];
        r[1] = angles[1];
        double p[3] = {0.3, -1.2, 2.5};
        tracker_->RotateToLocal(0, p);
        EXPECT_GT(std::fabs(p[0] - 0.3) + std::fabs(p[1] + 1.2), 0.1);
        tracker_->RotateToGlobal(0, p);
        EXPECT_NEAR(p[0], 0.3, 1e-15);
        EXPECT_NEAR(p[1], -1.2, 1e-15);
        EXPECT_NEAR(p[2], 2.5, 1e-15);
    }
}

// Plane A (z = 0, normal +z) and plane B (y = 0, normal -y) meet along the
// x axis at nodes 0 and 1; plane D (y = 0 too) joins B at node 0; node 2
// belongs to A alone.
const std::vector<Xyz> kCrossing = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},  {0, 1, 0},
                                    {1, 0, 1}, {0, 0, 1}, {-1, 0, 1}, {-1, 0, 0}};
const std::vector<ElementNodes> kCrossingPlanes = {{MshElemType::QUAD, {0, 1, 2, 3}},
                                                   {MshElemType::QUAD, {0, 1, 4, 5}},
                                                   {MshElemType::QUAD, {0, 5, 6, 7}}};

class CrossingPlanes : public ElementPlanes
{
protected:
    // The planes of kCrossing with the velocities of the nodes, built.
    CFluidMomentum& Build(const std::vector<Xyz>& velocities)
    {
        mesh_ = &UseMesh(kCrossing, kCrossingPlanes, 22);
        for (MeshLib::CElem* e : mesh_->elements)
            e->FillTransformMatrix();
        CFluidMomentum& fm = Reconstruction(velocities);
        fm.BuildRWPTElementData();
        return fm;
    }
    CFEMesh* mesh_ = nullptr;
};

TEST_F(CrossingPlanes, MakeCrossroadNodesWithOneRecordPerPlane)
{
    // Node 0: into both planes towards their elements. Node 1: away from
    // plane A's element (its projection (2, 1, 0) against the centre vector
    // (-0.5, 0.5, 0)). Node 2: straight out of plane A.
    CFluidMomentum& fm = Build(
        {{1, 1, 1}, {2, 1, 1}, {0, 0, 5}, {1, 2, 3}, {1, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    // D stands in B's plane.
    EXPECT_EQ(mesh_->node_plane_elements[0], (std::vector<int>{0, 1}));
    ASSERT_EQ(fm.crossroadNodes.size(), 1u);
    const CrossroadNode& node0 = fm.crossroadNodes[0];
    EXPECT_EQ(node0.node, 0);
    EXPECT_EQ(fm.CrossroadOf(0), &node0);
    EXPECT_EQ(fm.CrossroadOf(1), nullptr);
    ASSERT_EQ(node0.planes.size(), 2u);
    EXPECT_EQ(node0.planes[0].element, 0);
    EXPECT_EQ(node0.planes[1].element, 1);
    const double in_a[3] = {1, 1, 0};
    const double in_b[3] = {1, 0, 1};
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(node0.planes[0].velocity[c], in_a[c], 1e-15);
        EXPECT_NEAR(node0.planes[1].velocity[c], in_b[c], 1e-15);
    }
    EXPECT_EQ(node0.planes[1].normal[1], -1.0);
    EXPECT_EQ(node0.planes[1].to_centre[2], 0.5);
    EXPECT_TRUE(mesh_->node_crossroad[0]);
    // Node 1 is no crossroad and keeps its velocity; node 2 loses the part
    // normal to its plane; the crossroad keeps its own.
    EXPECT_FALSE(mesh_->node_crossroad[1]);
    EXPECT_EQ(Velocity(1, 0), 2.0);
    EXPECT_EQ(Velocity(1, 2), 1.0);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Velocity(2, c), 0.0);
    EXPECT_EQ(Velocity(0, 2), 1.0);
}

TEST_F(CrossingPlanes, AZeroVelocityKeepsTheCrossroadWithoutNaN)
{
    CFluidMomentum& fm = Build(
        {{1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    ASSERT_NE(fm.CrossroadOf(1), nullptr);
    for (const CrossroadPlane& p : fm.CrossroadOf(1)->planes)
        for (double v : p.velocity)
            EXPECT_EQ(v, 0.0);
}
}  // namespace
}  // namespace trx::test
