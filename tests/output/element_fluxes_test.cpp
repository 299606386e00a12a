#include <gtest/gtest.h>

#include "output/output.h"
#include "tests/output/output_fixture.h"
#include "tests/output/result_checker.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::CheckResultFile;
using trx::test::Lines;

// The polyline runs from (0, 0) to (1, 0), along the bottom of the strip, so it covers one edge of
// length 0.5 from each square.
constexpr const char* kGeometry =
    "#POINTS\n"
    "0 0 0 0 $NAME P0\n"
    "1 1 0 0\n"
    "#POLYLINE\n $NAME\n  PLY_1\n $POINTS\n  0\n  1\n"
    "#STOP\n";

// What the flux hooks were asked; the sums they hand back.
int flux_calls = 0;

// The mesh is shared by the processes of a test, so edge marks or a mesh name set through one
// process are seen by the others.
class ElementFluxes : public trx::test::OutputTest
{
protected:
    void SetUp() override
    {
        // The hooks capture nothing and count in a variable that outlives the fixture, so a count
        // left by an earlier test would otherwise carry over.
        flux_calls = 0;
        ReadGeometry(kGeometry);
        mesh_ = AddTwoSquareStrip();
        // The flux sums leave only the edges on the polyline marked, as the
        // process's element fluxes do.
        SetProcessFluxHooks(
            {[](CQVProcess& pcs, const GEOLIB::Polyline&, double* out)
             {
                 ++flux_calls;
                 // Each edge's mark is overwritten, not just added to, so marks from before the
                 // call do not survive; only edges with both ends at y = 0 stay marked.
                 for (MeshLib::CEdge* edge : pcs.mesh->edges)
                     edge->marked = edge->GetNode(0)->y == 0.0 && edge->GetNode(1)->y == 0.0;
                 out[0] = 2.5;
                 out[1] = -1.5;
             },
             [](CQVProcess&, const GEOLIB::Polyline&, const std::string&, double* out)
             {
                 ++flux_calls;
                 // Five different values, 1 to 5, make a swapped or dropped column show up in the
                 // mass transport series.
                 for (int i = 0; i < 5; ++i)
                     out[i] = i + 1.0;
             },
             nullptr});
    }

    // Call it after SetUp has made the mesh. Each pair holds the values of the left and right
    // square, so FLUX_Z is 11 at x = 0.25 and 12 at x = 0.75. With element_values false the
    // process has neither velocities nor fluxes, which the failure tests rely on.
    CQVProcess* Process(ProcessType type, bool element_values = true)
    {
        CQVProcess* p = AddProcess(type, {"HEAD", "HEAD"}, 6);
        p->mesh = mesh_;
        if (element_values)
            SetElementValues(p, {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z", "FLUX_X", "FLUX_Y", "FLUX_Z"},
                             2, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}});
        return p;
    }

    // Requests add up over calls, so one Data call can serve several. Only VELOCITY1_X is asked
    // for, yet the element file is expected to carry all six velocity and flux columns.
    COutput* Read(const std::string& type, const std::string& geometry = "POLYLINE PLY_1")
    {
        return ReadOutputs("#OUTPUT\n $ELE_VALUES\n  VELOCITY1_X\n $GEO_TYPE\n  " + geometry +
                           "\n $PCS_TYPE\n  " + type + "\n $DAT_TYPE\n  TECPLOT\n#STOP\n");
    }

    CFEMesh* mesh_ = nullptr;
};

TEST_F(ElementFluxes, GroundwaterElementFileAndSeries)
{
    // The process's own flux sum: |v . n| L across the two bottom edges of
    // length 0.5, with v_y = 3 and 4 in the two squares.
    SetProcessFluxHooks(DefaultProcessFluxes());
    Process(ProcessType::GROUNDWATER_FLOW);
    Read("GROUNDWATER_FLOW");
    Data(0, 0, true);
    Data(1, 1, true);
    const std::vector<std::string> lines = Lines(trx::test::ReadFile(dir_.path() / "m_POLYLINE_PLY_1_ELE_GROUNDWATER_FLOW.tec"));
    // One header, then for each of the two Data calls a zone line and two points: 1 + 2 * 3 = 7.
    // The second call appends and does not repeat the header.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0],
              "VARIABLES = \"X\",\"Y\",\"Z\",\"VELOCITY1_X\",\"VELOCITY1_Y\",\"VELOCITY1_Z\","
              "\"FLUX_X\",\"FLUX_Y\",\"FLUX_Z\"");
    EXPECT_EQ(lines[1], "ZONE T=\"0.000000000000e+00s\", I=2, F=POINT");
    // The midpoint of the marked edge, the element velocities and fluxes.
    EXPECT_EQ(lines[2],
              "2.500000000000e-01 0.000000000000e+00 0.000000000000e+00 1.000000000000e+00 "
              "3.000000000000e+00 5.000000000000e+00 7.000000000000e+00 9.000000000000e+00 "
              "1.100000000000e+01");
    EXPECT_EQ(lines[4], "ZONE T=\"1.000000000000e+00s\", I=2, F=POINT");
    EXPECT_EQ(CheckResultFile("tecplot", dir_.path() / "m_POLYLINE_PLY_1_ELE_GROUNDWATER_FLOW.tec",
                              R"({"zones": 2, "zone_values": [{"X": [0.25, 0.75], "FLUX_Z": [11, 12]}]})"),
              "");
    // 3 * 0.5 + 4 * 0.5 = 3.5, the same at both times because the element values do not change
    // between the calls.
    EXPECT_EQ(trx::test::ReadFile(dir_.path() / "m_POLYLINE_PLY_1_TIM_GROUNDWATER_FLOW.tec"),
              "VARIABLES = \"Time\",\"Value\"\nZONE T=PLY_1\n"
              "0.000000000000e+00 3.500000000000e+00\n1.000000000000e+00 3.500000000000e+00\n");
    // Every element, node and edge is marked again.
    for (const MeshLib::CEdge* edge : mesh_->edges)
        EXPECT_TRUE(edge->marked);
}

