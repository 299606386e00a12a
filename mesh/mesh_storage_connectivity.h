#pragma once
// The mesh's side of the storage models that take their pattern from the
// mesh: the node connectivity of model 5 (jagged diagonals).
//
// MSHConstructGrids installs MSHGroundwaterConnectivity as model 5's
// connectivity source, so a model-5 matrix is built on the node-node lists
// of the GROUNDWATER_FLOW mesh (MSHGet).

struct M5Connectivity;
class CFEMesh;

// Fills `out` from the mesh's first GetNodeCount() nodes: equation r is the
// node with equation index r, and each node's connections are its
// connected_nodes among those nodes (list positions, ascending, itself
// included). Needs ConstructGrid.
void MSHFillConnectivity(const CFEMesh& mesh, M5Connectivity& out);

// The connectivity of the GROUNDWATER_FLOW mesh; false when there is none.
bool MSHGroundwaterConnectivity(M5Connectivity& out);

// Makes MSHGroundwaterConnectivity model 5's connectivity source.
void MSHInstallStorageConnectivity();
