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

// Runs the checks on bc_registry, ic_registry and st_registry.
void PCSCheckConditions();
