/*
 * Checks the profiles along a polyline, which hold a zone per output time and in it a row per node
 * with the distance from the start and the values, and the time series files kept beside them. The
 * fixture loads the polyline and the strip mesh; LinearHead supplies known values, Profile reads
 * one block, and Data runs the outputs for a time and step. Processes are added before Data
 * because the columns are found through them. The tests of the series and of the failures call the
 * COutput methods directly.
 */
#include <gtest/gtest.h>

#include "math/eqs_record.h"
#include "output/output.h"
#include "tests/output/output_fixture.h"
#include "tests/output/result_checker.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::CheckResultFile;
using trx::test::Lines;

// Two squares of side 0.5 x 1 along the x axis; the polyline runs along
// y = 0 through the nodes 0, 1, 2.
constexpr const char* kGeometry =
    "#POINTS\n"
    "0 0 0 0\n"
    "1 1 0 0\n"
    "#POLYLINE\n"
    " $NAME\n  PLY_1\n"
    " $POINTS\n  0\n  1\n"
    "#STOP\n";

class PolylineProfile : public trx::test::OutputTest
{
protected:
    void SetUp() override
    {
        ReadGeometry(kGeometry);
        mesh_ = AddTwoSquareStrip();
    }
    void TearDown() override
    {
        // Some tests let eqs point to a record on their own stack. That record no longer exists
        // here, so the pointer is dropped before the base class handles the processes.
        for (CQVProcess* p : process_registry)
            p->eqs = nullptr;
        OutputTest::TearDown();
    }

    // STEPS 1 makes each step an output step. The returned output can still be changed before Data
    // runs, as the stress test does with fluid_value_names.
    COutput* Profile(const std::string& type, const std::string& values,
                     const std::string& dat_type = "TECPLOT")
    {
        return ReadOutputs("#OUTPUT\n $NOD_VALUES\n" + values + " $GEO_TYPE\n  POLYLINE PLY_1\n" +
                           " $PCS_TYPE\n  " + type + "\n $DAT_TYPE\n  " + dat_type +
                           "\n $TIM_TYPE\n  STEPS 1\n#STOP\n");
    }

    // A groundwater process with the linear head h = 1 + 2 x.
    CQVProcess* LinearHead()
    {
        // The lists follow the names: the first HEAD is left empty, the second holds 1, 2, 3 at x
        // = 0, 0.5, 1 in both rows of nodes, and FLUX differs from zero on y = 0.
        return AddProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD", "HEAD", "FLUX"}, 6,
                          {{}, {1, 2, 3, 1, 2, 3}, {0.1, 0.2, 0.3, 0, 0, 0}});
    }

    CFEMesh* mesh_ = nullptr;
};

TEST_F(PolylineProfile, LinearHeadAlongThePolyline)
{
    LinearHead();
    Profile("GROUNDWATER_FLOW", "  HEAD\n");
    const CallResult r = Data(0, 0, true);
    EXPECT_NE(r.out.find("Data output: Polyline profile - PLY_1\n"), std::string::npos);
    Data(2.5, 1);
    // The name keeps t0 at step 1 as well, so both times end up as zones of one file.
    const std::string file = "m_ply_PLY_1_t0_GROUNDWATER_FLOW.tec";
    const std::vector<std::string> lines = Lines(Read(file));
    const std::vector<std::string> expected = {
        " TITLE = \"Profiles along polylines\"",
        " VARIABLES = \"DIST\" \"HEAD\" ",
        " ZONE T=\"TIME=0.000000000000e+00\"",
        "0.000000000000e+00 1.000000000000e+00 ",
        "5.000000000000e-01 2.000000000000e+00 ",
        "1.000000000000e+00 3.000000000000e+00 ",
        " ZONE T=\"TIME=2.500000000000e+00\"",
        "0.000000000000e+00 1.000000000000e+00 ",
        "5.000000000000e-01 2.000000000000e+00 ",
        "1.000000000000e+00 3.000000000000e+00 ",
    };
    EXPECT_EQ(lines, expected);  // the header once per file
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / file,
                              R"({"zones": 2, "variables": ["DIST", "HEAD"],
                                  "zone_values": [{"DIST": [0, 0.5, 1], "HEAD": [1, 2, 3]}]})"),
              "");
}

