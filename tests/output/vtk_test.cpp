/*
 * Checks the VTK output by writing real .vtu pieces and .pvd collections from a tiny two-cell
 * model and comparing the results. The fixture builds the mesh, process values and element
 * velocities; a test then adds an output, adjusts it or the model, and calls Data with a time and
 * a step number to write. Results are compared both as raw text, which pins the exact layout, and
 * through CheckResultFile, which returns an empty string on agreement. Changes to the model or
 * output must come before the Data call that should show them. The last test needs no model and
 * checks the cell type table directly.
 */
#include "output/vtk.h"

#include <gtest/gtest.h>

#include <string>

#include "fem/gauss_values.h"
#include "output/output.h"
#include "tests/output/output_fixture.h"
#include "tests/output/result_checker.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::CheckResultFile;

// Two unit squares side by side: nodes 0 1 2 along y = 0, 3 4 5 along y = 1.
class VtkXml : public trx::test::OutputTest
{
protected:
    void SetUp() override
    {
        // Node order runs around each quad, so the second row is listed backwards: 0 1 4 3, not 0
        // 1 3 4.
        mesh_ = AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                        {{MshElemType::QUAD, {0, 1, 4, 3}}, {MshElemType::QUAD, {1, 2, 5, 4}}});
        // PRESSURE1 stands twice, and its first column is left without values. The expected 1 to 6
        // come from the second, so output that took the first column would fail.
        flow_ = AddProcess(ProcessType::LIQUID_FLOW,
                           {"PRESSURE1", "PRESSURE1", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"}, 6,
                           {{}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}});
        // Here the first of the two equal names holds the values and the second is empty, the
        // reverse of the pressure columns above.
        SetElementValues(flow_, {"PERMEABILITY", "PERMEABILITY"}, 2, {{1e-12, 2e-12}, {}});
        GaussValuesSettings settings;
        for (MeshLib::CElem* e : mesh_->elements)
        {
            auto* record = new CElementGaussValues(flow_, *e, settings);
            // Row r is the component and column 0 the only one filled: element 0 gets 10, 11, 12
            // and element 1 gets 20, 21, 22, so a swap of cells or components shows up.
            for (int r = 0; r < 3; ++r)
                record->velocity(r, 0) = 10.0 * (e->index + 1) + r;
            gauss_values_registry.push_back(record);
        }
    }
    // Returns the output so that a test can still change its names, times or geometry before the
    // first Data call. Needs mesh_ from SetUp.
    COutput* PvdOutput(const char* dat_type, ProcessType type = ProcessType::LIQUID_FLOW)
    {
        COutput* out = AddOutput(type);
        out->dat_type_name = dat_type;
        out->node_value_names = {"PRESSURE1", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
        out->node_output_names = out->node_value_names;
        out->element_value_names = {"PERMEABILITY", "VELOCITY"};
        out->mesh = mesh_;
        return out;
    }

    CFEMesh* mesh_ = nullptr;
    CQVProcess* flow_ = nullptr;
};

// The three velocity columns are expected as one array of triples, node by node, and must not
// appear under their own names as well. MatGroup must be absent too, since this model has not
// called TwoMedia.
constexpr const char* kExpectedArrays = R"({"points": 6, "cells": 2,
    "point_arrays": {"PRESSURE1": [1, 2, 3, 4, 5, 6],
                     "NODAL_VELOCITY1": [1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3]},
    "cell_arrays": {"PERMEABILITY": [1e-12, 2e-12], "ELEMENT_VELOCITY": [10, 11, 12, 20, 21, 22]},
    "no_arrays": ["VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1", "MatGroup"]})";

