// Mesh topology: node-element and node-node lists, face neighbours, shared
// edges, boundary face elements, element counts, the coordinate-system code,
// equation numbers and the node search grid; quadratic nodes.
//
// Faces are matched through buckets: every (element, face) is filed under
// its smallest corner and the faces of a bucket are sorted by their other
// corners, so the elements that share a face meet in one short run, in
// element order. Edges are made in one pass in element order; an edge that a
// marked element makes is filed under its smaller end node, where later
// elements find it. Both give the neighbours and edge objects of a search of
// the node-element lists element by element: the first marked other element
// wins, and an edge object belongs to the first marked element that makes it.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <iostream>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/fatal_error.h"
#include "mesh/fem_mesh.h"

int mesh_max_dim = -1;

namespace
{
using MeshLib::CEdge;
using MeshLib::CElem;
using MeshLib::CNode;

constexpr const char* kStartMessage = "Executing ConstructGrid() ... ";
constexpr const char* kDoneMessage = " done.";
constexpr const char* kTypeNotHandled = "CFEMesh::ConstructGrid MshElemType not handled";

// The element's node indices as a plain array (vec's element access is
// virtual) and how many of them count: its quadratic nodes when
// `with_quadratic` and the element is quadratic, else its corners, never more
// than it holds.
struct NodeIndexSpan
{
    const int* data;
    std::size_t size;
};

NodeIndexSpan NodeIndices(const CElem& e, bool with_quadratic)
{
    const std::size_t held = e.node_indices.Size();
    const int wanted = e.GetNodeCount(with_quadratic && e.quadratic);
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(wanted, 0)), held);
    return {n > 0 ? &e.node_indices[0] : nullptr, n};
}

// First entry of every element in a list of `per_element(e)` entries per
// element, and the element of every entry.
struct EntryIndex
{
    std::vector<std::uint32_t> offset;      // per element, and the total last
    std::vector<std::uint32_t> element_of;  // per entry

    template <typename PerElement>
    EntryIndex(const std::vector<CElem*>& elements, const PerElement& per_element)
        : offset(elements.size() + 1, 0)
    {
        for (std::size_t e = 0; e < elements.size(); ++e)
            offset[e + 1] = offset[e] + static_cast<std::uint32_t>(per_element(*elements[e]));
        element_of.resize(offset.back());
        for (std::size_t e = 0; e < elements.size(); ++e)
            std::fill(element_of.begin() + offset[e], element_of.begin() + offset[e + 1],
                      static_cast<std::uint32_t>(e));
    }
    std::size_t Size() const { return element_of.size(); }
    int LocalOf(std::uint32_t entry) const
    {
        return static_cast<int>(entry - offset[element_of[entry]]);
    }
};

// Entries filed under a node: bucket v holds entries[start[v]] ..
// entries[start[v + 1]], in entry order.
struct Buckets
{
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> entries;

    // Files entry i under node_of[i] (node_count for none).
    Buckets(std::size_t node_count, const std::vector<int>& node_of) : start(node_count + 2, 0)
    {
        const auto bucket = [&](std::size_t i)
        { return node_of[i] < 0 ? node_count : static_cast<std::size_t>(node_of[i]); };
        for (std::size_t i = 0; i < node_of.size(); ++i)
            ++start[bucket(i) + 1];
        for (std::size_t v = 0; v + 1 < start.size(); ++v)
            start[v + 1] += start[v];
        entries.resize(node_of.size());
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < node_of.size(); ++i)
            entries[fill[bucket(i)]++] = static_cast<std::uint32_t>(i);
    }
};

