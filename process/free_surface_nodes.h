#pragma once
// The free-surface node columns of a flow process follow its head: after
// each non-linear iteration of a process whose free-surface state is 1 the
// columns of its mesh (mesh/free_surface.h) move to the new HEAD.

class CQVProcess;

// Moves the columns of the process's mesh to the new level of its HEAD
// variable (MSHMoveNodeColumns), capped by the node heights of the mesh of
// the first OVERLAND_FLOW process when there is one. Nothing for a process
// without a mesh; a process without a HEAD variable ends the program
// (message naming the variable and the process type, exit code 1).
void MSHMoveFreeSurfaceNodes(CQVProcess* process);
