// The FDM grid of the particle tracker and the velocity file of the
// PURERWPT mode: the cells over the box of the geometry points, the cell of
// a position, the velocity between the sides of a cell's element, and what
// each needs of the model.

#include <gtest/gtest.h>

#include <string>

#include "base/model_paths.h"
#include "geo/gl_geo_point.h"
#include "mesh/fem_mesh.h"
#include "particles/fluid_momentum.h"
#include "tests/particles/particle_model.h"

namespace trx::test
{
namespace
{
class FDMGrid : public ParticleModel
{
protected:
    // The 10 x 5 box of unit squares with its corner points, and the flow.
    void SetUp() override
    {
        UseMesh(PlaneGrid(10, 5, 1.0, false));
        for (const Xyz& c : {Xyz{0, 0, 0}, Xyz{10, 0, 0}, Xyz{10, 5, 0}, Xyz{0, 5, 0}})
            cglgeopoint_registry.push_back(new CGLGeoPoint(c[0], c[1], c[2]));
        AddMedium(0.5, 0.0, 0.0);
        Flow([](double, double, double) { return Xyz{0.0, 0.0, 0.0}; });
    }
};

TEST_F(FDMGrid, CellsOfTheFirstElementsSizeCoverTheBox)
{
    RandomWalk& tracker = Tracker();
    tracker.BuildFDMIndex();
    EXPECT_EQ(tracker.nx, 11);
    EXPECT_EQ(tracker.ny, 6);
    EXPECT_EQ(tracker.nz, 1);
    EXPECT_EQ(tracker.fdmCellCount, 65);
    EXPECT_EQ(tracker.dx, 1.0);
    EXPECT_EQ(tracker.lengthY, 5.0);
    // Cell (i, j) holds element j 10 + i; the row and column at the box's
    // maximum hold none.
    const FDMCell& cell = tracker.fdmCells[3 + 2 * 11];
    EXPECT_EQ(cell.i, 3);
    EXPECT_EQ(cell.j, 2);
    EXPECT_EQ(cell.element, 23);
    EXPECT_EQ(tracker.FDMCellIndex(0, At(3.5, 2.5, 0.0, 0)), 23);
    EXPECT_EQ(tracker.FDMCellIndex(0, At(10.0, 2.5, 0.0, 0)), kNoCellElement);
    EXPECT_EQ(tracker.fdmCells[10 + 2 * 11].i, 10);
    EXPECT_EQ(tracker.FDMCellIndex(0, At(10.5, 2.5, 0.0, 0)), kLeftDomain);
    EXPECT_EQ(tracker.FDMCellIndex(0, At(3.5, -0.1, 0.0, 0)), kLeftDomain);
    // The neighbour search in place of the cell.
    EXPECT_EQ(tracker.FDMCellIndex(1, At(3.5, 2.5, 0.0, 23)), 23);
}

TEST_F(FDMGrid, TheVelocityRunsLinearlyBetweenTheSidesOfTheCellsElement)
{
    RandomWalk& tracker = Tracker();
    tracker.BuildFDMIndex();
    Mesh().BuildEdges();
    Mesh().edge_velocities.assign(3 * Mesh().edges.size(), 0.0);
    // Element 0's sides: bottom, right, top, left.
    const MeshLib::CElem& e = *Mesh().elements[0];
    const double across[4][2] = {{0.0, 1.0}, {3.0, 0.0}, {0.0, 2.0}, {1.0, 0.0}};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 2; ++c)
            Mesh().edge_velocities[3 * e.edges[k]->index + c] = across[k][c];
    Particle p = At(0.25, 0.75, 0.0, 7);
    tracker.InterpolateVelocityBilinear(0, p);
    EXPECT_EQ(p.elementIndex, 0);
    EXPECT_DOUBLE_EQ(p.Vx, (0.25 * (3.0 - 1.0) + 1.0) / 0.5);
    EXPECT_DOUBLE_EQ(p.Vy, (0.75 * (2.0 - 1.0) + 1.0) / 0.5);
    EXPECT_EQ(p.Vz, 0.0);
    // A cell without element is taken as element 0.
    Particle beyond = At(10.0, 0.5, 0.0, 9);
    tracker.InterpolateVelocityBilinear(0, beyond);
    EXPECT_EQ(beyond.elementIndex, 0);
    // Outside the grid nothing changes.
    Particle outside = At(11.0, 0.5, 0.0, 9);
    outside.Vx = 5.0;
    tracker.InterpolateVelocityBilinear(0, outside);
    EXPECT_EQ(outside.elementIndex, 9);
    EXPECT_EQ(outside.Vx, 5.0);
}

TEST_F(FDMGrid, TheGridNeedsAFlowMeshAndGeometryPoints)
{
    GEORemovePoints();
    CallResult r = Capture([&] { Tracker().BuildFDMIndex(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(".gli, which holds none\n"), std::string::npos) << r.out;
    process_registry.front()->setType(ProcessType::HEAT_TRANSPORT);
    r = Capture([&] { Tracker().BuildFDMIndex(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("lies over the mesh of a RICHARDS_FLOW, LIQUID_FLOW or GROUNDWATER_FLOW "
                         "process"),
              std::string::npos)
        << r.out;
}

TEST_F(FDMGrid, ThePureRandomWalkReadsTheVelocitiesIntoTheFluidMomentumProcess)
{
    TempDir dir;
    const std::string base = (dir.path() / "m").string();
    const CallResult missing = Capture([&] { Tracker().ReadNodalVelocityFile(base); });
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.out.find("into the FLUID_MOMENTUM process; the model's processes are "),
              std::string::npos)
        << missing.out;

    CQVProcess* momentum = model_.Add(ProcessType::FLUID_MOMENTUM);
    for (const char* name : {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"})
        momentum->AddPrimaryVariable(name, "m/s");
    momentum->AllocateValueTables(static_cast<long>(Mesh().nodes.size()), 0);
    std::string text;
    for (std::size_t v = 0; v < Mesh().nodes.size(); ++v)
        text += std::to_string(v) + " 0 -1\n";
    dir.Write("m.vel", text);
    ASSERT_FALSE(Capture([&] { Tracker().ReadNodalVelocityFile(base); }).exit_code);
    // Equation index i is node eqs_node_indices[i].
    for (std::size_t i = 0; i < Mesh().eqs_node_indices.size(); ++i)
    {
        const long node = Mesh().eqs_node_indices[i];
        EXPECT_EQ(momentum->NodeValueAt(node, 1), double(i));
        EXPECT_EQ(momentum->NodeValueAt(node, 5), -1.0);
    }
}
}  // namespace
}  // namespace trx::test
