// Whole-program runs of the PHREEQC coupling with the stand-in program
// "phreeqc" (tests/standins/phreeqc_standin.cpp) first on PATH: one mineral
// M at the solubility 1 of the species D it dissolves into. Three nodes at
// rest take the stand-in's rule step by step; a column flushed by water
// without D dissolves its mineral in a front that moves at the speed the
// mass balance gives, and the column keeps the balance of D and M.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"
#include "tests/support/standin_scope.h"

namespace trx::test
{
namespace
{
const std::string kGroundwater = "GROUNDWATER_FLOW";
const std::string kTransport = "MASS_TRANSPORT";
constexpr double kSolubility = 1.0;
const std::string kChemistry = "mineral M\ndissolves D\nsolubility 1\n";

const std::string kTemplate =
    "SOLUTION 1\n units mol/kgw\n D 0 # comp\n pH 7 # comp\n pe 4 # comp\n#ende\n"
    "EQUILIBRIUM_PHASES 1\n M 0 0 # comp\n#ende\n"
    "SELECTED_OUTPUT\n -file column.sel\n#ende\nUSER_PUNCH\n#ende\n#STOP\n";

// Groundwater flow and the transport of D (mobile), pH, pe and M
// (immobile); the components without diffusion.
std::string Processes()
{
    std::string text =
        Block("#PROCESS", {"$PCS_TYPE", " GROUNDWATER_FLOW", "$TIM_TYPE", " STEADY"});
    for (int i = 0; i < 4; ++i)
        text += Block("#PROCESS", {"$PCS_TYPE", " MASS_TRANSPORT"});
    return text + "#STOP\n";
}

std::string Components()
{
    std::string text;
    for (const char* name : {"D", "pH", "pe", "M"})
        text += Block("#COMPONENT_PROPERTIES",
                      {"$NAME", std::string(" ") + name, "$MOBILE",
                       std::string(" ") + (name[0] == 'D' ? "1" : "0"), "$DIFFUSION", " 1 0.0"});
    return text + "#STOP\n";
}

std::string Medium(double dispersivity)
{
    return Block("#MEDIUM_PROPERTIES",
                 {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY", " 1 0.25",
                  "$STORAGE", " 1 0.0", "$TORTUOSITY", " 1 1.0", "$PERMEABILITY_TENSOR",
                  " ISOTROPIC 1.0e-4", "$MASS_DISPERSION", " 1 " + Number(dispersivity) + " 0.0"}) +
           "#STOP\n";
}

std::string TransportConditions(const char* kind, const std::string& geometry, double d, double m)
{
    return Condition(kind, kTransport, "D", geometry, d) +
           Condition(kind, kTransport, "M", geometry, m);
}

std::string DomainOutput(const std::string& times)
{
    return Block("#OUTPUT", {"$NOD_VALUES", " D", " M", "$GEO_TYPE", " DOMAIN", "$PCS_TYPE",
                             " MASS_TRANSPORT", "$TIM_TYPE", times, "$DAT_TYPE", " TECPLOT"}) +
           "#STOP\n";
}

// ---- Three nodes at rest -------------------------------------------------

// Nodes at 0, 0.5 and 1 m, heads 1 m everywhere, two steps of 1 s. D
// starts at 0.25, 0.5 and 1.5 and M at 2, 0.125 and 0. `krc` is the kinetic
// settings file (empty: none).
ModelFiles ThreeNodes(const std::string& krc)
{
    ModelFiles files = {
        {".pcs", Processes()},
        {".mcp", Components()},
        {".msh", LineMesh(2, 1.0)},
        {".gli",
         "#POINTS\n0 0 0 0 $NAME LEFT\n1 0.5 0 0 $NAME MIDDLE\n2 1 0 0 $NAME RIGHT\n"
         "#POLYLINE\n $NAME\n  ALL\n $EPSILON\n  1e-6\n $POINTS\n  0\n  2\n#STOP\n"},
        {".bc", Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 1.0) +
                    Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT RIGHT", 1.0) +
                    "#STOP\n"},
        {".ic", Condition("#INITIAL_CONDITION", kGroundwater, "HEAD", "DOMAIN", 1.0) +
                    TransportConditions("#INITIAL_CONDITION", "DOMAIN", 0.5, 0.125) +
                    TransportConditions("#INITIAL_CONDITION", "POINT LEFT", 0.25, 2.0) +
                    TransportConditions("#INITIAL_CONDITION", "POINT RIGHT", 1.5, 0.0) +
                    Condition("#INITIAL_CONDITION", kTransport, "pH", "DOMAIN", 7.0) +
                    Condition("#INITIAL_CONDITION", kTransport, "pe", "DOMAIN", 4.0) + "#STOP\n"},
        {".mmp", Medium(0.0)},
        {".mfp", kWater},
        {".num", Numerics(kGroundwater) + Numerics(kTransport) + "#STOP\n"},
        {".tim", TimeSteps(kGroundwater, 2, 2.0) + TimeSteps(kTransport, 2, 2.0) + "#STOP\n"},
        {".out", DomainOutput(" STEPS 1")},
        {".pqc", kTemplate}};
    if (!krc.empty())
        files[".krc"] = krc;
    return files;
}

std::size_t Count(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// The set-up dissolves up to the solubility without storing the mineral
// (PHREEQC's answer to the initial state), every step stores both.
TEST(PhreeqcModels, ThreeNodesTakeTheStandInsRuleAtTheSetUpAndEveryStep)
{
    TempDir folder;
    StandInScope standins(folder.path());
    standins.Control("phreeqc", kChemistry);
    const ModelRun run("rest", ThreeNodes(""));
    ExpectNormalEnd(run.result);
    EXPECT_EQ(Count(run.result.out, " Calculated equilibrium geochemistry at 3 nodes.\n"), 3u)
        << run.result.out;
    EXPECT_EQ(standins.Calls("phreeqc").size(), 3u);

    const auto zones = [&](const std::string& name)
    { return ReadTecplotDomain(run.File("rest_domain_MASS_TRANSPORT_line.tec"), name); };
    const std::vector<ResultZone> d = zones("D");
    const std::vector<ResultZone> m = zones("M");
    ASSERT_EQ(d.size(), 3u);
    ASSERT_EQ(m.size(), 3u);
    // d = min(1 - D, M) at each node; the mineral is stored from step 1 on.
    const std::vector<std::vector<double>> expected_d = {
        {1.0, 0.625, 1.5}, {1.0, 0.75, 1.5}, {1.0, 0.75, 1.5}};
    const std::vector<std::vector<double>> expected_m = {
        {2.0, 0.125, 0.0}, {2.0, 0.0, 0.0}, {2.0, 0.0, 0.0}};
    for (std::size_t z = 0; z < 3; ++z)
        for (std::size_t k = 0; k < 3; ++k)
        {
            SCOPED_TRACE("output " + std::to_string(z) + ", node " + std::to_string(k));
            EXPECT_DOUBLE_EQ(d[z].nodes[k].value, expected_d[z][k]);
            EXPECT_DOUBLE_EQ(m[z].nodes[k].value, expected_m[z][k]);
        }
}

// A node without reactions leaves the count from step 2 on; without any
// node PHREEQC is not started.
TEST(PhreeqcModels, NodesWithoutReactionsLeaveTheCountFromStepTwo)
{
    for (const std::string geometry : {"POINT MIDDLE", "POLYLINE ALL"})
    {
        SCOPED_TRACE(geometry);
        TempDir folder;
        StandInScope standins(folder.path());
        standins.Control("phreeqc", kChemistry);
        const ModelRun run(
            "rest", ThreeNodes("#KINREACTIONDATA\n $NO_REACTIONS\n  " + geometry + "\n#STOP\n"));
        ExpectNormalEnd(run.result);
        const bool all = geometry == "POLYLINE ALL";
        const std::string out = run.result.out;
        EXPECT_EQ(Count(out, " Calculated equilibrium geochemistry at 3 nodes.\n"), 2u) << out;
        EXPECT_EQ(Count(out, all ? " Calculated equilibrium geochemistry at 0 nodes.\n"
                                 : " Calculated equilibrium geochemistry at 2 nodes.\n"),
                  1u);
        EXPECT_EQ(standins.Calls("phreeqc").size(), all ? 2u : 3u);
    }
}

// ---- The dissolution front -------------------------------------------------

// [0, 1] m of 100 elements (h = 0.01 m), heads 1 and 0 m, conductivity
// 1e-4 m/s, porosity 0.25: Darcy flux q = 1e-4 m/s, pore velocity v = 4e-4
// m/s; dispersivity h / 2 (grid Peclet number 2) and mass lumping keep the
// transport monotone. The mineral, m0 = 1 per kg of water, fills [0.2, 1] m
// with D at the solubility; water without D (held at 0 at the inlet) enters
// at x = 0. Steps of 12.5 s (Courant number 0.5) to 1500 s, every one
// written. The inlet node has no reactions.
constexpr int kElements = 100;
constexpr double kH = 1.0 / kElements;
constexpr double kPorosity = 0.25;
constexpr double kDarcyFlux = 1e-4;
constexpr double kPoreVelocity = kDarcyFlux / kPorosity;
constexpr double kMineral = 1.0;
constexpr double kStep = 12.5;
constexpr int kSteps = 120;
constexpr double kEnd = kSteps * kStep;

ModelFiles DissolutionColumn()
{
    const std::string transport_numerics =
        Block("#NUMERICS",
              {"$PCS_TYPE", " MASS_TRANSPORT", "$LINEAR_SOLVER", " 2 1 1.0e-14 1000 1.0 1 2",
               "$NON_LINEAR_ITERATIONS", " PICARD LMAX 1 0.0 10.0", "$ELE_MASS_LUMPING", " 1"});
    return {
        {".pcs", Processes()},
        {".mcp", Components()},
        {".msh", LineMesh(kElements, 1.0)},
        {".gli",
         "#POINTS\n0 0 0 0 $NAME LEFT\n1 0.2 0 0\n2 1 0 0 $NAME RIGHT\n"
         "#POLYLINE\n $NAME\n  MINERAL\n $EPSILON\n  1e-6\n $POINTS\n  1\n  2\n#STOP\n"},
        {".bc", Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 1.0) +
                    Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT RIGHT", 0.0) +
                    Condition("#BOUNDARY_CONDITION", kTransport, "D", "POINT LEFT", 0.0) +
                    "#STOP\n"},
        {".ic",
         Condition("#INITIAL_CONDITION", kGroundwater, "HEAD", "DOMAIN", 0.0) +
             TransportConditions("#INITIAL_CONDITION", "DOMAIN", 0.0, 0.0) +
             TransportConditions("#INITIAL_CONDITION", "POLYLINE MINERAL", kSolubility, kMineral) +
             Condition("#INITIAL_CONDITION", kTransport, "pH", "DOMAIN", 7.0) +
             Condition("#INITIAL_CONDITION", kTransport, "pe", "DOMAIN", 4.0) + "#STOP\n"},
        {".mmp", Medium(kH / 2.0)},
        {".mfp", kWater},
        {".num", Numerics(kGroundwater) + transport_numerics + "#STOP\n"},
        {".tim",
         TimeSteps(kGroundwater, kSteps, kEnd) + TimeSteps(kTransport, kSteps, kEnd) + "#STOP\n"},
        {".out", DomainOutput(" STEPS 1")},
        {".krc", "#KINREACTIONDATA\n $NO_REACTIONS\n  POINT LEFT\n#STOP\n"},
        {".pqc", kTemplate}};
}

// Where the mineral profile rises through half its amount.
double MineralFront(const ResultZone& zone)
{
    for (std::size_t i = 1; i < zone.nodes.size(); ++i)
    {
        const NodeValue& a = zone.nodes[i - 1];
        const NodeValue& b = zone.nodes[i];
        if (a.value < kMineral / 2 && b.value >= kMineral / 2)
            return a.x + (b.x - a.x) * (kMineral / 2 - a.value) / (b.value - a.value);
    }
    return -1.0;
}

TEST(PhreeqcModels, ADissolutionFrontMovesAtTheSpeedOfTheMassBalance)
{
    TempDir folder;
    StandInScope standins(folder.path());
    standins.Control("phreeqc", kChemistry);
    const ModelRun run("column", DissolutionColumn());
    ExpectNormalEnd(run.result);
    const std::string& out = run.result.out;
    // The set-up and the first step react at every node, the later steps
    // without the inlet node.
    EXPECT_EQ(Count(out, " Calculated equilibrium geochemistry at 101 nodes.\n"), 2u) << out;
    EXPECT_EQ(Count(out, " Calculated equilibrium geochemistry at 100 nodes.\n"),
              static_cast<std::size_t>(kSteps - 1));

    const std::filesystem::path file = run.File("column_domain_MASS_TRANSPORT_line.tec");
    const std::vector<ResultZone> d = ReadTecplotDomain(file, "D");
    const std::vector<ResultZone> m = ReadTecplotDomain(file, "M");
    ASSERT_EQ(d.size(), static_cast<std::size_t>(kSteps + 1));
    ASSERT_EQ(m.size(), d.size());
    EXPECT_DOUBLE_EQ(d.back().time, kEnd);

    // The front moves at v c_s / (c_s + m0), from 0.195 m (halfway between
    // the last node without mineral and the first with it).
    const double speed = kPoreVelocity * kSolubility / (kSolubility + kMineral);
    EXPECT_NEAR(MineralFront(m.front()), 0.195, 1e-12);
    EXPECT_NEAR(MineralFront(m.back()), 0.195 + speed * kEnd, 2.0 * kH);

    // What dissolved left the column at its outlet (dt q c of every step's
    // outlet value) or is still in the pores: the mineral lost.
    double outflow = 0.0;
    for (std::size_t s = 1; s < d.size(); ++s)
        outflow += kStep * kDarcyFlux * d[s].nodes.back().value;
    const double stored = LineIntegral(d.back(), kPorosity) - LineIntegral(d.front(), kPorosity);
    const double lost = LineIntegral(m.front(), kPorosity) - LineIntegral(m.back(), kPorosity);
    EXPECT_GT(lost, 0.1 * LineIntegral(m.front(), kPorosity));
    EXPECT_NEAR(outflow + stored, lost, 1e-8 * lost);
}
}  // namespace
}  // namespace trx::test
