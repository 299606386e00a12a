/*
 * Fills meshes from the text of a mesh file and owns the nodes, edges, faces and elements they
 * hold. FEMRead loads the text once and passes it to the GMSH reader, to Read for each "#FEM_MSH"
 * block, or to ReadOldFormat when that header is absent. The latter two gather nodes and elements
 * first and check node numbers and references only afterwards, when the node list is complete; the
 * node counts are set last. The rest derives data from a filled mesh: a node grid and polyline
 * caches made on first request, and a search length taken from the edge lengths.
 */
#include "mesh/fem_mesh.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string_view>
#include <unordered_set>

#include "base/block_headers.h"
#include "base/input_files.h"
#include "base/run_warnings.h"
#include "mesh/gmsh_interface.h"
#include "mesh/mesh_text_reader.h"
#include "mesh/polyline_node_cache.h"

namespace
{
using MeshLib::CElem;
using MeshLib::CNode;
using MeshLib::LineHas;
using MeshLib::MeshTextReader;
using MeshLib::TrimBlanks;

constexpr const char* kCouldNotOpen = "CFEMesh::FEMRead() - Could not open file...\n";
constexpr const char* kAsciiFile = "MSHRead:  ASCII file";
constexpr const char* kNoEdgesForSearchLength =
    "[CFEMesh::computeSearchLength] no edges found for computing _search_length, setting "
    "_search_lenght to ";
constexpr double kSearchLengthWithoutEdges = 0.001;
// The fewest words of a node record and of an element line (an element of
// an unknown type has only its number, material group and type word).
constexpr std::size_t kNodeRecordWords = 4;
constexpr std::size_t kElementLineWords = 3;

// The target keeps its former value when the text has no further word.
void ReadWordInto(MeshTextReader& in, std::string& target)
{
    std::string_view word;
    if (in.ReadWord(word))
        target = std::string(word);
}
}  // namespace

CFEMesh::CFEMesh(GEOLIB::GEOObjects* geometry, const std::string* geometry_name)
    : geo_objects(geometry), geo_name_ref(geometry_name)
{
}

CFEMesh::~CFEMesh()
{
    // The grid refers to the nodes: it goes first.
    node_grid_.reset();
    // Nodes are placed in node_room_, so only their destructors run here; delete would release
    // memory that new did not hand out.
    for (MeshLib::CNode* node : nodes)
        node->~CNode();
    // Edges come from two sources: those placed in a room get the destructor call only, the others
    // are deleted.
    for (MeshLib::CEdge* edge : edges)
    {
        if (edge != nullptr && edge->placed_in_room)
            edge->~CEdge();
        else
            delete edge;
    }
    for (MeshLib::CElem* face : faces)
        MeshLib::CElemDelete()(face);
    for (MeshLib::CElem* element : elements)
        MeshLib::CElemDelete()(element);
}

// The index is the caller's and is not compared with the list position here; for nodes read from a
// file, CheckNodeNumbers does that.
MeshLib::CNode* CFEMesh::AddNode(int index, double x, double y, double z)
{
    MeshLib::CNode* node = node_room_.Place<MeshLib::CNode>(index, x, y, z);
    nodes.push_back(node);
    return node;
}

// The count is in addition to the nodes already held, so a second $NODES section can reserve its
// own share.
void CFEMesh::ReserveNodes(std::size_t count)
{
    nodes.reserve(nodes.size() + count);
    node_room_.Reserve<MeshLib::CNode>(count);
}

// Builds the grid at the first call and returns the same one afterwards; the result is null as
// long as grid_node_count_ is 0. The grid covers only the first grid_node_count_ nodes: with 8 of
// 20, it is built from a temporary list of the first 8.
GEOLIB::Grid<MeshLib::CNode>* CFEMesh::NodeGrid() const
{
    if (node_grid_ == nullptr && grid_node_count_ > 0)
    {
        if (grid_node_count_ == nodes.size())
            node_grid_ = std::make_unique<GEOLIB::Grid<CNode>>(nodes, kNodesPerGridCell);
        else
            node_grid_ = std::make_unique<GEOLIB::Grid<CNode>>(
                std::vector<CNode*>(nodes.begin(), nodes.begin() + grid_node_count_),
                kNodesPerGridCell);
    }
    return node_grid_.get();
}

