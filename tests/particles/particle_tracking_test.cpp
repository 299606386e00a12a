// The particle-tracking entry points of the model input: nothing for a
// model without particles, the end of a model that asks for them.

#include "particles/particle_tracking.h"

#include <gtest/gtest.h>

#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
namespace
{
// Calls PCTRead in three situations that differ in one thing at a time: a file but no mesh, both,
// and a mesh but no file. Only the second is expected to end the run. The results are kept and
// checked after MSHDelete, except for the tracker pointer, which has to be read while the mesh
// still exists.
TEST(ParticleTracking, ParticlesFileIsReadOnlyWithAMesh)
{
    TempDir dir;
    const std::string base = (dir.path() / "m").string();
    dir.Write("m.pct", "1\n0\n");
    EXPECT_FALSE(Capture([&] { PCTRead(base); }).exit_code);

    mesh_registry.push_back(new CFEMesh());
    const CallResult with_file = Capture([&] { PCTRead(base); });
    std::filesystem::remove(base + ".pct");
    const CallResult without_file = Capture([&] { PCTRead(base); });
    EXPECT_EQ(mesh_registry.front()->particle_tracker, nullptr);
    MSHDelete();
    EXPECT_EQ(with_file.exit_code, 1);
    EXPECT_EQ(with_file.out,
              "Error: not built yet: particle tracking (asked for by " + base + ".pct)\n");
    EXPECT_FALSE(without_file.exit_code);
    EXPECT_EQ(without_file.out, "");
}

TEST(ParticleTracking, FluidMomentumProcessIsNotBuiltYet)
{
    FreshModel processes;
    processes.Add(ProcessType::GROUNDWATER_FLOW);
    EXPECT_FALSE(Capture([] { CreateFluidMomentumProcess("m"); }).exit_code);
    // The first call shows that a flow process alone passes. The second process is added behind
    // it, so the check must look past the front of the process list to find it.
    processes.Add(ProcessType::FLUID_MOMENTUM);
    const CallResult r = Capture([] { CreateFluidMomentumProcess("m"); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: not built yet: the FLUID_MOMENTUM process (nodal velocity reconstruction)\n");
}
}  // namespace
}  // namespace trx::test