TEST_F(VtkXml, AsciiPiecesAndTheirCollection)
{
    PvdOutput("PVD");
    Data(0, 0, true);
    // Column 1 is the second PRESSURE1. Changing it between the two writes shows that the later
    // piece takes the new value while piece 0 keeps 1.
    flow_->SetNodeValueAt(0, 1, 7.0);
    // The step number 12 names the piece, while the time 0.5 goes into the collection's timestep.
    Data(0.5, 12, true);
    const std::string first = Read("m_LIQUID_FLOW0.vtu");
    EXPECT_NE(first.find("<!-- Time step: 0 | Time: 0.000000000000e+00 -->"), std::string::npos);
    EXPECT_NE(first.find("      <PointData Scalars=\"PRESSURE1\">\n"
                         "        <DataArray type=\"Float64\" Name=\"PRESSURE1\" format=\"ascii\">\n"
                         "          1.000000000000e+00 2.000000000000e+00 3.000000000000e+00 "
                         "4.000000000000e+00 5.000000000000e+00 6.000000000000e+00 \n"
                         "        </DataArray>\n"),
              std::string::npos);
    EXPECT_NE(first.find("        <DataArray type=\"Int32\" Name=\"connectivity\" format=\"ascii\">\n"
                         "          0 1 4 3 \n"
                         "          1 2 5 4 \n"),
              std::string::npos);
    EXPECT_EQ(CheckResultFile("vtu", dir_.path() / "m_LIQUID_FLOW0.vtu", kExpectedArrays), "");
    EXPECT_EQ(Read("m_LIQUID_FLOW.pvd"),
              "<?xml version=\"1.0\"?>\n"
              "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\" "
              "compressor=\"vtkZLibDataCompressor\">\n"
              "  <Collection>\n"
              "    <DataSet timestep=\"0.000000000000e+00\" group=\"\" part=\"0\" "
              "file=\"m_LIQUID_FLOW0.vtu\"/>\n"
              "    <DataSet timestep=\"5.000000000000e-01\" group=\"\" part=\"0\" "
              "file=\"m_LIQUID_FLOW12.vtu\"/>\n"
              "  </Collection>\n"
              "</VTKFile>\n");
    EXPECT_EQ(CheckResultFile("pvd", dir_.path() / "m_LIQUID_FLOW.pvd",
                              R"({"times": [0, 0.5], "points": 6, "cells": 2})"),
              "");
    EXPECT_EQ(CheckResultFile("vtu", dir_.path() / "m_LIQUID_FLOW12.vtu",
                              R"({"point_arrays": {"PRESSURE1": [7, 2, 3, 4, 5, 6]}})"),
              "");
}

// In the appended form a block is a 4-byte length followed by its data, and an offset is the sum
// of all blocks before it. With 6 nodes and 2 cells the first five offsets are 0, 148, 184, 196
// and 202.
TEST_F(VtkXml, AppendedBlocksAndOffsets)
{
    PvdOutput("PVD_A");
    Data(0, 0, true);
    const std::string text = Read("m_LIQUID_FLOW0.vtu");
    std::vector<long> offsets;
    // The equals sign and quote keep the array named offsets from matching.
    const std::string attribute = "offset=\"";
    for (std::size_t at = text.find(attribute); at != std::string::npos;
         at = text.find(attribute, at + 1))
        offsets.push_back(std::stol(text.substr(at + attribute.size())));
    // N = 6 nodes, E = 2 cells of 4 nodes: points, connectivity, offsets,
    // types, then the first node array.
    const long n = 6;
    const long e = 2;
    // Stops the test here if too few were found, as the indexing below would run past the end.
    ASSERT_GE(offsets.size(), 5u);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 4 + 24 * n);
    // Points take three 8-byte doubles per node and connectivity four 4-byte integers per cell;
    // the cell offsets then add 4 bytes per cell and the types 1 byte.
    EXPECT_EQ(offsets[2], 8 + 24 * n + 16 * e);
    EXPECT_EQ(offsets[3], 12 + 24 * n + 20 * e);
    EXPECT_EQ(offsets[4], 16 + 24 * n + 21 * e);
    EXPECT_EQ(text.find("</DataArray>"), std::string::npos);
    EXPECT_NE(text.find("  <AppendedData encoding=\"raw\">\n    _"), std::string::npos);
    EXPECT_EQ(CheckResultFile("vtu", dir_.path() / "m_LIQUID_FLOW0.vtu", kExpectedArrays), "");
}

// Without a process type the file names lose that part, but the pieces keep an underscore before
// the step. With no value names the PointData element is still written, empty and with a fallback
// Scalars name.
TEST_F(VtkXml, NamesWithoutProcessType)
{
    COutput* out = PvdOutput("PVD", ProcessType::INVALID_PROCESS);
    out->node_value_names.clear();
    out->element_value_names.clear();
    Data(0, 0, true);
    Data(1, 12, true);
    EXPECT_TRUE(Exists("m.pvd"));
    EXPECT_TRUE(Exists("m_0.vtu"));
    EXPECT_TRUE(Exists("m_12.vtu"));
    EXPECT_NE(Read("m_12.vtu").find("      <PointData Scalars=\"scalars\">\n      </PointData>\n"),
              std::string::npos);
    EXPECT_EQ(CheckResultFile("pvd", dir_.path() / "m.pvd", R"({"times": [0, 1], "points": 6})"), "");
}

