#pragma once
// Mesh helpers for conditions on surfaces and node columns: the area each
// node of a triangulated surface mesh represents, and the top node of every
// vertical column of nodes.
//
// Columns: nodes sorted by x, then y, then z; consecutive sorted nodes whose
// x and y differ by at most DBL_EPSILON belong to one column, bottom to top.

#include <vector>

#include "geo/point.h"

class CFEMesh;

// Appends one area per node, in node order: a third of the area of every
// element (its first three nodes) in the node's connected elements. Writes
// "Total surface Area: " and the sum to standard output.
void MSHComputeNodeAreas(const CFEMesh& mesh, std::vector<double>& areas);

// The top node of every vertical column, in sorted order, identified by its
// position in the node list. Writes "Extracting surface nodes..." first.
std::vector<GEOLIB::PointWithID> MSHExtractSurfaceNodes(const CFEMesh& mesh);

namespace MeshLib
{
// One point per node with its coordinates, sorted by x, then y, then z; the
// identifier is the node's index (`by_node_number`) or its list position.
std::vector<GEOLIB::PointWithID> NodesInColumnOrder(const CFEMesh& mesh, bool by_node_number);
// True when two points sorted next to each other lie in different columns.
bool InDifferentColumns(const GEOLIB::Point& a, const GEOLIB::Point& b);
}  // namespace MeshLib
