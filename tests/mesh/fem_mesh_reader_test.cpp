/*
 * Runs the mesh reader on short texts and checks the meshes it returns or, for refused input, the
 * exit code and the words it prints. ReadMeshText hands back one object that serves as the list of
 * meshes and also carries the captured output in its result member. The input takes three forms:
 * blocks headed #FEM_MSH, an older layout with a title line and a line of three counts, and a GMSH
 * version 1 file that must be refused. A good read leaves the exit code unset, while refused input
 * sets it to 1. The tests share a constant text and helpers but no changing state.
 */
#include <gtest/gtest.h>

#include <string>

#include "mesh/fem_mesh.h"
#include "tests/mesh/mesh_test_support.h"

namespace
{
using trx::test::ConstructWithEdges;
using trx::test::ReadMeshText;

constexpr const char* kTwoMeshes =
    "#FEM_MSH\n"
    " $PCS_TYPE\n"
    "  GROUNDWATER_FLOW\n"
    " $GEO_TYPE\n"
    "  POLYLINE PLY_1\n"
    " $AXISYMMETRY\n"
    " $NODES\n"
    "  3\n"
    "0 0.0 0.0 0.0\n"
    "1 1.0 0.0 0.0 $AREA 0.5\n"
    "2 2.0 0.0 0.0\n"
    " $ELEMENTS\n"
    "  2\n"
    "0 0 line 0 1\n"
    "1 2 -1 line 1 2\n"
    "#FEM_MSH\n"
    " $PCS_TYPE\n"
    "  HEAT_TRANSPORT\n"
    " $CROSS_SECTION\n"
    " $LAYER\n"
    "  4\n"
    " $NODES\n"
    "  3\n"
    "0 0 0 0 1 1 0 0 2 2 1 0\n"  // records may run across lines
    " $ELEMENTS\n"
    "  1\n"
    "0 2 tri 0 1 2\n"
    "#STOP\n";

TEST(FEMRead, OwnFormatWithTwoMeshes)
{
    const auto read = ReadMeshText(kTwoMeshes);
    // The check must be an ASSERT, because read[0] and read[1] are used below and a short list
    // would be indexed past its end.
    ASSERT_EQ(read.size(), 2u) << read.result.out;
    EXPECT_FALSE(read.result.exit_code.has_value());
    EXPECT_EQ(read.result.out, "MSHRead:  ASCII file\n");

    const CFEMesh& a = read[0];
    EXPECT_EQ(a.pcs_type_name, "GROUNDWATER_FLOW");
    EXPECT_EQ(a.geo_type_name, "POLYLINE");
    EXPECT_EQ(a.geo_name, "PLY_1");
    EXPECT_TRUE(a.axisymmetric);
    EXPECT_FALSE(a.cross_section);
    ASSERT_EQ(a.nodes.size(), 3u);
    // A node record without $AREA leaves the patch area at -1.0, which tells "not given" apart
    // from a real area such as the 0.5 of node 1.
    EXPECT_EQ(a.nodes[0]->patch_area, -1.0);
    EXPECT_EQ(a.nodes[1]->patch_area, 0.5);
    EXPECT_EQ(a.nodes[2]->x, 2.0);  // read normally after an "$AREA" record
    ASSERT_EQ(a.elements.size(), 2u);
    EXPECT_EQ(a.elements[1]->patch_index, 2);
    // This -1 stands in the record itself. The triangle of the second mesh has no such field and
    // must end up with the same value.
    EXPECT_EQ(a.elements[1]->grid_adaptation, -1);
    EXPECT_EQ(a.elements[1]->node_indices[1], 2);
    // The neighbour list already has its two entries after reading, unlike the edge list, which
    // stays empty until the edges are built.
    EXPECT_EQ(a.elements[1]->neighbours.Size(), 2u);
    // The two elements have groups 0 and 2, so the value here is 2, whereas counting groups 0 to 2
    // would give 3.
    EXPECT_EQ(a.material_group_count, 2);  // the largest group until the final count is made
    EXPECT_EQ(a.GetNodeCount(), 3u);

    const CFEMesh& b = read[1];
    EXPECT_EQ(b.pcs_type_name, "HEAT_TRANSPORT");
    EXPECT_TRUE(b.cross_section);
    EXPECT_EQ(b.GetLayerCount(), 4);
    ASSERT_EQ(b.nodes.size(), 3u);
    // The single line "0 0 0 0 1 1 0 0 2 2 1 0" splits into records of four numbers, so the third
    // record is node 2 at (2, 1, 0). Reading one record per line would find only node 0.
    EXPECT_EQ(b.nodes[2]->x, 2.0);
    EXPECT_EQ(b.nodes[2]->y, 1.0);
    ASSERT_EQ(b.elements.size(), 1u);
    // This is a reference into the mesh, not a copy, so the checks after ConstructWithEdges see
    // the edges that the call adds to the same element.
    const MeshLib::CElem& tri = *b.elements[0];
    EXPECT_EQ(tri.index, 0);
    EXPECT_EQ(tri.patch_index, 2);
    EXPECT_EQ(tri.grid_adaptation, -1);
    EXPECT_EQ(tri.elem_type, MshElemType::TRIANGLE);
    EXPECT_EQ(b.element_type, MshElemType::TRIANGLE);
    EXPECT_EQ(b.max_element_dimension, 2);
    // The edge lists come with the edges.
    EXPECT_EQ(tri.edges.Size(), 0u);
    ConstructWithEdges(read[1]);
    EXPECT_EQ(tri.edges.Size(), 3u);
    EXPECT_EQ(tri.edge_orientation[2], 1);
}

TEST(FEMRead, BlockDefaultsAndEndings)
{
    // No "$PCS_TYPE"; the file ends with the block (no "#STOP").
    const auto plain = ReadMeshText("#FEM_MSH\n$NODES\n1\n0 1 2 3\n");
    // The end of the text closes the block just as #STOP does, so the mesh must still be
    // delivered.
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].pcs_type_name, "NotSpecified");
    // The first number of the record "0 1 2 3" is the node number, so x, y and z are 1, 2 and 3.
    EXPECT_EQ(plain[0].nodes[0]->z, 3.0);

    // A last "#FEM_MSH" line starts no further mesh; CR LF line ends.
    const auto crlf = ReadMeshText(
        "#FEM_MSH\r\n $PCS_TYPE\r\n  LIQUID_FLOW\r\n $NODES\r\n 1\r\n0 0 0 0\r\n#FEM_MSH\r\n");
    // The closing header is ignored only because nothing follows it. The malformed cases below
    // hold a block without nodes that is followed by another header, and that is an error.
    ASSERT_EQ(crlf.size(), 1u);
    // The comparison is exact, so a carriage return left on the word would make it fail.
    EXPECT_EQ(crlf[0].pcs_type_name, "LIQUID_FLOW");
}