TEST_F(VtkXml, TwoListedTimesInOneStepGiveOnePiece)
{
    COutput* out = PvdOutput("PVD");
    out->output_times = {1.0, 2.0};
    Data(0, 0, true);
    // Time 3 has passed both listed times, yet one call uses up just the 1.0. The 2.0 left over
    // triggers the piece at time 4, and nothing remains for time 5.
    Data(3, 1);
    EXPECT_EQ(out->output_times, std::vector<double>{2.0});
    Data(4, 2);
    Data(5, 3);
    EXPECT_TRUE(Exists("m_LIQUID_FLOW1.vtu"));
    EXPECT_TRUE(Exists("m_LIQUID_FLOW2.vtu"));
    EXPECT_FALSE(Exists("m_LIQUID_FLOW3.vtu"));
    EXPECT_EQ(CheckResultFile("pvd", dir_.path() / "m_LIQUID_FLOW.pvd", R"({"times": [0, 3, 4]})"), "");
}

TEST_F(VtkXml, XZPlaneComponentOrder)
{
    // Code 22 makes the writer swap the second and third components, so (1, 2, 3) becomes (1, 3,
    // 2) and (10, 11, 12) becomes (10, 12, 11). The node coordinates stay as they were.
    mesh_->coordinate_system = 22;
    PvdOutput("PVD");
    Data(0, 0, true);
    EXPECT_EQ(CheckResultFile("vtu", dir_.path() / "m_LIQUID_FLOW0.vtu",
                              R"({"point_arrays": {"NODAL_VELOCITY1":
                                    [1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2]},
                                  "cell_arrays": {"ELEMENT_VELOCITY": [10, 12, 11, 20, 22, 21]}})"),
              "");
}

TEST_F(VtkXml, MaterialGroupsOfTwoMedia)
{
    TwoMedia();
    PvdOutput("PVD_A");
    Data(0, 0, true);
    EXPECT_NE(Read("m_LIQUID_FLOW0.vtu").find("<DataArray type=\"Int32\" Name=\"MatGroup\" format=\"appended\""),
              std::string::npos);
    EXPECT_EQ(CheckResultFile("vtu", dir_.path() / "m_LIQUID_FLOW0.vtu",
                              R"({"cell_arrays": {"MatGroup": [0, 1]}})"),
              "");
}

TEST_F(VtkXml, OnlyTheDomainIsWritten)
{
    COutput* out = PvdOutput("PVD");
    out->setGeometryType(GeoType::POLYLINE);
    Data(0, 0, true);
    EXPECT_FALSE(Exists("m_LIQUID_FLOW.pvd"));
    EXPECT_FALSE(Exists("m_LIQUID_FLOW0.vtu"));
}

TEST_F(VtkXml, APieceThatCannotBeWrittenIsNotListed)
{
    PvdOutput("PVD");
    // A directory of the same name makes opening the piece fail; it has to exist before the step 1
    // write.
    std::filesystem::create_directory(dir_.path() / "m_LIQUID_FLOW1.vtu");
    Data(0, 0, true);
    const CallResult r = Data(1, 1, true);
    EXPECT_NE(r.out.find("***Warning: Cannot open the output file, " + Base() + "_LIQUID_FLOW1.vtu\n"),
              std::string::npos);
    EXPECT_EQ(CheckResultFile("pvd", dir_.path() / "m_LIQUID_FLOW.pvd", R"({"times": [0]})"), "");
}

TEST(VtkCellTypes, TableAndUnknownType)
{
    const std::pair<MshElemType::type, int> cases[] = {
        {MshElemType::LINE, 3},         {MshElemType::QUAD, 9},         {MshElemType::HEXAHEDRON, 12},
        {MshElemType::TRIANGLE, 5},     {MshElemType::TETRAHEDRON, 10}, {MshElemType::PRISM, 13},
        {MshElemType::PYRAMID, 14},
    };
    for (const auto& [type, vtk] : cases)
        EXPECT_EQ(CVTK::GetVTKCellType(static_cast<int>(type)), vtk);
    // Type 9 has no table entry: the result is 0 and the message on the error stream carries the
    // number.
    const CallResult r = Capture([] { EXPECT_EQ(CVTK::GetVTKCellType(9), 0); });
    EXPECT_EQ(r.err, "***ERROR: NO CORRESPONDING VTK CELL TYPE FOUND. (ELEMENT TYPE=9)\n");
}
}  // namespace
