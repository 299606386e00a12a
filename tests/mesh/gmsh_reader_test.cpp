/*
 * Checks the reading of GMSH meshes from short texts and from fixture files. The first word of a
 * file decides whether it is taken for GMSH; the reader then checks the version and turns nodes
 * and elements into a mesh numbered from 0. Texts built by Gmsh cover numbering, spelling and
 * error messages, and the fixtures cover whole meshes. For those, the types, the material groups
 * and the total area or volume are compared, with Measure computing the size of each element from
 * its corners.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "mesh/fem_mesh.h"
#include "mesh/gmsh_interface.h"
#include "tests/mesh/mesh_test_support.h"

namespace
{
using trx::test::ReadMeshFile;
using trx::test::ReadMeshText;

std::string Gmsh(const std::string& nodes, const std::string& elements)
{
    return "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n" + nodes + "$EndNodes\n$Elements\n" +
           elements + "$EndElements\n";
}

TEST(GmshReader, RenumbersNodesAndElements)
{
    // An element line is number, type, number of tags, the tags, then the nodes. "12 2 2 6 4 1 2
    // 3" is element 12 of type 2, a triangle, with the two tags 6 and 4 and the nodes 1, 2 and 3.
    // The second tag becomes the material group, except for lines, which get 0 although their
    // second tag here is 6.
    const auto read = ReadMeshText(Gmsh("3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n",
                                        "4\n"
                                        "10 15 2 1 1 1\n"              // point: left out
                                        "11 1 2 6 6 1 2\n"             // line: material 0
                                        "12 2 2 6 4 1 2 3\n"           // triangle: second tag
                                        "13 9 2 6 4 1 2 3 1 2 3\n"));  // second order: left out
    ASSERT_EQ(read.size(), 1u) << read.result.out;
    EXPECT_EQ(read.result.err, "found GMSH mesh file version: 2.2 0 8\n");
    const CFEMesh& m = read[0];
    ASSERT_EQ(m.nodes.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.nodes[i]->index, i);
    EXPECT_EQ(m.nodes[1]->x, 1.0);
    // The point and the second-order triangle are dropped without an error, so two of the four
    // records remain.
    ASSERT_EQ(m.elements.size(), 2u);
    const MeshLib::CElem& line = *m.elements[0];
    const MeshLib::CElem& tri = *m.elements[1];
    // Elements are renumbered by their place among those kept: 11 and 12 become 0 and 1, and the
    // dropped point uses up no number.
    EXPECT_EQ(line.index, 0);
    EXPECT_EQ(line.elem_type, MshElemType::LINE);
    EXPECT_EQ(line.patch_index, 0);
    EXPECT_EQ(tri.index, 1);
    EXPECT_EQ(tri.elem_type, MshElemType::TRIANGLE);
    EXPECT_EQ(tri.patch_index, 4);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(tri.node_indices[k], k);
    EXPECT_EQ(m.pcs_type_name, "NotSpecified");
    EXPECT_EQ(m.GetNodeCount(), 3u);
}

TEST(GmshReader, NodeNumbersWithGapsAreLookedUpExactly)
{
    // The file numbers 1, 2 and 5 belong to positions 0, 1 and 2. Just subtracting 1 would turn
    // node 5 into index 4, outside the mesh, so each number has to be looked up. The second
    // element names the same nodes in reverse order, which must be kept.
    const auto read = ReadMeshText(
        Gmsh("3\n1 0 0 0\n2 1 0 0\n5 0 1 0\n", "2\n1 2 2 0 0 1 2 5\n2 2 2 0 0 5 2 1\n"));
    ASSERT_EQ(read.size(), 1u) << read.result.out;
    const MeshLib::CElem& a = *read[0].elements[0];
    const MeshLib::CElem& b = *read[0].elements[1];
    EXPECT_EQ((std::vector<int>{a.node_indices[0], a.node_indices[1], a.node_indices[2]}),
              (std::vector<int>{0, 1, 2}));
    EXPECT_EQ((std::vector<int>{b.node_indices[0], b.node_indices[1], b.node_indices[2]}),
              (std::vector<int>{2, 1, 0}));
}

TEST(GmshReader, BlankLinesBeforeTheFormatSection)
{
    // The file test and the reader skip the same white space (the file test
    // takes the first word of the file).
    for (const char* blank : {"\n  \n", "\f\n", "\v\n", "\r\r\n", "\t \r\n\n"})
    {
        const auto read = ReadMeshText(blank + Gmsh("2\n1 0 0 0\n2 1 0 0\n", "1\n1 1 2 0 0 1 2\n"));
        ASSERT_EQ(read.size(), 1u) << read.result.out;
        // The version line shows that the file was recognised despite the leading white space; the
        // sizes below show that the reader then found its sections as well.
        EXPECT_EQ(read.result.err, "found GMSH mesh file version: 2.2 0 8\n");
        EXPECT_EQ(read[0].nodes.size(), 2u);
        EXPECT_EQ(read[0].elements.size(), 1u);
    }
}

TEST(GmshReader, FileWithoutTheFormatSectionIsAnError)
{
    trx::test::TempDir dir;
    for (const char* text : {"", "\n\n", "$Nodes\n1\n1 0 0 0\n$EndNodes\n"})
    {
        const std::string file = dir.Write("g.msh", text).string();
        CFEMesh mesh;
        // The reader is called directly, without the first-word test that chooses between the
        // formats, so it has to report the absent section itself.
        const auto r = trx::test::Capture([&] { MSHReadGMSH(file, &mesh); });
        EXPECT_EQ(r.exit_code, 1) << text;
        // The search for the colon starts at 20 to pass the one right after "Error". "Error: mesh
        // file " has 17 characters, so the search begins at the fourth character of the path and
        // relies on the path holding no colon from there on. Blank lines do not shift the reported
        // line: it is 1 for each text.
        EXPECT_EQ(r.out.substr(0, r.out.find(':', 20)), "Error: mesh file " + file + ", line 1")
            << text;
        EXPECT_NE(r.out.find("expected $MeshFormat as the first word of a GMSH file"),
                  std::string::npos)
            << r.out;
        EXPECT_TRUE(mesh.nodes.empty());
    }
}

TEST(GmshReader, ElementLinesInOtherSpellingsReadTheSame)
{
    // Signs, tabs, CR LF line ends, blanks at the line end and long tag lists
    // leave the common form of the element lines.
    const auto read = ReadMeshText(Gmsh("3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n",
                                        "3\n"
                                        "+1\t2 2 0 +6 3 +2 1\r\n"
                                        "2 2 11 1 8 3 4 5 6 7 8 9 10 11   1 2 3  \n"
                                        "3 2 2 0 000000005 0000000003 2 1\n"));
    ASSERT_EQ(read.size(), 1u) << read.result.out;
    ASSERT_EQ(read[0].elements.size(), 3u);
    // Each row holds the material group and then the three node indices counted from 0. The first
    // line has the tags 0 and +6 and the nodes 3, +2 and 1, which gives 6 and 2, 1, 0. The second
    // has eleven tags, of which only the second, 8, is used.
    const int expected[3][4] = {{6, 2, 1, 0}, {8, 0, 1, 2}, {5, 2, 1, 0}};
    for (int e = 0; e < 3; ++e)
    {
        const MeshLib::CElem& element = *read[0].elements[e];
        EXPECT_EQ(element.patch_index, expected[e][0]) << e;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(element.node_indices[k], expected[e][k + 1]) << e << " " << k;
    }
}

TEST(GmshReader, ElementsWithFewerThanTwoTagsKeepTheirNodes)
{
    // The group comes from the second tag alone. "1 2 0 1 2 3" has no tags and "2 2 1 7 3 2 1" has
    // only the tag 7, so both get group 0. The number of tags also says where the nodes begin; a
    // reader that assumed two tags would take nodes for tags.
    const auto read =
        ReadMeshText(Gmsh("3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n", "2\n1 2 0 1 2 3\n2 2 1 7 3 2 1\n"));
    ASSERT_EQ(read.size(), 1u) << read.result.out;
    const MeshLib::CElem& a = *read[0].elements[0];
    const MeshLib::CElem& b = *read[0].elements[1];
    EXPECT_EQ(a.patch_index, 0);
    EXPECT_EQ(a.node_indices[2], 2);
    EXPECT_EQ(b.patch_index, 0);
    EXPECT_EQ(b.node_indices[0], 2);
}

TEST(GmshReader, MalformedFilesEndWithAMessage)
{
    const std::string three_nodes = "3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n";
    // The members are strings because many texts are put together at run time. The cases fix some
    // finer rules. Node and element numbers must increase, and gaps between nodes are allowed, but
    // an element may not name a number inside a gap. A line is judged from left to right, so "1
    // -2" reports the negative number and not the absent third node. The end of a line and the end
    // of the file are reported as different things.
    const struct
    {
        std::string text;
        std::string message;  // after "Error: mesh file <name>"
    } cases[] = {
        {Gmsh("3\n1 0 0 0\n3 1 0 0\n2 0 1 0\n", "0\n"),
         ", line 8: node record 3 of 3: node number 2 follows node number 3; node numbers must "
         "increase"},
        {Gmsh("2\n4 0 0 0\n4 1 0 0\n", "0\n"),
         ", line 7: node record 2 of 2: node number 4 follows node number 4; node numbers must "
         "increase"},
        {Gmsh("1\n-1 0 0 0\n", "0\n"), ", line 6: node record 1 of 1: node number -1 is negative"},
        {Gmsh(three_nodes, "1\n7 2 2 0 0 1 2 4\n"),
         ", line 12: element 7 refers to node number 4, which $Nodes does not hold"},
        // A number between two node numbers names no node.
        {Gmsh("3\n1 0 0 0\n2 1 0 0\n4 0 1 0\n", "2\n1 1 2 0 0 1 2\n2 1 2 0 0 2 3\n"),
         ", line 13: element 2 refers to node number 3, which $Nodes does not hold"},
        {Gmsh("2\n5 0 0 0\n6 1 0 0\n", "1\n1 1 2 0 0 0 2\n"),
         ", line 11: element 1 refers to node number 0, which $Nodes does not hold"},
        {Gmsh("0\n", "1\n7 1 2 0 0 1 2\n"), ", line 5: the file has no nodes"},
        {Gmsh(three_nodes, "1\n7 2 2 0 0 1 -2 3\n"),
         ", line 12: element 7: node number -2 is negative"},
        {Gmsh(three_nodes, "1\n7 2 2 0 0 1 2\n"),
         ", line 12: element 7: node 3 of 3: expected a node number, found the end of the line"},
        {Gmsh(three_nodes, "1\n7 2 6 0 0 1 2 3\n"),
         ", line 12: element 7: tag 6 of 6: expected an integer, found the end of the line"},
        {Gmsh(three_nodes, "1\n7 2 2 0 -4 1 2 3\n"),
         ", line 12: element 7: material group (second tag) -4 is negative"},
        // Words that are no integer, or too large for one, stop the line there.
        {Gmsh(three_nodes, "1\n7 2 2 0 0 1 2x 3\n"),
         ", line 12: element 7: node 2 of 3: expected a node number, found \"2x\""},
        {Gmsh(three_nodes, "1\n7 2 2 0 0 1 2 3000000000\n"),
         ", line 12: element 7: node 3 of 3: expected a node number, found \"3000000000\""},
        {Gmsh(three_nodes, "1\n7 2 2 0 0 1 -2\n"),
         ", line 12: element 7: node number -2 is negative"},
        {Gmsh(three_nodes, "1\n7 2 3 0 z 5 1 2 3\n"),
         ", line 12: element 7: tag 2 of 3: expected an integer, found \"z\""},
        {Gmsh(three_nodes, "1\n7 2 12 1 2 3 4 5 6 7 8 9 10\n"),
         ", line 12: element 7: tag 11 of 12: expected an integer, found the end of the line"},
        {Gmsh(three_nodes, "1\n7 two 2 0 0 1 2 3\n"),
         ", line 12: element 7: expected an element type, found \"two\""},
        {Gmsh(three_nodes, "1\n7 2 -1 0 0 1 2 3\n"),
         ", line 12: element 7: expected the number of tags, found \"0\""},
        {Gmsh("1\n1 0 zero 0\n", "0\n"),
         ", line 6: node record 1 of 1: expected coordinate 2 of 3, found \"zero\""},
        // A file cut short in an element line.
        {"$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n" + three_nodes +
             "$EndNodes\n$Elements\n1\n7 2 2 0 0 1 2",
         ", line 12: element 7: node 3 of 3: expected a node number, found the end of the file"},
        {"$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n" + three_nodes +
             "$EndNodes\n$Elements\n1\n7 2 2 0 0 1 2 3",
         ", line 12: expected $EndElements after 1 element lines, found the end of the file"},
        {Gmsh(three_nodes, "2\n7 2 2 0 0 1 2 3\n"),
         ", line 13: expected an element number, found \"$EndElements\""},
        {Gmsh(three_nodes, "99\n7 2 2 0 0 1 2 3\n"),
         ", line 11: the number of elements after $Elements, 99, is more than the rest of the "
         "file can hold"},
        {Gmsh("2\n1 0 0 0\n", "0\n"),
         ", line 7: node record 2 of 2: expected a node number, found \"$EndNodes\""},
        {Gmsh("1\n1 0 0 0\n2 1 0 0\n", "0\n"),
         ", line 7: expected $EndNodes after 1 node records, found \"2 1 0 0\""},
        {"$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n2\n1 0 0 0\n2 1 0 0\n$EndNodes\n"
         "$Elements\n1\n1 1 2 0 0 1 2\n$NodeData\n",
         ", line 12: expected $EndElements after 1 element lines, found \"$NodeData\""},
        // A repeated line, a type that does not fit the nodes, a node twice.
        {Gmsh(three_nodes, "2\n7 2 2 0 0 1 2 3\n7 2 2 0 0 1 2 3\n"),
         ", line 13: element line 2 of 2: element number 7 follows element number 7; element "
         "numbers must increase"},
        {Gmsh(three_nodes, "1\n7 1 2 0 0 1 2 3\n"),
         ", line 12: element 7 (GMSH type 1, 2 nodes): the line holds more than its 2 node "
         "numbers: \"3\" follows them"},
        {Gmsh(three_nodes, "1\n7 2 2 0 0 1 2 2\n"),
         ", line 12: element 7 names node 2 twice (as its nodes 2 and 3): an element's nodes "
         "must differ"},
        {"$MeshFormat\n2.2 0 8\n$EndMeshFormat\n", ", line 4: the file has no $Nodes section"},
        {"$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n",
         ", line 6: section $PhysicalNames has no $EndPhysicalNames line"},
        {"$MeshFormat\nfour\n",
         ", line 2: expected the format version after $MeshFormat, found "
         "\"four\""},
    };
    for (const auto& c : cases)
    {
        const auto read = ReadMeshText(c.text);
        EXPECT_EQ(read.size(), 0u) << c.text;
        EXPECT_EQ(read.result.exit_code, 1) << c.text;
        const std::string& out = read.result.out;
        // The first mention of the file in the output has to be the one in the error message,
        // since the comparison below takes all the text behind it.
        const std::size_t name_end = out.find("model.msh");
        ASSERT_NE(name_end, std::string::npos) << c.text << "\n" << out;
        EXPECT_EQ(out.substr(name_end + 9), c.message + "\n") << c.text;
    }
}

// Files that current GMSH writes by default (format 4) or in binary form are
// refused with the conversion that helps.
TEST(GmshReader, OtherFormatVersionsAreRefusedWithTheConversion)
{
    // The version line of a GMSH file holds the version, 0 for ASCII or 1 for binary, and the size
    // of a floating-point number. "4.1 0 8" is therefore refused for its version, and "2.2 1 8"
    // for its binary form although the version would fit.
    const struct
    {
        const char* fixture;
        const char* found;
        const char* header;  // the version line, which standard output shows too
    } cases[] = {
        {"quad_square_v4", "format version 4.1", "4.1 0 8"},
        {"quad_square_binary", "format version 2.2 in binary form", "2.2 1 8"},
    };
    for (const auto& c : cases)
    {
        const std::string base = std::string("mesh/data/") + c.fixture;
        const auto read = ReadMeshFile(base);
        EXPECT_EQ(read.size(), 0u);
        EXPECT_EQ(read.result.exit_code, 1);
        // The base name has no extension, while the message shows the full path with ".msh", and
        // shows it twice: once as the file at fault and once in the command.
        const std::string file = std::string(TRX_TEST_DATA_DIR) + "/" + base + ".msh";
        EXPECT_EQ(read.result.out, std::string("found GMSH mesh file version: ") + c.header +
                                       "\nError: GMSH mesh file " + file + " has " + c.found +
                                       "; this program reads GMSH format version 2 in ASCII. "
                                       "Convert the file with: gmsh " +
                                       file + " -save -format msh2\n");
    }
}

TEST(GmshReader, RecognisesGmshFilesByTheirFirstWord)
{
    trx::test::TempDir dir;
    const std::string gmsh = dir.Write("a.msh", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n").string();
    const std::string own = dir.Write("b.msh", "#FEM_MSH\n").string();
    bool is_gmsh = false;
    // Capture returns only the exit code and the streams, so the answer leaves the lambda through
    // a captured reference.
    auto r = trx::test::Capture([&] { is_gmsh = GMSHInterface::isGMSHMeshFile(gmsh); });
    EXPECT_TRUE(is_gmsh);
    EXPECT_EQ(r.err, "found GMSH mesh file version: 2.2 0 8\n");
    // The flag is still true from the first call, so the check below also shows that this call
    // sets it to false.
    r = trx::test::Capture([&] { is_gmsh = GMSHInterface::isGMSHMeshFile(own); });
    EXPECT_FALSE(is_gmsh);
    EXPECT_EQ(r.err, "");
}

// Volume (or area) of an element from its corner coordinates, by splitting
// it into tetrahedra (triangles); gives the exact measure of elements with
// plane faces.
double Measure(const CFEMesh& mesh, const MeshLib::CElem& e)
{
    // Turns a corner number within the element into the mesh node, so the splits below are written
    // in local corner numbers.
    auto p = [&](int local) { return mesh.nodes[e.node_indices[local]]; };
    // The volume is a sixth of the triple product of the three edges from corner a: edges of
    // length 1 along the axes give 1/6. The absolute value makes the result independent of the
    // order of the corners.
    auto tet = [&](int a, int b, int c, int d)
    {
        const double u[3] = {p(b)->x - p(a)->x, p(b)->y - p(a)->y, p(b)->z - p(a)->z};
        const double v[3] = {p(c)->x - p(a)->x, p(c)->y - p(a)->y, p(c)->z - p(a)->z};
        const double w[3] = {p(d)->x - p(a)->x, p(d)->y - p(a)->y, p(d)->z - p(a)->z};
        return std::fabs(u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                         u[2] * (v[0] * w[1] - v[1] * w[0])) /
               6.0;
    };
    // Half the length of the cross product of two edges, which also holds for triangles that do
    // not lie in the x-y plane.
    auto tri = [&](int a, int b, int c)
    {
        const double u[3] = {p(b)->x - p(a)->x, p(b)->y - p(a)->y, p(b)->z - p(a)->z};
        const double v[3] = {p(c)->x - p(a)->x, p(c)->y - p(a)->y, p(c)->z - p(a)->z};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    };
    switch (e.elem_type)
    {
        case MshElemType::TRIANGLE:
            return tri(0, 1, 2);
        case MshElemType::QUAD:
            // Cuts along the diagonal from corner 0 to corner 2, which is exact for a plane convex
            // quad whose corners run around its edge.
            return tri(0, 1, 2) + tri(0, 2, 3);
        case MshElemType::TETRAHEDRON:
            return tet(0, 1, 2, 3);
        case MshElemType::PYRAMID:
            // Corner 4 is the apex; the base is cut along 0-2 as for a quad, and each half forms a
            // tetrahedron with the apex.
            return tet(0, 1, 2, 4) + tet(0, 2, 3, 4);
        case MshElemType::PRISM:
            // Corners 0 to 2 form one end and 3 to 5 the other, in the same order. With parallel
            // ends the three pieces are equal: for the half unit square with height 1 each is 1/6,
            // together 0.5.
            return tet(0, 1, 2, 3) + tet(1, 2, 3, 4) + tet(2, 3, 4, 5);
        case MshElemType::HEXAHEDRON:
            // Cuts off the corners 0, 2, 5 and 7 and adds the tetrahedron 1, 3, 4, 6 that remains
            // in the middle. For a unit cube this is 4 * 1/6 + 1/3 = 1.
            return tet(0, 1, 3, 4) + tet(1, 2, 3, 6) + tet(1, 4, 5, 6) + tet(3, 4, 6, 7) +
                   tet(1, 3, 4, 6);
        default:
            // Line elements end up here and add nothing, so they do not disturb the total area of
            // a 2-D mesh.
            return 0.0;
    }
}

// Every fixture GMSH made from the .geo files beside it: element types,
// material groups (the elementary entities) and, as a check of the node
// order and numbering, the measure of the domain the .geo describes.
TEST(GmshReader, ReadsTheMeshesGmshWrites)
{
    // The second-order fixture expects 9 nodes but no elements: such elements are left out while
    // their nodes stay, so its types, groups and measure are empty or zero.
    const struct
    {
        const char* fixture;
        std::size_t nodes;
        std::map<int, int> count_by_type;
        std::set<int> groups_of_solids;  // material groups of the non-line elements
        double measure;                  // total area (2-D) or volume (3-D)
    } cases[] = {
        {"tri_two_surfaces",
         21,
         {{MshElemType::LINE, 4}, {MshElemType::TRIANGLE, 28}},
         {1, 2},
         2.0},
        {"quad_square", 12, {{MshElemType::QUAD, 6}}, {1}, 1.0},
        {"tet_two_volumes", 78, {{MshElemType::TETRAHEDRON, 200}}, {1, 2}, 2.0},
        {"prism_layers", 36, {{MshElemType::PRISM, 28}}, {1}, 1.0},
        {"hex_pyramid_tet",
         81,
         {{MshElemType::HEXAHEDRON, 8},
          {MshElemType::TETRAHEDRON, 192},
          {MshElemType::PYRAMID, 24}},
         {1, 2},
         2.0},
        {"second_order", 9, {}, {}, 0.0},
    };
    for (const auto& c : cases)
    {
        const auto read = ReadMeshFile(std::string("mesh/data/") + c.fixture);
        ASSERT_EQ(read.size(), 1u) << c.fixture << "\n" << read.result.out;
        const CFEMesh& m = read[0];
        EXPECT_EQ(m.nodes.size(), c.nodes) << c.fixture;
        std::map<int, int> by_type;
        std::set<int> groups;
        double measure = 0.0;
        for (std::size_t i = 0; i < m.elements.size(); ++i)
        {
            const MeshLib::CElem& e = *m.elements[i];
            EXPECT_EQ(e.index, static_cast<int>(i));
            ++by_type[e.elem_type];
            // Lines are kept out of the set of groups, because their group 0 would otherwise
            // appear beside the groups of the surfaces.
            if (e.elem_type == MshElemType::LINE)
                EXPECT_EQ(e.patch_index, 0);
            else
                groups.insert(e.patch_index);
            // Quads, pyramids, prisms and hexahedra are split by local corner number, so corners
            // in the wrong order generally change the sum. For triangles and tetrahedra any order
            // of the right nodes gives the same size, and the sum checks only which nodes they
            // use.
            measure += Measure(m, e);
        }
        // Comparing whole maps also catches an element type that the fixture should not contain.
        EXPECT_EQ(by_type, c.count_by_type) << c.fixture;
        EXPECT_EQ(groups, c.groups_of_solids) << c.fixture;
        // The tolerance only covers the rounding that builds up when many small pieces are added,
        // 200 of them for the mesh of tetrahedra.
        EXPECT_NEAR(measure, c.measure, 1e-9) << c.fixture;
    }
}
}  // namespace
