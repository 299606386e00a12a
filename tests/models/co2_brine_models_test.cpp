// Whole-program run of a CO2-brine column: a closed horizontal column of
// brine and CO2 gas at rest, whose phase densities and viscosities are the
// node values of the CO2 phase transition (fluid model 18). The salt, which
// only the transition moves, is kept in every step to what the volume search
// leaves open; once the round-number start has reached the equilibrium of the
// equations of state, each phase keeps its CO2 and water from step to step to
// the tolerance of the density search that gives that phase's amounts.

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
const std::string kFlow = "MULTI_PHASE_FLOW";
const std::string kTransport = "MASS_TRANSPORT";

constexpr int kElements = 3;
constexpr double kLength = 1.5;
constexpr double kPorosity = 0.25;
constexpr int kSteps = 6;
constexpr double kGasPressure = 1.0e7;  // Pa, held at the left end
constexpr double kResidualSaturation = 1e-5;

// Start concentrations, mol per m3 of their phase.
struct Start
{
    const char* name;
    double value;
};
constexpr Start kStart[] = {
    {"H2O", 55000.0}, {"C(4)", 1000.0}, {"NaCl", 1000.0}, {"CO2", 8000.0}, {"H2O_gas", 10.0}};

ModelFiles CO2BrineColumn()
{
    std::string pcs = Block("#PROCESS", {"$PCS_TYPE", " " + kFlow, "$PHASE_TRANSITION",
                                         " CO2_H2O_NaCl"});
    std::string mcp, ic;
    for (const Start& s : kStart)
    {
        pcs += Block("#PROCESS", {"$PCS_TYPE", " " + kTransport});
        // Immobile: nothing but the transition changes the concentrations.
        mcp += Block("#COMPONENT_PROPERTIES",
                     {"$NAME", std::string(" ") + s.name, "$MOBILE", " 0", "$DIFFUSION", " 1 0.0"});
        ic += Condition("#INITIAL_CONDITION", kTransport, s.name, "DOMAIN", s.value);
    }
    // Capillary pressure 2000 Pa: Sw = (2000 / 1000)^-2 = 0.25.
    ic += Condition("#INITIAL_CONDITION", kFlow, "PRESSURE1", "DOMAIN", 2000.0) +
          Condition("#INITIAL_CONDITION", kFlow, "PRESSURE2", "DOMAIN", kGasPressure);
    std::string mfp;
    for (const char* fluid : {"LIQUID", "GAS"})
    {
        std::vector<std::string> fields = {"$FLUID_TYPE", std::string(" ") + fluid, "$DENSITY",
                                           " 18",         "$VISCOSITY",            " 18"};
        if (std::string(fluid) == "LIQUID")
            fields.insert(fields.end(), {"$TEMPERATURE", " 1 323.15"});
        mfp += Block("#FLUID_PROPERTIES", fields);
    }
    std::string out = "#OUTPUT\n $NOD_VALUES\n";
    for (const char* v : {"SATURATION1", "DENSITY1", "DENSITY2"})
        out += std::string("  ") + v + "\n";
    for (const Start& s : kStart)
        out += std::string("  ") + s.name + "\n";
    out += " $GEO_TYPE\n  DOMAIN\n $TIM_TYPE\n  STEPS 1\n $DAT_TYPE\n  TECPLOT\n#STOP\n";
    return {
        {".pcs", pcs + "#STOP\n"},
        {".mcp", mcp + "#STOP\n"},
        {".msh", LineMesh(kElements, kLength)},
        {".gli", NamedPoints({{"LEFT", 0.0}})},
        // The gas pressure needs one fixed value: the densities of model 18
        // do not change with it, so nothing else would set its level.
        {".bc", Condition("#BOUNDARY_CONDITION", kFlow, "PRESSURE2", "POINT LEFT", kGasPressure) +
                    "#STOP\n"},
        {".ic", ic + "#STOP\n"},
        {".mmp", Block("#MEDIUM_PROPERTIES",
                       {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                        " 1 " + Number(kPorosity), "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-12",
                        "$PERMEABILITY_SATURATION", " 3 0.0 1.0 2.0 1.0 0.0",
                        " 33 0.0 1.0 2.0 1.0 0.0", "$CAPILLARY_PRESSURE",
                        " 6 1000.0 0.0 1.0 2.0 1.0e9"}) +
                     "#STOP\n"},
        {".mfp", mfp + "#STOP\n"},
        {".num", Block("#NUMERICS", {"$PCS_TYPE", " " + kFlow, "$LINEAR_SOLVER",
                                     " 1 1 1.0e-14 2000 1.0 1 2", "$NON_LINEAR_ITERATIONS",
                                     " PICARD LMAX 3 0.0 1.0e-8 1.0e-8"}) +
                     Numerics(kTransport) + "#STOP\n"},
        {".tim", TimeSteps(kFlow, kSteps, kSteps * 1000.0) +
                     TimeSteps(kTransport, kSteps, kSteps * 1000.0) + "#STOP\n"},
        {".out", out},
    };
}

