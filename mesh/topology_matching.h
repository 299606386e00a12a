#pragma once
// The matching behind CFEMesh::ConstructGrid, on flat copies of the elements:
// the node-element lists, the element across every face, the edge object of
// every local edge and the node-node lists.
//
// Node numbers inside an element of a real mesh lie far apart (a GMSH mesh of
// 10^6 tetrahedra spreads them over 10^5), and so do the numbers of the
// elements around a node: a search that goes from element to element through
// the item objects misses the cache at every step. Here the passes read
// flat rows of the elements (ElementRows), either in element order or those
// of the elements around one node together, fetched while the nodes before
// are worked on; results go into slot tables through delayed writes.
//
// Faces are filed under their smallest corner and edges under their smaller
// end node, in element order. Within a bucket the equal faces (equal edges) then stand in element
// order, which gives the results of a search of the node-element lists
// element by element: a face slot is linked with the
// first marked other element that has the same face, and an edge object
// belongs to the first marked element that names the edge; unmarked elements
// find marked ones but are found by none.
//
// Slots: the faces of element e are slots e * face_stride + f, its local
// edges e * edge_stride + k. Element counts are limited to what these slots
// can number in 31 bits (about 1.7 * 10^8 elements of 12 edges).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/large_block.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "mesh/msh_elem_type.h"

namespace MeshLib::topology
{
// A table slot that holds nothing.
constexpr std::uint32_t kNone = 0xffffffffu;
// Set in an edge slot whose shared object runs from the local edge's second
// node to its first.
constexpr std::uint32_t kReversed = 0x80000000u;

// Asks for the memory line at `p` ahead of its use.
inline void FetchAhead(const void* p)
{
    __builtin_prefetch(p);
    // Keeps a loop that only fetches from being dropped as one without effect.
    asm volatile("" : : "r"(p));
}

// Numbers in one block, in groups (per node or per element): group i holds
// entries[start[i]] .. entries[start[i + 1]].
struct Lists
{
    std::vector<std::uint32_t> start;
    std::vector<int> entries;
};
// The same with the entries in a block that is written whole once made, and
// so is not zeroed before: the elements around every node.
struct ElementLists
{
    std::vector<std::uint32_t> start;
    trx::LargeArray<int> entries;
};

// The elements as the matching reads them, one row of ints per element: a
// word with type, mark, face, edge and node count, then the node indices that
// count (the first GetNodeCount(with_quadratic && quadratic) it holds, as
// CFEMesh::ConnectNodesToElements takes them). An element of a type outside 1
// to 7 has no faces and no edges here.
class ElementRows
{
public:
    static constexpr std::size_t kUnchecked = ~std::size_t{0};

    // With `every_marked` every element counts as marked. With
    // `checked_node_count`, `unfit` is the first element that holds fewer
    // node numbers than its node_count or names a node outside 0 to
    // checked_node_count - 1 among its first node_count.
    ElementRows(const std::vector<CElem*>& elements, bool with_quadratic, bool every_marked = false,
                std::size_t checked_node_count = kUnchecked);

    std::size_t size() const { return count_; }
    // The type code, 0 for a type outside 1 to 7.
    int Type(std::size_t e) const { return Word(e) & 0xf; }
    bool Marked(std::size_t e) const { return (Word(e) & kMarkedBit) != 0; }
    int Faces(std::size_t e) const { return (Word(e) >> 5) & 0x7; }
    int Edges(std::size_t e) const { return (Word(e) >> 8) & 0xf; }
    int NodeCount(std::size_t e) const { return static_cast<int>(Word(e) >> 12); }
    const int* Nodes(std::size_t e) const { return &words_[e * stride_ + 1]; }
    // Asks for element e's row ahead of its use.
    void Fetch(std::size_t e) const { FetchAhead(&words_[e * stride_]); }

    // The largest face and edge counts: the slots per element.
    std::size_t face_stride = 0;
    std::size_t edge_stride = 0;
    // The most corners of a face of any row.
    int face_corners = 0;
    // size() when no element is unfit, or none is checked.
    std::size_t unfit = 0;
    bool all_marked = true;
    // Every row is a line, triangle or tetrahedron with its corners alone:
    // two nodes share an element exactly where they share an edge of it.
    bool simplices = true;

private:
    static constexpr int kMarkedBit = 1 << 4;
    int Word(std::size_t e) const { return words_[e * stride_]; }

    std::size_t count_ = 0;
    std::size_t stride_ = 1;
    // count_ rows of stride_ words, as huge pages where large (the passes by
    // node read rows all over it).
    trx::LargeArray<int> words_;
};

// Local end nodes of every edge of every type (pairs beyond a type's edges
// are (0, 0)), and the local faces of every type (null beyond its faces;
// both faces of a line are the line).
struct LocalTopology
{
    LocalTopology();
    int ends[MshElemType::PYRAMID + 1][kMaxEdgesPerElement][2] = {};
    const LocalFace* faces[MshElemType::PYRAMID + 1][kMaxFacesPerElement] = {};
};
const LocalTopology& Local();


// For every node below node_count, the elements (only the marked ones when
// marked_only) that name it among their counted nodes, in element order,
// once per naming; numbers outside the nodes are passed over.
ElementLists ElementsAroundNodes(const ElementRows& rows, std::size_t node_count, bool marked_only);

// For every edge slot, the slot whose object it shares (kReversed set when
// that object runs against it), or its own slot when it makes an object;
// `new_edges` counts the slots that make one.
struct EdgeSources
{
    trx::LargeArray<std::uint32_t> source;
    std::size_t new_edges = 0;
};
// The element across every face slot (kNone where there is none) and the
// edge sources of all elements, marked or not, whose filing node is one of
// the first `node_count`. The faces (edges) are filed in one pass over the
// rows in element order and then matched bucket by bucket, so every read
// but the filing writes goes through memory in order.
struct Matches
{
    trx::LargeArray<std::uint32_t> neighbour;
    EdgeSources edges;
    // Asked for with `with_node_lists` on rows of simplices (start stays
    // empty otherwise): for every node the nodes that share a marked element
    // with it, each once, ascending, as NodesAroundNodes gives them for
    // nodes without lists, here from the edges of the marked elements.
    Lists around_nodes;
};
// Without `with_faces` only the edges are matched (neighbour stays empty).
Matches MatchFacesAndEdges(const ElementRows& rows, std::size_t node_count,
                           bool with_faces = true, bool with_node_lists = false);

// For every node: its list in `existing` (none beyond its groups or without
// it) and the counted nodes (within the node list) of the elements in its
// connected_elements, each once, ascending. With `element_start`, the element
// lists are read from there in place of the nodes' (node i's are
// element_entries[element_start[i]] .. element_entries[element_start[i + 1]],
// as ElementLists holds them).
Lists NodesAroundNodes(const ElementRows& rows, const std::vector<CNode*>& nodes,
                       const std::uint32_t* element_start = nullptr,
                       const int* element_entries = nullptr, const Lists* existing = nullptr);
}  // namespace MeshLib::topology
