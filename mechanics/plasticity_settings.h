#pragma once
// Run-wide settings that the solid models read at every Gauss point. The
// deformation process sets them: the tolerance from its numerics at set-up,
// the excavation mode in the excavation start-up.

// "$PLASTICITY_TOLERANCE" of the deformation numerics.
extern double plasticity_tolerance;
// 0 normal assembly; 11 while the release forces of excavated elements are
// assembled (right-hand side only); 1 after the excavation start-up. Every
// plasticity model stays elastic while it is not 0.
extern int excavation_assembly_mode;
