/*
 * Checks the time curves written for point outputs: a call of Data adds a row with the time and
 * the values at the mesh node nearest to the named point. The fixture loads two points and a strip
 * of six nodes; a test then adds processes, reads its #OUTPUT blocks and calls Data with a time
 * and a step number. Step 0 starts the files and later steps append to them.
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

// P1 lies on no node. The nearest is node 4 at (0.5, 1), 0.1 away in x and y; POINT3 coincides
// with node 2 at (1, 0).
constexpr const char* kGeometry =
    "#POINTS\n"
    "0 0.4 0.9 0 $NAME P1\n"
    "1 1 0 0 $NAME POINT3\n"
    "#STOP\n";

class PointCurves : public trx::test::OutputTest
{
protected:
    void SetUp() override
    {
        ReadGeometry(kGeometry);
        mesh_ = AddTwoSquareStrip();
    }
    void TearDown() override
    {
        // eqs may point to a record local to the test body, which is gone by now, so it is cleared
        // before the base class tears the processes down.
        for (CQVProcess* p : process_registry)
            p->eqs = nullptr;
        OutputTest::TearDown();
    }

    // Leaves out #STOP so that blocks can be joined; the caller adds it once at the end. values is
    // empty or a set of indented lines, each with its line break.
    static std::string Block(const std::string& point, const std::string& type,
                             const std::string& values, const std::string& dat_type = "TECPLOT")
    {
        return "#OUTPUT\n $NOD_VALUES\n" + values + " $GEO_TYPE\n  POINT " + point +
               "\n $PCS_TYPE\n  " + type + "\n $DAT_TYPE\n  " + dat_type + "\n";
    }

    CFEMesh* mesh_ = nullptr;
};

TEST_F(PointCurves, NearestNodeAtEveryCall)
{
    // HEAD is listed twice and the first column stays empty; the curves show the second one, where
    // node 4 holds 5 and node 2 holds 3.
    AddProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD", "HEAD"}, 6, {{}, {1, 2, 3, 4, 5, 6}});
    ReadOutputs(Block("P1", "GROUNDWATER_FLOW", "  HEAD\n") + Block("POINT3", "GROUNDWATER_FLOW", "  HEAD\n") +
                "#STOP\n");
    const CallResult r = Data(0, 0, true);
    EXPECT_NE(r.out.find("Data output: Breakthrough curves - P1\n"), std::string::npos);
    // Node 4, column 1: the next row has to show 50, so the value is fetched anew at each call.
    process_registry[0]->SetNodeValueAt(4, 1, 50.0);
    Data(1.5, 1);  // not an output step: the curves are written anyway
    EXPECT_EQ(Read("m_time_P1_GROUNDWATER_FLOW.tec"),
              " TITLE = \"Time curves in points\"\n"
              " VARIABLES = \"TIME \"  \"HEAD\" \n"
              " ZONE T=\"POINT=POINTP1\"\n"
              "0.000000000000e+00 5.000000000000e+00 \n"
              "1.500000000000e+00 5.000000000000e+01 \n");
    // P1 gets the prefix POINT in its zone title, while a name that already begins with it does
    // not get it twice.
    EXPECT_EQ(Lines(Read("m_time_POINT3_GROUNDWATER_FLOW.tec"))[2], " ZONE T=\"POINT=POINT3\"");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / "m_time_P1_GROUNDWATER_FLOW.tec",
                              R"({"zones": 1, "variables": ["TIME ", "HEAD"],
                                  "zone_values": [{"TIME ": [0, 1.5], "HEAD": [5, 50]}]})"),
              "");
}

TEST_F(PointCurves, ParticlesTransportAndGnuplot)
{
    mesh_->particle_tracker = std::make_unique<MeshLib::ParticleTracker>();
    // The count comes from the tracker of the mesh and not from a nodal value, so the RANDOM_WALK
    // block names no values.
    mesh_->particle_tracker->leaving_particles = 7;
    AddProcess(ProcessType::RANDOM_WALK, {"PARTICLES"}, 6);
    AddProcess(ProcessType::MASS_TRANSPORT, {"C1", "C1"}, 6, {{}, {0, 0, 0, 0, 0.25, 0}});
    // With GNUPLOT the title is left out and the two other header lines begin with #, though the
    // file keeps its .tec ending.
    ReadOutputs(Block("P1", "RANDOM_WALK", "") + Block("P1", "MASS_TRANSPORT", "  C1\n  C2\n", "GNUPLOT") +
                "#STOP\n");
    Data(0, 0, true);
    EXPECT_EQ(Read("m_time_P1_RANDOM_WALK.tec"),
              " TITLE = \"Time curves in points\"\n"
              " VARIABLES = \"TIME \" leavingParticles \n"
              " ZONE T=\"POINT=POINTP1\"\n"
              "0.000000000000e+00 7 \n");
    // C2 has no transport process: no column.
    EXPECT_EQ(Read("m_time_P1_MASS_TRANSPORT.tec"),
              "#  VARIABLES = \"TIME \"  \"C1\" \n"
              "#  ZONE T=\"POINT=POINTP1\"\n"
              "0.000000000000e+00 2.500000000000e-01 \n");
}

TEST_F(PointCurves, InnerFluxAtEveryStep)
{
    CQVProcess* flow = AddProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD", "HEAD", "FLUX"}, 6);
    EQSRecord eqs;
    // The hook writes to b at the node index, so b needs an entry for each of the six nodes.
    eqs.b.assign(6, 0.0);
    flow->eqs = &eqs;
    SetProcessFluxHooks({nullptr, nullptr,
                         [](CQVProcess& pcs, MeshLib::CNode* node) { pcs.eqs->b[node->index] = -4.0; }});
    // The FLUX column shows what the hook left in b at node 4, -4, and not the stored nodal
    // values, which were given no numbers.
    ReadOutputs(Block("P1", "GROUNDWATER_FLOW", "  FLUX\n") + "#STOP\n");
    Data(0, 0, true);
    EXPECT_EQ(Lines(Read("m_time_P1_GROUNDWATER_FLOW.tec"))[3],
              "0.000000000000e+00 -4.000000000000e+00 ");
}

TEST_F(PointCurves, CombinedPointsShareOneFileBesideTheModel)
{
    AddProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD", "HEAD"}, 6, {{}, {1, 2, 3, 4, 5, 6}});
    {
        // The inner scope closes the stream, so the old text is on disk before the outputs run.
        std::ofstream stale(dir_.path() / "GROUNDWATER_FLOW_time_POINTS");
        stale << "left by an earlier run\n";
    }
    ReadOutputs(Block("P1", "GROUNDWATER_FLOW", "  HEAD\n", "COMBINE_POINTS") +
                Block("POINT3", "GROUNDWATER_FLOW", "  HEAD\n", "COMBINE_POINTS") + "#STOP\n");
    Data(0, 0, true);
    // The call at step 0 removes the old file and writes no rows; from step 1 on both points
    // append to the shared file in the order of their blocks.
    EXPECT_FALSE(Exists("GROUNDWATER_FLOW_time_POINTS"));
    Data(2, 1);
    EXPECT_EQ(Read("GROUNDWATER_FLOW_time_POINTS"),
              "P1 time 2.000000000000e+00 HEAD 5.000000000000e+00 \n"
              "POINT3 time 2.000000000000e+00 HEAD 3.000000000000e+00 \n");
}
}  // namespace
