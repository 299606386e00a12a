/*
 * Builds mesh elements from a line of a mesh file, from a parent element or as a face of an owner
 * element, and keeps their lists in step with the element type. The type comes first: it sets the
 * node, face and edge counts by which the lists are then sized. Reading a line leaves node numbers
 * in node_indices, and SetNodes later puts the node objects beside them. A face takes its nodes
 * and edges from its owner through the local numbering of the owner's type, so the owner must have
 * them before the face is made.
 */
#include "mesh/mesh_element.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>

#include "base/run_warnings.h"
#include "mesh/gmsh_interface.h"
#include "mesh/mesh_text_reader.h"

namespace MeshLib
{
namespace
{
// Tecplot writes every element as an eight-node brick (solids) or a
// four-node quadrilateral (lines and plane elements); these are the local
// nodes it gets, by type code. Entry 0 and the types that write their corner
// nodes in order are empty.
struct TecplotOrder
{
    int count;
    int local[8];
};
// Repeated nodes fill the places a shape does not have: entry 4 writes local nodes 0, 1, 2, 0, and
// entry 7 writes node 4 four times. The index is the type code itself, so the order of the entries
// must follow the codes.
constexpr TecplotOrder kTecplotOrder[8] = {
    {0, {}},
    {4, {0, 1, 1, 0}},
    {0, {}},
    {0, {}},
    {4, {0, 1, 2, 0}},
    {0, {}},
    {8, {0, 0, 1, 2, 3, 3, 4, 5}},
    {8, {0, 1, 2, 3, 4, 4, 4, 4}},
};
}  // namespace

// Gives nodes the eight slots that SetFace relies on, since that method writes into existing slots
// and does not size the list.
CElem::CElem() : CCore(0)
{
    nodes.resize(8);
}

CElem::CElem(int element_index) : CCore(element_index) {}

// Takes over the parent's type, material group and order, but none of its nodes: node_indices
// starts as zeros and nodes stays empty. The properties must be set before the neighbours and
// edges are reset, because that step sizes its lists by the face and edge counts.
CElem::CElem(int element_index, const CElem* parent) : CCore(element_index)
{
    setElementProperties(parent->elem_type, false);
    patch_index = parent->patch_index;
    quadratic = parent->quadratic;
    boundary_marker = 'I';
    ResetNeighboursAndEdges();
}

// Makes the boundary element for one face of the owner. When the face has no known type, the
// element keeps its link to the owner but gets no properties, nodes or edges. With a room, the
// lists take exactly the face's node count from it; without one they use the heap.
CElem::CElem(int element_index, CElem* owner_element, int face, ItemListRoom* room)
    : CCore(element_index)
{
    owner = owner_element;
    boundary_face_count = 0;
    face_number = face;

    const MshElemType::type face_type = FaceTypeOf(owner->elem_type, face);
    if (face_type == MshElemType::INVALID)
    {
        trx::WarningToStderr("CElem::CElem MshElemType not handled", "\n");
        return;
    }
    int local[kMaxFaceNodes];
    const int count = owner->GetElementFaceNodes(face, local);
    setElementProperties(face_type, true);
    patch_index = owner->patch_index;
    quadratic = owner->quadratic;
    boundary_marker = 'B';

    if (room != nullptr)
    {
        const auto n = static_cast<std::size_t>(count);
        nodes.UseRoom(room->Take<CNode*>(n), n);
        node_indices.UseRoom(room->Take<int>(n), n);
    }
    node_indices.resize(count);
    nodes.resize(count);
    for (int i = 0; i < count; ++i)
    {
        const auto k = static_cast<std::size_t>(local[i]);
        // A quadratic owner may hold fewer entries than its face numbering names. With 8 entries
        // in node_indices, local node 9 gives -1 here, and a missing node object gives null below.
        node_indices[i] = k < owner->node_indices.Size() ? owner->node_indices[k] : -1;
        CNode* node = k < owner->nodes.Size() ? owner->nodes[k] : nullptr;
        nodes[i] = node;
        // Nodes already marked '0' or '1' keep that marker; others become boundary nodes.
        if (node != nullptr && node->boundary_marker != '0' && node->boundary_marker != '1')
            node->boundary_marker = 'B';
    }

    if (owner->edges.Size() > 0)
        LinkOwnerEdges(room);
}

// Finds, for each side of the face, the owner's edge with the same two local ends and records
// whether it runs along the side (1) or against it (-1). A side without a match keeps a null edge
// and orientation 1.
void CElem::LinkOwnerEdges(ItemListRoom* room)
{
    // The face's sides are the owner's edges between consecutive corners.
    const int corners = node_count;
    if (corners <= 0)
        return;
    int local[kMaxFaceNodes];
    owner->GetElementFaceNodes(face_number, local);
    if (room != nullptr)
    {
        const auto n = static_cast<std::size_t>(corners);
        edges.UseRoom(room->Take<CEdge*>(n), n);
        edge_orientation.UseRoom(room->Take<int>(n), n);
    }
    edges.resize(corners);
    edge_orientation.resize(corners);
    for (int g = 0; g < corners; ++g)
    {
        const int from = local[g];
        // The modulo closes the loop. With local corners 0, 1, 2 the last side runs from 2 to 0;
        // an owner edge stored as 0 to 2 is then backward and gets -1. A face of two corners gets
        // the same edge twice, with opposite signs.
        const int to = local[(g + 1) % corners];
        edge_orientation[g] = 1;
        for (int e = 0; e < owner->edge_count; ++e)
        {
            int ends[2];
            owner->GetLocalIndicesOfEdgeNodes(e, ends);
            const bool forward = ends[0] == from && ends[1] == to;
            const bool backward = ends[0] == to && ends[1] == from;
            if (!forward && !backward)
                continue;
            CEdge* edge =
                static_cast<std::size_t>(e) < owner->edges.Size() ? owner->edges[e] : nullptr;
            edges[g] = edge;
            if (edge != nullptr)
                edge->boundary_marker = 'B';
            edge_orientation[g] = backward ? -1 : 1;
            break;
        }
    }
}

// Sets the type and its counts without touching any list, so the caller must size node_indices
// itself. The flag matters for quadrilaterals only: with it they count 8 quadratic nodes, the 4
// corners and 4 mid-side nodes of a solid's face.
void CElem::CopyCounts(MshElemType::type type, const ElementTypeProperties& p,
                       bool eight_node_quad)
{
    elem_type = type;
    node_count = p.node_count;
    quadratic_node_count =
        type == MshElemType::QUAD && eight_node_quad ? 8 : p.quadratic_node_count;
    dimension = p.dimension;
    face_count = p.face_count;
    edge_count = p.edge_count;
}

// An unknown type leaves the earlier type and counts in place. The node_indices list is resized,
// and thereby zeroed, only when its size differs from the corner count, so numbers already there
// survive a change to a type with equally many corners.
void CElem::setElementProperties(MshElemType::type type, bool eight_node_quad)
{
    if (const ElementTypeProperties* p = PropertiesOf(type))
        CopyCounts(type, *p, eight_node_quad);
    else
        trx::WarningToStderr("CElem::setElementProperties MshElemType not handled", "\n");
    if (node_indices.Size() != static_cast<std::size_t>(node_count))
        node_indices.resize(node_count);
}

void CElem::GetLocalIndicesOfEdgeNodes(int edge, int* ends) const
{
    if (!LocalEdgeNodes(elem_type, edge, ends))
        trx::WarningToStderr("CElem::GetLocalIndicesOfEdgeNodes() - MshElemType not handled", "\n");
}

// Writes the corners first and the mid-side nodes after them; LinkOwnerEdges relies on that order
// to read the corners alone. The buffer needs room for kMaxFaceNodes entries, and 0 is returned
// for an unknown type or face.
int CElem::GetElementFaceNodes(int face, int* local_nodes) const
{
    // Both faces of a line are the line itself.
    const LocalFace* f = LocalFaceOf(elem_type, elem_type == MshElemType::LINE ? 0 : face);
    if (f == nullptr)
    {
        trx::WarningToStderr("CElem::GetElementFaceNodes MshElemType not handled", "\n");
        return 0;
    }
    int count = 0;
    for (int i = 0; i < f->corner_count; ++i)
        local_nodes[count++] = f->corners[i];
    if (quadratic && elem_type != MshElemType::LINE)
    {
        // A face of two corners is a single side with one mid node, 3 nodes in all; a closed face
        // has as many sides as corners, so a triangle gives 3 + 3 = 6.
        const int mids = f->corner_count == 2 ? 1 : f->corner_count;
        for (int i = 0; i < mids; ++i)
            local_nodes[count++] = f->mid_nodes[i];
    }
    return count;
}

// Fills a vector the caller has sized: surplus entries keep their values and nodes that do not fit
// are left out. The std::vector overload appends instead.
void CElem::GetNodes(Math_Group::vec<CNode*>& out) const
{
    const std::size_t n = std::min(nodes.Size(), out.Size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = nodes[i];
}

void CElem::GetNodes(std::vector<CNode*>& out) const
{
    for (std::size_t i = 0; i < nodes.Size(); ++i)
        out.push_back(nodes[i]);
}

void CElem::GetNodeIndices(Math_Group::vec<int>& out) const
{
    const std::size_t n = std::min(node_indices.Size(), out.Size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = node_indices[i];
}

void CElem::GetEdges(Math_Group::vec<CEdge*>& out) const
{
    const std::size_t n = std::min(edges.Size(), out.Size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = edges[i];
}

double CElem::getTransformTensor(int i) const
{
    const Math_Group::Matrix* t = TransformTensor();
    // Entries are numbered down the columns: i = 5 is row 2, column 1. An element without a tensor
    // gives 0 for any i.
    return t == nullptr ? 0.0 : (*t)(i % 3, i / 3);
}

const std::vector<double>& CElem::PropertyValues() const
{
    // One empty vector serves all elements without rare values, so asking for the values does not
    // create them as Rare does.
    static const std::vector<double> none;
    return rare_ ? rare_->element_property_values : none;
}

CElemRareValues& CElem::Rare()
{
    if (rare_ == nullptr)
        rare_ = std::make_unique<CElemRareValues>();
    return *rare_;
}

namespace
{
// The order of the element decides how many nodes are taken, so quadratic must be set before the
// call. Each entry used must be non-null, because its index is read. Without resize the shortest
// of the lists sets the limit, and slots beyond it keep their old contents.
template <typename List>
void SetNodesFrom(CElem& e, const List& list, std::size_t list_size, bool resize)
{
    const std::size_t count =
        static_cast<std::size_t>(e.quadratic ? e.quadratic_node_count : e.node_count);
    if (resize)
    {
        e.nodes.resize(count);
        e.node_indices.resize(count);
    }
    const std::size_t n = std::min({count, list_size, e.nodes.Size(), e.node_indices.Size()});
    for (std::size_t k = 0; k < n; ++k)
    {
        e.nodes[k] = list[k];
        e.node_indices[k] = list[k]->index;
    }
}
}  // namespace

void CElem::SetNodes(const std::vector<CNode*>& list, bool resize)
{
    SetNodesFrom(*this, list, list.size(), resize);
}

void CElem::SetNodes(const Math_Group::vec<CNode*>& list, bool resize)
{
    SetNodesFrom(*this, list, list.Size(), resize);
}

void CElem::ResetNeighbours()
{
    // A size that already fits is only cleared: the topology construction
    // resets every element, and the readers have sized the lists already.
    const auto faces = static_cast<std::size_t>(face_count);
    if (neighbours.Size() != faces)
        neighbours.resize(faces);
    for (std::size_t i = 0; i < faces; ++i)
        neighbours[i] = nullptr;
}

// Needs the face and edge counts of the type. The loop is required even after a resize, which
// leaves the orientations at 0 rather than 1.
void CElem::ResetNeighboursAndEdges()
{
    ResetNeighbours();
    const auto sides = static_cast<std::size_t>(edge_count);
    if (edges.Size() != sides)
        edges.resize(sides);
    if (edge_orientation.Size() != sides)
        edge_orientation.resize(sides);
    for (std::size_t i = 0; i < sides; ++i)
    {
        edges[i] = nullptr;
        edge_orientation[i] = 1;
    }
}

// Nodes and edges are shared with neighbouring elements, so the last call decides: clearing the
// mark of one element also clears it on nodes that a marked neighbour uses.
void CElem::MarkWithNodesAndEdges(bool flag)
{
    marked = flag;
    const std::size_t n = std::min(
        nodes.Size(), static_cast<std::size_t>(quadratic ? quadratic_node_count : node_count));
    for (std::size_t i = 0; i < n; ++i)
        if (nodes[i] != nullptr)
            nodes[i]->marked = flag;
    for (std::size_t i = 0; i < edges.Size(); ++i)
        if (edges[i] != nullptr)
            edges[i]->marked = flag;
}

// Eight slots hold the largest face counted here, a quadrilateral with mid-side nodes. Earlier
// contents are discarded.
void CElem::ResizeForFace()
{
    nodes.resize(8);
    node_indices.resize(8);
}

// Turns an existing element into a view of a solid's face, so that one object can serve for many
// faces. Unlike the face constructor it copies node pointers only: node_indices is filled with
// zeros, and markers and edges stay as they are.
void CElem::SetFace(CElem* owner_element, int face)
{
    boundary_face_count = 0;
    owner = owner_element;
    face_number = face;
    const MshElemType::type owner_type = owner->elem_type;
    const MshElemType::type face_type =
        owner_type == MshElemType::HEXAHEDRON || owner_type == MshElemType::TETRAHEDRON ||
                owner_type == MshElemType::PRISM || owner_type == MshElemType::PYRAMID
            ? FaceTypeOf(owner_type, face)
            : MshElemType::INVALID;
    if (face_type == MshElemType::INVALID)
        trx::WarningToStderr("CElem::SetFace MshElemType not handled", "\n");
    else
        CopyCounts(face_type, *PropertiesOf(face_type), true);
    node_indices.resize(node_count);

    int local[kMaxFaceNodes];
    const int count = owner->GetElementFaceNodes(face, local);
    for (int k = 0; k < count; ++k)
    {
        const auto owner_k = static_cast<std::size_t>(local[k]);
        // Slots past the face's node count keep pointers from an earlier, larger face, so loops
        // over the nodes must go by the counts and not by the list size.
        if (static_cast<std::size_t>(k) < nodes.Size())
            nodes[k] = owner_k < owner->nodes.Size() ? owner->nodes[owner_k] : nullptr;
    }
}

void CElem::WriteTecplotConnectivity(std::ostream& os) const
{
    // The range test must come first, as it keeps a type code outside the table from being used as
    // an index.
    const bool reordered = elem_type >= MshElemType::LINE && elem_type <= MshElemType::PYRAMID &&
                           kTecplotOrder[elem_type].count > 0;
    const int count = reordered ? kTecplotOrder[elem_type].count
                                : std::min(node_count, static_cast<int>(node_indices.Size()));
    // Lines and triangles end without the two blanks after the last number.
    const bool trailing_blanks =
        elem_type != MshElemType::LINE && elem_type != MshElemType::TRIANGLE;
    for (int i = 0; i < count; ++i)
    {
        const int local = reordered ? kTecplotOrder[elem_type].local[i] : i;
        // Tecplot counts nodes from 1. A triangle with indices 4, 7, 9 is written as 5, 8, 10, 5.
        os << node_indices[local] + 1;
        if (i + 1 < count || trailing_blanks)
            os << "  ";
    }
    os << "\n";
}

void CElem::Read(MeshTextReader& in, int format, ItemListRoom* room)
{
    if (format == kGmshElementFormat)
        ReadGmshLine(in, room);
    else
        ReadOwnOrOlderLine(in, format, room);
}

void CElem::UseListRoom(ItemListRoom& room, MshElemType::type type)
{
    if (const ElementTypeProperties* p = PropertiesOf(type))
        UseListRoom(room, *p);
}

// Only corners and neighbours get room. A list that later outgrows it, such as nodes when mid-side
// nodes are added, moves to an array of its own. All three lists are empty afterwards and must be
// sized again.
void CElem::UseListRoom(ItemListRoom& room, const ElementTypeProperties& p)
{
    const auto corners = static_cast<std::size_t>(p.node_count);
    const auto faces = static_cast<std::size_t>(p.face_count);
    nodes.UseRoom(room.Take<CNode*>(corners), corners);
    node_indices.UseRoom(room.Take<int>(corners), corners);
    neighbours.UseRoom(room.Take<CElem*>(faces), faces);
}

void CElem::UseEdgeRoom(ItemListRoom& room)
{
    // A negative count would become a huge size in the cast, so it is taken as 0.
    const auto sides = static_cast<std::size_t>(std::max(edge_count, 0));
    edges.UseRoom(room.Take<CEdge*>(sides), sides);
    edge_orientation.UseRoom(room.Take<int>(sides), sides);
    edges.resize(sides);
    // Orientations are 0 at this point; ResetNeighboursAndEdges sets them to 1 and, as the sizes
    // already match, leaves the lists in the room.
    edge_orientation.resize(sides);
}

void CElem::ReadOwnOrOlderLine(MeshTextReader& in, int format, ItemListRoom* room)
{
    if (!in.ReadInt(index))
        in.Fail("expected an element number, found " + in.DescribeNext());
    if (!in.ReadInt(patch_index))
        in.Fail("element " + std::to_string(index) + ": expected a material group, found " +
                in.DescribeNext());
    if (patch_index < 0)
        in.Fail("element " + std::to_string(index) + ": material group " +
                std::to_string(patch_index) + " is negative");
    std::string_view word;
    if (!in.ReadWord(word))
        in.Fail("element " + std::to_string(index) + ": expected an element type, found " +
                in.DescribeNext());
    // In the own format a word containing "-1" may stand before the type; both "-1" and "-12" are
    // taken as the grid adaptation value, and the type is then the next word.
    if (format == kOwnElementFormat && word.find("-1") != std::string_view::npos)
    {
        grid_adaptation = static_cast<int>(std::strtol(std::string(word).c_str(), nullptr, 0));
        if (!in.ReadWord(word))
            in.Fail("element " + std::to_string(index) + ": expected an element type, found " +
                    in.DescribeNext());
    }
    const MshElemType::type type = MshElemTypeFromString(word);
    if (type == MshElemType::INVALID)
        in.Fail("element " + std::to_string(index) + ": unknown element type \"" +
                std::string(word.substr(0, 40)) + "\"");
    // The room has to be given before the properties are set: UseRoom empties the list, and the
    // resize that follows then places the indices in the room instead of on the heap.
    if (room != nullptr)
        UseListRoom(*room, type);
    setElementProperties(type, false);
    // The nodes stand on the element's line, as many as its type has: a line
    // of another type's count (a hexahedron typed "quad") is refused.
    const auto of_type = [&]
    {
        return "element " + std::to_string(index) + " (" + std::string(word) + ", " +
               std::to_string(node_count) + " nodes): ";
    };
    for (int k = 0; k < node_count; ++k)
        if (!in.ReadIntInLine(node_indices[k]))
            in.Fail(of_type() + "node " + std::to_string(k + 1) + " of " +
                    std::to_string(node_count) + ": expected a node index, found " +
                    in.DescribeNext(true));
    if (std::string_view more; in.ReadWordInLine(more))
        in.Fail(of_type() + "the line holds more than its " + std::to_string(node_count) +
                " node indices: \"" + std::string(more.substr(0, 40)) +
                "\" follows them (is the type word right?)");
    in.SkipWhitespace();
    ResetNeighbours();
}

// Reads the whole line into local arrays and checks it before the lists are filled, so that
// node_indices is written once, with its final numbers.
void CElem::ReadGmshLine(MeshTextReader& in, ItemListRoom* room)
{
    // Element number, GMSH type and number of tags.
    int head[3] = {0, 0, 0};
    const std::size_t head_read = in.ReadIntsInLine(head, 3);
    const int number = head[0];
    const int tag_count = head[2];
    if (head_read < 1)
        in.Fail("expected an element number, found " + in.DescribeNext(true));
    // Message text, made only when a message is written.
    const auto element = [number] { return "element " + std::to_string(number); };
    if (head_read < 2)
        in.Fail(element() + ": expected an element type, found " + in.DescribeNext(true));
    if (head_read < 3 || tag_count < 0)
        in.Fail(element() + ": expected the number of tags, found " + in.DescribeNext(true));
    int tags[2] = {0, 0};
    // Tags are read up to eight at a time and only the first two are kept; 10 tags take a pass of
    // 8 and one of 2. Missing tags count as 0. Since t grows by the number actually read, the
    // message names the first unreadable tag.
    for (int t = 0; t < tag_count;)
    {
        constexpr int kTagsAtOnce = 8;
        int some[kTagsAtOnce];
        const int wanted = std::min(kTagsAtOnce, tag_count - t);
        const int got = static_cast<int>(in.ReadIntsInLine(some, static_cast<std::size_t>(wanted)));
        for (int i = 0; i < got && t + i < 2; ++i)
            tags[t + i] = some[i];
        t += got;
        if (got < wanted)
            in.Fail(element() + ": tag " + std::to_string(t + 1) + " of " +
                    std::to_string(tag_count) + ": expected an integer, found " +
                    in.DescribeNext(true));
    }
    const MshElemType::type type = GMSHInterface::MshElemTypeFromGmshType(head[1]);
    // A line of an unsupported type is skipped, and the element's number, group, type and lists
    // stay untouched.
    if (type == MshElemType::INVALID)
    {
        in.SkipRestOfLine();
        return;
    }
    // The file's element 1 gets index 0. The subtraction is done in long long because the smallest
    // int minus one would overflow; the result is held at INT_MIN.
    index = static_cast<int>(std::max<long long>(static_cast<long long>(number) - 1, INT_MIN));
    // Lines belong to group 0 whatever their tags say.
    patch_index = type == MshElemType::LINE ? 0 : tags[1];
    if (patch_index < 0)
        in.Fail(element() + ": material group (second tag) " + std::to_string(patch_index) +
                " is negative");
    // Every type that the GMSH mapping returns needs an entry in the property table, and its
    // corner count must fit the numbers array below.
    const ElementTypeProperties& p = *PropertiesOf(type);
    const auto count = static_cast<std::size_t>(p.node_count);
    int numbers[kMaxCornersPerElement];
    const std::size_t got = in.ReadIntsInLine(numbers, count);
    for (std::size_t k = 0; k < got; ++k)
    {
        if (numbers[k] < 0)
            in.Fail(element() + ": node number " + std::to_string(numbers[k]) + " is negative");
        // Node numbers are stored minus one until the reader maps them to
        // node positions.
        --numbers[k];
    }
    // Checked after the loop, so a negative number among those read is reported before a missing
    // one.
    if (got < count)
        in.Fail(element() + ": node " + std::to_string(got + 1) + " of " + std::to_string(count) +
                ": expected a node number, found " + in.DescribeNext(true));
    if (std::string_view more; in.ReadWordInLine(more))
        in.Fail(element() + " (GMSH type " + std::to_string(head[1]) + ", " +
                std::to_string(count) + " nodes): the line holds more than its " +
                std::to_string(count) + " node numbers: \"" + std::string(more.substr(0, 40)) +
                "\" follows them");
    if (room != nullptr)
        UseListRoom(*room, p);
    // CopyCounts is used here instead of setElementProperties, which would first fill node_indices
    // with zeros. It must precede ResetNeighbours, which sizes its list by the face count.
    CopyCounts(type, p, false);
    node_indices.assign(numbers, count);
    in.SkipRestOfLine();
    ResetNeighbours();
}
}  // namespace MeshLib