// Face neighbours of every element (the slots are empty on entry). The
// faces of a bucket (same smallest corner) are sorted by their other
// corners; equal faces then stand together in element order, and each
// empty slot is linked with the first marked other element of its run.
void MatchFaces(const std::vector<CElem*>& elements, std::size_t node_count)
{
    const EntryIndex faces(elements, [](const CElem& e) { return e.face_count; });
    const std::size_t total = faces.Size();
    // Per face: its smallest corner and the others ascending, -1 padded.
    std::vector<int> smallest(total, -1);
    std::vector<std::array<int, 3>> others(total, {-1, -1, -1});
    for (std::size_t e = 0; e < elements.size(); ++e)
    {
        const CElem& element = *elements[e];
        const int* node = element.node_count > 0 ? &element.node_indices[0] : nullptr;
        for (int f = 0; f < element.face_count; ++f)
        {
            const MeshLib::LocalFace* face = MeshLib::LocalFaceOf(
                element.elem_type, element.elem_type == MshElemType::LINE ? 0 : f);
            if (face == nullptr)
                continue;
            int key[4] = {-1, -1, -1, -1};
            // A face has at most four corners.
            const int corners = std::min(face->corner_count, 4);
            for (int i = 0; i < corners; ++i)
                key[i] = node[face->corners[i]];
            // Insertion sort of at most four corners.
            for (int a = 1; a < corners; ++a)
                for (int b = a; b > 0 && key[b] < key[b - 1]; --b)
                    std::swap(key[b], key[b - 1]);
            const std::size_t i = faces.offset[e] + static_cast<std::size_t>(f);
            smallest[i] = key[0];
            others[i] = {key[1], key[2], key[3]};
        }
    }
    const Buckets buckets(node_count, smallest);
    struct Keyed
    {
        std::array<int, 3> key;
        std::uint32_t entry;
    };
    std::vector<Keyed> run;
    for (std::size_t v = 0; v < node_count; ++v)
    {
        const std::uint32_t* first = buckets.entries.data() + buckets.start[v];
        const std::uint32_t* last = buckets.entries.data() + buckets.start[v + 1];
        if (last - first < 2)
            continue;
        // The bucket's faces with their keys, sorted by key, then entry.
        run.clear();
        for (const std::uint32_t* i = first; i != last; ++i)
            run.push_back({others[*i], *i});
        std::sort(run.begin(), run.end(),
                  [](const Keyed& a, const Keyed& b)
                  {
                      if (a.key[0] != b.key[0])
                          return a.key[0] < b.key[0];
                      if (a.key[1] != b.key[1])
                          return a.key[1] < b.key[1];
                      if (a.key[2] != b.key[2])
                          return a.key[2] < b.key[2];
                      return a.entry < b.entry;
                  });
        const auto same = [](const Keyed& a, const Keyed& b)
        { return a.key[0] == b.key[0] && a.key[1] == b.key[1] && a.key[2] == b.key[2]; };
        for (std::size_t g = 0; g < run.size();)
        {
            std::size_t end_of_run = g + 1;
            while (end_of_run < run.size() && same(run[end_of_run], run[g]))
                ++end_of_run;
            for (std::size_t m = g; end_of_run - g > 1 && m < end_of_run; ++m)
            {
                CElem& e = *elements[faces.element_of[run[m].entry]];
                const int f = faces.LocalOf(run[m].entry);
                if (e.neighbours[f] != nullptr)
                    continue;
                for (std::size_t k = g; k < end_of_run; ++k)
                {
                    CElem& other = *elements[faces.element_of[run[k].entry]];
                    if (&other == &e || !other.marked)
                        continue;
                    e.neighbours[f] = &other;
                    other.neighbours[faces.LocalOf(run[k].entry)] = &e;
                    break;
                }
            }
            g = end_of_run;
        }
    }
}

// A line's neighbour across both faces: the other element at a node that
// has exactly two (node 1 wins over node 0).
void LineNeighboursFromNodes(CElem& line, const std::vector<CElem*>& elements,
                             const std::vector<CNode*>& nodes, std::size_t position)
{
    CElem* found = nullptr;
    for (int k = 0; k < 2; ++k)
    {
        const std::vector<int>& around = nodes[line.node_indices[k]]->connected_elements;
        if (around.size() != 2)
            continue;
        const int other = around[0] == static_cast<int>(position) ? around[1] : around[0];
        found = elements[other];
    }
    if (found == nullptr)
        return;
    for (std::size_t f = 0; f < line.neighbours.Size(); ++f)
        line.neighbours[f] = found;
}

// Local end nodes of every edge of every type, from the element tables.
struct EdgeTable
{
    int ends[8][MeshLib::kMaxEdgesPerElement][2] = {};
    EdgeTable()
    {
        for (int t = MshElemType::LINE; t <= MshElemType::PYRAMID; ++t)
        {
            const auto type = static_cast<MshElemType::type>(t);
            for (int e = 0; e < MeshLib::PropertiesOf(type)->edge_count; ++e)
                MeshLib::LocalEdgeNodes(type, e, ends[t][e]);
        }
    }
};

