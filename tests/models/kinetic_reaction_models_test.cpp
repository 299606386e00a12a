// Whole-program runs of kinetic reactions between transported components:
// a column at rest, where every node is a batch reactor, degrades a
// substrate by Monod kinetics and exchanges a component linearly between
// two of its forms; the results follow the closed forms of both. A plume of
// substrate and electron acceptor in uniform groundwater flow feeds a
// growing immobile biomass: the combination the reaction conserves moves
// like a tracer, and reaction deactivation changes the results by no more
// than its threshold allows.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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
// ---- A degrading plume ------------------------------------------------------

// [0, 1] x [0, 0.4] m of 20 x 8 quadrilaterals; heads 1 m at x = 0 and 0 at
// x = 1, conductivity 1e-4 m/s, porosity 0.25 (pore velocity 4e-4 m/s),
// dispersion lengths 0.02 and 0.002 m. The inlet x = 0 holds the acceptor A
// at kAcceptorIn everywhere and the substrate S at kSubstrateIn on its middle
// fifth (three nodes); the column starts with A at kAcceptorIn, no S and the
// immobile biomass X at kBiomass0. S is degraded by Monod kinetics with the
// acceptor, mu X S / (Ks + S) A / (Ka + A), using kAcceptorPerSubstrate of A
// per S; X grows with the yield kYield. The tracer T enters with the inlet
// values of A - kAcceptorPerSubstrate S and reacts with nothing.
constexpr double kAcceptorIn = 0.5;
constexpr double kSubstrateIn = 1.0;
constexpr double kBiomass0 = 0.01;
constexpr double kAcceptorPerSubstrate = 0.25;
constexpr double kYield = 0.5;
constexpr double kPlumeEnd = 600.0;
constexpr int kPlumeSteps = 30;
// Deactivation (mode 1, absolute): a node whose neighbourhood changed by
// reactions at less than this rate (per second) skips its reactions.
constexpr double kDeactivationRate = 1e-8;

std::string PlumeCondition(const char* kind, const std::string& variable,
                           const std::string& geometry, double value)
{
    return Condition(kind, kTransport, variable, geometry, value);
}

ModelFiles Plume(bool deactivation)
{
    constexpr int kColumns = 20;
    constexpr int kRows = 8;
    std::string processes =
        Block("#PROCESS", {"$PCS_TYPE", " GROUNDWATER_FLOW", "$TIM_TYPE", " STEADY"});
    std::string components;
    for (const char* name : {"S", "A", "X", "T"})
    {
        processes += Block("#PROCESS", {"$PCS_TYPE", " MASS_TRANSPORT"});
        components += Component(name, std::string(name) == "X" ? 0 : 1);
    }
    // The inlet in three pieces of three nodes each, and the two ends.
    std::string gli =
        "#POINTS\n0 0 0 0\n1 0 0.1 0\n2 0 0.15 0\n3 0 0.25 0\n4 0 0.3 0\n5 0 0.4 0\n"
        "6 1 0 0\n7 1 0.4 0\n";
    const std::pair<const char*, const char*> polylines[] = {{"LOWER", "0\n  1"},
                                                             {"SOURCE", "2\n  3"},
                                                             {"UPPER", "4\n  5"},
                                                             {"INLET", "0\n  5"},
                                                             {"OUTLET", "6\n  7"}};
    for (const auto& [name, points] : polylines)
        gli += std::string("#POLYLINE\n $NAME\n  ") + name + "\n $EPSILON\n  1e-6\n $POINTS\n  " +
               points + "\n";
    gli += "#STOP\n";
    std::string bc = Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POLYLINE INLET", 1.0) +
                     Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POLYLINE OUTLET", 0.0);
    std::string ic = Condition("#INITIAL_CONDITION", kGroundwater, "HEAD", "DOMAIN", 0.0);
    for (const char* side : {"POLYLINE LOWER", "POLYLINE UPPER", "POLYLINE SOURCE"})
    {
        const double s = std::string(side) == "POLYLINE SOURCE" ? kSubstrateIn : 0.0;
        bc += PlumeCondition("#BOUNDARY_CONDITION", "S", side, s) +
              PlumeCondition("#BOUNDARY_CONDITION", "A", side, kAcceptorIn) +
              PlumeCondition("#BOUNDARY_CONDITION", "T", side,
                             kAcceptorIn - kAcceptorPerSubstrate * s);
    }
    ic += PlumeCondition("#INITIAL_CONDITION", "S", "DOMAIN", 0.0) +
          PlumeCondition("#INITIAL_CONDITION", "A", "DOMAIN", kAcceptorIn) +
          PlumeCondition("#INITIAL_CONDITION", "X", "DOMAIN", kBiomass0) +
          PlumeCondition("#INITIAL_CONDITION", "T", "DOMAIN", kAcceptorIn);
    const std::string krc =
        "#REACTION\n $NAME\n  DEGRADATION\n $TYPE\n  monod\n $BACTERIANAME\n  X\n"
        " $EQUATION\n  S + " +
        Number(kAcceptorPerSubstrate) +
        " A = X\n $RATECONSTANT\n  5e-3 1\n $GROWTH\n  1\n $BACTERIAL_YIELD\n  " + Number(kYield) +
        "\n $MONODTERMS\n  S 0.5 1\n  A 0.1 1\n $PRODUCTIONSTOCH\n  S -1\n  A " +
        Number(-kAcceptorPerSubstrate) +
        "\n"
        "#KINREACTIONDATA\n $SOLVER_TYPE\n  1\n $RELATIVE_ERROR\n  1e-10\n"
        " $INITIAL_TIMESTEP\n  1e-3\n" +
        (deactivation
             ? " $REACTION_DEACTIVATION\n  1 " + Number(kDeactivationRate) + " 1 ABSOLUTE -1\n"
             : std::string()) +
        "#STOP\n";
    std::string outputs;
    for (const char* format : {"TECPLOT", "PVD"})
        outputs +=
            Block("#OUTPUT", {"$NOD_VALUES", " S", " A", " X", " T", "$GEO_TYPE", " DOMAIN",
                              "$PCS_TYPE", " MASS_TRANSPORT", "$TIM_TYPE", " " + Number(kPlumeEnd),
                              "$DAT_TYPE", std::string(" ") + format});
    return {{".pcs", processes + "#STOP\n"},
            {".mcp", components + "#STOP\n"},
            {".msh", QuadStripMesh(kColumns, kRows, 1.0, 0.4)},
            {".gli", gli},
            {".bc", bc + "#STOP\n"},
            {".ic", ic + "#STOP\n"},
            {".mmp", Block("#MEDIUM_PROPERTIES",
                           {"$GEOMETRY_DIMENSION", " 2", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                            " 1 " + Number(kPorosity), "$STORAGE", " 1 0.0", "$TORTUOSITY",
                            " 1 1.0", "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-4",
                            "$MASS_DISPERSION", " 1 0.02 0.002"}) +
                         "#STOP\n"},
            {".mfp", kWater},
            {".num", Numerics(kGroundwater) + Numerics(kTransport) + "#STOP\n"},
            {".tim", TimeSteps(kGroundwater, kPlumeSteps, kPlumeEnd) +
                         TimeSteps(kTransport, kPlumeSteps, kPlumeEnd) + "#STOP\n"},
            {".out", outputs + "#STOP\n"},
            {".krc", krc}};
}

