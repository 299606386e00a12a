// Mesh topology: node-element and node-node lists, face neighbours, shared
// edges, boundary face elements, element counts, the coordinate-system code,
// equation numbers and the node search grid; quadratic nodes.
//
// Faces and edges are matched through buckets: every (element, face) and
// every (element, local edge) is filed under its smallest node, and the
// entries of a bucket are sorted by their remaining nodes, so the elements
// that share a face or an edge meet in one short run. Within a run the
// entries keep the element order, which gives the same neighbours and edge
// objects as a search of the node-element lists element by element: the
// first marked other element wins, and an edge object belongs to the first
// marked element that makes it.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/program_exit.h"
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

// Corner nodes of one face, sorted, padded with -1.
using FaceKey = std::array<int, 4>;

// The sorted corner nodes of face f of e (list positions); returns their count.
int SortedFaceNodes(const CElem& e, int f, FaceKey& key)
{
    const MeshLib::LocalFace* face =
        MeshLib::LocalFaceOf(e.elem_type, e.elem_type == MshElemType::LINE ? 0 : f);
    key = {-1, -1, -1, -1};
    if (face == nullptr)
        return 0;
    for (int i = 0; i < face->corner_count; ++i)
        key[i] = e.node_indices[face->corners[i]];
    std::sort(key.begin(), key.begin() + face->corner_count);
    return face->corner_count;
}

// Entries filed under their smallest node: bucket v holds
// entries[start[v]] .. entries[start[v + 1]], in filing order.
struct Buckets
{
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> entries;
};