TEST(FEMRead, OlderFormatSkipsItsFirstLineAndFirstCount)
{
    // The whole first line is passed over, although it holds words that are keywords elsewhere. In
    // "99 4 2" the 99 is not used: 4 is the number of nodes and 2 the number of elements, and the
    // records follow without any keyword between them.
    const auto read = ReadMeshText(
        "any text, even #STOP-like words $NODES\n"
        "99 4 2\n"
        "0 0 0 0\n1 1 0 0\n2 1 1 0\n3 0 1 0\n"
        "0 1 tri 0 1 2\n"
        "1 1 quad 0 1 2 3\n");
    ASSERT_EQ(read.size(), 1u) << read.result.out;
    const CFEMesh& m = read[0];
    EXPECT_EQ(m.nodes.size(), 4u);
    ASSERT_EQ(m.elements.size(), 2u);
    EXPECT_EQ(m.elements[0]->elem_type, MshElemType::TRIANGLE);
    EXPECT_EQ(m.elements[0]->node_indices[2], 2);
    EXPECT_EQ(m.elements[1]->elem_type, MshElemType::QUAD);
}

// Checks the whole text of both streams, so the order of the messages and the point where the run
// stops are fixed as well.
TEST(FEMRead, MissingFileEndsTheRun)
{
    trx::test::TempDir dir;
    std::vector<CFEMesh*> meshes;
    // The name is passed without its extension. The expected messages speak of "none.msh", so the
    // reader appends ".msh" itself.
    const auto r = trx::test::Capture(
        [&] { CFEMesh::FEMRead((dir.path() / "none").string(), meshes, nullptr, nullptr); });
    EXPECT_TRUE(meshes.empty());
    EXPECT_EQ(r.exit_code, 1);
    const std::string file = (dir.path() / "none.msh").string();
    const std::string notice = "GMSHInterface::isGMSHMeshFile could not open file " + file + "\n";
    EXPECT_EQ(r.err, notice);
    // Standard output holds the notice as well.
    EXPECT_EQ(r.out, notice +
                         "CFEMesh::FEMRead() - Could not open file...\nMSHRead:  ASCII file\n"
                         "Error: mesh file " +
                         file + ": cannot be opened; a model needs its mesh\n");
}

