#pragma once
// The mesh's side of the storage models that take their pattern or their row
// sizes from the mesh: the node connectivity of model 5 (jagged diagonals),
// and the row sizes of the row-list models.
//
// MSHConstructGrids installs MSHGroundwaterConnectivity as model 5's
// connectivity source, so a model-5 matrix is built on the node-node lists
// of the GROUNDWATER_FLOW mesh (MSHGet), and MSHRowSizes as the row size
// source, so the rows of a matrix with k unknowns per node of a mesh are
// created with room for, and laid out with, the columns of the node's
// connections.

struct M5Connectivity;
struct MXNodeConnections;
class CFEMesh;

// Fills `out` from the mesh's first GetNodeCount() nodes: equation r is the
// node with equation index r, and each node's connections are its
// connected_nodes among those nodes (list positions, ascending, itself
// included). Needs ConstructGrid.
void MSHFillConnectivity(const CFEMesh& mesh, M5Connectivity& out);

// The connectivity of the GROUNDWATER_FLOW mesh; false when there is none.
bool MSHGroundwaterConnectivity(M5Connectivity& out);

// Hands over, by equation index, the connected nodes of every node of the
// first mesh of mesh_registry whose node count divides `dimension` (a
// function reading the mesh's node lists while the matrix is created); false
// when there is none or its topology is not built.
bool MSHRowSizes(int dimension, MXNodeConnections& out);
// The same for one mesh (false when its topology is not built).
bool MSHFillRowSizes(const CFEMesh& mesh, MXNodeConnections& out);

// Makes MSHGroundwaterConnectivity model 5's connectivity source and
// MSHRowSizes the row size source of the row-list models.
void MSHInstallStorageConnectivity();
