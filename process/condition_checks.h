#pragma once
// The checks of the model's conditions once its processes are created and
// the conditions are placed on their nodes: every boundary condition, initial
// condition and source term names a process of the model and one of its
// primary variables, has a distribution, and sets at least one node. A failed
// check ends the run (exit code 1) naming the block's file and line, the word
// and the names the model has:
//
//   Error: the #BOUNDARY_CONDITION block of file "m.bc", line 12 names the
//   variable "TEMPERATURE1", which the GROUNDWATER_FLOW process lacks; its
//   primary variables are "HEAD"
//
// A condition on a point that lies farther from the mesh than the mesh's own
// extent (the diagonal of its bounding box) is warned about: it snaps to the
// nearest node. A primary variable that no initial condition sets is warned
// about: it starts at 0. Two boundary conditions that fix one equation at
// different values are warned about once: the later value is used.

// Gives every boundary condition the first process of its type that has its
// primary variable (the first of the type when none has it), so that a
// condition of a pair of processes that share a type and split their
// variables (the two-phase pair) reaches the process of the variable it
// names. MASS_TRANSPORT conditions keep the process of their component,
// deformation conditions theirs. Runs once the processes are configured,
// before they place their conditions.
void PCSAssignConditionProcesses();

// Runs the checks on bc_registry, ic_registry and st_registry.
void PCSCheckConditions();
