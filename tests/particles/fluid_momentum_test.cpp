// The velocity reconstruction: the object of a model with a FLUID_MOMENTUM
// process, its numerics, the components each coordinate system solves, the
// edge velocities, and the velocity file of a model without flow process.

#include "particles/fluid_momentum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/process/process_model_fixture.h"

namespace trx::test
{
namespace
{
// Builds small models from input text, lets the reconstruction run, and reads the velocities back
// from the node table of the FLUID_MOMENTUM process. MakeModel has to come first in a test that
// uses the other helpers, because it sets mesh_ and creates the processes and the reconstruction
// object. With a flow process, SetHead then gives a linear head whose Darcy velocity is known
// exactly; without one, the velocities come from a file beside the model. Execute returns the exit
// code and the printed text, from which the tests check error messages and count solver runs.
constexpr const char* kVelocities[3] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
// Far from the 1e-5 that a solved component gets and exactly representable, so a component left
// alone can be compared with EXPECT_EQ.
constexpr double kUntouched = 7.0;

class FluidMomentum : public ProcessModel
{
protected:
    // The model of `types` (in this order) on `mesh`: one medium of
    // conductivity 1e-4 and the dimension of the mesh, `fluids` fluids, the
    // FLUID_MOMENTUM numerics (unless `numerics` is false), every process
    // configured and created; the reconstruction made.
    void MakeModel(std::unique_ptr<CFEMesh> mesh, const std::vector<std::string>& types,
                   int fluids = 1, bool numerics = true)
    {
        // The mesh goes in first: the medium block below takes its dimension from mesh_.
        mesh_ = AddMesh(std::move(mesh));
        ReadProcesses(Blocks(types));
        std::string mfp;
        // One block per fluid, all alike, with a single #STOP after the last.
        for (int i = 0; i < fluids; ++i)
            mfp += "#FLUID_PROPERTIES\n $DENSITY\n  1 1000.0\n $VISCOSITY\n  1 1.0e-3\n";
        ReadFile("mfp", mfp + "#STOP\n", MFPRead);
        // Integer division leaves the dimension: 21 / 10 gives 2 for a plane, 12 / 10 gives 1 for
        // a line along z.
        ReadFile("mmp",
                 "#MEDIUM_PROPERTIES\n $GEOMETRY_DIMENSION\n  " +
                     std::to_string(mesh_->coordinate_system / 10) +
                     "\n $POROSITY\n  1 0.25\n $PERMEABILITY_TENSOR\n  ISOTROPIC 1.0e-4\n#STOP\n",
                 MMPRead);
        if (numerics)
            ReadFile("num",
                     "#NUMERICS\n $PCS_TYPE\n  FLUID_MOMENTUM\n $LINEAR_SOLVER\n"
                     "  2 1 1.0e-14 1000 1.0 1 2\n#STOP\n",
                     ReadNumericsOfModel);
        ASSERT_FALSE(ConfigAll().exit_code);
        // Create runs in registry order once everything is configured. It also passes when the
        // numerics were left out; that error only appears in Execute.
        const CallResult created = Capture(
            []
            {
                for (CQVProcess* p : process_registry)
                    p->Create();
            });
        ASSERT_FALSE(created.exit_code) << created.out;
        CreateFluidMomentumProcess(Base());
        ASSERT_NE(FluidMomentumObject(), nullptr);
    }
    CQVProcess& Momentum() const { return *PCSFindByTypeName("FLUID_MOMENTUM"); }
    // The new level of the velocity component at node v.
    double Velocity(int component, long v) const
    {
        const CQVProcess& p = Momentum();
        // The slot found by name is the old level and the one after it the new: a component found
        // at slot 2 is read from slot 3.
        return p.NodeValueAt(v, p.FindNodeValueSlot(kVelocities[component], false) + 1);
    }
    void SetVelocity(long v, double x, double y, double z) const
    {
        CQVProcess& p = Momentum();
        const double xyz[3] = {x, y, z};
        for (int c = 0; c < 3; ++c)
            p.SetNodeValueAt(v, p.FindNodeValueSlot(kVelocities[c], false) + 1, xyz[c]);
    }
    // Every velocity component of every node set to kUntouched.
    void MarkVelocities() const
    {
        // Called before Execute, so that a value still equal to kUntouched afterwards shows a
        // component that was not solved.
        for (std::size_t v = 0; v < mesh_->nodes.size(); ++v)
            SetVelocity(static_cast<long>(v), kUntouched, kUntouched, kUntouched);
    }
    // The head 1 - (x + y + z) / 10 at every node of the flow process.
    void SetHead() const
    {
        CQVProcess& flow = *PCSFindByTypeName("GROUNDWATER_FLOW");
        for (std::size_t v = 0; v < mesh_->nodes.size(); ++v)
        {
            const MeshLib::CNode& n = *mesh_->nodes[v];
            // Slots 0 and 1 get the same head, so the result does not depend on which of them is
            // read. The corner (1, 1, 0) gets 0.8; the gradient is -0.1 along each axis the mesh
            // spans.
            for (int slot : {0, 1})
                flow.SetNodeValueAt(static_cast<long>(v), slot, 1.0 - (n.x + n.y + n.z) / 10.0);
        }
    }
    CallResult Execute() const
    {
        return Capture([] { FluidMomentumObject()->Execute(1); });
    }

