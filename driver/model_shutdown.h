#pragma once
// Shutdown of the processes and the model registries, once at the end of a
// run (the simulation's destructor calls it after the clock-time report).
//
// PCSDestroyAll destroys, in this order, so that nothing a later item still
// points to goes first:
//   1. the equation systems (eqs_registry), then the velocity reconstruction
//      of a FLUID_MOMENTUM process (particles/fluid_momentum.h);
//   2. the processes, each through its virtual destructor (a derived process
//      cleans up its own parts and may still write its files; meshes, media
//      and conditions are alive), then the Gauss records and Gauss stresses
//      no process took with it;
//   3. the meshes (mesh_registry), then the sub-domains (dom_registry);
//   4. the initial conditions;
//   5. solids, boundary conditions, initial conditions, boundary-condition
//      groups, source terms, source-term groups, the older geometry, time
//      records, outputs, numerics records, fluids, solids again, media,
//      medium groups, functions and curves (curve 0 stays);
//   6. the PHREEQC coupling, the components, then the kinetic records
//      (reactions, their settings, blob classes, microbes), then the
//      reaction interfaces (reactint_registry).
// Afterwards every one of these registries is empty, and the run-wide state
// of the model is back at its start: the process flags and lists
// (PCSResetRunState), the step being computed (current_time, current_dt,
// current_time_step), the particle sub-steps, the gravitational
// acceleration, the largest mesh dimension and the notices the elements print
// once. A model read afterwards starts fresh; tests use it for every test
// (tests/support/fresh_model.h). Calling it on an empty model changes
// nothing.

void PCSDestroyAll();
