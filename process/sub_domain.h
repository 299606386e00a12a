#pragma once
// Sub-domains of a decomposed mesh: CSubDomain, dom_registry and the
// membership count node_domain_count.
//
// Lifecycle: DOMRead reads "<base>.ddc" (one "#DOMAIN" block per
// sub-domain: its elements, inner nodes and border nodes) right after the
// model input -> DOMCreate, once the processes exist, gives every sub-domain
// its local node order (inner linear, border linear, inner quadratic, border
// quadratic nodes), local element node arrays, the neighbours of each local
// node and its own equation system -> the global assembly assembles each
// sub-domain in local numbers and CQVProcess::AssembleDomainSystems adds the
// sub-domain systems into the process's system -> DOMDelete at shutdown.
//
// Node and element numbers of the file are checked against the mesh when the
// sub-domains are created: a negative element, a node outside the mesh or an
// element node that is not in the sub-domain's node lists ends the run
// naming the file and the number; an element number not below the mesh's
// element count is skipped with "Warning: no ELE data".

#include <array>
#include <istream>
#include <string>
#include <vector>

class CFEMesh;
class CQVProcess;
struct EQSRecord;

// Variables per node whose equation blocks a sub-domain can hold.
constexpr int kMaxDomainVariables = 5;

class CSubDomain
{
public:
    // Empty lists, no equation system; number := the size of dom_registry.
    CSubDomain();
    // ReleaseMemory and the equation system.
    ~CSubDomain();
    CSubDomain(const CSubDomain&) = delete;
    CSubDomain& operator=(const CSubDomain&) = delete;

    // Reads one block after its "#DOMAIN" line; returns the position of the
    // line that ended it (a line holding "#"), or -1 at the end of the input.
    std::streampos Read(std::istream& in);
    // Releases the element node arrays, the connections and every list.
    void ReleaseMemory();

    // Creation steps (DOMCreate runs them over every sub-domain).
    // nodes := inner nodes, then border nodes; both counts := their total.
    void CreateNodes();
    // element_nodes from the node list (mesh node -> local number); with
    // `quadratic` the elements' quadratic nodes join the node list.
    void CreateElements(bool quadratic);
    // Per local node the local numbers of its mesh neighbours in the
    // sub-domain (ascending global order, the node itself among them).
    void FindConnectedNodes();
    // The sub-domain's equation system for `process` (its internal type
    // code, primary variable count and storage model), made and initialised,
    // with the variable shifts of its equation blocks.
    void CreateEQS(const CQVProcess* process);

    // The offset in this sub-domain's system of the primary variable of
    // `process` whose offset in the process's system is `global_shift` (a
    // node record's msh_node_number - geo_node_number): variable_shifts[i]
    // for the i with dof_shift[i] == global_shift (0 for offset 0). An offset
    // of no variable ends the run with a message naming `where`.
    long VariableShift(const CQVProcess& process, long global_shift, const char* where) const;

    // Per entry of `elements`, the local numbers of its nodes (corner nodes,
    // then quadratic nodes when created quadratic).
    std::vector<std::vector<int>> element_nodes;
    // Linear nodes and all nodes of the node list.
    int linear_node_count = 0;
    int node_count = 0;
    // The four groups of the node list.
    int inner_linear_count = 0;
    int inner_quadratic_count = 0;
    int border_linear_count = 0;
    int border_quadratic_count = 0;
    // Offset of each variable's block of equations in the sub-domain system.
    std::array<int, kMaxDomainVariables> variable_shifts{};
    // Position in dom_registry when the record was made.
    int number = 0;
    // Global element numbers ($ELEMENTS).
    std::vector<int> elements;
    // Global node numbers ($NODES_INNER, $NODES_BORDER); after creation the
    // inner list is empty and the border list holds the global border
    // numbers of the border nodes (linear, then quadratic).
    std::vector<int> inner_nodes;
    std::vector<int> border_nodes;
    // Local node k is mesh node nodes[k].
    std::vector<int> nodes;
    // Owned; null before CreateEQS.
    EQSRecord* eqs = nullptr;
    // The mesh of the process that created the sub-domains (not owned).
    CFEMesh* mesh = nullptr;
    // connections[k]: local numbers of the neighbours of local node k;
    // connection_counts[k] its length.
    std::vector<std::vector<int>> connections;
    std::vector<int> connection_counts;
};

// The sub-domains in file order; owns them.
extern std::vector<CSubDomain*> dom_registry;
// One count per mesh node: the sub-domains using it (DOMCountNodeMemberships;
// also scratch space of the creation steps).
extern std::vector<int> node_domain_count;

// Writes "DOMRead: " and then "no DDC file" or the number of sub-domains read
// and " domains", each with a line end.
void DOMRead(const std::string& base_name);
// Builds every sub-domain for the first deformation process (quadratic
// nodes), else the first process; nothing when dom_registry is empty.
void DOMCreate();
// Groups and renumbers the node lists of every sub-domain: inner linear,
// border linear, inner quadratic, border quadratic.
void DOMFindBorderNodes(const CFEMesh* mesh, bool quadratic);
// node_domain_count := for each mesh node the sub-domains that have a marked
// element at it (quadratic nodes for internal codes 4 and 41).
void DOMCountNodeMemberships(const CQVProcess* process);
// Deletes every sub-domain and empties dom_registry and node_domain_count.
void DOMDelete();