// Shared edge objects, made in element order. Every edge a marked element
// makes is filed under its smaller end node with the other end; a later
// element (marked or not) with the same two ends shares it. Edges that an
// unmarked element makes are filed nowhere, as unmarked elements are in no
// node-element list.
void MatchEdges(const std::vector<CElem*>& elements, std::vector<CNode*>& nodes,
                std::vector<CEdge*>& edges)
{
    static const EdgeTable table;
    const std::size_t node_count = nodes.size();
    // Room per node: the number of local edges whose smaller end it is.
    std::vector<std::uint32_t> start(node_count + 1, 0);
    for (const CElem* e : elements)
    {
        if (MeshLib::PropertiesOf(e->elem_type) == nullptr)
            continue;
        const int* node = &e->node_indices[0];
        for (int k = 0; k < e->edge_count; ++k)
        {
            const int* ends = table.ends[e->elem_type][k];
            ++start[std::min(node[ends[0]], node[ends[1]]) + 1];
        }
    }
    for (std::size_t v = 0; v < node_count; ++v)
        start[v + 1] += start[v];
    struct Filed
    {
        int other_end;
        std::size_t edge;  // position in `edges`
    };
    std::vector<Filed> filed(start.back());
    std::vector<std::uint32_t> used(node_count, 0);
    // The element that made each new edge.
    const std::size_t first_new = edges.size();
    std::vector<const CElem*> maker;

    for (CElem* e : elements)
    {
        if (MeshLib::PropertiesOf(e->elem_type) == nullptr)
            continue;
        const int* node = &e->node_indices[0];
        CEdge** element_edges = e->edge_count > 0 ? &e->edges[0] : nullptr;
        int* orientation = e->edge_count > 0 ? &e->edge_orientation[0] : nullptr;
        for (int k = 0; k < e->edge_count; ++k)
        {
            const int* ends = table.ends[e->elem_type][k];
            const int a = node[ends[0]];
            const int b = node[ends[1]];
            const int lo = std::min(a, b);
            const int hi = std::max(a, b);
            Filed* list = filed.data() + start[lo];
            Filed* found = nullptr;
            for (std::uint32_t i = 0; i < used[lo]; ++i)
                if (list[i].other_end == hi)
                {
                    found = &list[i];
                    break;
                }
            if (found != nullptr && maker[found->edge - first_new] != e)
            {
                CEdge* edge = edges[found->edge];
                element_edges[k] = edge;
                orientation[k] = edge->nodes[0] == nodes[b] && edge->nodes[1] == nodes[a] ? -1 : 1;
                continue;
            }
            auto* edge = new CEdge(static_cast<int>(edges.size()), false);
            edge->nodes[0] = nodes[a];
            edge->nodes[1] = nodes[b];
            if (found == nullptr && e->marked)
                list[used[lo]++] = {hi, edges.size()};
            edges.push_back(edge);
            maker.push_back(e);
            element_edges[k] = edge;
            orientation[k] = 1;
        }
    }
}

// Corner node objects of every element, by list position.
void SetCornerNodes(CElem& e, const std::vector<CNode*>& nodes)
{
    e.quadratic = false;
    const auto n = static_cast<std::size_t>(e.node_count);
    if (e.nodes.Size() != n)
        e.nodes.resize(n);
    if (e.node_indices.Size() != n)
    {
        Math_Group::vec<int> corners(n);
        for (std::size_t k = 0; k < n; ++k)
            corners[k] = e.node_indices[k];
        e.node_indices.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            e.node_indices[k] = corners[k];
    }
    const int* node = n > 0 ? &e.node_indices[0] : nullptr;
    for (std::size_t k = 0; k < n; ++k)
        e.nodes[k] = nodes[node[k]];
}

// Takes the nodes of `list` by list position (the element's count of them).
void SetNodesByPosition(CElem& e, const std::vector<CNode*>& list,
                        const std::vector<int>& positions)
{
    const auto n = static_cast<std::size_t>(e.GetNodeCount(e.quadratic));
    e.nodes.resize(n);
    e.node_indices.resize(n);
    for (std::size_t k = 0; k < n && k < list.size(); ++k)
    {
        e.nodes[k] = list[k];
        e.node_indices[k] = positions[k];
    }
}

// True when the element has a node object at every corner (after
// ConstructGrid).
bool HasNodeObjects(const CElem& e)
{
    if (MeshLib::PropertiesOf(e.elem_type) == nullptr ||
        e.nodes.Size() < static_cast<std::size_t>(e.node_count))
        return false;
    for (int k = 0; k < e.node_count; ++k)
        if (e.nodes[k] == nullptr)
            return false;
    return true;
}