TEST_F(ElementFluxes, SeriesByProcessType)
{
    Process(ProcessType::MASS_TRANSPORT);
    Process(ProcessType::MULTI_PHASE_FLOW);
    Process(ProcessType::LIQUID_FLOW);
    Read("MASS_TRANSPORT");
    Read("MULTI_PHASE_FLOW");
    Read("LIQUID_FLOW");
    Data(0, 0, true);
    // Three requests give three hook calls, although LIQUID_FLOW is expected to leave neither a
    // series nor an element file.
    EXPECT_EQ(flux_calls, 3);
    EXPECT_EQ(trx::test::ReadFile(dir_.path() / "m_POLYLINE_PLY_1_TIM_MASS_TRANSPORT.tec"),
              "VARIABLES = \"Time\",\"AdvectiveMassFlux\",\"DispersiveMassFlux\",\"DiffusiveMassFlux\","
              "\"TotalMassFlux\",\"TotalMass_sum\"\n"
              "ZONE T=PLY_1\n"
              "0.000000000000e+00 1.000000000000e+00 2.000000000000e+00 3.000000000000e+00 "
              "4.000000000000e+00 5.000000000000e+00\n");
    EXPECT_EQ(Lines(trx::test::ReadFile(dir_.path() / "m_POLYLINE_PLY_1_TIM_MULTI_PHASE_FLOW.tec"))[0],
              "VARIABLES = \"Time\",\"q_Phase1\",\"q_Phase2\"");
    EXPECT_FALSE(Exists("m_POLYLINE_PLY_1_TIM_LIQUID_FLOW.tec"));
    EXPECT_FALSE(Exists("m_POLYLINE_PLY_1_ELE_LIQUID_FLOW.tec"));
}

TEST_F(ElementFluxes, SkippedProcesses)
{
    Process(ProcessType::GROUNDWATER_FLOW);
    Process(ProcessType::HEAT_TRANSPORT);
    AddProcess(ProcessType::DEFORMATION,
               {"STRESS_XX", "STRESS_YY", "STRESS_ZZ", "STRESS_XY", "STRAIN_XX", "STRAIN_YY",
                "STRAIN_ZZ", "STRAIN_XY"},
               6)
        ->mesh = mesh_;
    Read("HEAT_TRANSPORT");
    Read("DEFORMATION");
    Read("GROUNDWATER_FLOW", "POINT P0");
    // With this mesh name even the polyline request for GROUNDWATER_FLOW must not reach the hooks,
    // which keeps the count at 0.
    mesh_->pcs_type_name = "GROUNDWATER_FLOW_REGIONAL";
    Read("GROUNDWATER_FLOW");
    const CallResult r = Data(0, 0, true);
    EXPECT_EQ(flux_calls, 0);
    EXPECT_EQ(r.out.find("no GEO type data"), std::string::npos);  // the REGIONAL mesh goes first
    // Restoring the name lets the POINT request get as far as the geometry check, whose warning
    // was absent in the first call.
    mesh_->pcs_type_name = "GROUNDWATER_FLOW";
    const CallResult p = Data(1, 1, true);
    EXPECT_NE(p.out.find("Warning in COutput::CalcELEFluxes(): no GEO type data\n"), std::string::npos);
}

TEST_F(ElementFluxes, MissingFluxValuesEndTheRun)
{
    Process(ProcessType::GROUNDWATER_FLOW, false);
    Read("GROUNDWATER_FLOW");
    const CallResult r = Data(0, 0, true);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Fatal error in CQVProcess::CalcELEFluxes(CGLPolyline*m_ply) - abort"),
              std::string::npos);
}
TEST_F(ElementFluxes, MissingVelocitiesEndTheFluxSums)
{
    // The process's own sums need the element velocities of the flow
    // process: a groundwater process without them, and a transport process
    // whose velocities would come from it.
    SetProcessFluxHooks(DefaultProcessFluxes());
    Process(ProcessType::GROUNDWATER_FLOW, false);
    Process(ProcessType::MASS_TRANSPORT, false);
    for (const char* type : {"GROUNDWATER_FLOW", "MASS_TRANSPORT"})
    {
        // Drops the request of the previous pass; otherwise GROUNDWATER_FLOW could end the second
        // pass before MASS_TRANSPORT is tried.
        OUTDelete();
        Read(type);
        const CallResult r = Data(0, 0, true);
        EXPECT_EQ(r.exit_code, 1) << type;
        EXPECT_NE(r.out.find("0 -2Velocity output is not specified\n"), std::string::npos) << type;
    }
}
}  // namespace
