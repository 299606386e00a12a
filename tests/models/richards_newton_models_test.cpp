// Whole-program runs of infiltration into a dry Richards column, solved once
// with Picard iterations and once with Newton iterations whose Jacobian
// carries the numerical derivatives of the relative permeability: both reach
// the same pressures, and Newton needs fewer non-linear iterations.
//
// The column: z in [0, 1] m of 40 line elements (vertical: gravity acts),
// permeability 1e-12 m2, porosity 0.4, no storage; van Genuchten retention
// and Mualem relative permeability with entry pressure 1e4 Pa, m = 0.5,
// residual saturation 0.1 (saturated conductivity about 1e-5 m/s). It starts
// at -2e4 Pa; from t = 0 on rain enters the top at 5e-6 m/s, and the bottom
// is held at -2e4 Pa. Twenty steps of 100 s.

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

ModelFiles Infiltration(const std::string& iteration)
{
    return {
        {".pcs", Block("#PROCESS", {"$PCS_TYPE", std::string(" ") + kRichards}) + "#STOP\n"},
        {".msh", VerticalLineMesh(kElements)},
        {".gli", "#POINTS\n0 0.0 0.0 0.0 $NAME BOTTOM\n1 0.0 0.0 1.0 $NAME TOP\n#STOP\n"},
        {".bc", Condition("#BOUNDARY_CONDITION", kRichards, "PRESSURE1", "POINT BOTTOM", -2e4) +
                    "#STOP\n"},
        {".st", Condition("#SOURCE_TERM", kRichards, "PRESSURE1", "POINT TOP", 5e-6) +
                    "#STOP\n"},
        {".ic", Condition("#INITIAL_CONDITION", kRichards, "PRESSURE1", "DOMAIN", -2e4) +
                    "#STOP\n"},
        {".mmp", Block("#MEDIUM_PROPERTIES",
                       {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                        " 1 0.4", "$STORAGE", " 1 0.0", "$PERMEABILITY_TENSOR",
                        " ISOTROPIC 1.0e-12", "$CAPILLARY_PRESSURE", " 4 1.0e4 0.1 1.0 0.5 1.0e9 0",
                        "$PERMEABILITY_SATURATION", " 4 0.1 1.0 0.5 1.0e-9"}) +
                     "#STOP\n"},
        {".mfp", kWater},
        {".num", Block("#NUMERICS", {"$PCS_TYPE", std::string(" ") + kRichards, "$LINEAR_SOLVER",
                                     " 2 1 1.0e-14 1000 1.0 1 2", "$NON_LINEAR_ITERATIONS",
                                     " " + iteration + " LMAX 200 0.0 1.0e-8"}) +
                     "#STOP\n"},
        {".tim", TimeSteps(kRichards, kSteps, kEnd) + "#STOP\n"},
        {".out", Block("#OUTPUT", {"$NOD_VALUES", " PRESSURE1", "$GEO_TYPE", " DOMAIN",
                                   "$PCS_TYPE", std::string(" ") + kRichards, "$TIM_TYPE",
                                   " " + Number(kEnd), "$DAT_TYPE", " TECPLOT"}) +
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
    ExpectNormalEnd(run.result);
    EXPECT_EQ(run.result.out.find("Max number of non-linear iterations reached"),
              std::string::npos);
    Solution s;
    const auto zones =
        ReadTecplotDomain(run.File("column_domain_RICHARDS_FLOW_line.tec"), "PRESSURE1");
    if (!zones.empty())
        s.pressure = zones.back();
    const std::string line = "PCS non-linear iteration: ";
    for (std::size_t at = run.result.out.find(line); at != std::string::npos;
         at = run.result.out.find(line, at + 1))
        ++s.iterations;
    return s;
}

TEST(RichardsNewtonModels, NewtonWithNumericalDerivativesReachesThePicardPressuresSooner)
{
    const Solution picard = RunInfiltration("PICARD");
    const Solution newton = RunInfiltration("NEWTON");
    ASSERT_EQ(picard.pressure.time, kEnd);
    ASSERT_EQ(newton.pressure.time, kEnd);
    ASSERT_EQ(picard.pressure.nodes.size(), static_cast<std::size_t>(kElements + 1));
    ASSERT_EQ(newton.pressure.nodes.size(), picard.pressure.nodes.size());
    // The rain has wetted the top; the middle is as dry as at the start.
    EXPECT_GT(picard.pressure.nodes.back().value, -1e4);
    EXPECT_NEAR(picard.pressure.nodes[kElements / 2].value, -2e4, 1e-6);
    double difference = 0.0;
    for (std::size_t k = 0; k < picard.pressure.nodes.size(); ++k)
        difference = std::max(difference, std::fabs(newton.pressure.nodes[k].value -
                                                     picard.pressure.nodes[k].value));
    testing::Test::RecordProperty("largest_difference_pa", Number(difference));
    testing::Test::RecordProperty("picard_iterations", picard.iterations);
    testing::Test::RecordProperty("newton_iterations", newton.iterations);
    EXPECT_LE(difference, 1e-6);
    EXPECT_LT(newton.iterations, picard.iterations);
}
}  // namespace
}  // namespace trx::test