// The results of a plume run: the last Tecplot zone and the last VTK values
// of every component, and the nodes integrated in all kinetic steps.
struct PlumeResults
{
    std::map<std::string, ResultZone> tecplot;
    std::map<std::string, ResultZone> vtu;
    long integrated = 0;
    bool deactivated_nodes_file = false;
};

PlumeResults RunPlume(bool deactivation)
{
    const ModelRun run("plume", Plume(deactivation));
    ExpectNormalEnd(run.result);
    PlumeResults r;
    for (const char* name : {"S", "A", "X", "T"})
    {
        const auto zones =
            ReadTecplotDomain(run.File("plume_domain_MASS_TRANSPORT_quad.tec"), name);
        EXPECT_FALSE(zones.empty()) << name;
        if (!zones.empty())
            r.tecplot[name] = zones.back();
        r.vtu[name] = ReadPvdLastValues(run.File("plume_MASS_TRANSPORT.pvd"), name);
    }
    // The nodes integrated in every kinetic step: "Kinetic reactions executed
    // at <count> of".
    const std::string executed = "Kinetic reactions executed at ";
    const std::string& out = run.result.out;
    for (std::size_t at = out.find(executed); at != std::string::npos;
         at = out.find(executed, at + 1))
        r.integrated += std::stol(out.substr(at + executed.size()));
    r.deactivated_nodes_file = std::filesystem::exists(run.File("plume_Deactivated_nodes.tec"));
    return r;
}

TEST(KineticReactionModels, APlumeConservesItsCombinationAndDeactivationKeepsItsResults)
{
    const PlumeResults full = RunPlume(false);
    const PlumeResults skipping = RunPlume(true);
    for (const PlumeResults* r : {&full, &skipping})
        for (const auto* results : {&r->tecplot, &r->vtu})
        {
            const ResultZone& S = results->at("S");
            const ResultZone& A = results->at("A");
            const ResultZone& T = results->at("T");
            ASSERT_EQ(S.nodes.size(), 21u * 9u);
            ASSERT_EQ(T.nodes.size(), S.nodes.size());
            EXPECT_DOUBLE_EQ(S.time, kPlumeEnd);
            double grown = 0.0;
            for (std::size_t k = 0; k < S.nodes.size(); ++k)
            {
                SCOPED_TRACE(k);
                // The reaction takes kAcceptorPerSubstrate of A per S.
                EXPECT_NEAR(A.nodes[k].value - kAcceptorPerSubstrate * S.nodes[k].value,
                            T.nodes[k].value, 1e-8);
                grown = std::max(grown, results->at("X").nodes[k].value - kBiomass0);
            }
            // The biomass grew: the plume did react.
            EXPECT_GT(grown, 1e-3);
        }
    // Deactivation skipped a good part of the work (the nodes ahead of the
    // front, about two fifths) and missed no more than its rate over the run
    // at any node.
    EXPECT_LT(4 * skipping.integrated, 3 * full.integrated)
        << skipping.integrated << " of " << full.integrated;
    EXPECT_TRUE(skipping.deactivated_nodes_file);
    EXPECT_FALSE(full.deactivated_nodes_file);
    for (const char* name : {"S", "A", "X", "T"})
    {
        SCOPED_TRACE(name);
        const ResultZone& a = full.tecplot.at(name);
        const ResultZone& b = skipping.tecplot.at(name);
        for (std::size_t k = 0; k < a.nodes.size(); ++k)
            EXPECT_NEAR(a.nodes[k].value, b.nodes[k].value, kDeactivationRate * kPlumeEnd)
                << "node " << k;
    }
}
}  // namespace
}  // namespace trx::test
