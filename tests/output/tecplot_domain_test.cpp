/*
 * Checks the Tecplot files of domain outputs: for each element type in the mesh a file with nodes,
 * values and connectivity, and a separate file for element values. The fixture builds a mesh of
 * one square and one triangle, and DomainOutput adds an output without an .out file. The tests add
 * processes with known nodal numbers, call OUTData under Capture and compare lines or let the
 * external checker read the file. Step 0 starts the files, a later step adds a zone.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "output/output.h"
#include "tests/output/output_fixture.h"
#include "tests/output/result_checker.h"

namespace
{
using trx::test::Capture;
using trx::test::CheckResultFile;
using trx::test::Lines;

// One unit square and one triangle beside it, sharing the edge 1-2.
class TecplotDomain : public trx::test::OutputTest
{
protected:
    void SetUp() override
    {
        // Nodes 1 and 2 belong to both elements, node 4 to the triangle alone, node 0 and node 3
        // to the square alone.
        mesh_ = AddMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
                        {{MshElemType::QUAD, {0, 1, 2, 3}}, {MshElemType::TRIANGLE, {1, 4, 2}}});
    }

    // The output is not read from text, so its mesh has to be assigned here. Tests change further
    // fields through the returned pointer before OUTData runs.
    COutput* DomainOutput(ProcessType type, std::vector<std::string> names)
    {
        COutput* out = AddOutput(type);
        out->node_value_names = std::move(names);
        out->mesh = mesh_;
        return out;
    }

    CFEMesh* mesh_ = nullptr;
};

TEST_F(TecplotDomain, OneFilePerElementTypeWithAllNodes)
{
    AddProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"}, 5, {{0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}});
    DomainOutput(ProcessType::LIQUID_FLOW, {"PRESSURE1"});
    const std::string quad = "m_domain_LIQUID_FLOW_quad.tec";
    const std::string tri = "m_domain_LIQUID_FLOW_tri.tec";
    {
        // The inner scope closes the stream, so the old line is on disk; the exact line count
        // below shows that step 0 replaces the file.
        std::ofstream stale(dir_.path() / quad);
        stale << "left by an earlier run\n";
    }
    const auto r = Capture([] { OUTData(1.0, 0, true); });
    EXPECT_NE(r.out.find("Data output: Domain\n"), std::string::npos);
    // N is 5 in both files although the square uses four nodes: the full node list is repeated per
    // file, so node numbers hold in each of them.
    const std::vector<std::string> expected_head = {
        "VARIABLES  = \"X\",\"Y\",\"Z\", \"PRESSURE1\"",
        "ZONE T=\"1.000000000000e+00s\", N=5, E=1, F=FEPOINT, ET=QUADRILATERAL",
        "STRANDID=1, SOLUTIONTIME=1.000000000000e+00",
        "0.000000000000e+00 0.000000000000e+00 0.000000000000e+00 1.000000000000e+00 ",
        "1.000000000000e+00 0.000000000000e+00 0.000000000000e+00 2.000000000000e+00 ",
        "1.000000000000e+00 1.000000000000e+00 0.000000000000e+00 3.000000000000e+00 ",
        "0.000000000000e+00 1.000000000000e+00 0.000000000000e+00 4.000000000000e+00 ",
        "2.000000000000e+00 0.000000000000e+00 0.000000000000e+00 5.000000000000e+00 ",
    };
    std::vector<std::string> quad_lines = Lines(Read(quad));
    ASSERT_EQ(quad_lines.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(quad_lines.begin(), quad_lines.begin() + 8), expected_head);
    // Connectivity counts from 1, so the nodes 0, 1, 2, 3 are written as 1 2 3 4.
    EXPECT_EQ(quad_lines[8], "1  2  3  4  ");
    const std::vector<std::string> tri_lines = Lines(Read(tri));
    ASSERT_EQ(tri_lines.size(), 9u);
    // A triangle is written as a quadrilateral that repeats its first node: 1, 4, 2 becomes 2 5 3
    // 2.
    EXPECT_EQ(tri_lines[8], "2  5  3  2");

    // A second call appends a zone to each file.
    Capture([] { OUTData(2.0, 1, true); });
    const std::string zone =
        R"({"zones": 2, "variables": ["X", "Y", "Z", "PRESSURE1"],
            "zone_values": [{"PRESSURE1": [1, 2, 3, 4, 5]}, {"PRESSURE1": [1, 2, 3, 4, 5]}]})";
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / quad, zone), "");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / tri, zone), "");
}

TEST_F(TecplotDomain, SharedZonesCarryOnlyTheValues)
{
    AddProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"}, 5, {{}, {1, 2, 3, 4, 5}});
    COutput* out = DomainOutput(ProcessType::LIQUID_FLOW, {"PRESSURE1"});
    out->zone_share = true;
    Capture([] { OUTData(0.0, 0, true); });
    Capture([] { OUTData(1.0, 1, true); });
    const std::vector<std::string> lines = Lines(Read("m_domain_LIQUID_FLOW_quad.tec"));
    // The second zone has no VARIABLES line of its own: a Tecplot file
    // names its variables once.
    ASSERT_EQ(lines.size(), 9u + 9u);
    EXPECT_EQ(lines[11], "VARSHARELIST=([1-3]=1)");
    EXPECT_EQ(lines[12], "CONNECTIVITYSHAREZONE=1");
    EXPECT_EQ(lines[13], "1.000000000000e+00 ");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / "m_domain_LIQUID_FLOW_quad.tec",
                              R"({"zones": 2, "zone_values": [{}, {"PRESSURE1": [1, 2, 3, 4, 5]}]})"),
              "");
}

TEST_F(TecplotDomain, SaturationComplementOfMultiphaseFlow)
{
    CQVProcess* p = AddProcess(ProcessType::MULTI_PHASE_FLOW, {"SATURATION1", "SATURATION1"}, 5,
                               {{}, {0.3, 0.3, 0.3, 0.3, 0.3}});
    // With this type code the output adds a SATURATION2 column that no process stores, filled with
    // 1 - 0.3 = 0.7.
    p->type_code = 1212;
    DomainOutput(ProcessType::MULTI_PHASE_FLOW, {"SATURATION1"});
    Capture([] { OUTData(0.0, 0, true); });
    const std::vector<std::string> lines = Lines(Read("m_domain_MULTI_PHASE_FLOW_quad.tec"));
    EXPECT_EQ(lines[0], "VARIABLES  = \"X\",\"Y\",\"Z\", \"SATURATION1\", SATURATION2");
    EXPECT_EQ(lines[3],
              "0.000000000000e+00 0.000000000000e+00 0.000000000000e+00 3.000000000000e-01 "
              "7.000000000000e-01 ");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / "m_domain_MULTI_PHASE_FLOW_tri.tec",
                              R"({"variables": ["X", "Y", "Z", "SATURATION1", "SATURATION2"],
                                  "zone_values": [{"SATURATION2": [0.7, 0.7, 0.7, 0.7, 0.7]}]})"),
              "");
}

TEST_F(TecplotDomain, RichardsHeadFromPressureAndDensity)
{
    // Raising one node makes the elevation term visible in the head.
    mesh_->nodes[4]->z = 2.0;
    // The stored HEAD of 7 is a decoy: the file must show the head computed from PRESSURE1, which
    // is 3 at node 4.
    CQVProcess* p = AddProcess(ProcessType::RICHARDS_FLOW, {"PRESSURE1", "PRESSURE1", "HEAD"}, 5,
                               {{}, {0, 0, 0, 0, 9810}, {7, 7, 7, 7, 7}});
    p->type_code = 14;
    fluid_registry.push_back(new CFluidProperties);  // constant density 1000
    DomainOutput(ProcessType::RICHARDS_FLOW, {"HEAD"});
    Capture([] { OUTData(0.0, 0, true); });
    // p / (rho 9.81) + z = 9810 / 9810 + 2
    EXPECT_EQ(Lines(Read("m_domain_RICHARDS_FLOW_tri.tec"))[7],
              "2.000000000000e+00 0.000000000000e+00 2.000000000000e+00 3.000000000000e+00 ");
}

TEST_F(TecplotDomain, AmplifiedDisplacementMovesTheNodes)
{
    // Each displacement is listed twice, and the second list of each pair holds the values that
    // are written.
    AddProcess(ProcessType::DEFORMATION,
               {"DISPLACEMENT_X1", "DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Y1"}, 5,
               {{}, {0.01, 0.01, 0.01, 0.01, 0.01}, {}, {-0.02, -0.02, -0.02, -0.02, -0.02}});
    COutput* out = DomainOutput(ProcessType::DEFORMATION, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1"});
    out->amplifier = 100;
    Capture([] { OUTData(0.0, 0, true); });
    const std::vector<std::string> lines = Lines(Read("m_domain_DEFORMATION_quad.tec"));
    // x + 100 ux, y + 100 uy, z unchanged, then the two values.
    EXPECT_EQ(lines[4],
              "2.000000000000e+00 -2.000000000000e+00 0.000000000000e+00 1.000000000000e-02 "
              "-2.000000000000e-02 ");
}

TEST_F(TecplotDomain, ValuesWithoutProcessHaveNoColumn)
{
    AddProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"}, 5, {{}, {1, 2, 3, 4, 5}});
    // With no process type set, the file name has no process part. PRESSURE1 is still found, while
    // NOTHING gets neither a heading nor numbers, which keeps the columns in line.
    DomainOutput(ProcessType::INVALID_PROCESS, {"NOTHING", "PRESSURE1"});
    Capture([] { OUTData(0.0, 0, true); });
    const std::string file = "m_domain_quad.tec";
    EXPECT_EQ(Lines(Read(file))[0], "VARIABLES  = \"X\",\"Y\",\"Z\", \"PRESSURE1\"");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / file,
                              R"({"zone_values": [{"PRESSURE1": [1, 2, 3, 4, 5]}]})"),
              "");
    // A mass-transport output writes each component once per transport
    // process that carries it.
    AddProcess(ProcessType::MASS_TRANSPORT, {"C1", "C1"}, 5, {{}, {5, 4, 3, 2, 1}});
    // C9 is carried by no transport process and gets no column. The fluid value set below does not
    // show up in the file either.
    COutput* transport = DomainOutput(ProcessType::MASS_TRANSPORT, {"C1", "C9"});
    transport->fluid_value_names = {"DENSITY1"};
    Capture([] { OUTData(0.0, 0, true); });
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / "m_domain_MASS_TRANSPORT_tri.tec",
                              R"({"variables": ["X", "Y", "Z", "C1"],
                                  "zone_values": [{"C1": [5, 4, 3, 2, 1]}]})"),
              "");
}

TEST_F(TecplotDomain, ValuesOfOtherProcessesComeFromTheProcessThatHoldsThem)
{
    AddProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD", "HEAD"}, 5, {{}, {1, 2, 3, 4, 5}});
    AddProcess(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1", "TEMPERATURE1"}, 5,
               {{}, {10, 20, 30, 40, 50}});
    // The output belongs to the groundwater process, yet TEMPERATURE1 has to come from the heat
    // process. The different number ranges would reveal a mix-up.
    DomainOutput(ProcessType::GROUNDWATER_FLOW, {"HEAD", "TEMPERATURE1"});
    Capture([] { OUTData(0.0, 0, true); });
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / "m_domain_GROUNDWATER_FLOW_quad.tec",
                              R"({"variables": ["X", "Y", "Z", "HEAD", "TEMPERATURE1"],
                                  "zone_values": [{"HEAD": [1, 2, 3, 4, 5],
                                                   "TEMPERATURE1": [10, 20, 30, 40, 50]}]})"),
              "");
}

TEST_F(TecplotDomain, PconFilesHoldTheMeshOnly)
{
    COutput* out = DomainOutput(ProcessType::INVALID_PROCESS, {});
    // The names lead to PCON in the file name but add no columns, so the file holds coordinates
    // and connectivity.
    out->pcon_value_names = {"Ca", "Mg"};
    // An unmarked element is left out of the element count and the connectivity, but its type
    // still gets a file with all five nodes.
    mesh_->elements[1]->marked = false;
    Capture([] { OUTData(0.0, 0, true); });
    const std::string file = "m_domain_PCON_quad.tec";
    EXPECT_EQ(Lines(Read(file))[0], "VARIABLES  = \"X\",\"Y\",\"Z\"");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / file, R"({"zones": 1})"), "");
    // The triangle is not marked: its file has a zone without elements.
    EXPECT_EQ(Lines(Read("m_domain_PCON_tri.tec"))[1],
              "ZONE T=\"0.000000000000e+00s\", N=5, E=0, F=FEPOINT, ET=QUADRILATERAL");
}

TEST_F(TecplotDomain, ElementFile)
{
    CQVProcess* p = AddProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"}, 5);
    // The lists follow the names as for nodal values, with one number per element. The file shows
    // 1e-12 and 2e-12, the first list, whereas nodal outputs show the second.
    SetElementValues(p, {"PERMEABILITY", "PERMEABILITY"}, 2, {{1e-12, 2e-12}, {3e-12, 4e-12}});
    COutput* out = DomainOutput(ProcessType::LIQUID_FLOW, {"PRESSURE1"});
    // VELOCITY1_X stands for three columns, VX, VY and VZ, which come before the other values
    // whatever the order of the names. MISSING gets no column.
    out->element_value_names = {"PERMEABILITY", "VELOCITY1_X", "MISSING"};
    out->msh_type_name = "X";  // one character: not in the element file name
    Capture([] { OUTData(0.0, 0, true); });
    const std::vector<std::string> lines = Lines(Read("m_domain_ele_LIQUID_FLOW.tec"));
    // Two header lines and one row per element.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "VARIABLES = \"X\",\"Y\",\"Z\",\"VX\",\"VY\",\"VZ\",PERMEABILITY");
    EXPECT_EQ(lines[1], "ZONE T=\"0.000000000000e+00s\", I=2, F=POINT, C=BLACK");
    // The row is placed at the centre of the triangle: x = (1 + 2 + 1) / 3 and y = (0 + 0 + 1) /
    // 3. The velocities are 0 because none were set.
    EXPECT_EQ(lines[3],
              "1.333333333333e+00 3.333333333333e-01 0.000000000000e+00 0.000000000000e+00 "
              "0.000000000000e+00 0.000000000000e+00 2.000000000000e-12 ");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / "m_domain_ele_LIQUID_FLOW.tec",
                              R"({"zone_values": [{"PERMEABILITY": [1e-12, 2e-12]}]})"),
              "");
}
}  // namespace
