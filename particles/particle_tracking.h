#pragma once
// Particle tracking and nodal velocity reconstruction: the entry points the
// model input and the process step table call.
//
// Lifecycle: PCTRead reads "<base>.pct" into the first mesh's particle
// tracker and CreateFluidMomentumProcess makes the velocity reconstruction of
// a FLUID_MOMENTUM process, both during model input for every model; the
// step table writes the particle file of step 0 for a RANDOM_WALK process.
//
// Neither is built yet: a model without "<base>.pct" and without a
// FLUID_MOMENTUM or RANDOM_WALK process passes through unchanged (its mesh
// gets no tracker); any of them ends the run with a message naming it (exit
// code 1).

#include <string>

// Reads "<base>.pct" when a mesh exists.
void PCTRead(const std::string& base_name);
// Makes the FLUID_MOMENTUM process's velocity reconstruction when such a
// process exists.
void CreateFluidMomentumProcess(const std::string& base_name);
// Writes the particle file of the step.
void WriteParticleVTK(int step);
