#pragma once
// Run-wide settings of the deformation step, shared by the deformation
// process, its element and the solid models. The process sets them (the load
// factor and step count at every step, the tolerances at set-up, the
// excavation mode and gravity switch in the excavation start-up); the element
// and the models read them. The deformation solution code and the strong
// discontinuity flag live with the process flags (process/process.h:
// deformation_coupling_mode, strong_discontinuity).

// Scales the element right-hand side and the excavation release forces;
// 1.0 at the start of every step.
extern double load_factor;
// Load steps of one deformation step (1: the load-step loop runs once).
extern int load_step_count;
// First tolerance of the deformation process's "$NON_LINEAR_ITERATION".
extern double deformation_tolerance;
// "$PLASTICITY_TOLERANCE" of the deformation numerics (the plasticity models).
extern double plasticity_tolerance;
// 0 normal assembly; 11 while the release forces of excavated elements are
// assembled (right-hand side only); 1 after the excavation start-up.
extern int excavation_assembly_mode;
// Solids with a density carry their weight. The excavation start-up switches
// it off after its gravity step, once the initial stress holds the weight.
extern bool gravity_active;

// The start values above (for a fresh model and for tests).
void ResetDeformationGlobals();