// The element's memory belongs to element_room; the flag records this for whoever disposes of the
// element later.
MeshLib::CElemOwner CFEMesh::NewReadElement(int k)
{
    MeshLib::CElemOwner element(element_room.Place<MeshLib::CElem>(k));
    element->placed_in_room = true;
    return element;
}

void CFEMesh::FEMRead(const std::string& base_path, std::vector<CFEMesh*>& meshes,
                      GEOLIB::GEOObjects* geometry, const std::string* geometry_name)
{
    const std::string file_name = base_path + ".msh";
    // Meshes stay owned here until the whole file is read, so that a file
    // error leaves nothing behind.
    std::vector<std::unique_ptr<CFEMesh>> read;

    // The file is read once; the GMSH test and the readers work on its text.
    trx::InputText text;
    const bool opened = trx::ReadInputFile(file_name, text);
    // The text moves into the reader, so it must not be used through the old variable from here
    // on. The reader is made for a file that did not open too, because the failure below is
    // reported through it.
    MeshTextReader in(file_name, std::move(text));
    if (!opened)
        GMSHInterface::ReportCannotOpen(file_name);
    else if (GMSHInterface::isGMSHMesh(in))
    {
        auto mesh = std::make_unique<CFEMesh>(nullptr, nullptr);
        GMSHInterface::readGMSHMesh(in, mesh.get());
        meshes.push_back(mesh.release());
        return;
    }

    if (!opened)
        std::cout << kCouldNotOpen;
    std::cout << kAsciiFile << "\n";
    if (!opened)
        in.FailFile("cannot be opened; a model needs its mesh");

    std::string_view first_line;
    in.ReadLine(first_line);
    if (!LineHas(first_line, "#FEM_MSH"))
    {
        std::string_view first_word = TrimBlanks(first_line);
        first_word = first_word.substr(0, first_word.find_first_of(" \t"));
        if (first_word == "$NOD")
            GMSHInterface::FailUnsupportedFormat(file_name, "format version 1");
        // ReadLine has consumed the first line, and ReadOldFormat skips a first line itself, so
        // reading has to start from the top again.
        in.Seek(0);
        auto mesh = std::make_unique<CFEMesh>(geometry, geometry_name);
        mesh->ReadOldFormat(in);
        read.push_back(std::move(mesh));
    }
    else
    {
        bool more = true;
        // Each turn reads one block. Read stops just after the "#FEM_MSH" line of the next block,
        // which is where the next mesh has to start; a header with nothing behind it starts no
        // further mesh.
        while (more)
        {
            auto mesh = std::make_unique<CFEMesh>(geometry, geometry_name);
            more = mesh->Read(in) && !in.AtEnd();
            read.push_back(std::move(mesh));
        }
    }
    for (auto& mesh : read)
        meshes.push_back(mesh.release());
}

// Reads one block up to "#STOP", the next "#FEM_MSH" or the end of the text, and returns true only
// when another block's header was met. Sections may come in any order and may be left out, except
// that the block must end up with nodes.
bool CFEMesh::Read(MeshTextReader& in)
{
    // The block's "#FEM_MSH" line ends just before the reader's position.
    const std::size_t header_line = in.LineNumberAt(in.Position() == 0 ? 0 : in.Position() - 1);
    bool next_mesh = false;
    MisnumberedNode misnumbered;
    std::string_view line;
    while (in.ReadLine(line))
    {
        if (LineHas(line, "#STOP"))
            break;
        if (LineHas(line, "#FEM_MSH"))
        {
            next_mesh = true;
            break;
        }
        if (LineHas(line, "$PCS_TYPE"))
            ReadWordInto(in, pcs_type_name);
        else if (LineHas(line, "$GEO_NAME"))
            ReadWordInto(in, geo_name);
        else if (LineHas(line, "$GEO_TYPE"))
        {
            ReadWordInto(in, geo_type_name);
            ReadWordInto(in, geo_name);
        }
        else if (LineHas(line, "$AXISYMMETRY"))
            axisymmetric = true;
        else if (LineHas(line, "$CROSS_SECTION"))
            cross_section = true;
        else if (LineHas(line, "$NODES"))
        {
            const int count = in.ReadRecordCount("nodes after $NODES", kNodeRecordWords);
            ReadNodes(in, count, true, misnumbered);
            // Run right after the records, while the reader still stands behind the last one.
            ExpectEndOfRecords(in, "$NODES", count, "node");
        }
        else if (LineHas(line, "$ELEMENTS"))
        {
            const int count = in.ReadRecordCount("elements after $ELEMENTS", kElementLineWords);
            ReadElements(in, count, MeshLib::kOwnElementFormat);
            ExpectEndOfRecords(in, "$ELEMENTS", count, "element");
        }
        else if (const std::string header = trx::BlockHeaderOfLine(line); !header.empty())
            FailUnknownHeader(in, header);
        else if (LineHas(line, "$LAYER"))
        {
            if (!in.ReadInt(layer_count))
                in.Fail("expected the number of layers after $LAYER, found " + in.DescribeNext());
        }
    }
    if (nodes.empty())
        in.FailAtLine(header_line, "the mesh block has no nodes");
    // These checks wait for the end of the block, because $ELEMENTS may come before $NODES and a
    // node list may be spread over several sections.
    CheckNodeNumbers(in, misnumbered);
    CheckElementNodes(in);
    CountNodesAsRead();
    return next_mesh;
}