// Amounts in the column (mol) and the smallest phase densities of one output
// time.
struct ColumnState
{
    double liquid_co2 = 0.0, gas_co2 = 0.0, liquid_h2o = 0.0, gas_h2o = 0.0, nacl = 0.0;
    double salt_bound = 0.0;  // what the volume search leaves open of the salt in one step
    double liquid_density = 1e300, gas_density = 1e300;
};

// The phase volumes of a node as the transition reads them from the
// saturation S: V_l = P (S - Sr), V_g = P (1 - S - Sr), P the node's pore
// volume (porosity times half of each element at the node, cross-section 1).
std::vector<ColumnState> ColumnStates(const std::filesystem::path& file)
{
    const auto read = [&](const char* name) { return ReadTecplotDomain(file, name); };
    const auto s = read("SATURATION1"), rho_l = read("DENSITY1"), rho_g = read("DENSITY2");
    const auto h2o = read("H2O"), co2_l = read("C(4)"), nacl = read("NaCl"), co2_g = read("CO2"),
               h2o_g = read("H2O_gas");
    const double h = kLength / kElements;
    std::vector<ColumnState> states;
    for (std::size_t k = 0; k < s.size(); ++k)
    {
        ColumnState c;
        for (std::size_t n = 0; n < s[k].nodes.size(); ++n)
        {
            const bool end = n == 0 || n + 1 == s[k].nodes.size();
            const double pore = kPorosity * (end ? h / 2 : h);
            const double S = s[k].nodes[n].value;
            const double V_l = pore * (S - kResidualSaturation);
            const double V_g = pore * (1.0 - S - kResidualSaturation);
            c.liquid_co2 += co2_l[k].nodes[n].value * V_l;
            c.liquid_h2o += h2o[k].nodes[n].value * V_l;
            c.nacl += nacl[k].nodes[n].value * V_l;
            c.gas_co2 += co2_g[k].nodes[n].value * V_g;
            c.gas_h2o += h2o_g[k].nodes[n].value * V_g;
            // The search fills the pore volume to 1e-4 cm3 in each of the
            // two transitions of a step.
            c.salt_bound += 2.0 * 1e-10 * nacl[k].nodes[n].value;
            c.liquid_density = std::min(c.liquid_density, rho_l[k].nodes[n].value);
            c.gas_density = std::min(c.gas_density, rho_g[k].nodes[n].value);
        }
        states.push_back(c);
    }
    return states;
}

TEST(CO2BrineModels, AClosedColumnKeepsEachPhasesCO2AndWaterFromStepToStep)
{
    const ModelRun run("co2", CO2BrineColumn());
    ExpectNormalEnd(run.result);
    // The gas pressure stays above the saturation pressure of the brine.
    EXPECT_EQ(run.result.out.find(" Ps "), std::string::npos);
    const std::vector<ColumnState> states = ColumnStates(run.File("co2_domain_line.tec"));
    ASSERT_EQ(states.size(), static_cast<std::size_t>(kSteps + 1));
    for (std::size_t k = 1; k < states.size(); ++k)
    {
        const ColumnState& now = states[k];
        const ColumnState& before = states[k - 1];
        EXPECT_NEAR(now.nacl, before.nacl, before.salt_bound) << "step " << k;
        // The start is no equilibrium of the equations of state: the first
        // step takes the brine's water from its density and the second the
        // gas's CO2 from the mixture density, which moves the amounts.
        if (k < 3)
            continue;
        // The brine's amounts follow its density, searched to 0.01 kg/m3;
        // the gas's follow the gas density, searched to 0.001 kg/m3.
        const double liquid = 0.01 / now.liquid_density;
        const double gas = 0.001 / now.gas_density;
        EXPECT_NEAR(now.liquid_h2o, before.liquid_h2o, liquid * before.liquid_h2o) << "step " << k;
        EXPECT_NEAR(now.liquid_co2, before.liquid_co2, liquid * before.liquid_co2) << "step " << k;
        EXPECT_NEAR(now.gas_co2, before.gas_co2, gas * before.gas_co2) << "step " << k;
        EXPECT_NEAR(now.gas_h2o, before.gas_h2o, gas * before.gas_h2o) << "step " << k;
    }
    // Both phases remain.
    EXPECT_GT(states.back().gas_co2, 0.0);
    EXPECT_GT(states.back().liquid_h2o, 0.0);
}
}  // namespace
}  // namespace trx::test