TEST_F(PolylineProfile, GnuplotDialect)
{
    LinearHead();
    Profile("GROUNDWATER_FLOW", "  HEAD\n", "GNUPLOT");
    const CallResult r = Data(0, 0, true);
    EXPECT_EQ(r.out.find("Polyline profile"), std::string::npos);
    const std::vector<std::string> lines = Lines(Read("m_ply_PLY_1_t0_GROUNDWATER_FLOW.tec"));
    // Two commented header lines and three nodes: the title is missing in this dialect, and the
    // console message of the Tecplot profile is not printed either.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "#  VARIABLES = \"DIST\" \"HEAD\" ");
    EXPECT_EQ(lines[1], "#  ZONE T=\"TIME=0.000000000000e+00\"");
}

TEST_F(PolylineProfile, InnerFluxColumnAndTimeSeries)
{
    CQVProcess* flow = LinearHead();
    EQSRecord eqs;
    eqs.b.assign(6, 0.0);
    // eqs is a plain pointer to the local record, with an entry in b for each of the six nodes
    // because the hook below writes at the node index.
    flow->eqs = &eqs;
    // The right-hand side around node n: n + 1, or -(n + 1) at odd nodes.
    SetProcessFluxHooks({nullptr, nullptr,
                         [](CQVProcess& pcs, MeshLib::CNode* node)
                         { pcs.eqs->b[node->index] = (node->index % 2 ? -1.0 : 1.0) * (node->index + 1); }});
    Profile("GROUNDWATER_FLOW", "  FLUX\n");
    Data(0, 0, true);
    const std::string series = "m_POLYLINE_PLY_1_TIM_GROUNDWATER_FLOW.tec";
    EXPECT_FALSE(Exists(series));  // all inner fluxes are 0 at step 0
    Data(1, 1);
    const std::vector<std::string> lines = Lines(Read("m_ply_PLY_1_t0_GROUNDWATER_FLOW.tec"));
    // FLUX is the stored nodal value; FLUX_INNER is an extra column filled from what the hook puts
    // into b.
    EXPECT_EQ(lines[1], " VARIABLES = \"DIST\" \"FLUX\" FLUX_INNER ");
    EXPECT_EQ(lines[3], "0.000000000000e+00 1.000000000000e-01 0.000000000000e+00 ");
    EXPECT_EQ(lines[8], "5.000000000000e-01 2.000000000000e-01 -2.000000000000e+00 ");
    // |1| + |-2| + |3|; the series has its header only when written at step 0.
    EXPECT_EQ(Read(series), "1.000000000000e+00 6.000000000000e+00\n");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / "m_ply_PLY_1_t0_GROUNDWATER_FLOW.tec",
                              R"({"zones": 2, "variables": ["DIST", "FLUX", "FLUX_INNER"],
                                  "zone_values": [{"FLUX_INNER": [0, 0, 0]},
                                                  {"FLUX_INNER": [1, -2, 3]}]})"),
              "");
}

TEST_F(PolylineProfile, TimeSeriesFiles)
{
    // No transport process exists in this test. The series methods get their numbers as arguments,
    // and the type serves for the file name.
    COutput* out = Profile("MASS_TRANSPORT", "  C1\n");
    const std::string file = "m_POLYLINE_PLY_1_TIM_MASS_TRANSPORT.tec";
    // The methods take time and step from these globals, which are set by hand because Data is not
    // called.
    current_time = 0.0;
    current_time_step = 0;
    out->TIMValue_TEC(4.0);
    EXPECT_EQ(Read(file), "VARIABLES = \"Time\",\"Value\"\nZONE T=PLY_1\n0.000000000000e+00 4.000000000000e+00\n");
    // With writing started and a step other than 0, the next call appends a row without a header.
    out->write_started = true;
    current_time = 2.0;
    current_time_step = 1;
    const double values[] = {1, 2};
    const std::string names[] = {"a", "b"};
    // The count stands for the length of both arrays, which are passed as bare pointers.
    out->TIMValues_TEC(values, names, 2);
    EXPECT_EQ(Lines(Read(file)).back(), "2.000000000000e+00 1.000000000000e+00 2.000000000000e+00");
    current_time_step = 0;  // a new series: truncated, with its own header
    out->TIMValues_TEC(values, names, 2);
    EXPECT_EQ(Lines(Read(file))[0], "VARIABLES = \"Time\",\"a\",\"b\"");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / file,
                              R"({"zones": 1, "variables": ["Time", "a", "b"],
                                  "zone_values": [{"a": [1], "b": [2]}]})"),
              "");
}