// The layout without keywords: a first line that is skipped, three counts of which the first is
// ignored, then the node and element records. Counts of "0 4 1" mean four nodes and one element.
void CFEMesh::ReadOldFormat(MeshTextReader& in)
{
    in.SkipRestOfLine();
    int unused = 0;
    if (!in.ReadInt(unused))
        in.Fail("expected three counts after the first line, found " + in.DescribeNext());
    const int node_count = in.ReadRecordCount("nodes", kNodeRecordWords);
    const int element_count = in.ReadRecordCount("elements", kElementLineWords);
    if (node_count == 0)
        in.Fail("the mesh has no nodes");
    in.SkipWhitespace();
    MisnumberedNode misnumbered;
    ReadNodes(in, node_count, false, misnumbered);
    ReadElements(in, element_count, MeshLib::kOlderElementFormat);
    ExpectEndOfRecords(in, "the first line's counts", element_count, "element");
    CheckNodeNumbers(in, misnumbered);
    CheckElementNodes(in);
    CountNodesAsRead();
}

// Appends the nodes in record order. A number given twice fails at once, but a number that differs
// from its position is only noted in misnumbered, for CheckNodeNumbers to report after the other
// records have been read.
void CFEMesh::ReadNodes(MeshTextReader& in, int count, bool with_area, MisnumberedNode& misnumbered)
{
    ReserveNodes(static_cast<std::size_t>(count));
    // Node numbers must not repeat. Files number their nodes in rising order,
    // which the largest number so far checks; other orders go through a set.
    int largest = -1;
    // Nodes of an earlier $NODES section count too, so numbers may not repeat across sections
    // either.
    for (const CNode* node : nodes)
        largest = std::max(largest, node->index);
    std::unordered_set<int> numbers;
    for (int k = 0; k < count; ++k)
    {
        int number = 0;
        double xyz[3];
        const auto record = [k, count]
        { return "node record " + std::to_string(k + 1) + " of " + std::to_string(count); };
        in.SkipWhitespace();
        const std::size_t record_start = in.Position();
        if (!in.ReadInt(number))
            in.Fail(record() + ": expected a node number, found " + in.DescribeNext());
        if (number < 0)
            in.Fail(record() + ": node number " + std::to_string(number) + " is negative");
        // A number above the largest cannot have occurred before. Once the set is in use it must
        // still be entered, or a later repeat of it would go unnoticed.
        if (number > largest)
        {
            largest = number;
            if (!numbers.empty())
                numbers.insert(number);
        }
        else
        {
            // The set is filled at the first number out of order. For 0, 1, 5, 3, 3 the first 3
            // fills it with 0, 1 and 5 and is entered; the second 3 is refused.
            if (numbers.empty())
                for (const CNode* node : nodes)
                    numbers.insert(node->index);
            if (!numbers.insert(number).second)
                in.Fail(record() + ": node number " + std::to_string(number) + " is given twice");
        }
        // The node is not added yet, so nodes.size() is the position this record will get. Only
        // the first mismatch is kept: for 0, 1, 3 the third record is stored with number 3 and
        // position 2.
        if (static_cast<std::size_t>(number) != nodes.size() &&
            misnumbered.text_position == std::string::npos)
            misnumbered = {record_start, number, nodes.size()};
        for (int i = 0; i < 3; ++i)
            if (!in.ReadDouble(xyz[i]))
                in.Fail("node " + std::to_string(number) + ": expected coordinate " +
                        std::to_string(i + 1) + " of 3, found " + in.DescribeNext());
        AddNode(number, xyz[0], xyz[1], xyz[2]);
        if (with_area)
        {
            // The area is optional. Any other word is the start of the next record or section, so
            // the reader goes back to where it stood.
            const std::size_t after_z = in.Position();
            std::string_view word;
            if (in.ReadWord(word) && LineHas(word, "$AREA"))
            {
                if (!in.ReadDouble(nodes.back()->patch_area))
                    in.Fail("node " + std::to_string(number) +
                            ": expected the area after $AREA, found " + in.DescribeNext());
            }
            else
                in.Seek(after_z);
        }
        in.SkipWhitespace();
    }
}

