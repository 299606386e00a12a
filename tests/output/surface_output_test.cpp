/*
 * Checks the two kinds of surface output: with $DIS_TYPE AVERAGE a time curve of one averaged row
 * per call, otherwise a profile file with the nodes on the surface. The fixture loads a surface
 * that encloses the lower three nodes of the strip mesh. Flow supplies head and flux there, and
 * the flux values serve as weights of the averages. Processes and blocks are set up before Data
 * runs the outputs.
 */
#include <gtest/gtest.h>

#include "output/output.h"
#include "tests/output/output_fixture.h"
#include "tests/output/result_checker.h"

namespace
{
using trx::test::CallResult;
using trx::test::CheckResultFile;
using trx::test::Lines;

// S1: a thin rectangle around the nodes 0, 1, 2 on y = 0.
constexpr const char* kGeometry =
    "#POINTS\n"
    "0 -0.1 -0.1 0\n"
    "1 1.1 -0.1 0\n"
    "2 1.1 0.1 0\n"
    "3 -0.1 0.1 0\n"
    "#POLYLINE\n $NAME\n  RING\n $POINTS\n  0\n  1\n  2\n  3\n  0\n"
    "#SURFACE\n $NAME\n  S1\n $POLYLINES\n  RING\n"
    "#STOP\n";

class SurfaceOutput : public trx::test::OutputTest
{
protected:
    void SetUp() override
    {
        ReadGeometry(kGeometry);
        AddTwoSquareStrip();
    }

    // Without a type the $PCS_TYPE lines are left out entirely. extra carries further keywords and
    // has to end with a line break; the caller adds #STOP.
    static std::string Block(const std::string& type, const std::string& values,
                             const std::string& extra = "")
    {
        return "#OUTPUT\n $NOD_VALUES\n" + values + " $GEO_TYPE\n  SURFACE S1\n" +
               (type.empty() ? "" : " $PCS_TYPE\n  " + type + "\n") + extra;
    }

    // flux has a value for each of the six nodes, but nodes 3 to 5 at y = 1 lie outside S1 and
    // must not affect a result.
    CQVProcess* Flow(std::vector<double> flux)
    {
        return AddProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD", "HEAD", "FLUX"}, 6,
                          {{}, {10, 20, 30, 0, 0, 0}, std::move(flux)});
    }
};

TEST_F(SurfaceOutput, FluxWeightedAverages)
{
    // The negative flux at node 2 tells absolute weights from signed ones: signed weights would
    // give (10 + 40 - 30) / 2 = 10 for the head instead of 20.
    Flow({1, 2, -1, 0, 0, 0});
    ReadOutputs(Block("GROUNDWATER_FLOW", "  HEAD\n  FLUX\n", " $DIS_TYPE\n  AVERAGE\n") + "#STOP\n");
    const CallResult r = Data(0, 0, true);
    EXPECT_NE(r.out.find("Data output: Surface profile\n"), std::string::npos);
    // (10 |1| + 20 |2| + 30 |-1|) / 4 = 20 and (1 + 4 - 1) / 4 = 1.
    EXPECT_EQ(Read("m_TBC_SURFACE_S1.tec"),
              " TITLE = \"Time curve at surface\"\n"
              " VARIABLES = Time HEAD FLUX \n"
              " ZONE T=\"SFC=S1\"\n"
              "0.000000000000e+00 2.000000000000e+01 1.000000000000e+00 \n");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / "m_TBC_SURFACE_S1.tec",
                              R"({"variables": ["Time", "HEAD", "FLUX"],
                                  "zone_values": [{"HEAD": [20], "FLUX": [1]}]})"),
              "");
}

TEST_F(SurfaceOutput, ZeroFluxGivesThePlainMean)
{
    // The weights add up to 0, which cannot be divided by, so the mean is (10 + 20 + 30) / 3 = 20.
    Flow({0, 0, 0, 0, 0, 0});
    ReadOutputs(Block("GROUNDWATER_FLOW", "  HEAD\n", " $DIS_TYPE\n  AVERAGE\n") + "#STOP\n");
    const CallResult r = Data(0, 0, true);
    EXPECT_NE(r.out.find("Warning in COutput::NODWriteSFCAverageDataTEC - no flux through surface "
                         "S1: plain mean written\n"),
              std::string::npos);
    EXPECT_EQ(Lines(Read("m_TBC_SURFACE_S1.tec"))[3], "0.000000000000e+00 2.000000000000e+01 ");
}

TEST_F(SurfaceOutput, TransportValuesWithoutAProcessOfTheOutput)
{
    // The block names no process: C1 is found in the transport process, while the weights still
    // come from the FLUX of the groundwater process.
    Flow({1, 1, 2, 0, 0, 0});
    AddProcess(ProcessType::MASS_TRANSPORT, {"C1", "C1"}, 6, {{}, {4, 8, 2, 0, 0, 0}});
    ReadOutputs(Block("", "  C1\n", " $DIS_TYPE\n  AVERAGE\n") + "#STOP\n");
    Data(0, 0, true);
    // (4 + 8 + 2 x 2) / 4 = 4
    EXPECT_EQ(Lines(Read("m_TBC_SURFACE_S1.tec"))[3], "0.000000000000e+00 4.000000000000e+00 ");
}

TEST_F(SurfaceOutput, ProfilesByStepNumber)
{
    Flow({1, 2, 3, 0, 0, 0});
    ReadOutputs(Block("GROUNDWATER_FLOW", "  HEAD\n", " $TIM_TYPE\n  STEPS 10\n") + "#STOP\n");
    // A surface that the older geometry does not hold.
    COutput* missing = AddOutput(ProcessType::GROUNDWATER_FLOW);
    // Set up field by field and not read from m.out, so the unknown name first matters when the
    // profile is written.
    missing->setGeometryType(GeoType::SURFACE);
    missing->geo_name = "NOPE";
    missing->node_value_names = {"HEAD"};
    missing->mesh = mesh_registry[0];
    Data(0, 0, true);
    // Step 10 is the first multiple of the interval after 0, and the step number goes into the
    // file name, so this profile gets a file of its own.
    Data(7, 10);
    const std::string expected_head =
        " TITLE = \"Profile at surface\"\n"
        " VARIABLES = \"X\",\"Y\",\"Z\",HEAD,\n";
    EXPECT_EQ(Read("m_sfc_S1_t10.tec"),
              expected_head + " ZONE T=\"TIME=7.000000000000e+00\"\n"
                              "0.000000000000e+00 0.000000000000e+00 0.000000000000e+00 1.000000000000e+01 \n"
                              "5.000000000000e-01 0.000000000000e+00 0.000000000000e+00 2.000000000000e+01 \n"
                              "1.000000000000e+00 0.000000000000e+00 0.000000000000e+00 3.000000000000e+01 \n");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / "m_sfc_S1_t10.tec",
                              R"({"variables": ["X", "Y", "Z", "HEAD"],
                                  "zone_values": [{"HEAD": [10, 20, 30]}]})"),
              "");
    // The run goes on with a missing surface: the message stands in the result file, after the
    // header and the zone line, in place of the node rows.
    EXPECT_EQ(Read("m_sfc_NOPE_t0.tec"),
              expected_head + " ZONE T=\"TIME=0.000000000000e+00\"\n"
                              "Error in NODWritePLYDataTEC: polyline NOPE not found\n");
}
}  // namespace