// Every malformed file ends the run with exit code 1 and a message that
// names the file and says what is wrong.
TEST(FEMRead, MalformedFilesEndWithAMessage)
{
    const struct
    {
        // Several texts sit close to a limit. 3000000000 exceeds 2147483647, the largest 32-bit
        // int. A count of 1000000 with one short record left is refused at the count itself, but
        // that check is only a rough bound: a count of 2 with one record left passes it and fails
        // at the second record. A number must fill its whole word, so "1.5e" is quoted complete,
        // and "nan" is no coordinate.
        const char* text;
        const char* message;  // after "Error: mesh file <name>"
    } cases[] = {
        {"#FEM_MSH\n$NODES\n2\n0 0 0 0\n1 1 0 0\n$ELEMENTS\n1\n0 0 line 0 2\n",
         ": element 0 refers to node 2, but the mesh has 2 nodes (numbered from 0)"},
        {"#FEM_MSH\n$NODES\n2\n0 0 0 0\n1 1 0 0\n$ELEMENTS\n1\n0 0 line -1 1\n",
         ": element 0 refers to node -1, but the mesh has 2 nodes (numbered from 0)"},
        {"#FEM_MSH\n$ELEMENTS\n1\n0 0 line 0 1\n$NODES\n1\n0 0 0 0\n#STOP\n",
         ": element 0 refers to node 1, but the mesh has 1 nodes (numbered from 0)"},
        {"#FEM_MSH\n$NODES\n1000000\n0 0 0 0\n",
         ", line 3: the number of nodes after $NODES, 1000000, is more than the rest of the "
         "file can hold"},
        {"#FEM_MSH\n$NODES\n-2\n", ", line 3: the number of nodes after $NODES is negative: -2"},
        {"#FEM_MSH\n$NODES\nmany\n",
         ", line 3: expected the number of nodes after $NODES, found \"many\""},
        {"#FEM_MSH\n$NODES\n2\n0 0 0 0\n1 1.5e x 0\n",
         ", line 5: node 1: expected coordinate 1 of 3, found \"1.5e\""},
        {"#FEM_MSH\n$NODES\n2\n0 0 0 0\n1 nan 0 0\n",
         ", line 5: node 1: expected coordinate 1 of 3, found \"nan\""},
        {"#FEM_MSH\n$NODES\n2\n0 0 0 0\n",
         ", line 5: node record 2 of 2: expected a node number, found the end of the file"},
        {"#FEM_MSH\n$NODES\n1\n0 0 0 0 $AREA\n",
         ", line 4: node 0: expected the area after $AREA, found the end of the file"},
        {"#FEM_MSH\n$NODES\n2\n0 0 0 0\n1 1 0 0\n$ELEMENTS\n1\n0 -3 line 0 1\n",
         ", line 8: element 0: material group -3 is negative"},
        {"#FEM_MSH\n$NODES\n2\n0 0 0 0\n1 1 0 0\n$ELEMENTS\n1\n0 0 line 0\n",
         ", line 8: element 0 (line, 2 nodes): node 2 of 2: expected a node index, found the end "
         "of the line"},
        {"#FEM_MSH\n$LAYER\nthree\n",
         ", line 3: expected the number of layers after $LAYER, "
         "found \"three\""},
        {"", ", line 1: expected three counts after the first line, found the end of the file"},
        {"title\n1 3000000000 0\n", ", line 2: expected the number of nodes, found \"3000000000\""},
        {"title\n1 1 5\n0 0 0 0\n",
         ", line 2: the number of elements, 5, is more than the rest "
         "of the file can hold"},
        // A mesh needs nodes, known element types and node numbers that are
        // neither negative nor given twice.
        {"#FEM_MSH\n$PCS_TYPE\nA\n#FEM_MSH\n$NODES\n1\n0 0 0 0\n",
         ", line 1: the mesh block has no nodes"},
        {"#FEM_MSH\n$NODES\n1\n0 0 0 0\n#FEM_MSH\n#FEM_MSH\n#FEM_MSH\n",
         ", line 5: the mesh block has no nodes"},
        {"#FEM_MSH\n$NODES\n2\n0 0 0 0\n1 1 0 0\n"
         "$ELEMENTS\n2\n0 0 prism 0 1 9 9 9 9\n1 0 line 0 1\n#STOP\n",
         ", line 8: element 0: unknown element type \"prism\""},
        {"title\n9 4 2\n0 0 0 0\n1 1 0 0\n2 1 1 0\n3 0 1 0\n0 1 tri 0 1 2\n1 1 -1 0 2 3\n",
         ", line 8: element 1: unknown element type \"-1\""},
        {"title\n9 0 0\n", ", line 2: the mesh has no nodes"},
        {"#FEM_MSH\n$NODES\n3\n0 0 0 0\n1 1 0 0\n1 2 0 0\n",
         ", line 6: node record 3 of 3: node number 1 is given twice"},
        {"#FEM_MSH\n$NODES\n2\n5 0 0 0\n2 1 0 0\n$NODES\n1\n5 2 0 0\n",
         ", line 8: node record 1 of 1: node number 5 is given twice"},
        {"#FEM_MSH\n$NODES\n2\n0 0 0 0\n-1 1 0 0\n",
         ", line 5: node record 2 of 2: node number -1 is negative"},
        // Nodes are numbered by their position: elements and every node
        // lookup take a node's number for its position.
        {"#FEM_MSH\n$NODES\n3\n0 0 0 0\n1 1 0 0\n77 2 0 0\n$ELEMENTS\n1\n0 0 line 1 2\n",
         ", line 6: node record 3 has number 77, but the nodes of a mesh are numbered 0, 1, 2 "
         "... in the order of their records (this mesh: 0 to 2)"},
        {"#FEM_MSH\n$NODES\n3\n7 0 0 0\n8 1 0 0\n9 2 0 0\n",
         ", line 4: node record 1 has number 7, but the nodes of a mesh are numbered 0, 1, 2 "
         "... in the order of their records (this mesh: 0 to 2)"},
        {"title\n9 2 0\n1 0 0 0\n0 1 0 0\n",
         ", line 3: node record 1 has number 1, but the nodes of a mesh are numbered 0, 1, 2 "
         "... in the order of their records (this mesh: 0 to 1)"},
        // So are elements, in every format: Gauss-point records and element
        // values take an element's number for its position.
        {"#FEM_MSH\n$NODES\n3\n0 0 0 0\n1 1 0 0\n2 2 0 0\n$ELEMENTS\n2\n0 0 line 0 1\n"
         "77777 0 line 1 2\n#STOP\n",
         ", line 10: element record 2 has number 77777, but the elements of a mesh are numbered "
         "0, 1, 2 ... in the order of their records (this record: 1)"},
        {"title\n9 3 2\n0 0 0 0\n1 1 0 0\n2 2 0 0\n0 0 line 0 1\n0 0 line 1 2\n",
         ", line 7: element record 2 has number 0, but the elements of a mesh are numbered 0, 1, "
         "2 ... in the order of their records (this record: 1)"},
        // Counts match their records; an element's type fits its nodes, and
        // its nodes differ.
        {"#FEM_MSH\n$NODES\n3\n0 0 0 0\n1 1 0 0\n2 2 0 0\n$ELEMENTS\n1\n0 0 line 0 1\n"
         "1 0 line 1 2\n#STOP\n",
         ", line 10: $ELEMENTS gives 1 element records, but a further record follows them "
         "(\"1\"): the count must match its records"},
        {"#FEM_MSH\n$NODES\n2\n0 0 0 0\n1 1 0 0\n2 2 0 0\n$ELEMENTS\n1\n0 0 line 0 1\n",
         ", line 6: $NODES gives 2 node records, but a further record follows them (\"2\"): "
         "the count must match its records"},
        {"title\n9 2 1\n0 0 0 0\n1 1 0 0\n0 0 line 0 1\n0 0 line 0 1\n",
         ", line 6: the first line's counts gives 1 element records, but a further record "
         "follows them (\"0\"): the count must match its records"},
        {"#FEM_MSH\n$NODES\n8\n0 0 0 0\n1 1 0 0\n2 1 1 0\n3 0 1 0\n4 0 0 1\n5 1 0 1\n"
         "6 1 1 1\n7 0 1 1\n$ELEMENTS\n1\n0 0 quad 0 1 2 3 4 5 6 7\n#STOP\n",
         ", line 14: element 0 (quad, 4 nodes): the line holds more than its 4 node indices: "
         "\"4\" follows them (is the type word right?)"},
        {"#FEM_MSH\n$NODES\n4\n0 0 0 0\n1 1 0 0\n2 1 1 0\n3 0 1 0\n$ELEMENTS\n1\n"
         "0 0 quad 0 1 2 2\n#STOP\n",
         ", line 10: element 0 names node 2 twice (as its nodes 3 and 4): an element's nodes "
         "must differ"},
        // A misspelt header would put a second mesh into the first.
        {"#FEM_MSH\n$NODES\n1\n0 0 0 0\n#FEM_MHS\n$NODES\n1\n0 0 0 0\n",
         ", line 5: \"#FEM_MHS\" is no block of a mesh file (did you mean \"#FEM_MSH\"?); the "
         "blocks of a mesh file are \"#FEM_MSH\", \"#STOP\""},
    };
    for (const auto& c : cases)
    {
        const auto read = ReadMeshText(c.text);
        // No mesh may be handed over, even when an earlier block was complete, as in the case
        // whose second header is misspelt.
        EXPECT_EQ(read.size(), 0u) << c.text;
        EXPECT_EQ(read.result.exit_code, 1) << c.text;
        const std::string out = read.result.out;
        // The output may hold other lines first, such as the notice about an ASCII file, so the
        // error line has to be searched for.
        const std::size_t at = out.find("Error: mesh file ");
        ASSERT_NE(at, std::string::npos) << c.text << "\n" << out;
        // Starting at the error line skips earlier mentions of the file and also the directory in
        // front of the name, which is not known beforehand.
        const std::size_t name_end = out.find("model.msh", at);
        ASSERT_NE(name_end, std::string::npos) << out;
        // "model.msh" has 9 characters, so the comparison starts right behind the name. It runs to
        // the end of the output, so anything printed after the message fails the case too.
        EXPECT_EQ(out.substr(name_end + 9), std::string(c.message) + "\n") << c.text;
    }
}

TEST(FEMRead, GmshVersionOneFileGetsTheConversionHint)
{
    // This older GMSH layout has no $MeshFormat section that could state a version; the message
    // shows that the reader still reports it as version 1.
    const auto read = ReadMeshText("$NOD\n1\n1 0 0 0\n$ENDNOD\n$ELM\n0\n$ENDELM\n");
    EXPECT_EQ(read.result.exit_code, 1);
    // The hint is checked in two pieces, because the path of the file stands between "gmsh " and
    // the file name and varies with the directory.
    EXPECT_NE(read.result.out.find("has format version 1; this program reads GMSH format "
                                   "version 2 in ASCII. Convert the file with: gmsh "),
              std::string::npos)
        << read.result.out;
    EXPECT_NE(read.result.out.find("model.msh -save -format msh2\n"), std::string::npos);
}
}  // namespace
