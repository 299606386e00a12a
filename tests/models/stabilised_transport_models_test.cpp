// Whole-program runs of a step front of tracer advected through a column at
// the grid Peclet number 10 and the Courant number 0.5, where the Galerkin
// scheme oscillates: with flux-corrected transport every value of every step
// stays within [0, 1] and the front keeps its place; SUPG weighting lowers the
// largest overshoot of the Galerkin scheme. In all three the tracer mass
// changes from step to step by what the advection carries across the two
// ends and nothing more.
//
// The column: [0, 1] m of 100 line elements (h = 0.01 m), steady groundwater
// flow with the Darcy flux q = 1e-4 m/s (heads 1 and 0 m, conductivity 1e-4
// m/s), porosity 0.25: pore velocity v = 4e-4 m/s. Longitudinal dispersivity
// 1e-3 m: D = 4e-7 m2/s and v h / D = 10. Steps of 12.5 s: v dt / h = 0.5.
// The tracer starts at 1 on [0, 0.2] m and 0 beyond; no condition holds it,
// so the inflow carries q c(0) into the column and the outflow q c(1) out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"

namespace trx::test
{
namespace
{
constexpr int kElements = 100;
constexpr double kLength = 1.0;
constexpr double kDarcyFlux = 1e-4;
constexpr double kPorosity = 0.25;
constexpr double kPoreVelocity = kDarcyFlux / kPorosity;
constexpr double kElementSize = kLength / kElements;
constexpr double kDispersivity = kElementSize / 10.0;         // grid Peclet number 10
constexpr double kStep = 0.5 * kElementSize / kPoreVelocity;  // Courant number 0.5
constexpr int kSteps = 80;
// The initial front: the nodal values step from 1 at 0.2 m to 0 at 0.21 m.
constexpr double kFrontStart = 0.205;

// The column with the transport's numerics lines (after its linear solver
// and non-linear iteration); the tracer at every step.
ModelFiles StepFront(const std::vector<std::string>& transport_numerics)
{
    const std::string flow = "GROUNDWATER_FLOW";
    const std::string transport = "MASS_TRANSPORT";
    std::vector<std::string> numerics = {"$PCS_TYPE",
                                         " " + transport,
                                         "$LINEAR_SOLVER",
                                         " 2 1 1.0e-14 1000 1.0 1 2",
                                         "$NON_LINEAR_ITERATIONS",
                                         " PICARD LMAX 1 0.0 10.0"};
    numerics.insert(numerics.end(), transport_numerics.begin(), transport_numerics.end());
    return {
        {".pcs", SteadyFlowAndTransport()},
        {".mcp", TracerComponent()},
        {".msh", LineMesh(kElements, kLength)},
        {".gli", "#POINTS\n0 0.0 0.0 0.0 $NAME LEFT\n1 0.2 0.0 0.0\n2 " + Number(kLength) +
                     " 0.0 0.0 $NAME RIGHT\n#POLYLINE\n $NAME\n  BLOCK\n $EPSILON\n  1e-6\n"
                     " $POINTS\n  0\n  1\n#STOP\n"},
        {".bc", Condition("#BOUNDARY_CONDITION", flow, "HEAD", "POINT LEFT", 1.0) +
                    Condition("#BOUNDARY_CONDITION", flow, "HEAD", "POINT RIGHT", 0.0) + "#STOP\n"},
        {".ic", Condition("#INITIAL_CONDITION", flow, "HEAD", "DOMAIN", 0.0) +
                    Condition("#INITIAL_CONDITION", transport, "Tracer", "DOMAIN", 0.0) +
                    Condition("#INITIAL_CONDITION", transport, "Tracer", "POLYLINE BLOCK", 1.0) +
                    "#STOP\n"},
        {".mmp", Block("#MEDIUM_PROPERTIES",
                       {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                        " 1 " + Number(kPorosity), "$STORAGE", " 1 0.0", "$TORTUOSITY", " 1 1.0",
                        "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-4", "$MASS_DISPERSION",
                        " 1 " + Number(kDispersivity) + " 0.0"}) +
                     "#STOP\n"},
        {".mfp", kWater},
        {".num", Numerics(flow) + Block("#NUMERICS", numerics) + "#STOP\n"},
        {".tim", TimeSteps(flow, kSteps, kSteps * kStep) +
                     TimeSteps(transport, kSteps, kSteps * kStep) + "#STOP\n"},
        {".out",
         Block("#OUTPUT", {"$NOD_VALUES", " Tracer", "$GEO_TYPE", " DOMAIN", "$PCS_TYPE",
                           " " + transport, "$TIM_TYPE", " STEPS 1", "$DAT_TYPE", " TECPLOT"}) +
             "#STOP\n"}};
}

// The tracer of every step (the initial state first) after a normal end.
std::vector<ResultZone> RunStepFront(const std::vector<std::string>& transport_numerics)
{
    const ModelRun run("front", StepFront(transport_numerics));
    ExpectNormalEnd(run.result);
    return ReadTecplotDomain(run.File("front_domain_MASS_TRANSPORT_line.tec"), "Tracer");
}

// What every run shares: all steps written, and from step to step the mass
// porosity x integral of c changes by dt q (c(0) - c(1)) of the new step
// (the implicit steps take the ends' new values), to rounding.
void ExpectStepsAndMassBalance(const std::vector<ResultZone>& zones)
{
    ASSERT_EQ(zones.size(), static_cast<std::size_t>(kSteps + 1));
    for (std::size_t s = 1; s < zones.size(); ++s)
    {
        const ResultZone& now = zones[s];
        ASSERT_EQ(now.nodes.size(), static_cast<std::size_t>(kElements + 1));
        const double change = LineIntegral(now, kPorosity) - LineIntegral(zones[s - 1], kPorosity);
        const double carried =
            kStep * kDarcyFlux * (now.nodes.front().value - now.nodes.back().value);
        EXPECT_NEAR(change, carried, 1e-13) << "step " << s;
    }
    // The nodal profile holds the tracer of [0, 0.205] m at the start.
    EXPECT_NEAR(LineIntegral(zones.front(), kPorosity), kFrontStart * kPorosity, 1e-15);
}

// The largest amount by which a value of any step leaves [0, 1].
double LargestExcursion(const std::vector<ResultZone>& zones)
{
    double excursion = 0.0;
    for (const ResultZone& zone : zones)
        for (const NodeValue& node : zone.nodes)
            excursion = std::max({excursion, node.value - 1.0, -node.value});
    return excursion;
}

// Where the profile falls through 0.5, from the outlet upstream.
double FrontPosition(const ResultZone& zone)
{
    for (std::size_t i = zone.nodes.size() - 1; i > 0; --i)
    {
        const NodeValue& a = zone.nodes[i - 1];
        const NodeValue& b = zone.nodes[i];
        if (a.value >= 0.5 && b.value < 0.5)
            return a.x + (b.x - a.x) * (a.value - 0.5) / (a.value - b.value);
    }
    return -1.0;
}

TEST(StabilisedTransportModels, FluxCorrectedFrontStaysBoundedInPlaceAndConservesMass)
{
    const std::vector<ResultZone> zones = RunStepFront({"$FEM_FCT", " 1 0"});
    ExpectStepsAndMassBalance(zones);
    const double excursion = LargestExcursion(zones);
    testing::Test::RecordProperty("fct_excursion", Number(excursion));
    EXPECT_LE(excursion, 1e-10);
    double front_error = 0.0;
    for (std::size_t s = 0; s < zones.size(); s += 10)
    {
        const double exact = kFrontStart + kPoreVelocity * zones[s].time;
        EXPECT_NEAR(FrontPosition(zones[s]), exact, 2.0 * kElementSize) << "step " << s;
        front_error = std::max(front_error, std::fabs(FrontPosition(zones[s]) - exact));
    }
    testing::Test::RecordProperty("fct_front_error_m", Number(front_error));
}

TEST(StabilisedTransportModels, SupgLowersTheGalerkinOvershootAndConservesMass)
{
    const std::vector<ResultZone> galerkin = RunStepFront({});
    ExpectStepsAndMassBalance(galerkin);
    const std::vector<ResultZone> supg = RunStepFront({"$ELE_SUPG", " 1 0 0"});
    ExpectStepsAndMassBalance(supg);
    ASSERT_FALSE(supg.empty());
    const double plain = LargestExcursion(galerkin);
    const double stabilised = LargestExcursion(supg);
    testing::Test::RecordProperty("galerkin_excursion", Number(plain));
    testing::Test::RecordProperty("supg_excursion", Number(stabilised));
    // The Galerkin scheme oscillates at this Peclet number.
    EXPECT_GT(plain, 0.01);
    EXPECT_LT(stabilised, 0.5 * plain);
    const double exact = kFrontStart + kPoreVelocity * supg.back().time;
    EXPECT_NEAR(FrontPosition(supg.back()), exact, 2.0 * kElementSize);
    testing::Test::RecordProperty("supg_front_error_m",
                                  Number(std::fabs(FrontPosition(supg.back()) - exact)));
}
}  // namespace
}  // namespace trx::test
