#pragma once
// The equation system's own order of the nodes of a mesh: a bandwidth-reducing renumbering
// (reverse Cuthill-McKee) of the node graph the row size source gives (matrix_interface.h).
//
// A system of k blocks of N equations, unknown u of the node numbered v at equation u N + v in
// the mesh's numbering, keeps its unknowns at rows u N + row_of_node[v]: assembly, boundary
// values and source terms write there, and the solution is read back from there into the node
// values, which (like every file) stay in the mesh's order. EQSRecord keeps the order beside the
// matrix it lays out (eqs_record.h).

#include <vector>

struct MXNodeConnections;

struct MXNodeOrder
{
    // Row within a block of the node numbered v (N entries, a permutation of 0 .. N-1).
    std::vector<int> row_of_node;
    // Node numbered v of each row within a block: the inverse of row_of_node.
    std::vector<int> node_of_row;

    bool empty() const { return row_of_node.empty(); }
    int node_count() const { return static_cast<int>(row_of_node.size()); }
};

// Reverse Cuthill-McKee order of the graph's N nodes: every connected part is numbered from a
// pseudo-peripheral node of it (the end of a longest shortest path found by repeated
// breadth-first searches, each from a node of least degree in the last level of the one
// before), neighbours taken by ascending degree, and the whole numbering reversed. Connections
// outside 0 .. N-1 and a node's own entry are ignored. An empty graph gives an empty order.
MXNodeOrder MXReverseCuthillMcKee(const MXNodeConnections& graph);

// Largest |row(v) - row(w)| over the graph's connections v-w, rows in `order` (the graph's own
// numbering when it is null or empty).
int MXGraphBandwidth(const MXNodeConnections& graph, const MXNodeOrder* order);

// The reverse Cuthill-McKee order where its band is narrower than that of the graph's own
// numbering; else empty (the numbering is kept).
MXNodeOrder MXBandwidthReducingOrder(const MXNodeConnections& graph);

// Whether new equation systems that hold one block of a mesh's nodes per unknown number them in
// their own order (on); off, every system keeps the mesh's order.
extern bool equation_order_enabled;