int ElementDimension(const CFEMesh& mesh)
{
    if (mesh.hex_count + mesh.tet_count + mesh.prism_count + mesh.pyramid_count > 0)
        return 3;
    if (mesh.tri_count + mesh.quad_count > 0)
        return 2;
    return 1;
}

// Coordinate-system code from the extents of the node coordinates; `current`
// when no rule fits.
int CoordinateSystemOf(const double extent[3], bool has_lines, int current)
{
    const auto positive = [&](int i) { return extent[i] > 0.0; };
    const auto flat = [&](int i) { return extent[i] < DBL_EPSILON; };
    int code = current;
    if (positive(0) && flat(1) && flat(2))
        code = 10;
    else if (positive(1) && flat(0) && flat(2))
        code = 11;
    else if (positive(2) && flat(0) && flat(1))
        code = 12;
    else if (positive(0) && positive(1) && flat(2))
        code = 21;
    else if (positive(0) && positive(2) && flat(1))
        code = 22;
    else if (positive(0) && positive(1) && positive(2))
        code = 32;
    if (has_lines && positive(0) && ((positive(1) && flat(2)) || (positive(2) && flat(1))))
        code = 32;
    return code;
}
}  // namespace

void CFEMesh::CheckElementsBeforeTopology() const
{
    const auto n = static_cast<long>(nodes.size());
    for (std::size_t e = 0; e < elements.size(); ++e)
    {
        const CElem& element = *elements[e];
        if (element.node_indices.Size() < static_cast<std::size_t>(element.node_count))
        {
            trx::FatalError("Error: CFEMesh::ConstructGrid: element ", element.index, " has ",
                            element.node_indices.Size(), " node numbers, its type needs ",
                            element.node_count, "\n");
        }
        const int* node = element.node_count > 0 ? &element.node_indices[0] : nullptr;
        for (int k = 0; k < element.node_count; ++k)
        {
            const int v = node[k];
            if (v < 0 || v >= n)
            {
                trx::FatalError("Error: CFEMesh::ConstructGrid: element ", element.index,
                                " refers to node ", v, ", but the mesh has ", n,
                                " nodes (numbered from 0)\n");
            }
        }
    }
}

void CFEMesh::ConnectNodesToElements(bool with_quadratic)
{
    const std::size_t n = nodes.size();
    std::vector<std::uint32_t> count(n, 0);
    const auto each_node = [&](const CElem& e, const auto& visit)
    {
        const NodeIndexSpan span = NodeIndices(e, with_quadratic);
        for (std::size_t k = 0; k < span.size; ++k)
        {
            const int v = span.data[k];
            if (v >= 0 && static_cast<std::size_t>(v) < n)
                visit(static_cast<std::size_t>(v));
        }
    };
    for (const CElem* e : elements)
        if (e->marked)
            each_node(*e, [&](std::size_t v) { ++count[v]; });
    for (std::size_t v = 0; v < n; ++v)
    {
        nodes[v]->connected_elements.clear();
        nodes[v]->connected_elements.reserve(count[v]);
    }
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i]->marked)
            each_node(*elements[i], [&](std::size_t v)
                      { nodes[v]->connected_elements.push_back(static_cast<int>(i)); });
}

void CFEMesh::ConnectNodesToNodes(bool with_quadratic)
{
    const std::size_t n = nodes.size();
    // stamp[v] == i + 1 while node v is already in node i's list.
    std::vector<std::size_t> stamp(n, 0);
    std::vector<int> found;
    for (std::size_t i = 0; i < n; ++i)
    {
        std::vector<int>& list = nodes[i]->connected_nodes;
        found.assign(list.begin(), list.end());
        for (const int v : list)
            if (v >= 0 && static_cast<std::size_t>(v) < n)
                stamp[v] = i + 1;
        for (const int e : nodes[i]->connected_elements)
        {
            const NodeIndexSpan span = NodeIndices(*elements[e], with_quadratic);
            for (std::size_t k = 0; k < span.size; ++k)
            {
                const int v = span.data[k];
                if (v < 0 || static_cast<std::size_t>(v) >= n || stamp[v] == i + 1)
                    continue;
                stamp[v] = i + 1;
                found.push_back(v);
            }
        }
        std::sort(found.begin(), found.end());
        list.assign(found.begin(), found.end());
    }
}

