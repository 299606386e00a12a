#pragma once
// The node history of the ANALYTICAL source terms: the exchange of a node
// with a surrounding medium that is not meshed, as the superposition of the
// responses (kernels in 1 / sqrt(t)) to the past changes of the node value
// (CSourceTerm::GetAnalyticalNodeValue, process/source_term.h). Every node of
// the process keeps, for each analytical term k, the times and values of the
// updates newest first, at most analytical_max_terms of them: beyond that the
// two oldest merge into their weighted mean.
//
// Lifecycle: the registry is made at the first update of any analytical term
// (one record per mesh node of the term's process) and emptied when a source
// term is destroyed (CSourceTerm::FreeNodeHistory); all analytical terms of a
// model share it, and so the mesh of their process.

#include <vector>

// One mesh node's history.
struct CNodeHistory
{
    // Per analytical term: the node value of step 1, -1.0 before it.
    std::vector<double> reference_values;
    // Per analytical term: the last source value computed (empty until the
    // first is stored).
    std::vector<double> last_values;
    // 2 x analytical_source_count arrays of analytical_max_terms doubles:
    // array 2k holds the times and array 2k + 1 the node values of term k,
    // newest first; array a starts at a x analytical_max_terms.
    std::vector<double> arrays;
    // Per analytical term: the time step of its last update (-1 before the
    // first), so that the iterations of a step add one entry.
    std::vector<long> update_steps;
};

// Indexed by mesh node number.
extern std::vector<CNodeHistory> node_history_registry;
