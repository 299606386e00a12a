#pragma once
// Free-surface node columns of a layered mesh of an unconfined aquifer: the
// mesh is layer_count element layers over layer_count + 1 node planes of n
// nodes each (n = node count / (layer_count + 1)), top plane first, so node
// j of the top plane and the nodes j + n, j + 2n, ... form a vertical
// column.
//
// Verbs: the groundwater configuration marks mobile nodes from the process's
// mobile-node geometry (CFEMesh::DefineMobileNodes), process creation from
// the porous media (MSHDefineFreeSurfaceNodes); both flag the column ends
// (MSHSetColumnEndFlags). After each non-linear iteration the flow process
// moves its columns to the head (MSHMoveFreeSurfaceNodes,
// process/free_surface_nodes.h, through MSHMoveNodeColumns). The process
// hands in what these read of it and the free-surface state they set.
//
// Node flags (free_surface_flag): -1 not mobile, 4 mobile, 1 top and 2
// lowest node of a mobile column.

#include <vector>

#include "geo/geo_type.h"

class CFEMesh;

// What the marking reads of one porous medium: its "$UNCONFINED" value and
// the geometry type of its "$GEO_TYPE" line (MMPFreeSurfaceSettings,
// materials/medium_properties.h, gives them for every medium).
struct MediumFreeSurface
{
    int unconfined = 0;
    GeoType geo_type = GeoType::INVALID;
};

// Makes every node of the process's mesh mobile when a medium, in order, is
// unconfined on a 3-D mesh (or the mesh has a cross section) and names the
// DOMAIN; a SURFACE medium adds none. With mobile nodes the process's
// free-surface state becomes 1 and the column ends are flagged. Nothing
// without a mesh.
void MSHDefineFreeSurfaceNodes(CFEMesh* mesh, const std::vector<MediumFreeSurface>& media,
                               int& free_surface_state);

// For every top-plane node flagged 4: the node gets 1, and the last node of
// the unbroken run of flag-4 nodes below it gets 2.
void MSHSetColumnEndFlags(CFEMesh* mesh);

// The k + 1 node positions j, j + n, ..., j + k n.
std::vector<long> MSHGetNodeColumn(long j, int k, const CFEMesh* mesh);

// Moves every column whose top node is flagged 1 and which has a node
// flagged 2 below it: the top node j to heads[j] (capped by the z of node j
// of `cap_mesh` when it has that node, and kept at least 0.1 above the
// column's bottom node), the inner nodes evenly between. The bottom node
// never moves. `heads` holds one value per mesh node.
void MSHMoveNodeColumns(CFEMesh& mesh, const double* heads, const CFEMesh* cap_mesh);