void CFEMesh::ReadElements(MeshTextReader& in, int count, int format)
{
    elements.reserve(elements.size() + static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
    {
        // The owner holds the element until the list takes it over, so an exception on the way
        // does not leak it.
        MeshLib::CElemOwner element = NewReadElement(k);
        in.SkipWhitespace();
        const std::size_t record_start = in.Position();
        element->Read(in, format, &element_room);
        // Gauss-point records, element values and every element lookup take
        // an element's number for its position.
        if (element->index != k)
            in.FailAtLine(in.LineNumberAt(record_start),
                          "element record " + std::to_string(k + 1) + " has number " +
                              std::to_string(element->index) +
                              ", but the elements of a mesh are numbered 0, 1, 2 ... in the "
                              "order of their records (this record: " +
                              std::to_string(k) + ")");
        FailOnRepeatedNode(in, in.LineNumberAt(record_start), *element, k);
        // Only this format updates the mesh-wide values: the two maxima run over all elements,
        // while element_type ends up as the type of the last one read.
        if (format == MeshLib::kOwnElementFormat)
        {
            element_type = element->elem_type;
            material_group_count = std::max(material_group_count, element->patch_index);
            max_element_dimension = std::max(max_element_dimension, element->dimension);
        }
        elements.push_back(element.release());
    }
}

// Catches a count that is too small: with 4 given and 5 records present, the next word is the
// fifth record's number instead of a keyword. The end of the text is accepted, and the reader is
// set back so that the caller still sees the keyword.
void CFEMesh::ExpectEndOfRecords(MeshTextReader& in, const char* keyword, int count,
                                 const char* record)
{
    const std::size_t after = in.Position();
    std::string_view word;
    if (in.ReadWord(word) && word.front() != '$' && word.front() != '#')
        in.Fail(std::string(keyword) + " gives " + std::to_string(count) + " " + record +
                " records, but a further record follows them (\"" +
                std::string(word.substr(0, 40)) + "\"): the count must match its records");
    in.Seek(after);
}

void CFEMesh::FailUnknownHeader(const MeshTextReader& in, const std::string& header)
{
    constexpr const char* kHeaders[] = {"#FEM_MSH", "#STOP"};
    std::string text = "\"" + header.substr(0, 40) + "\" is no block of a mesh file";
    // The comparison uses the whole header; only the quoted text is cut to 40 characters.
    const std::string_view nearest = trx::NearestKnownWord(header, trx::MakeKnownWords(kHeaders));
    if (!nearest.empty())
        text += " (did you mean \"" + std::string(nearest) + "\"?)";
    in.FailAtLine(in.LineNumberAt(in.Position() == 0 ? 0 : in.Position() - 1),
                  text + "; the blocks of a mesh file are \"#FEM_MSH\", \"#STOP\"");
}

void CFEMesh::CheckNodeNumbers(MeshTextReader& in, const MisnumberedNode& misnumbered) const
{
    if (misnumbered.text_position == std::string::npos)
        return;
    // Moves the reader back to the noted record, so that the failure is reported there and not at
    // the end of the block.
    in.Seek(misnumbered.text_position);
    in.Fail("node record " + std::to_string(misnumbered.record + 1) + " has number " +
            std::to_string(misnumbered.number) +
            ", but the nodes of a mesh are numbered 0, 1, 2 ... in the order of their records "
            "(this mesh: 0 to " +
            std::to_string(nodes.size() - 1) + ")");
}

// Every node reference must lie in 0 to n - 1 before it can serve as a position in the node list.
// Run it only when all nodes are read, since n is taken from the list.
void CFEMesh::CheckElementNodes(const MeshTextReader& in) const
{
    const auto n = static_cast<long>(nodes.size());
    for (const CElem* element : elements)
    {
        for (std::size_t k = 0; k < element->node_indices.Size(); ++k)
        {
            const int v = element->node_indices[k];
            if (v < 0 || v >= n)
                in.FailFile("element " + std::to_string(element->index) + " refers to node " +
                            std::to_string(v) + ", but the mesh has " + std::to_string(n) +
                            " nodes (numbered from 0)");
        }
    }
}

// Compares each node with those before it: for nodes 4, 7, 9, 7 the message names node 7 as nodes
// 2 and 4 of the element. shown_offset changes only the node number shown, for callers whose text
// counts nodes from another start than the stored indices.
void CFEMesh::FailOnRepeatedNode(const MeshTextReader& in, std::size_t line, const CElem& element,
                                 int number, int shown_offset)
{
    const std::size_t count = element.node_indices.Size();
    for (std::size_t k = 1; k < count; ++k)
        for (std::size_t j = 0; j < k; ++j)
            if (element.node_indices[j] == element.node_indices[k])
                in.FailAtLine(line, "element " + std::to_string(number) + " names node " +
                                        std::to_string(element.node_indices[k] + shown_offset) +
                                        " twice (as its nodes " + std::to_string(j + 1) + " and " +
                                        std::to_string(k + 1) +
                                        "): an element's nodes must differ");
}

void CFEMesh::CountNodesAsRead()
{
    linear_node_count = all_node_count = static_cast<int>(nodes.size());
}

// Needs the edges to be built; without them SetSearchLength falls back to its fixed length.
void CFEMesh::computeSearchLength(double c)
{
    std::vector<double> lengths;
    lengths.reserve(edges.size());
    for (const MeshLib::CEdge* edge : edges)
        lengths.push_back(edge->GetLength());
    SetSearchLength(lengths.data(), lengths.size(), c);
}

// Sets the search length to the mean edge length less c standard deviations. Lengths 1 and 3 have
// mean 2 and deviation 1.414; c = 2 would give a negative length, so c shrinks in four steps to
// 1.312 and the result is 0.144.
void CFEMesh::SetSearchLength(const double* edge_lengths, std::size_t count, double c)
{
    if (count == 0)
    {
        trx::WarningToStderr(kNoEdgesForSearchLength, kSearchLengthWithoutEdges, "\n");
        _search_length = kSearchLengthWithoutEdges;
        return;
    }
    const double n = static_cast<double>(count);
    double sum = 0.0;
    for (std::size_t k = 0; k < count; ++k)
        sum += edge_lengths[k];
    const double mean = sum / n;
    // Deviation from the squared differences to the mean (never negative);
    // one edge has none.
    double deviation = 0.0;
    // The divisor n - 1 would be zero for a single edge.
    if (count > 1)
    {
        double squares = 0.0;
        for (std::size_t k = 0; k < count; ++k)
        {
            const double d = edge_lengths[k] - mean;
            squares += d * d;
        }
        deviation = std::sqrt(squares / (n - 1.0));
    }
    // Lowers c by a tenth at a time until the subtraction below can no longer go under zero.
    while (deviation * c > mean)
        c *= 0.9;
    _search_length = mean - deviation * c;
}

// Caches are found by the polyline's address, not its content: the polyline must stay where it is,
// and a later change to it does not renew its cache here. Each cache is held by pointer, so
// returned references stay valid when the list grows.
const CPolylineNodeCache& CFEMesh::GetPolylineNodeCache(const GEOLIB::Polyline& polyline)
{
    for (const auto& cache : polyline_node_caches)
        if (cache->polyline == &polyline)
            return *cache;
    polyline_node_caches.push_back(std::make_unique<CPolylineNodeCache>(polyline, *this));
    return *polyline_node_caches.back();
}

// Appends to the distances already in the vector; a caller that wants only this polyline's must
// pass an empty one.
void CFEMesh::GetPolylineNodeDistances(const GEOLIB::Polyline& polyline,
                                       std::vector<double>& distances)
{
    const CPolylineNodeCache& cache = GetPolylineNodeCache(polyline);
    distances.insert(distances.end(), cache.distances.begin(), cache.distances.end());
}
