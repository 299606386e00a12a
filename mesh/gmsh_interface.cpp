/*
 * Recognises GMSH mesh files and reads their version 2 ASCII form into a mesh in one forward pass:
 * format line, nodes, then elements. The recognition test puts the reader back where it stood, so
 * the same text can be read as a mesh afterwards. While the nodes are read, their file numbers are
 * collected in rising order; they then become a lookup table that turns the node numbers of each
 * element into positions in the node list. Element and node indices end up as list positions, and
 * the file's own numbers serve only for checks and messages. Malformed input ends in a failure
 * call that names the place, so later steps rely on what earlier ones checked.
 */
#include "mesh/gmsh_interface.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "base/fatal_error.h"
#include "base/input_files.h"
#include "base/keyword_values.h"
#include "base/run_warnings.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_text_reader.h"

namespace GMSHInterface
{
namespace
{
using MeshLib::LineHas;
using MeshLib::TrimBlanks;

// The array index is the GMSH type number, so the order of the entries matters: type 4 gives
// TETRAHEDRON. Slot 0 is a filler, because the numbers in use start at 1.
constexpr MshElemType::type kGmshTypes[] = {
    MshElemType::INVALID,     MshElemType::LINE,       MshElemType::TRIANGLE, MshElemType::QUAD,
    MshElemType::TETRAHEDRON, MshElemType::HEXAHEDRON, MshElemType::PRISM,    MshElemType::PYRAMID,
};

// The fewest words of a node record and of an element line (number, type and
// tag count of a type that is left out).
constexpr std::size_t kNodeRecordWords = 4;
constexpr std::size_t kElementLineWords = 3;

// Checks the version line: format 2.x in ASCII (file type 0).
void CheckVersionLine(MeshLib::MeshTextReader& in, std::string_view line, std::size_t line_start)
{
    // Reading words from this line alone keeps the search from running on: with a blank version
    // line, a word read from the whole file would be the one on the next line.
    MeshLib::MeshTextReader words(in.Name(), line);
    std::string_view version_word;
    double version = 0.0;
    if (!words.ReadWord(version_word) || !trx::ParseNumber(version_word, version))
    {
        // The line has already been consumed; going back makes the failure happen at the version
        // line and not at the one after it.
        in.Seek(line_start);
        in.Fail("expected the format version after $MeshFormat, found " +
                (version_word.empty() ? std::string("an empty line")
                                      : "\"" + std::string(version_word) + "\""));
    }
    const std::string found = "format version " + std::string(version_word);
    // Both 2.0 and 2.2 pass, while 3.0 and 4.1 do not. Written as a negated range, the test also
    // refuses a NaN, for which every comparison is false.
    if (!(version >= 2.0 && version < 3.0))
        FailUnsupportedFormat(in.Name(), found);
    std::string_view file_type;
    if (words.ReadWord(file_type) && file_type != "0")
        FailUnsupportedFormat(in.Name(), found + " in binary form");
}

// Reads lines up to the "$Nodes" line, skipping other sections.
void SkipToNodeSection(MeshLib::MeshTextReader& in)
{
    std::string_view line;
    while (in.ReadLine(line))
    {
        const std::string_view word = TrimBlanks(line);
        if (word == "$Nodes")
            return;
        if (word.empty())
            continue;
        // Between sections only blank lines and lines starting with '$' are accepted; stray data
        // is an error and is not skipped.
        if (word[0] != '$')
            in.Fail("expected $Nodes, found \"" + std::string(word) + "\"");
        // The closing line is derived from the opening one: "$PhysicalNames" must be closed by
        // "$EndPhysicalNames". An $Elements section placed before $Nodes is skipped in the same
        // way, and the caller still demands one right after $EndNodes.
        const std::string end = "$End" + std::string(word.substr(1));
        bool closed = false;
        while (!closed && in.ReadLine(line))
            closed = TrimBlanks(line) == end;
        if (!closed)
            in.Fail("section " + std::string(word) + " has no " + end + " line");
    }
    in.Fail("the file has no $Nodes section");
}

// Consumes exactly one line, which must hold the keyword; a blank line fails too. After a counted
// list this also catches a wrong count: with one record more than announced, that record stands
// where the end line is expected.
void ExpectLine(MeshLib::MeshTextReader& in, std::string_view keyword, const std::string& after)
{
    std::string_view line;
    const std::size_t start = in.Position();
    if (!in.ReadLine(line))
        in.Fail("expected " + std::string(keyword) + " after " + after +
                ", found the end of the file");
    if (!LineHas(line, keyword))
    {
        in.Seek(start);
        in.Fail("expected " + std::string(keyword) + " after " + after + ", found \"" +
                std::string(TrimBlanks(line).substr(0, 40)) + "\"");
    }
}

// Node positions of element node numbers (the numbers rise from record to
// record).
class NodeNumberMap
{
public:
    explicit NodeNumberMap(std::vector<int> numbers) : numbers_(std::move(numbers))
    {
        // For strictly rising numbers, last minus first equals size minus one exactly when there
        // are no gaps: 5, 6, 7 gives 2 = 3 - 1, but 5, 6, 9 gives 4. Unsorted or repeated numbers
        // would make this test, and the binary search below, wrong.
        contiguous_ =
            numbers_.empty() ||
            static_cast<std::size_t>(numbers_.back() - numbers_.front()) == numbers_.size() - 1;
    }
    // The position of the node with exactly that number; -1 when $Nodes
    // holds no such node.
    int PositionOf(int number) const
    {
        if (numbers_.empty())
            return -1;
        if (contiguous_)
        {
            // The subtraction is done in long long because the number comes from an element line
            // and may be far outside the node range. With nodes 5, 6, 7, number 6 gives position 1
            // and number 9 gives 4, which is out of range and so -1.
            const long long p = static_cast<long long>(number) - numbers_.front();
            return p >= 0 && p < static_cast<long long>(numbers_.size()) ? static_cast<int>(p) : -1;
        }
        // The search stops at the first number not below the one sought, so equality must be
        // checked: among 5, 6, 9, number 7 lands on 9 and gives -1, while 9 gives 2.
        const auto it = std::lower_bound(numbers_.begin(), numbers_.end(), number);
        return it != numbers_.end() && *it == number ? static_cast<int>(it - numbers_.begin()) : -1;
    }

private:
    std::vector<int> numbers_;
    bool contiguous_ = true;
};

// Reads the first word of the text (white space skipped, line ends
// included); true when it holds "$MeshFormat". The reader is then on that
// word's line, after the word.
bool FirstWordIsMeshFormat(MeshLib::MeshTextReader& in)
{
    std::string_view word;
    return in.ReadWord(word) && LineHas(word, "$MeshFormat");
}
}  // namespace

MshElemType::type MshElemTypeFromGmshType(int gmsh_type)
{
    constexpr int kTypeCount = static_cast<int>(std::size(kGmshTypes));
    return gmsh_type > 0 && gmsh_type < kTypeCount ? kGmshTypes[gmsh_type] : MshElemType::INVALID;
}

void FailUnsupportedFormat(const std::string& file_name, const std::string& found)
{
    trx::FatalError("Error: GMSH mesh file ", file_name, " has ", found,
                    "; this program reads GMSH format version 2 in ASCII. Convert the file with: "
                    "gmsh ",
                    file_name, " -save -format msh2\n");
}

bool isGMSHMeshFile(const std::string& file_name)
{
    trx::InputText text;
    if (!trx::ReadInputFile(file_name, text))
    {
        ReportCannotOpen(file_name);
        return false;
    }
    MeshLib::MeshTextReader in(file_name, std::move(text));
    return isGMSHMesh(in);
}

void ReportCannotOpen(const std::string& file_name)
{
    trx::NoticeToStderr("GMSHInterface::isGMSHMeshFile could not open file ", file_name, "\n");
}

bool isGMSHMesh(MeshLib::MeshTextReader& in)
{
    const std::size_t start = in.Position();
    const bool gmsh = FirstWordIsMeshFormat(in);
    if (gmsh)
    {
        std::string_view version;
        in.SkipRestOfLine();
        // The version is only reported here and does not affect the result: a file of version 4.1
        // is still recognised, and it is readGMSHMesh that refuses it.
        in.ReadLine(version);
        trx::NoticeToStderr("found GMSH mesh file version: ", version, "\n");
    }
    in.Seek(start);
    return gmsh;
}

void readGMSHMesh(const std::string& file_name, CFEMesh* mesh)
{
    trx::InputText text;
    // This reader over an empty text serves only to report the failure under the file's name.
    MeshLib::MeshTextReader in(file_name, std::string_view());
    if (!trx::ReadInputFile(file_name, text))
        in.FailFile("cannot be opened");
    MeshLib::MeshTextReader file(file_name, std::move(text));
    readGMSHMesh(file, mesh);
}

void readGMSHMesh(MeshLib::MeshTextReader& in, CFEMesh* mesh)
{
    // The first word of the file must hold "$MeshFormat", as for the file
    // test.
    if (!FirstWordIsMeshFormat(in))
        in.Fail("expected $MeshFormat as the first word of a GMSH file, found " +
                in.DescribeNext());
    in.SkipRestOfLine();
    std::string_view line;
    const std::size_t version_start = in.Position();
    if (!in.ReadLine(line))
        in.Fail("expected the format version after $MeshFormat, found the end of the file");
    CheckVersionLine(in, line, version_start);
    in.SkipRestOfLine();  // end of the format section
    SkipToNodeSection(in);

    const int node_count = in.ReadRecordCount("nodes after $Nodes", kNodeRecordWords);
    if (node_count == 0)
        in.Fail("the file has no nodes");
    in.SkipRestOfLine();
    mesh->ReserveNodes(static_cast<std::size_t>(node_count));
    std::vector<int> numbers;
    numbers.reserve(static_cast<std::size_t>(node_count));
    for (int k = 0; k < node_count; ++k)
    {
        // A lambda, so that the message text is built only when a record fails and not for each
        // node.
        const auto record = [k, node_count]
        { return "node record " + std::to_string(k + 1) + " of " + std::to_string(node_count); };
        int number = 0;
        double xyz[3];
        if (!in.ReadIntInLine(number))
            in.Fail(record() + ": expected a node number, found " + in.DescribeNext(true));
        for (int i = 0; i < 3; ++i)
            if (!in.ReadDoubleInLine(xyz[i]))
                in.Fail(record() + ": expected coordinate " + std::to_string(i + 1) +
                        " of 3, found " + in.DescribeNext(true));
        if (number < 0)
            in.Fail(record() + ": node number " + std::to_string(number) + " is negative");
        // Equal numbers are refused as well. NodeNumberMap depends on this strict order.
        if (!numbers.empty() && number <= numbers.back())
            in.Fail(record() + ": node number " + std::to_string(number) + " follows node number " +
                    std::to_string(numbers.back()) + "; node numbers must increase");
        numbers.push_back(number);
        mesh->AddNode(number, xyz[0], xyz[1], xyz[2]);
        in.SkipRestOfLine();
    }
    ExpectLine(in, "$EndNodes", std::to_string(node_count) + " node records");
    ExpectLine(in, "$Elements", "$EndNodes");

    const int element_count = in.ReadRecordCount("elements after $Elements", kElementLineWords);
    in.SkipRestOfLine();
    mesh->elements.reserve(mesh->elements.size() + static_cast<std::size_t>(element_count));
    // Element node numbers (stored minus one by the element reader) become
    // node positions; a number that $Nodes does not hold is an error.
    const NodeNumberMap map(std::move(numbers));
    // Element numbers rise, as node numbers do: a repeated element line is
    // refused, not taken as a further element.
    long previous_number = -1;
    for (int k = 0; k < element_count; ++k)
    {
        const std::size_t line_start = in.Position();
        MeshLib::CElemOwner element = mesh->NewReadElement(k);
        element->Read(in, MeshLib::kGmshElementFormat, &mesh->element_room);
        // A left-out element never enters the mesh, and its number does not take part in the order
        // check, since previous_number stays as it was.
        if (element->elem_type == MshElemType::INVALID)
            continue;
        // The index still holds the file's element number minus one here. Widening before the
        // addition keeps the largest int from overflowing where long is wider.
        const long number = static_cast<long>(element->index) + 1;
        if (number <= previous_number)
            in.FailAtLine(in.LineNumberAt(line_start),
                          "element line " + std::to_string(k + 1) + " of " +
                              std::to_string(element_count) + ": element number " +
                              std::to_string(number) + " follows element number " +
                              std::to_string(previous_number) + "; element numbers must increase");
        previous_number = number;
        // Node numbers are stored minus one until they are mapped.
        CFEMesh::FailOnRepeatedNode(in, in.LineNumberAt(line_start), *element,
                                    static_cast<int>(number), 1);
        for (std::size_t i = 0; i < element->node_indices.Size(); ++i)
        {
            const int number = element->node_indices[i] + 1;
            const int position = map.PositionOf(number);
            if (position < 0)
                in.FailAtLine(in.LineNumberAt(line_start),
                              "element " + std::to_string(element->index + 1) +
                                  " refers to node number " + std::to_string(number) +
                                  ", which $Nodes does not hold");
            // Overwrites the stored number in place, so each entry may be mapped only once, and
            // the check for repeated nodes, which is told of the offset of one, has to come
            // before.
            element->node_indices[i] = position;
        }
        // Set only now because the messages above need the file's number, and before push_back so
        // that the size is this element's position. If the second of three lines is left out, the
        // other two get indices 0 and 1.
        element->index = static_cast<int>(mesh->elements.size());
        mesh->elements.push_back(element.release());
    }
    ExpectLine(in, "$EndElements", std::to_string(element_count) + " element lines");

    // Node indices now agree with the positions stored in the elements. Those positions count from
    // the first $Nodes record, so they fit the node list only if the mesh was empty at the start.
    for (std::size_t i = 0; i < mesh->nodes.size(); ++i)
        mesh->nodes[i]->index = static_cast<int>(i);
    // The two counts are equal because second-order elements are left out, so no node is counted
    // as an extra one.
    mesh->linear_node_count = mesh->all_node_count = static_cast<int>(mesh->nodes.size());
}
}  // namespace GMSHInterface

void MSHReadGMSH(const std::string& file_name, CFEMesh* mesh)
{
    GMSHInterface::readGMSHMesh(file_name, mesh);
}
