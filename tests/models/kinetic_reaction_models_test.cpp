// Whole-program runs of kinetic reactions between transported components:
// a column at rest, where every node is a batch reactor, degrades a
// substrate by Monod kinetics and exchanges a component linearly between
// two of its forms; the results follow the closed forms of both.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"

namespace trx::test
{
namespace
{
const std::string kGroundwater = "GROUNDWATER_FLOW";
const std::string kTransport = "MASS_TRANSPORT";

constexpr double kPorosity = 0.25;
// Monod degradation of S by the biomass X (constant: no growth).
constexpr double kMu = 0.2;
constexpr double kK = 0.5;
constexpr double kX = 1.5;
constexpr double kS0 = 2.0;
// First-order exchange of A and B, both in the pores (reference volume the
// porosity): A - B = (A0 - B0) exp(-2 k t / n).
constexpr double kRate = 0.05;
constexpr double kA0 = 1.0;
constexpr double kB0 = 0.0;
constexpr double kEnd = 4.0;

std::string Component(const std::string& name, int mobile)
{
    return Block("#COMPONENT_PROPERTIES", {"$NAME", " " + name, "$MOBILE",
                                           " " + std::to_string(mobile), "$DIFFUSION", " 1 0.0"});
}

ModelFiles BatchColumn()
{
    const std::vector<std::pair<std::string, double>> initial = {
        {"S", kS0}, {"X", kX}, {"A", kA0}, {"B", kB0}};
    std::string processes =
        Block("#PROCESS", {"$PCS_TYPE", " GROUNDWATER_FLOW", "$TIM_TYPE", " STEADY"});
    std::string components;
    std::string ic = Condition("#INITIAL_CONDITION", kGroundwater, "HEAD", "DOMAIN", 1.0);
    for (const auto& [name, value] : initial)
    {
        processes += Block("#PROCESS", {"$PCS_TYPE", " MASS_TRANSPORT"});
        components += Component(name, name == "S" || name == "A" ? 1 : 0);
        ic += Condition("#INITIAL_CONDITION", kTransport, name, "DOMAIN", value);
    }
    const std::string krc =
        "#REACTION\n $NAME\n  DEGRADATION\n $TYPE\n  monod\n $BACTERIANAME\n  X\n"
        " $EQUATION\n  S = X\n $RATECONSTANT\n  " +
        Number(kMu) + " 1\n $GROWTH\n  0\n $MONODTERMS\n  S " + Number(kK) +
        " 1\n $PRODUCTIONSTOCH\n  S -1\n"
        "#REACTION\n $NAME\n  EXCHANGE\n $TYPE\n  exchange\n $SORPTION_TYPE\n  linear\n"
        " $EQUATION\n  B = A\n $EXCHANGE_PARAMETERS\n  " +
        Number(kRate) +
        " 0 1\n"
        "#KINREACTIONDATA\n $SOLVER_TYPE\n  1\n $RELATIVE_ERROR\n  1e-10\n"
        " $INITIAL_TIMESTEP\n  1e-3\n#STOP\n";
    std::vector<std::string> output = {"$NOD_VALUES",
                                       " S",
                                       " X",
                                       " A",
                                       " B",
                                       "$GEO_TYPE",
                                       " DOMAIN",
                                       "$PCS_TYPE",
                                       " MASS_TRANSPORT",
                                       "$TIM_TYPE",
                                       " " + Number(kEnd),
                                       "$DAT_TYPE",
                                       " TECPLOT"};
    return {{".pcs", processes + "#STOP\n"},
            {".mcp", components + "#STOP\n"},
            {".msh", LineMesh(4, 1.0)},
            {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 1.0}})},
            {".bc", Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 1.0) +
                        Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT RIGHT", 1.0) +
                        "#STOP\n"},
            {".ic", ic + "#STOP\n"},
            {".mmp", Block("#MEDIUM_PROPERTIES",
                           {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                            " 1 " + Number(kPorosity), "$STORAGE", " 1 0.0", "$TORTUOSITY",
                            " 1 1.0", "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-4"}) +
                         "#STOP\n"},
            {".mfp", kWater},
            {".num", Numerics(kGroundwater) + Numerics(kTransport) + "#STOP\n"},
            {".tim", TimeSteps(kGroundwater, 4, kEnd) + TimeSteps(kTransport, 4, kEnd) + "#STOP\n"},
            {".out", Block("#OUTPUT", output) + "#STOP\n"},
            {".krc", krc}};
}

TEST(KineticReactionModels, MonodDegradationAndExchangeInAColumnAtRestFollowTheirClosedForms)
{
    const ModelRun run("batch", BatchColumn());
    ExpectNormalEnd(run.result);
    EXPECT_NE(run.result.out.find("    Kinetic reactions executed at 5 of 5 nodes.\n"),
              std::string::npos)
        << run.result.out;
    const std::filesystem::path file = run.File("batch_domain_MASS_TRANSPORT_line.tec");
    const auto last = [&](const std::string& name)
    {
        const auto zones = ReadTecplotDomain(file, name);
        EXPECT_FALSE(zones.empty()) << name;
        return zones.empty() ? ResultZone() : zones.back();
    };
    const ResultZone S = last("S");
    const ResultZone X = last("X");
    const ResultZone A = last("A");
    const ResultZone B = last("B");
    ASSERT_EQ(S.nodes.size(), 5u);
    EXPECT_DOUBLE_EQ(S.time, kEnd);
    for (std::size_t k = 0; k < S.nodes.size(); ++k)
    {
        SCOPED_TRACE(k);
        // K ln(S0 / S) + (S0 - S) = mu X t.
        const double s = S.nodes[k].value;
        EXPECT_NEAR(kK * std::log(kS0 / s) + (kS0 - s), kMu * kX * kEnd, 1e-7);
        EXPECT_NEAR(X.nodes[k].value, kX, 1e-12);
        const double a = A.nodes[k].value;
        const double b = B.nodes[k].value;
        EXPECT_NEAR(a - b, (kA0 - kB0) * std::exp(-2.0 * kRate * kEnd / kPorosity), 1e-8);
        EXPECT_NEAR(a + b, kA0 + kB0, 1e-9);
    }
}
}  // namespace
}  // namespace trx::test
