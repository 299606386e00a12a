#pragma once
// The primary unknowns of a process in the layout of its equation system:
// entry i x n + j of the right-hand side, the solution and the solution
// buffers belongs to primary variable i at equation node j, the mesh node
// eqs_node_indices[j] of the process's mesh (equation_nodes[j] of the process
// when its system has its own order), n being the mesh's linear node count. The node values of
// primary variable i live in its two slots, old (the first slot of its name) and new (the next
// one).
//
// The non-linear loop, the iteration error, the step proposal and the saving
// of the primary values all walk the unknowns through this layout.

#include <string>
#include <vector>

class CQVProcess;

struct PrimaryUnknownLayout
{
    // The layout of `process`: its mesh, the new-level slot of every primary
    // variable and the equation nodes. A process without a mesh, a primary
    // variable without its slots, or an equation-node list shorter than the
    // linear node count ends the run naming `where`.
    PrimaryUnknownLayout(const CQVProcess& process, const std::string& where);

    // Number of primary variables (the blocks of n unknowns).
    int variables = 0;
    // The mesh's linear node count.
    long n = 0;
    // New-level slot of each primary variable.
    std::vector<int> new_slots;
    // Mesh node of each equation node (n entries).
    const int* nodes = nullptr;

    long size() const { return static_cast<long>(variables) * n; }
};

// out[i x n + j] := new level of primary variable i at equation node j.
void GatherNewLevels(const CQVProcess& process, const PrimaryUnknownLayout& layout, double* out);
// New level of primary variable i at equation node j := in[i x n + j].
void ScatterNewLevels(CQVProcess& process, const PrimaryUnknownLayout& layout, const double* in);
// Ends the run naming `where` when the process's equation system holds fewer
// unknowns than the layout (no system at all included).
void RequireSystemSize(const CQVProcess& process, const PrimaryUnknownLayout& layout,
                       const std::string& where);