    CFEMesh* mesh_ = nullptr;
};

// Two unit elements along the axis (0 x, 1 y, 2 z).
std::unique_ptr<CFEMesh> LineAlong(int axis)
{
    std::vector<Xyz> xyz(3, Xyz{0.0, 0.0, 0.0});
    for (int i = 0; i < 3; ++i)
        xyz[i][axis] = i;
    return BuildMesh(xyz, LineChain(3));
}

// One unit square in the plane of the axes a and b.
std::unique_ptr<CFEMesh> SquareIn(int a, int b)
{
    std::vector<Xyz> xyz(4, Xyz{0.0, 0.0, 0.0});
    const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k)
    {
        // Corner k goes to the axes a and b while the third coordinate stays 0: in SquareIn(0, 2)
        // corner 2 is (1, 0, 1).
        xyz[k][a] = corners[k][0];
        xyz[k][b] = corners[k][1];
    }
    return BuildMesh(xyz, {{MshElemType::QUAD, {0, 1, 2, 3}}});
}

std::unique_ptr<CFEMesh> UnitCube()
{
    // Nodes 0 to 3 go round the face z = 0, and node k + 4 lies above node k.
    return BuildMesh(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{MshElemType::HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}}});
}

TEST_F(FluidMomentum, OnlyAModelWithTheProcessGetsTheReconstruction)
{
    // The same call is made twice, first with a flow process alone and then with FLUID_MOMENTUM
    // added, so the added process alone makes the difference.
    registry_.Add(ProcessType::GROUNDWATER_FLOW);
    CreateFluidMomentumProcess("m");
    EXPECT_EQ(FluidMomentumObject(), nullptr);
    registry_.Add(ProcessType::FLUID_MOMENTUM);
    CreateFluidMomentumProcess("m");
    EXPECT_NE(FluidMomentumObject(), nullptr);
}

TEST_F(FluidMomentum, WithoutItsNumericsTheReconstructionStopsClearly)
{
    MakeModel(SquareIn(0, 1), {"GROUNDWATER_FLOW", "FLUID_MOMENTUM"}, 1, false);
    const CallResult r = Execute();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Warning in CQVProcess::Create() - no numerical properties\n"
                         "Error: the FLUID_MOMENTUM process needs a #NUMERICS block"),
              std::string::npos)
        << r.out;
}

// Solver runs, counted by their report lines.
int Solves(const std::string& out)
{
    int count = 0;
    // Each search resumes one character past the start of the last match, so no report line is
    // counted twice and the loop ends when none is left.
    for (std::size_t at = out.find(" iteration: "); at != std::string::npos;
         at = out.find(" iteration: ", at + 1))
        ++count;
    return count;
}

TEST_F(FluidMomentum, EachCoordinateSystemSolvesItsComponentsOncePerFluid)
{
    struct Case
    {
        const char* name;
        // A function rather than a mesh, since MakeModel takes ownership and each case needs a new
        // mesh for one fluid and another for two.
        std::unique_ptr<CFEMesh> (*mesh)();
        int code;
        bool solved[3];
    };
    const Case cases[] = {
        {"x", [] { return LineAlong(0); }, 10, {true, false, false}},
        {"y", [] { return LineAlong(1); }, 11, {false, true, false}},
        {"z", [] { return LineAlong(2); }, 12, {false, false, true}},
        {"xy", [] { return SquareIn(0, 1); }, 21, {true, true, false}},
        {"xz", [] { return SquareIn(0, 2); }, 22, {true, false, true}},
        {"xyz", UnitCube, 32, {true, true, true}},
    };
    for (const Case& c : cases)
        for (int fluids : {1, 2})
        {
            SCOPED_TRACE(std::string(c.name) + " fluids " + std::to_string(fluids));
            // Twelve models pass through this one test; the previous one has to go before the next
            // is read, and MakeModel then points mesh_ at the new mesh.
            PCSDestroyAll();
            MakeModel(c.mesh(), {"GROUNDWATER_FLOW", "FLUID_MOMENTUM"}, fluids);
            ASSERT_EQ(mesh_->coordinate_system, c.code);
            SetHead();
            MarkVelocities();
            const CallResult r = Execute();
            ASSERT_FALSE(r.exit_code) << r.out;
            int components = 0;
            for (int k = 0; k < 3; ++k)
            {
                // A solved component counts as 1, so the cube with two fluids must report 3 * 2 =
                // 6 solver runs.
                components += c.solved[k];
                for (std::size_t v = 0; v < mesh_->nodes.size(); ++v)
                {
                    if (c.solved[k])
                    {
                        // q = K / 10 along each axis.
                        EXPECT_NEAR(Velocity(k, static_cast<long>(v)), 1e-5, 1e-15) << k;
                    }
                    else
                    {
                        EXPECT_EQ(Velocity(k, static_cast<long>(v)), kUntouched) << k;
                    }
                }
            }
            EXPECT_EQ(Solves(r.out), components * fluids) << r.out;
        }
}

