/*
 * Ends the run for models that need particle tracking or velocity reconstruction and lets the
 * others pass, holding no state between calls.
 */
#include "particles/particle_tracking.h"

#include "base/not_built.h"
#include "mesh/mesh_registry.h"
#include "process/process_lookup.h"

void PCTRead(const std::string& base_name)
{
    // Without a mesh the .pct file is not looked for.
    if (mesh_registry.empty())
        return;
    trx::NotBuiltIfModelFileExists(base_name + ".pct", "particle tracking");
}

void CreateFluidMomentumProcess(const std::string&)
{
    if (PCSFindByTypeName("FLUID_MOMENTUM"))
        trx::NotBuiltYet("the FLUID_MOMENTUM process (nodal velocity reconstruction)");
}

void WriteParticleVTK(int)
{
    trx::NotBuiltYet("the RANDOM_WALK process (particle tracking)");
}
