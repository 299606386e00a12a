#include "mesh/gmsh_interface.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "base/fatal_error.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_text_reader.h"

namespace GMSHInterface
{
namespace
{
using MeshLib::LineHas;
using MeshLib::TrimBlanks;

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
    MeshLib::MeshTextReader words(in.Name(), std::string(line));
    std::string_view version_word;
    double version = 0.0;
    if (!words.ReadWord(version_word) || !MeshLib::ParseDouble(version_word, version))
    {
        in.Seek(line_start);
        in.Fail("expected the format version after $MeshFormat, found " +
                (version_word.empty() ? std::string("an empty line")
                                      : "\"" + std::string(version_word) + "\""));
    }
    const std::string found = "format version " + std::string(version_word);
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
        if (word[0] != '$')
            in.Fail("expected $Nodes, found \"" + std::string(word) + "\"");
        const std::string end = "$End" + std::string(word.substr(1));
        bool closed = false;
        while (!closed && in.ReadLine(line))
            closed = TrimBlanks(line) == end;
        if (!closed)
            in.Fail("section " + std::string(word) + " has no " + end + " line");
    }
    in.Fail("the file has no $Nodes section");
}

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

// Node positions of element node numbers: the first node whose number is not
// below the given one.
class NodeNumberMap
{
public:
    explicit NodeNumberMap(std::vector<int> numbers) : numbers_(std::move(numbers))
    {
        contiguous_ =
            numbers_.empty() ||
            static_cast<std::size_t>(numbers_.back() - numbers_.front()) == numbers_.size() - 1;
    }
    bool Maps(int number) const { return !numbers_.empty() && number <= numbers_.back(); }
    int Last() const { return numbers_.empty() ? 0 : numbers_.back(); }
    int PositionOf(int number) const
    {
        if (contiguous_)
            return std::max(number - numbers_.front(), 0);
        return static_cast<int>(std::lower_bound(numbers_.begin(), numbers_.end(), number) -
                                numbers_.begin());
    }

private:
    std::vector<int> numbers_;
    bool contiguous_ = true;
};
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
    std::ifstream in(file_name);
    if (!in)
    {
        std::cerr << "GMSHInterface::isGMSHMeshFile could not open file " << file_name << "\n";
        return false;
    }
    std::string word;
    in >> word;
    if (word.find("$MeshFormat") == std::string::npos)
        return false;
    std::string version;
    std::getline(in, version);
    std::getline(in, version);
    if (!version.empty() && version.back() == '\r')
        version.pop_back();
    std::cerr << "found GMSH mesh file version: " << version << "\n";
    return true;
}

void readGMSHMesh(const std::string& file_name, CFEMesh* mesh)
{
    std::string text;
    MeshLib::MeshTextReader in(file_name, "");
    if (!MeshLib::MeshTextReader::LoadFile(file_name, text))
        in.FailFile("cannot be opened");
    MeshLib::MeshTextReader file(file_name, std::move(text));
    readGMSHMesh(file, mesh);
}

void readGMSHMesh(MeshLib::MeshTextReader& in, CFEMesh* mesh)
{
    // The first line with text must hold "$MeshFormat" (the file test looks
    // at the first word of the file).
    std::string_view line;
    bool read = in.ReadLine(line);
    while (read && TrimBlanks(line).empty())
        read = in.ReadLine(line);
    if (!read || !LineHas(line, "$MeshFormat"))
        return;
    const std::size_t version_start = in.Position();
    if (!in.ReadLine(line))
        in.Fail("expected the format version after $MeshFormat, found the end of the file");
    CheckVersionLine(in, line, version_start);
    in.SkipRestOfLine();  // end of the format section
    SkipToNodeSection(in);

    const int node_count = in.ReadRecordCount("nodes after $Nodes", kNodeRecordWords);
    in.SkipRestOfLine();
    mesh->nodes.reserve(mesh->nodes.size() + static_cast<std::size_t>(node_count));
    std::vector<int> numbers;
    numbers.reserve(static_cast<std::size_t>(node_count));
    for (int k = 0; k < node_count; ++k)
    {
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
        if (!numbers.empty() && number <= numbers.back())
            in.Fail(record() + ": node number " + std::to_string(number) + " follows node number " +
                    std::to_string(numbers.back()) + "; node numbers must increase");
        numbers.push_back(number);
        mesh->nodes.push_back(new MeshLib::CNode(number, xyz));
        in.SkipRestOfLine();
    }
    ExpectLine(in, "$EndNodes", std::to_string(node_count) + " node records");
    ExpectLine(in, "$Elements", "$EndNodes");

    const int element_count = in.ReadRecordCount("elements after $Elements", kElementLineWords);
    in.SkipRestOfLine();
    mesh->elements.reserve(mesh->elements.size() + static_cast<std::size_t>(element_count));
    for (int k = 0; k < element_count; ++k)
    {
        auto element = std::make_unique<MeshLib::CElem>(k);
        element->Read(in, MeshLib::kGmshElementFormat);
        if (element->elem_type != MshElemType::INVALID)
            mesh->elements.push_back(element.release());
    }
    ExpectLine(in, "$EndElements", std::to_string(element_count) + " element lines");

    // Element node numbers (stored minus one) become node positions.
    const NodeNumberMap map(std::move(numbers));
    for (std::size_t e = 0; e < mesh->elements.size(); ++e)
    {
        MeshLib::CElem& element = *mesh->elements[e];
        for (std::size_t k = 0; k < element.node_indices.Size(); ++k)
        {
            const int number = element.node_indices[k] + 1;
            if (!map.Maps(number))
                in.FailFile("element " + std::to_string(element.index + 1) +
                            " refers to node number " + std::to_string(number) +
                            (node_count == 0
                                 ? std::string(", but the file has no nodes")
                                 : ", but the last node is number " + std::to_string(map.Last())));
            element.node_indices[k] = map.PositionOf(number);
        }
        element.index = static_cast<int>(e);
    }
    for (std::size_t i = 0; i < mesh->nodes.size(); ++i)
        mesh->nodes[i]->index = static_cast<int>(i);
    mesh->linear_node_count = mesh->all_node_count = static_cast<int>(mesh->nodes.size());
}
}  // namespace GMSHInterface

void MSHReadGMSH(const std::string& file_name, CFEMesh* mesh)
{
    GMSHInterface::readGMSHMesh(file_name, mesh);
}