void CFEMesh::ConstructGrid()
{
    CheckElementsBeforeTopology();
    std::cout << kStartMessage << std::flush;

    linear_node_count = static_cast<int>(nodes.size());
    ConnectNodesToElements(false);
    for (CElem* e : elements)
    {
        e->ResetNeighboursAndEdges();
        SetCornerNodes(*e, nodes);
    }

    MatchFaces(elements, nodes.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i]->elem_type == MshElemType::LINE)
            LineNeighboursFromNodes(*elements[i], elements, nodes, i);
    MatchEdges(elements, nodes, edges);

    // The count of each type, by type code.
    int* const count_of[8] = {nullptr,    &line_count, &quad_count,  &hex_count,
                              &tri_count, &tet_count,  &prism_count, &pyramid_count};
    for (int* count : count_of)
        if (count != nullptr)
            *count = 0;
    for (CElem* e : elements)
    {
        if (MeshLib::PropertiesOf(e->elem_type) != nullptr)
            ++*count_of[e->elem_type];
        else
            std::cerr << kTypeNotHandled << "\n";
        e->ComputeVolume();
        if (e->elem_type == MshElemType::LINE)
            continue;
        for (int f = 0; f < e->face_count; ++f)
        {
            if (e->neighbours[f] != nullptr)
                continue;
            auto* face = new CElem(static_cast<int>(faces.size()), e, f);
            faces.push_back(face);
            ++e->boundary_face_count;
            e->neighbours[f] = face;
        }
    }

    all_node_count = static_cast<int>(nodes.size());
    max_element_dimension = ElementDimension(*this);
    mixed_dimensions = (max_element_dimension == 2 && line_count > 0) ||
                       (max_element_dimension == 3 && tri_count + quad_count + line_count > 0);

    eqs_node_indices.clear();
    eqs_node_indices.reserve(nodes.size());
    GEOLIB::AABB box;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        CNode& node = *nodes[i];
        node.eqs_index = static_cast<int>(i);
        eqs_node_indices.push_back(node.index);
        box.update(node.x, node.y, node.z);
    }
    double extent[3] = {0.0, 0.0, 0.0};
    if (!nodes.empty())
        for (int i = 0; i < 3; ++i)
            extent[i] = box.getMaxPoint()[i] - box.getMinPoint()[i];
    coordinate_system = CoordinateSystemOf(extent, line_count > 0, coordinate_system);
    mesh_max_dim = coordinate_system / 10 - 1;

    for (CElem* e : elements)
        e->ComputeGravityCentre();
    ConnectNodesToNodes(false);
    std::cout << kDoneMessage << "\n";

    computeSearchLength(2.0);
    if (!edges.empty())
    {
        double shortest = edges.front()->GetLength();
        for (const CEdge* edge : edges)
            shortest = std::min(shortest, edge->GetLength());
        min_edge_length = shortest;
    }
    if (node_grid == nullptr)
        node_grid = std::make_unique<GEOLIB::Grid<CNode>>(nodes, kNodesPerGridCell);
}