TEST_F(PolylineProfile, StressInvariantColumns)
{
    LinearHead();
    // Names and value lists match by position: STRESS_XX is -3, STRAIN_XX is 0.01 and the rest
    // stay 0. The trace is -3, so p = 1; the deviator is (-2, 1, 1), s:s = 6 and q = sqrt(1.5 x 6)
    // = 3.
    AddProcess(ProcessType::DEFORMATION,
               {"STRESS_XX", "STRESS_YY", "STRESS_ZZ", "STRESS_XY", "STRAIN_XX", "STRAIN_YY",
                "STRAIN_ZZ", "STRAIN_XY"},
               6, {std::vector<double>(6, -3.0), {}, {}, {}, std::vector<double>(6, 0.01)});
    // The block asks for HEAD of the groundwater process. The invariant columns appear because a
    // deformation process exists, and they stand between the nodal and the fluid values.
    COutput* out = Profile("GROUNDWATER_FLOW", "  HEAD\n");
    out->fluid_value_names = {"DENSITY1"};
    fluid_registry.push_back(new CFluidProperties);
    Data(0, 0, true);
    const std::vector<std::string> lines = Lines(Read("m_ply_PLY_1_t0_GROUNDWATER_FLOW.tec"));
    EXPECT_EQ(lines[1], " VARIABLES = \"DIST\" \"HEAD\"  p_(1st_Invariant)  "
                        "q_(2nd_Invariant)   Effective_Strain \"DENSITY1\" ");
    // p = -tr/3 = 1, q = sqrt(1.5 s:s) = 3, effective strain 0.01; a blank
    // keeps it apart from the fluid column.
    EXPECT_EQ(lines[3],
              "0.000000000000e+00 1.000000000000e+00 1.000000000000e+00 3.000000000000e+00  "
              "1.000000000000e-02 1.000000000000e+03 ");
}

TEST_F(PolylineProfile, MissingProcessOrPolyline)
{
    LinearHead();
    // NOTHING belongs to no process. It costs a console warning and gets no column, and HEAD is
    // still written.
    Profile("GROUNDWATER_FLOW", "  NOTHING\n  HEAD\n");
    const CallResult r = Data(0, 0, true);
    EXPECT_NE(r.out.find("Warning in COutput::NODWritePLYDataTEC - no PCS data\n"), std::string::npos);
    const std::string text = Read("m_ply_PLY_1_t0_GROUNDWATER_FLOW.tec");
    EXPECT_EQ(text.find("Warning"), std::string::npos);  // nothing of it in the file
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / "m_ply_PLY_1_t0_GROUNDWATER_FLOW.tec",
                              R"({"variables": ["DIST", "HEAD"]})"),
              "");

    // A profile that cannot be written ends the run naming it.
    COutput* no_mesh = output_registry[0];
    no_mesh->mesh = nullptr;
    // Called directly under Capture, since this call ends the run and the exit code is what is
    // checked.
    const CallResult m = Capture([&] { no_mesh->NODWritePLYDataTEC(1); });
    EXPECT_EQ(m.exit_code, 1);
    EXPECT_EQ(m.out, "Warning in COutput::NODWritePLYDataTEC - no MSH data\nError: the #OUTPUT block "
                     "of file \"" + (dir_.path() / "m.out").string() +
                     "\", line 1 asks for the profile along the polyline \"PLY_1\", which "
                     "cannot be written: it has no mesh\n");

    // An output built by hand keeps the default domain geometry, so there is no polyline to
    // follow. The first message goes to the error stream, the closing one to standard output.
    COutput domain(5);
    domain.node_value_names = {"HEAD"};
    const CallResult d = Capture([&] { domain.NODWritePLYDataTEC(0); });
    EXPECT_EQ(d.exit_code, 1);
    EXPECT_EQ(d.err, "COutput::NODWritePLYDataTEC geometric object is not a polyline\n");
    EXPECT_NE(d.out.find("which cannot be written: the geometry has no such polyline"),
              std::string::npos)
        << d.out;
}
}  // namespace
