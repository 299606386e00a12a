// Mesh topology: node-element and node-node lists, face neighbours, shared
// edges, boundary face elements, element counts, the coordinate-system code,
// equation numbers and the node search grid; quadratic nodes.
//
// ConstructGrid matches faces and edges on flat copies of the elements (see
// mesh/topology_matching.h), then links the element objects and makes the
// edge objects in the order of the elements that make them, in one pass over
// the elements that fetches the objects of the elements a few ahead.

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cstdint>
#include <iostream>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/fatal_error.h"
#include "base/run_warnings.h"
#include "math/large_block.h"
#include "mesh/fem_mesh.h"
#include "mesh/topology_matching.h"

int mesh_max_dim = -1;

namespace
{
using MeshLib::CEdge;
using MeshLib::CElem;
using MeshLib::CNode;
using MeshLib::topology::ElementLists;
using MeshLib::topology::ElementRows;
using MeshLib::topology::kNone;
using MeshLib::topology::kReversed;
using MeshLib::topology::Lists;

constexpr const char* kStartMessage = "Executing ConstructGrid() ... ";
constexpr const char* kDoneMessage = " done.";
constexpr const char* kTypeNotHandled = "CFEMesh::ConstructGrid MshElemType not handled";
// How many elements ahead the element pass fetches element objects and lists.
constexpr std::size_t kElementsAhead = 8;

// Asks for the slots that the edges of element e share.
void FetchSourcesAhead(const ElementRows& rows, std::size_t e, const std::uint32_t* source,
                       std::size_t edge_stride)
{
    for (int k = 0; k < rows.Edges(e); ++k)
        MeshLib::topology::FetchAhead(source + (source[e * edge_stride + k] & ~kReversed));
}

// Asks for the lists of an element that the element pass writes.
void FetchListsAhead(const CElem& e)
{
    if (e.nodes.Size() > 0)
        MeshLib::topology::FetchAhead(&e.nodes[0]);
    if (e.neighbours.Size() > 0)
        MeshLib::topology::FetchAhead(&e.neighbours[0]);
}

// Makes the edge objects of a mesh one after the other in its room, in the
// order of the slots that make them, and links the elements to them in
// element order: a slot that makes an object then holds its position in
// `edges`, and a slot that shares one, of an earlier element, takes that
// position. The elements' edge lists join them in the room.
class EdgeMaker
{
public:
    EdgeMaker(std::vector<CEdge*>& edges, MeshLib::ItemListRoom& room,
              MeshLib::topology::EdgeSources& found, std::size_t edge_stride)
        : edges_(edges),
          room_(room),
          source_(found.source.get()),
          stride_(edge_stride),
          first_index_(edges.size()),
          first_(room.Take<CEdge>(found.new_edges)),
          next_(first_)
    {
        edges.reserve(edges.size() + found.new_edges);
    }

