// Whole-program runs of Richards flow in a column of van Genuchten retention
// and Mualem relative permeability (entry pressure 1e4 Pa, m = 0.5, residual
// saturation 0.1), porosity 0.4, no storage, starting at -2e4 Pa.
//
// Infiltration, solved once with Picard iterations and once with Newton
// iterations whose Jacobian carries the numerical derivatives of the
// relative permeability: both reach the same pressures, and Newton needs
// fewer non-linear iterations. The column: z in [0, 1] m of 40 line elements
// (vertical: gravity acts), permeability 1e-12 m2 (saturated conductivity
// about 1e-5 m/s); from t = 0 on rain enters the top at 5e-6 m/s, and the
// bottom is held at -2e4 Pa. Twenty steps of 100 s.
//
// Thermal vapour diffusion: a closed horizontal column of [0, 1] m, 20
// elements, permeability 1e-15 m2, heated to 60 C at x = 0 (20 C elsewhere
// and at x = 1) for 1e4 s: the vapour the heat drives away dries the warm end,
// while the cool end, which the heat has not reached, keeps its pressure.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"

namespace trx::test
{
namespace
{
constexpr const char* kRichards = "RICHARDS_FLOW";
constexpr int kElements = 40;
constexpr int kSteps = 20;
constexpr double kEnd = 2000.0;

// A mesh file of n line elements on [0, 1] along z.
std::string VerticalLineMesh(int n)
{
    std::ostringstream text;
    text.precision(17);
    text << "#FEM_MSH\n $NODES\n  " << n + 1 << "\n";
    for (int i = 0; i <= n; ++i)
        text << i << " 0.0 0.0 " << static_cast<double>(i) / n << "\n";
    text << " $ELEMENTS\n  " << n << "\n";
    for (int i = 0; i < n; ++i)
        text << i << " 0 line " << i << " " << i + 1 << "\n";
    text << "#STOP\n";
    return text.str();
}

// The medium of the columns with its permeability and further fields.
std::string Medium(const std::string& permeability, const std::vector<std::string>& more)
{
    std::string text = Block(
        "#MEDIUM_PROPERTIES",
        {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY", " 1 0.4", "$STORAGE",
         " 1 0.0", "$PERMEABILITY_TENSOR", " ISOTROPIC " + permeability, "$CAPILLARY_PRESSURE",
         " 4 1.0e4 0.1 1.0 0.5 1.0e9 0", "$PERMEABILITY_SATURATION", " 4 0.1 1.0 0.5 1.0e-9"});
    for (const std::string& field : more)
        text += " " + field + "\n";
    return text + "#STOP\n";
}

// The numerics block of a process.
std::string ProcessNumerics(const std::string& type, const std::string& iteration)
{
    return Block("#NUMERICS",
                 {"$PCS_TYPE", " " + type, "$LINEAR_SOLVER", " 2 1 1.0e-14 1000 1.0 1 2",
                  "$NON_LINEAR_ITERATIONS", " " + iteration + " LMAX 200 0.0 1.0e-8"});
}

// The pressures at `time` of a run that ends normally.
ResultZone Pressures(const ModelRun& run, double time)
{
    ExpectNormalEnd(run.result);
    const auto zones =
        ReadTecplotDomain(run.File("column_domain_RICHARDS_FLOW_line.tec"), "PRESSURE1");
    EXPECT_FALSE(zones.empty());
    if (zones.empty())
        return {};
    EXPECT_EQ(zones.back().time, time);
    return zones.back();
}

ModelFiles Infiltration(const std::string& iteration)
{
    return {
        {".pcs", Block("#PROCESS", {"$PCS_TYPE", std::string(" ") + kRichards}) + "#STOP\n"},
        {".msh", VerticalLineMesh(kElements)},
        {".gli", "#POINTS\n0 0.0 0.0 0.0 $NAME BOTTOM\n1 0.0 0.0 1.0 $NAME TOP\n#STOP\n"},
        {".bc", Condition("#BOUNDARY_CONDITION", kRichards, "PRESSURE1", "POINT BOTTOM", -2e4) +
                    "#STOP\n"},
        {".st", Condition("#SOURCE_TERM", kRichards, "PRESSURE1", "POINT TOP", 5e-6) + "#STOP\n"},
        {".ic",
         Condition("#INITIAL_CONDITION", kRichards, "PRESSURE1", "DOMAIN", -2e4) + "#STOP\n"},
        {".mmp", Medium("1.0e-12", {})},
        {".mfp", kWater},
        {".num", ProcessNumerics(kRichards, iteration) + "#STOP\n"},
        {".tim", TimeSteps(kRichards, kSteps, kEnd) + "#STOP\n"},
        {".out", Block("#OUTPUT", {"$NOD_VALUES", " PRESSURE1", "$GEO_TYPE", " DOMAIN", "$PCS_TYPE",
                                   std::string(" ") + kRichards, "$TIM_TYPE", " " + Number(kEnd),
                                   "$DAT_TYPE", " TECPLOT"}) +
                     "#STOP\n"}};
}

struct Solution
{
    ResultZone pressure;
    int iterations = 0;  // non-linear iterations of all steps
};

Solution RunInfiltration(const std::string& iteration)
{
    const ModelRun run("column", Infiltration(iteration));
    EXPECT_EQ(run.result.out.find("Max number of non-linear iterations reached"),
              std::string::npos);
    Solution s;
    s.pressure = Pressures(run, kEnd);
    const std::string line = "PCS non-linear iteration: ";
    for (std::size_t at = run.result.out.find(line); at != std::string::npos;
         at = run.result.out.find(line, at + 1))
        ++s.iterations;
    return s;
}

TEST(RichardsModels, NewtonWithNumericalDerivativesReachesThePicardPressuresSooner)
{
    const Solution picard = RunInfiltration("PICARD");
    const Solution newton = RunInfiltration("NEWTON");
    ASSERT_EQ(picard.pressure.nodes.size(), static_cast<std::size_t>(kElements + 1));
    ASSERT_EQ(newton.pressure.nodes.size(), picard.pressure.nodes.size());
    // The rain has wetted the top; the middle is as dry as at the start.
    EXPECT_GT(picard.pressure.nodes.back().value, -1e4);
    EXPECT_NEAR(picard.pressure.nodes[kElements / 2].value, -2e4, 1e-6);
    double difference = 0.0;
    for (std::size_t k = 0; k < picard.pressure.nodes.size(); ++k)
        difference = std::max(
            difference, std::fabs(newton.pressure.nodes[k].value - picard.pressure.nodes[k].value));
    testing::Test::RecordProperty("largest_difference_pa", Number(difference));
    testing::Test::RecordProperty("picard_iterations", picard.iterations);
    testing::Test::RecordProperty("newton_iterations", newton.iterations);
    EXPECT_LE(difference, 1e-6);
    EXPECT_LT(newton.iterations, picard.iterations);
}
// The heated column, with or without thermal vapour diffusion ($DIFFUSION 1
// with 2.5e-5 m2/s, tortuosity 0.8).
ModelFiles HeatedColumn(bool vapour, int steps = 10, double end = 1e4)
{
    const std::string heat = "HEAT_TRANSPORT";
    std::vector<std::string> more = {"$TORTUOSITY", " 1 0.8", "$HEAT_DISPERSION", " 1 0.0 0.0"};
    if (vapour)
        more.insert(more.end(), {"$DIFFUSION", " 1 2.5e-5"});
    return {
        {".pcs", Block("#PROCESS", {"$PCS_TYPE", std::string(" ") + kRichards}) +
                     Block("#PROCESS", {"$PCS_TYPE", " " + heat}) + "#STOP\n"},
        {".msh", LineMesh(20, 1.0)},
        {".gli", NamedPoints({{"WARM", 0.0}, {"COOL", 1.0}})},
        {".bc", Condition("#BOUNDARY_CONDITION", heat, "TEMPERATURE1", "POINT WARM", 60.0) +
                    Condition("#BOUNDARY_CONDITION", heat, "TEMPERATURE1", "POINT COOL", 20.0) +
                    "#STOP\n"},
        {".ic", Condition("#INITIAL_CONDITION", kRichards, "PRESSURE1", "DOMAIN", -2e4) +
                    Condition("#INITIAL_CONDITION", heat, "TEMPERATURE1", "DOMAIN", 20.0) +
                    "#STOP\n"},
        {".mmp", Medium("1.0e-15", more)},
        {".msp", Block("#SOLID_PROPERTIES", {"$DENSITY", " 1 2000.0", "$THERMAL", " EXPANSION 0.0",
                                             " CAPACITY", " 1 1000.0", " CONDUCTIVITY", " 1 2.0"}) +
                     "#STOP\n"},
        {".mfp", Block("#FLUID_PROPERTIES", {"$FLUID_TYPE", " LIQUID", "$DENSITY", " 1 1000.0",
                                             "$VISCOSITY", " 1 1.0e-3", "$SPECIFIC_HEAT_CAPACITY",
                                             " 1 4000.0", "$HEAT_CONDUCTIVITY", " 1 0.6"}) +
                     "#STOP\n"},
        {".num",
         ProcessNumerics(kRichards, "PICARD") + ProcessNumerics(heat, "PICARD") + "#STOP\n"},
        {".tim", TimeSteps(kRichards, steps, end) + TimeSteps(heat, steps, end) + "#STOP\n"},
        {".out", Block("#OUTPUT", {"$NOD_VALUES", " PRESSURE1", "$GEO_TYPE", " DOMAIN", "$PCS_TYPE",
                                   std::string(" ") + kRichards, "$TIM_TYPE", " " + Number(end), "$DAT_TYPE",
                                   " TECPLOT"}) +
                     "#STOP\n"}};
}

TEST(RichardsModels, ThermalVapourDiffusionDriesTheWarmEnd)
{
    const ModelRun isothermal("column", HeatedColumn(false));
    const ResultZone still = Pressures(isothermal, 1e4);
    const ModelRun vapour("column", HeatedColumn(true));
    const ResultZone moved = Pressures(vapour, 1e4);
    ASSERT_EQ(still.nodes.size(), 21u);
    ASSERT_EQ(moved.nodes.size(), 21u);
    // Without the vapour nothing moves the water of the closed column.
    for (const NodeValue& node : still.nodes)
        EXPECT_NEAR(node.value, -2e4, 1e-6) << node.x;
    EXPECT_LT(moved.nodes.front().value, -2e4 - 500.0);
    EXPECT_NEAR(moved.nodes.back().value, -2e4, 1e-3);
}
TEST(RichardsModels, StiffVapourStepsThatDoNotConvergeAreCounted)
{
    // The heated column with steps of 1e5 s: the warm end dries to tens of
    // MPa of suction, and some Picard iterations end at their limit with a
    // growing error. Every such step is reported and counted; every other
    // step converged.
    const ModelRun run("column", HeatedColumn(true, 200, 2e7));
    Pressures(run, 2e7);
    const IterationEnds ends = ReadIterationEnds(run.result.out);
    EXPECT_GT(ends.above_tolerance, 0);
    EXPECT_EQ(ends.unreported, 0);
    EXPECT_EQ(ends.reported, ends.above_tolerance);
    EXPECT_NE(run.result.out.find(", " + std::to_string(ends.above_tolerance) +
                                  " non-converged non-linear iterations, 0 stagnated"),
              std::string::npos);
}
}  // namespace
}  // namespace trx::test