void CFEMesh::GenerateQuadraticNodes()
{
    const std::size_t element_count = elements.size();
    // Every element (marked or not) at its corner nodes, once.
    for (CNode* node : nodes)
        node->connected_elements.clear();
    for (std::size_t i = 0; i < element_count; ++i)
    {
        const CElem& e = *elements[i];
        const auto k_end =
            std::min(static_cast<std::size_t>(std::max(e.node_count, 0)), e.node_indices.Size());
        for (std::size_t k = 0; k < k_end; ++k)
        {
            std::vector<int>& around = nodes[e.node_indices[k]]->connected_elements;
            if (around.empty() || around.back() != static_cast<int>(i))
                around.push_back(static_cast<int>(i));
        }
    }

    // Mid nodes made so far, by the list positions of the edge's end nodes.
    std::unordered_map<std::uint64_t, CNode*> made;
    const auto key_of = [](int a, int b)
    {
        const auto lo = static_cast<std::uint64_t>(std::min(a, b));
        const auto hi = static_cast<std::uint64_t>(std::max(a, b));
        return (lo << 32) | hi;
    };
    const auto new_node = [&](double x, double y, double z)
    {
        auto* node = new CNode(static_cast<int>(nodes.size()), x, y, z);
        nodes.push_back(node);
        return node;
    };

    std::vector<CNode*> work;
    std::vector<int> positions;
    for (std::size_t i = 0; i < element_count; ++i)
    {
        CElem& e = *elements[i];
        if (e.elem_type == MshElemType::LINE || !HasNodeObjects(e))
            continue;
        work.clear();
        positions.clear();
        for (int k = 0; k < e.node_count; ++k)
        {
            work.push_back(e.nodes[k]);
            positions.push_back(e.node_indices[k]);
        }
        for (int k = 0; k < e.edge_count; ++k)
        {
            CEdge* edge = static_cast<std::size_t>(k) < e.edges.Size() ? e.edges[k] : nullptr;
            int ends[2] = {0, 0};
            MeshLib::LocalEdgeNodes(e.elem_type, k, ends);
            const std::uint64_t key = key_of(e.node_indices[ends[0]], e.node_indices[ends[1]]);
            CNode* mid = edge != nullptr ? edge->nodes[2] : nullptr;
            if (mid == nullptr)
            {
                const auto found = made.find(key);
                if (found != made.end())
                    mid = found->second;
            }
            if (mid == nullptr)
            {
                const CNode& a = *e.nodes[ends[0]];
                const CNode& b = *e.nodes[ends[1]];
                mid = new_node(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z));
                if (edge != nullptr)
                    edge->nodes[2] = mid;
                made.emplace(key, mid);
            }
            work.push_back(mid);
            positions.push_back(mid->index);
        }
        if (e.elem_type == MshElemType::QUAD)
        {
            double c[3] = {0.0, 0.0, 0.0};
            for (int k = 0; k < 4; ++k)
            {
                c[0] += 0.25 * e.nodes[k]->x;
                c[1] += 0.25 * e.nodes[k]->y;
                c[2] += 0.25 * e.nodes[k]->z;
            }
            CNode* centre = new_node(c[0], c[1], c[2]);
            work.push_back(centre);
            positions.push_back(centre->index);
        }
        e.quadratic = true;
        SetNodesByPosition(e, work, positions);
    }

    // A line takes the mid node of a neighbour's edge that joins its two
    // nodes, else that of its own edge, else a new one.
    for (CElem* line : elements)
    {
        if (line->elem_type != MshElemType::LINE || !HasNodeObjects(*line))
            continue;
        CNode* a = line->nodes[0];
        CNode* b = line->nodes[1];
        CNode* mid = nullptr;
        for (std::size_t f = 0; f < line->neighbours.Size() && mid == nullptr; ++f)
        {
            const CElem* other = line->neighbours[f];
            if (other == nullptr || other->elem_type == MshElemType::LINE ||
                other->owner != nullptr)
                continue;
            for (std::size_t k = 0; k < other->edges.Size(); ++k)
            {
                const CEdge* edge = other->edges[k];
                if (edge == nullptr || edge->nodes[2] == nullptr)
                    continue;
                if ((edge->nodes[0] == a && edge->nodes[1] == b) ||
                    (edge->nodes[0] == b && edge->nodes[1] == a))
                {
                    mid = edge->nodes[2];
                    break;
                }
            }
        }
        CEdge* own = line->edges.Size() > 0 ? line->edges[0] : nullptr;
        if (mid == nullptr && own != nullptr)
            mid = own->nodes[2];
        if (mid == nullptr)
        {
            mid = new_node(0.5 * (a->x + b->x), 0.5 * (a->y + b->y), 0.5 * (a->z + b->z));
            if (own != nullptr)
                own->nodes[2] = mid;
        }
        line->quadratic = true;
        work.assign({a, b, mid});
        positions.assign({line->node_indices[0], line->node_indices[1], mid->index});
        SetNodesByPosition(*line, work, positions);
    }

    all_node_count = static_cast<int>(nodes.size());
    for (std::size_t v = static_cast<std::size_t>(linear_node_count); v < nodes.size(); ++v)
    {
        nodes[v]->eqs_index = static_cast<int>(v);
        eqs_node_indices.push_back(nodes[v]->index);
    }
    for (std::size_t i = 0; i < element_count; ++i)
    {
        const CElem& e = *elements[i];
        for (std::size_t k = static_cast<std::size_t>(std::max(e.node_count, 0));
             k < e.node_indices.Size(); ++k)
        {
            std::vector<int>& around = nodes[e.node_indices[k]]->connected_elements;
            if (std::find(around.begin(), around.end(), static_cast<int>(i)) == around.end())
                around.push_back(static_cast<int>(i));
        }
    }
    ConnectNodesToNodes(true);
    ConnectNodesToElements(true);
}