    // Element i, whose corner nodes are set.
    void Link(CElem& e, const ElementRows& rows, std::size_t i)
    {
        const MeshLib::topology::LocalTopology& local = MeshLib::topology::Local();
        e.UseEdgeRoom(room_);
        std::uint32_t* source = source_ + i * stride_;
        for (int k = 0; k < rows.Edges(i); ++k)
        {
            const auto slot = static_cast<std::uint32_t>(i * stride_ + k);
            if (source[k] != slot)
            {
                source[k] = source_[source[k] & ~kReversed] | (source[k] & kReversed);
            }
            else
            {
                const int* ends = local.ends[rows.Type(i)][k];
                CEdge* edge = new (next_++) CEdge(static_cast<int>(edges_.size()), false);
                edge->placed_in_room = true;
                edge->nodes[0] = e.nodes[ends[0]];
                edge->nodes[1] = e.nodes[ends[1]];
                source[k] = static_cast<std::uint32_t>(edges_.size());
                edges_.push_back(edge);
            }
            e.edges[k] = first_ + ((source[k] & ~kReversed) - first_index_);
            e.edge_orientation[k] = (source[k] & kReversed) != 0 ? -1 : 1;
        }
    }

private:
    std::vector<CEdge*>& edges_;
    MeshLib::ItemListRoom& room_;
    std::uint32_t* source_;
    std::size_t stride_;
    std::size_t first_index_;
    CEdge* first_;
    CEdge* next_;
};

// Makes every node's list a view of its part of `lists`, whose block and
// starts then become the mesh's `block` and `start` (the block it replaces
// goes only after every view has moved).
void ShareLists(std::vector<CNode*>& nodes, ElementLists& lists, trx::LargeArray<int>& block,
                std::vector<std::uint32_t>& start, MeshLib::IndexList CNode::*member)
{
    const trx::LargeArray<int> old = std::move(block);
    block = std::move(lists.entries);
    start.swap(lists.start);
    for (std::size_t v = 0; v < nodes.size(); ++v)
        (nodes[v]->*member).ShareBlock(block.get() + start[v], start[v + 1] - start[v]);
}

// The coordinates of every node, node v at 3 v.
trx::LargeArray<double> NodeCoordinateBlock(const std::vector<CNode*>& nodes)
{
    trx::LargeArray<double> block = trx::NewLargeArray<double>(3 * nodes.size());
    for (std::size_t v = 0; v < nodes.size(); ++v)
    {
        block[3 * v] = nodes[v]->x;
        block[3 * v + 1] = nodes[v]->y;
        block[3 * v + 2] = nodes[v]->z;
    }
    return block;
}

// A line's neighbour across both faces: the other element at a node that
// has exactly two (node 1 wins over node 0).
void LineNeighboursFromNodes(CElem& line, const std::vector<CElem*>& elements,
                             const std::vector<CNode*>& nodes, std::size_t position)
{
    CElem* found = nullptr;
    for (int k = 0; k < 2; ++k)
    {
        const MeshLib::IndexList& around = nodes[line.node_indices[k]]->connected_elements;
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

void CFEMesh::ReportUnfitElement(const CElem& element) const
{
    const auto n = static_cast<long>(nodes.size());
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

void CFEMesh::ConnectNodesToElements(bool with_quadratic)
{
    ElementLists lists = MeshLib::topology::ElementsAroundNodes(
        ElementRows(elements, with_quadratic), nodes.size(), true);
    ShareLists(nodes, lists, node_element_block_, node_element_start_, &CNode::connected_elements);
}

void CFEMesh::ConnectNodesToNodes(bool with_quadratic)
{
    MakeNodeConnections(ElementRows(elements, with_quadratic), nullptr, nullptr, false,
                        with_quadratic);
}

void CFEMesh::MakeNodeConnections(const ElementRows& rows, const std::uint32_t* element_start,
                                  const int* element_entries, bool from_every_element,
                                  bool with_quadratic, Lists* made_from_edges)
{
    if (node_lists_released_)
        RemakeNodeConnections();
    const bool had_lists = !node_node_start_.empty();
    Lists existing;
    existing.start.swap(node_node_start_);
    existing.entries.swap(node_node_block_);
    Lists made = made_from_edges != nullptr && !had_lists
                     ? std::move(*made_from_edges)
                     : MeshLib::topology::NodesAroundNodes(rows, nodes, element_start,
                                                           element_entries, &existing);
    node_node_start_.swap(made.start);
    node_node_block_.swap(made.entries);
    // Lists made from every element can be made again from the elements alone, also once the
    // nodes of every element, its quadratic ones too, have been added to them; lists made from
    // some of the elements, or added to such lists, cannot.
    node_lists_remakeable_ = from_every_element && (!had_lists || node_lists_remakeable_);
    node_lists_quadratic_ = with_quadratic || (had_lists && node_lists_quadratic_);
}

void CFEMesh::RemakeNodeConnections() const
{
    node_lists_released_ = false;
    const ElementRows rows(elements, node_lists_quadratic_, true);
    const ElementLists around = MeshLib::topology::ElementsAroundNodes(rows, nodes.size(), true);
    Lists made =
        MeshLib::topology::NodesAroundNodes(rows, nodes, around.start.data(), around.entries.get());
    node_node_start_.swap(made.start);
    node_node_block_.swap(made.entries);
}

void CFEMesh::ReleaseNodeConnections()
{
    if (!node_lists_remakeable_ || node_lists_released_ || node_node_start_.empty())
        return;
    std::vector<int>().swap(node_node_block_);
    std::vector<std::uint32_t>().swap(node_node_start_);
    node_lists_released_ = true;
}

bool CFEMesh::NodeConnectionBlock(const int*& entries, const std::uint32_t*& start) const
{
    if (node_lists_released_)
        RemakeNodeConnections();
    entries = nullptr;
    start = nullptr;
    if (nodes.empty() || node_node_start_.size() != nodes.size() + 1)
        return false;
    entries = node_node_block_.data();
    start = node_node_start_.data();
    return true;
}

void CFEMesh::ConstructGrid()
{
    // The rows note the first element whose node list does not fit the mesh.
    const ElementRows rows(elements, false, false, nodes.size());
    if (rows.unfit < rows.size())
        ReportUnfitElement(*elements[rows.unfit]);
    std::cout << kStartMessage << std::flush;

    linear_node_count = static_cast<int>(nodes.size());
    if (rows.size() * std::max(rows.face_stride, rows.edge_stride) >= kReversed)
        trx::FatalError("Error: CFEMesh::ConstructGrid: ", rows.size(),
                        " elements are more than the topology can number\n");
    MeshLib::topology::Matches matches;
    {
        ElementLists around = MeshLib::topology::ElementsAroundNodes(rows, nodes.size(), true);
        // Nodes without lists take theirs from the matched edges where the
        // mesh is of simplices.
        const bool without_lists = node_node_start_.empty() && !node_lists_released_;
        matches = MeshLib::topology::MatchFacesAndEdges(rows, nodes.size(), true, without_lists);
        ShareLists(nodes, around, node_element_block_, node_element_start_,
                   &CNode::connected_elements);
    }
    const std::uint32_t* const neighbour = matches.neighbour.get();
    MeshLib::topology::EdgeSources& found = matches.edges;
    const std::size_t face_stride = rows.face_stride;
    const std::size_t edge_stride = rows.edge_stride;
    const MeshLib::topology::LocalTopology& local = MeshLib::topology::Local();

    // Edge objects are made on first use (BuildEdges), unless the mesh had
    // them already or some elements are unmarked now: the edges then follow
    // the marks of this moment, as BuildEdges cannot know them later.
    const bool make_edges = edges_built_ || !rows.all_marked;
    std::unique_ptr<EdgeMaker> edge_maker;
    if (make_edges)
        edge_maker = std::make_unique<EdgeMaker>(edges, element_room, found, edge_stride);
    // The lengths of the edges the mesh has and of those the slots make, in
    // the order the objects are (or would be) made.
    const std::size_t length_room = edges.size() + found.new_edges;
    const trx::LargeArray<double> lengths = trx::NewLargeArray<double>(length_room);
    std::size_t length_count = 0;
    for (const CEdge* edge : edges)
        lengths[length_count++] = edge->GetLength();

    // The element objects in their order: corner nodes, neighbours, edge
    // lengths and edges, counts, volumes, boundary face elements and
    // centres.
    int* const count_of[MshElemType::PYRAMID + 1] = {
        nullptr,    &line_count, &quad_count,  &hex_count,
        &tri_count, &tet_count,  &prism_count, &pyramid_count};
    for (int* count : count_of)
        if (count != nullptr)
            *count = 0;
    std::size_t boundary_faces = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows.Type(i) != MshElemType::LINE)
            for (int f = 0; f < rows.Faces(i); ++f)
                boundary_faces += neighbour[i * face_stride + f] == kNone;
    faces.reserve(faces.size() + boundary_faces);
    // Edge lengths, volumes and centres are formed from one block of the node
    // coordinates, which lies in far fewer memory lines than the node objects.
    const trx::LargeArray<double> coordinates = NodeCoordinateBlock(nodes);
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        // The element objects and their lists lie apart in memory, as do the
        // coordinates of an element's nodes: they are fetched ahead.
        if (i + 2 * kElementsAhead < elements.size())
            MeshLib::topology::FetchAhead(elements[i + 2 * kElementsAhead]);
        if (i + kElementsAhead < elements.size())
        {
            const std::size_t ahead = i + kElementsAhead;
            FetchListsAhead(*elements[ahead]);
            for (int k = 0; k < rows.NodeCount(ahead); ++k)
                MeshLib::topology::FetchAhead(&coordinates[3 * rows.Nodes(ahead)[k]]);
            for (int f = 0; f < rows.Faces(ahead); ++f)
                if (neighbour[ahead * face_stride + f] != kNone)
                    MeshLib::topology::FetchAhead(&elements[neighbour[ahead * face_stride + f]]);
            if (make_edges)
                FetchSourcesAhead(rows, ahead, found.source.get(), edge_stride);
        }
        CElem& e = *elements[i];
        e.ResetNeighbours();
        SetCornerNodes(e, nodes);
        const std::uint32_t* across = neighbour + i * face_stride;
        for (int f = 0; f < rows.Faces(i); ++f)
            e.neighbours[f] = across[f] == kNone ? nullptr : elements[across[f]];
        if (e.elem_type == MshElemType::LINE)
            LineNeighboursFromNodes(e, elements, nodes, i);
        const std::uint32_t* source = found.source.get() + i * edge_stride;
        for (int k = 0; k < rows.Edges(i); ++k)
            if (source[k] == static_cast<std::uint32_t>(i * edge_stride + k))
            {
                const int* ends = local.ends[rows.Type(i)][k];
                const int* node = rows.Nodes(i);
                assert(length_count < length_room);
                lengths[length_count++] = MeshLib::EdgeLength(&coordinates[3 * node[ends[0]]],
                                                              &coordinates[3 * node[ends[1]]]);
            }
        if (make_edges)
            edge_maker->Link(e, rows, i);

        if (rows.Type(i) != 0)
            ++*count_of[e.elem_type];
        else
            trx::WarningToStderr(kTypeNotHandled, "\n");
        e.ComputeVolumeAndCentre(coordinates.get());
        if (e.elem_type != MshElemType::LINE)
        {
            for (int f = 0; f < e.face_count; ++f)
            {
                if (e.neighbours[f] != nullptr)
                    continue;
                CElem* face =
                    element_room.Place<CElem>(static_cast<int>(faces.size()), &e, f, &element_room);
                face->placed_in_room = true;
                faces.push_back(face);
                ++e.boundary_face_count;
                e.neighbours[f] = face;
            }
        }
    }
    Lists around_nodes = std::move(matches.around_nodes);
    matches = MeshLib::topology::Matches();
    edges_built_ = make_edges;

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

    // The element lists are those of the mesh's block made above; the
    // node lists the matching made are taken as they are.
    MakeNodeConnections(rows, node_element_start_.data(), node_element_block_.get(),
                        rows.all_marked, false,
                        around_nodes.start.empty() ? nullptr : &around_nodes);
    std::cout << kDoneMessage << "\n";

    SetSearchLength(lengths.get(), length_count, 2.0);
    if (length_count > 0)
    {
        double shortest = lengths[0];
        for (std::size_t k = 0; k < length_count; ++k)
            shortest = std::min(shortest, lengths[k]);
        min_edge_length = shortest;
    }
    if (grid_node_count_ == 0)
        grid_node_count_ = nodes.size();
}

void CFEMesh::BuildEdges()
{
    if (edges_built_)
        return;
    edges_built_ = true;
    // Matched as ConstructGrid matched them, where every element was marked.
    const ElementRows rows(elements, false, true);
    MeshLib::topology::Matches matches =
        MeshLib::topology::MatchFacesAndEdges(rows, nodes.size(), false);
    EdgeMaker maker(edges, element_room, matches.edges, rows.edge_stride);
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        CElem& e = *elements[i];
        maker.Link(e, rows, i);
        // The marks the elements have taken since ConstructGrid: the last
        // element that names an edge decides.
        for (std::size_t k = 0; k < e.edges.Size(); ++k)
            if (e.edges[k] != nullptr)
                e.edges[k]->marked = e.marked;
    }
    for (CElem* face : faces)
        if (face->owner != nullptr)
            face->LinkOwnerEdges(&element_room);
}

void CFEMesh::GenerateQuadraticNodes()
{
    BuildEdges();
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
            MeshLib::IndexList& around = nodes[e.node_indices[k]]->connected_elements;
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
    { return AddNode(static_cast<int>(nodes.size()), x, y, z); };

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
            MeshLib::IndexList& around = nodes[e.node_indices[k]]->connected_elements;
            if (std::find(around.begin(), around.end(), static_cast<int>(i)) == around.end())
                around.push_back(static_cast<int>(i));
        }
    }
    // Every element is in the lists of all its nodes now.
    MakeNodeConnections(ElementRows(elements, true), nullptr, nullptr, true, true);
    ConnectNodesToElements(true);
}