TEST_F(FluidMomentum, TheFlowMayFollowTheReconstructionInTheProcessFile)
{
    // FLUID_MOMENTUM now stands before the flow in the registry, so the reconstruction cannot rely
    // on the flow being the first process.
    MakeModel(SquareIn(0, 1), {"FLUID_MOMENTUM", "GROUNDWATER_FLOW"});
    SetHead();
    ASSERT_FALSE(Execute().exit_code);
    // Node 2 is the corner (1, 1, 0); conductivity 1e-4 times the head gradient of 0.1 gives 1e-5.
    EXPECT_NEAR(Velocity(0, 2), 1e-5, 1e-15);
    // The element means of the nodal velocities.
    const CQVProcess& p = Momentum();
    EXPECT_NEAR(p.ElementValueAt(0, p.FindElementValueSlot("VELOCITY1_Y", false) + 1), 1e-5, 1e-15);
}

TEST_F(FluidMomentum, AnEdgeCarriesTheVelocityAcrossIt)
{
    struct Case
    {
        double node_velocity[2];
        double edge_velocity[2];
    };
    // The bottom edge runs along x: only what crosses it counts, in the
    // direction of the nodes' velocity.
    const Case cases[] = {{{1.0, 0.0}, {0.0, 0.0}},
                          {{0.0, 1.0}, {0.0, 1.0}},
                          {{0.0, -2.0}, {0.0, -2.0}},
                          {{3.0, 4.0}, {0.0, 4.0}}};
    MakeModel(SquareIn(0, 1), {"GROUNDWATER_FLOW", "FLUID_MOMENTUM"});
    CFluidMomentum& fm = *FluidMomentumObject();
    // ComputeEdgeVelocities is called directly here, not through Execute, so the test itself sets
    // the process that holds the velocities.
    fm.currentProcess = &Momentum();
    mesh_->BuildEdges();
    int bottom = -1;
    // The edge is found by its coordinates, not by an assumed number: in the unit square only the
    // bottom edge has both ends at y = 0.
    for (std::size_t k = 0; k < mesh_->edges.size(); ++k)
        if (mesh_->edges[k]->GetNode(0)->y == 0.0 && mesh_->edges[k]->GetNode(1)->y == 0.0)
            bottom = static_cast<int>(k);
    ASSERT_GE(bottom, 0);
    for (const Case& c : cases)
    {
        for (long v = 0; v < 4; ++v)
            SetVelocity(v, c.node_velocity[0], c.node_velocity[1], 0.0);
        fm.ComputeEdgeVelocities();
        // Three numbers per edge, with edge k's x, y and z at 3k, 3k + 1 and 3k + 2. For node
        // velocities (3, 4) the bottom edge keeps (0, 4), as the 3 runs along it.
        ASSERT_EQ(mesh_->edge_velocities.size(), 3 * mesh_->edges.size());
        EXPECT_NEAR(mesh_->edge_velocities[3 * bottom], c.edge_velocity[0], 1e-15);
        EXPECT_NEAR(mesh_->edge_velocities[3 * bottom + 1], c.edge_velocity[1], 1e-15);
        EXPECT_EQ(mesh_->edge_velocities[3 * bottom + 2], 0.0);
    }
}

TEST_F(FluidMomentum, WithoutFlowTheVelocitiesComeFromTheVelocityFile)
{
    MakeModel(SquareIn(0, 1), {"FLUID_MOMENTUM"});
    Write("vel", "1 2 3\n4 5 6\n7 8 9\n10 11 12\n");
    ASSERT_FALSE(Execute().exit_code);
    // Row v of the file holds the x, y and z of node v, so component 1 of node 2 is 3 * 2 + 1 + 1
    // = 8.
    for (long v = 0; v < 4; ++v)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Velocity(c, v), 3.0 * v + c + 1);

    struct Case
    {
        const char* text;  // null: no file
        const char* message;
    };
    // Four nodes need 12 numbers; the cases are no file, 8 numbers, 13 numbers and a word in place
    // of a number. Nodes count from 0, so the bad entry in the second row belongs to node 1.
    const Case cases[] = {
        {nullptr, ".vel, which cannot be opened\n"},
        {"1 2 3\n4 5 6\n7 8\n",
         ".vel ends after 8 numbers; the velocities of the 4 nodes of the "
         "mesh are 12\n"},
        {"1 2 3\n4 5 6\n7 8 9\n10 11 12\n13\n", ".vel holds more than the 12 numbers"},
        {"1 2 3\n4 x 6\n7 8 9\n10 11 12\n", "velocity VELOCITY1_Y of node 1 value \"x\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Without this the null case would still find the valid file written above. Removing a
        // file that does not exist is no error, so the case after it passes here too.
        std::filesystem::remove(Base() + ".vel");
        if (c.text != nullptr)
            Write("vel", c.text);
        const CallResult r = Execute();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}
}  // namespace
}  // namespace trx::test