// Files `count` entries (entry i under node_of(i)) in entry order.
template <typename NodeOf>
Buckets FileByNode(std::size_t node_count, std::size_t count, const NodeOf& node_of)
{
    Buckets b;
    b.start.assign(node_count + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
        ++b.start[node_of(i) + 1];
    for (std::size_t v = 0; v < node_count; ++v)
        b.start[v + 1] += b.start[v];
    b.entries.resize(count);
    std::vector<std::uint32_t> fill(b.start.begin(), b.start.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
        b.entries[fill[node_of(i)]++] = static_cast<std::uint32_t>(i);
    return b;
}

// Position of the first entry of every element in a per-element list of
// `per_element(e)` entries; the last value is the total.
template <typename PerElement>
std::vector<std::uint32_t> EntryOffsets(const std::vector<CElem*>& elements,
                                        const PerElement& per_element)
{
    std::vector<std::uint32_t> offset(elements.size() + 1, 0);
    for (std::size_t e = 0; e < elements.size(); ++e)
        offset[e + 1] = offset[e] + static_cast<std::uint32_t>(per_element(*elements[e]));
    return offset;
}

// The element of a global entry number (offsets ascending).
struct EntryIndex
{
    std::vector<std::uint32_t> offset;
    std::vector<std::uint32_t> element_of;  // per entry
    void Build(std::vector<std::uint32_t> offsets)
    {
        offset = std::move(offsets);
        element_of.resize(offset.back());
        for (std::size_t e = 0; e + 1 < offset.size(); ++e)
            std::fill(element_of.begin() + offset[e], element_of.begin() + offset[e + 1],
                      static_cast<std::uint32_t>(e));
    }
    int LocalOf(std::uint32_t entry) const
    {
        return static_cast<int>(entry - offset[element_of[entry]]);
    }
};

// Face neighbours of every element (the slots are empty on entry).
void MatchFaces(const std::vector<CElem*>& elements, std::size_t node_count)
{
    EntryIndex faces;
    faces.Build(EntryOffsets(elements, [](const CElem& e) { return e.face_count; }));
    const std::size_t total = faces.offset.back();
    std::vector<int> smallest(total);
    for (std::size_t i = 0; i < total; ++i)
    {
        FaceKey key;
        const CElem& e = *elements[faces.element_of[i]];
        smallest[i] =
            SortedFaceNodes(e, faces.LocalOf(static_cast<std::uint32_t>(i)), key) > 0 ? key[0] : -1;
    }
    // Faces without nodes go to an extra bucket that is never matched.
    const Buckets buckets = FileByNode(
        node_count + 1, total,
        [&](std::size_t i)
        { return smallest[i] < 0 ? node_count : static_cast<std::size_t>(smallest[i]); });

    struct Entry
    {
        FaceKey key;
        int count;
        std::uint32_t element;
        int face;
    };
    std::vector<Entry> run;
    for (std::size_t v = 0; v < node_count; ++v)
    {
        const std::uint32_t first = buckets.start[v];
        const std::uint32_t last = buckets.start[v + 1];
        if (last - first < 2)
            continue;
        run.clear();
        for (std::uint32_t b = first; b < last; ++b)
        {
            const std::uint32_t i = buckets.entries[b];
            Entry entry;
            entry.element = faces.element_of[i];
            entry.face = faces.LocalOf(i);
            entry.count = SortedFaceNodes(*elements[entry.element], entry.face, entry.key);
            run.push_back(entry);
        }
        // Equal faces become neighbours in the run; element order is kept.
        std::stable_sort(run.begin(), run.end(),
                         [](const Entry& a, const Entry& b)
                         { return a.count != b.count ? a.count < b.count : a.key < b.key; });
        for (std::size_t g = 0; g < run.size();)
        {
            std::size_t end = g + 1;
            while (end < run.size() && run[end].count == run[g].count && run[end].key == run[g].key)
                ++end;
            for (std::size_t m = g; end - g > 1 && m < end; ++m)
            {
                CElem& e = *elements[run[m].element];
                if (e.neighbours[run[m].face] != nullptr)
                    continue;
                for (std::size_t k = g; k < end; ++k)
                {
                    CElem& other = *elements[run[k].element];
                    if (run[k].element == run[m].element || !other.marked)
                        continue;
                    e.neighbours[run[m].face] = &other;
                    other.neighbours[run[k].face] = &e;
                    break;
                }
            }
            g = end;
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

// Shared edge objects in element order.
void MatchEdges(const std::vector<CElem*>& elements, std::vector<CNode*>& nodes,
                std::vector<CEdge*>& edges)
{
    EntryIndex sides;
    sides.Build(EntryOffsets(elements, [](const CElem& e) { return e.edge_count; }));
    const std::size_t total = sides.offset.back();
    const auto ends_of = [&](std::uint32_t i, int& a, int& b)
    {
        const CElem& e = *elements[sides.element_of[i]];
        int local[2] = {0, 0};
        MeshLib::LocalEdgeNodes(e.elem_type, sides.LocalOf(i), local);
        a = e.node_indices[local[0]];
        b = e.node_indices[local[1]];
    };
    const Buckets buckets = FileByNode(nodes.size(), total,
                                       [&](std::size_t i)
                                       {
                                           int a = 0;
                                           int b = 0;
                                           ends_of(static_cast<std::uint32_t>(i), a, b);
                                           return static_cast<std::size_t>(std::min(a, b));
                                       });

    // The entry whose edge object each entry uses (itself when it makes one).
    std::vector<std::uint32_t> maker(total);
    struct Entry
    {
        int other_end;
        std::uint32_t entry;
    };
    std::vector<Entry> run;
    for (std::size_t v = 0; v < nodes.size(); ++v)
    {
        run.clear();
        for (std::uint32_t b = buckets.start[v]; b < buckets.start[v + 1]; ++b)
        {
            int a = 0;
            int c = 0;
            ends_of(buckets.entries[b], a, c);
            run.push_back({std::max(a, c), buckets.entries[b]});
        }
        std::stable_sort(run.begin(), run.end(),
                         [](const Entry& x, const Entry& y) { return x.other_end < y.other_end; });
        for (std::size_t g = 0; g < run.size();)
        {
            std::size_t end = g + 1;
            while (end < run.size() && run[end].other_end == run[g].other_end)
                ++end;
            // The first marked element's object is the one later elements
            // find; earlier unmarked elements keep objects of their own.
            bool shared = false;
            std::uint32_t shared_entry = 0;
            for (std::size_t m = g; m < end; ++m)
            {
                const std::uint32_t i = run[m].entry;
                const std::uint32_t element = sides.element_of[i];
                if (shared && sides.element_of[shared_entry] != element)
                {
                    maker[i] = shared_entry;
                    continue;
                }
                maker[i] = i;
                if (!shared && elements[element]->marked)
                {
                    shared = true;
                    shared_entry = i;
                }
            }
            g = end;
        }
    }

    for (std::uint32_t i = 0; i < total; ++i)
    {
        CElem& e = *elements[sides.element_of[i]];
        const int local = sides.LocalOf(i);
        int a = 0;
        int b = 0;
        ends_of(i, a, b);
        if (maker[i] == i)
        {
            auto* edge = new CEdge(static_cast<int>(edges.size()), false);
            edge->nodes[0] = nodes[a];
            edge->nodes[1] = nodes[b];
            edges.push_back(edge);
            e.edges[local] = edge;
            e.edge_orientation[local] = 1;
            continue;
        }
        const CElem& owner = *elements[sides.element_of[maker[i]]];
        CEdge* edge = owner.edges[sides.LocalOf(maker[i])];
        int owner_a = 0;
        int owner_b = 0;
        ends_of(maker[i], owner_a, owner_b);
        e.edges[local] = edge;
        e.edge_orientation[local] = owner_a == b && owner_b == a ? -1 : 1;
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
    for (std::size_t k = 0; k < n; ++k)
        e.nodes[k] = nodes[e.node_indices[k]];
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
            std::cout << "Error: CFEMesh::ConstructGrid: element " << element.index << " has "
                      << element.node_indices.Size() << " node numbers, its type needs "
                      << element.node_count << "\n";
            trx::ExitProgram(1);
        }
        for (int k = 0; k < element.node_count; ++k)
        {
            const int v = element.node_indices[k];
            if (v < 0 || v >= n)
            {
                std::cout << "Error: CFEMesh::ConstructGrid: element " << element.index
                          << " refers to node " << v << ", but the mesh has " << n
                          << " nodes (numbered from 0)\n";
                trx::ExitProgram(1);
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
        const std::size_t k_end = std::min(
            static_cast<std::size_t>(std::max(e.GetNodeCount(with_quadratic && e.quadratic), 0)),
            e.node_indices.Size());
        for (std::size_t k = 0; k < k_end; ++k)
        {
            const int v = e.node_indices[k];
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
    for (std::size_t i = 0; i < n; ++i)
    {
        std::vector<int>& list = nodes[i]->connected_nodes;
        const auto add = [&](int v)
        {
            if (v < 0 || static_cast<std::size_t>(v) >= n)
                return;
            if (stamp[v] == i + 1)
                return;
            stamp[v] = i + 1;
            list.push_back(v);
        };
        for (const int v : list)
            if (v >= 0 && static_cast<std::size_t>(v) < n)
                stamp[v] = i + 1;
        for (const int e : nodes[i]->connected_elements)
        {
            const CElem& element = *elements[e];
            const std::size_t k_end =
                std::min(static_cast<std::size_t>(std::max(
                             element.GetNodeCount(with_quadratic && element.quadratic), 0)),
                         element.node_indices.Size());
            for (std::size_t k = 0; k < k_end; ++k)
                add(element.node_indices[k]);
        }
        std::sort(list.begin(), list.end());
    }
}

void CFEMesh::ConstructGrid()
{
    std::cout << kStartMessage << std::flush;
    CheckElementsBeforeTopology();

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

    line_count = quad_count = hex_count = tri_count = tet_count = prism_count = pyramid_count = 0;
    for (CElem* e : elements)
    {
        switch (e->elem_type)
        {
            case MshElemType::LINE:
                ++line_count;
                break;
            case MshElemType::QUAD:
                ++quad_count;
                break;
            case MshElemType::HEXAHEDRON:
                ++hex_count;
                break;
            case MshElemType::TRIANGLE:
                ++tri_count;
                break;
            case MshElemType::TETRAHEDRON:
                ++tet_count;
                break;
            case MshElemType::PRISM:
                ++prism_count;
                break;
            case MshElemType::PYRAMID:
                ++pyramid_count;
                break;
            default:
                std::cerr << kTypeNotHandled << "\n";
                break;
        }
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
