/*
 * Checks how the text of a fluid file becomes entries in the global fluid_registry, and how a
 * fluid then gets the state it needs from the processes. The first fixture writes a text to a
 * temporary directory, has MFPRead read it and keeps the printed output and exit code, so a test
 * can check members, messages and a forced end of the run alike. Tests on a bare CFluidProperties
 * cover loading a substance and the derivatives of its free energy. The last fixture links
 * process, numerics, element and fluid by raw pointers, in that order, and checks the
 * interpolation of node values in space and time.
 */
#include "materials/fluid_properties.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/numerics.h"
#include "fem/element_std.h"
#include "process/process.h"
#include "tests/fem/fem_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;
using trx::test::TempDir;

// A fresh fluid registry and process registry for every test.
class FluidFile : public testing::Test
{
protected:
    // Writes the text as "<dir>/m.mfp" and reads it.
    trx::test::CallResult Read(const std::string& text)
    {
        // The same file is written on each call, so a test that reads twice replaces its earlier
        // text.
        dir_.Write("m.mfp", text);
        // MFPRead takes the path without its extension and adds ".mfp" itself. If the read ends
        // the run, the assignment is not reached and read_result_ keeps its earlier value.
        return Capture([&] { read_result_ = MFPRead((dir_.path() / "m").string()); });
    }

    trx::test::FreshModel processes_;
    TempDir dir_;
    bool read_result_ = false;
};

// The closing #STOP is left out on purpose: its presence or absence is what decides the phase
// numbers of two fluids. Tests that need it append it.
constexpr const char* kLiquidAndGas =
    "#FLUID_PROPERTIES\n $FLUID_TYPE\n  LIQUID\n"
    "#FLUID_PROPERTIES\n $FLUID_TYPE\n  GAS\n";

// With #STOP the phase is the position in the file, so LIQUID is 0 and GAS is 1. Two fluids
// without #STOP are numbered the other way round, LIQUID 1 and GAS 0, while their order in the
// registry stays that of the file.
TEST_F(FluidFile, PhaseIsThePositionUnlessTwoFluidsEndWithoutStop)
{
    Read("#FLUID_PROPERTIES\n $FLUID_TYPE\n  LIQUID\n#STOP\n");
    ASSERT_EQ(fluid_registry.size(), 1u);
    EXPECT_EQ(fluid_registry[0]->phase, 0);

    // Empties the registry so that the sizes and indices checked next count just the fluids of the
    // following read.
    MFPDelete();
    Read(kLiquidAndGas);
    ASSERT_EQ(fluid_registry.size(), 2u);
    EXPECT_EQ(fluid_registry[0]->name, "LIQUID");
    EXPECT_EQ(fluid_registry[0]->phase, 1);
    EXPECT_EQ(fluid_registry[1]->phase, 0);

    MFPDelete();
    Read(std::string(kLiquidAndGas) + "#STOP\n");
    ASSERT_EQ(fluid_registry.size(), 2u);
    EXPECT_EQ(fluid_registry[0]->phase, 0);
    EXPECT_EQ(fluid_registry[1]->phase, 1);
}

// The two cases differ: a file that does not exist gives false without a message, so a model may
// do without one, whereas a file that exists but holds no fluid ends the run with exit code 1.
TEST_F(FluidFile, MissingFileAndEmptyFile)
{
    const auto missing = Capture([&] { read_result_ = MFPRead((dir_.path() / "none").string()); });
    EXPECT_FALSE(read_result_);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(fluid_registry.empty());

    // A line starting with a semicolon is a comment, so this file has text but no keyword.
    const auto empty = Read("; nothing here\n");
    EXPECT_EQ(empty.out, "MFPRead\nError in MFPRead: no MFP data\n  file \"" +
                             (dir_.path() / "m.mfp").string() + "\"\n");
    EXPECT_EQ(empty.exit_code, 1);
}

TEST_F(FluidFile, DefaultsOfAFreshFluid)
{
    Read("#FLUID_PROPERTIES\n#STOP\n");
    ASSERT_EQ(fluid_registry.size(), 1u);
    const CFluidProperties& f = *fluid_registry[0];
    EXPECT_EQ(f.name, "WATER");
    EXPECT_EQ(f.rho_0, 1000.0);
    EXPECT_EQ(f.mu_0, 0.001);
    // The default name WATER brings no substance data with it: water's molar mass is about 18, and
    // 28.96 stays until something sets another value.
    EXPECT_EQ(f.molar_mass, 28.96);
    EXPECT_EQ(f.diffusion, 2.13e-6);
    EXPECT_EQ(f.specific_heat_capacity, 4680.0);
    EXPECT_EQ(f.heat_conductivity, 0.6);
    EXPECT_EQ(f.p_0, 101325.0);
    EXPECT_EQ(f.T_0, 293.0);
    EXPECT_EQ(f.density_model, 1);
    // -1 stands for no model chosen in the file, which is different from model 0.
    EXPECT_EQ(f.compressibility_model_pressure, -1);
    EXPECT_TRUE(f.with_gravity);
}

// The number after the model is stored in T_0 as the shift, and the names after it choose the
// pressure variable. Temperature joins the list just when has_heat_process is set: the first fluid
// names TEMPERATURE1 and does not get it, the last one does not name it and does.
TEST_F(FluidFile, DensityModelsTenToThirteenTakeAShiftAndTheirVariables)
{
    Read("#FLUID_PROPERTIES\n $DENSITY\n  10 273.15 PRESSURE1 TEMPERATURE1\n"
         "#FLUID_PROPERTIES\n $DENSITY\n  12\n#STOP\n");
    ASSERT_EQ(fluid_registry.size(), 2u);
    EXPECT_EQ(fluid_registry[0]->T_0, 273.15);
    EXPECT_EQ(fluid_registry[0]->density_variables, std::vector<std::string>{"PRESSURE1"});
    // With nothing after the model number the shift becomes 0, not the 293 of a fresh fluid, and
    // the pressure falls back to PRESSURE1.
    EXPECT_EQ(fluid_registry[1]->T_0, 0.0);
    EXPECT_EQ(fluid_registry[1]->density_variables, std::vector<std::string>{"PRESSURE1"});

    MFPDelete();
    // Has to be set before the read, since the variable list is already settled when MFPRead
    // returns.
    has_heat_process = true;
    Read("#FLUID_PROPERTIES\n $DENSITY\n  11 PRESSURE2\n#STOP\n");
    // A name stands where the shift could be, so T_0 keeps its default of 293.
    EXPECT_EQ(fluid_registry[0]->T_0, 293.0);
    EXPECT_EQ(fluid_registry[0]->density_variables,
              (std::vector<std::string>{"PRESSURE2", "TEMPERATURE1"}));
}

// One fluid with many keywords, to show that each takes its own values and leaves the following
// keyword intact. Their order matters where two of them write the same member, as with the
// diffusion model.
TEST_F(FluidFile, KeywordValuesAndLists)
{
    Read("#FLUID_PROPERTIES\n"
         " $FLUID_TYPE\n  LIQUID\n"
         " $DENSITY\n  6 998 1e5 4.5e-10 293 -2e-4\n"
         " $VISCOSITY\n  3 10\n"
         " $SPECIFIC_HEAT_CAPACITY\n  4 270 275 2000 3.3e5\n"
         " $HEAT_CONDUCTIVITY\n  3\n"
         " $TEMPERATURE\n  280 300\n"
         " $PHASE_DIFFUSION\n  2 -4 1\n"
         " $DIFFUSION\n  1 3e-9\n"
         " $NON_GRAVITY\n"
         " $DRHO_DT_UNSATURATED\n"
         " $GRAVITY\n  9.8\n"
         " $SPECIFIC_HEAT_SOURCE\n  12\n"
         "#STOP\n");
    ASSERT_EQ(fluid_registry.size(), 1u);
    const CFluidProperties& f = *fluid_registry[0];
    EXPECT_EQ(f.density_model, 6);
    EXPECT_EQ(f.rho_0, 998.0);
    EXPECT_EQ(f.p_0, 1e5);
    EXPECT_EQ(f.drho_dp, 4.5e-10);
    EXPECT_EQ(f.drho_dT, -2e-4);
    // Reading a model also fills the list of variables to fetch later. Model 6 lists the
    // temperature although this test does not set has_heat_process, unlike models 10 to 13.
    EXPECT_EQ(f.density_variables, (std::vector<std::string>{"PRESSURE1", "TEMPERATURE1"}));
    EXPECT_EQ(f.viscosity_model, 3);
    EXPECT_EQ(f.viscosity_temperature_shift, 10.0);
    EXPECT_EQ(f.heat_capacity_model, 4);
    EXPECT_EQ(f.T_latent_1, 270.0);
    EXPECT_EQ(f.T_latent_2, 275.0);
    EXPECT_EQ(f.specific_heat_capacity, 2000.0);
    EXPECT_EQ(f.latent_heat, 3.3e5);
    EXPECT_EQ(f.heat_capacity_variables,
              (std::vector<std::string>{"PRESSURE1", "TEMPERATURE1", "SATURATION1"}));
    EXPECT_EQ(f.enthalpy_variables, std::vector<std::string>{"TEMPERATURE1"});
    EXPECT_EQ(f.heat_conductivity_variables,
              (std::vector<std::string>{"PRESSURE1", "TEMPERATURE1"}));
    EXPECT_EQ(f.T_0, 300.0);  // the second number replaces the first
    // The later of $PHASE_DIFFUSION and $DIFFUSION decides the model.
    EXPECT_EQ(f.diffusion_model, 1);
    // Parameters of the earlier keyword survive even though the later one has changed the model.
    EXPECT_EQ(f.diffusion_a, -4.0);
    EXPECT_EQ(f.mcf_diffusion, 3e-9);
    EXPECT_EQ(f.diffusion_variables, std::vector<std::string>{"TEMPERATURE1"});
    EXPECT_FALSE(f.with_gravity);
    EXPECT_TRUE(f.drho_dT_unsaturated);
    // The gravity constant lies outside the fluid, so a value given under one fluid holds for the
    // others too.
    EXPECT_EQ(gravity_constant, 9.8);
    EXPECT_EQ(f.specific_heat_source, 12.0);
}

TEST_F(FluidFile, HeatModelsOfTheEquationOfStateListTheState)
{
    // Heat capacity and conductivity 9 evaluate the equation of state at the
    // fetched pressure and temperature.
    Read("#FLUID_PROPERTIES\n"
         " $SPECIFIC_HEAT_CAPACITY\n  9\n"
         " $HEAT_CONDUCTIVITY\n  9\n"
         "#STOP\n");
    ASSERT_EQ(fluid_registry.size(), 1u);
    const std::vector<std::string> state{"PRESSURE1", "TEMPERATURE1"};
    EXPECT_EQ(fluid_registry[0]->heat_capacity_variables, state);
    EXPECT_EQ(fluid_registry[0]->heat_conductivity_variables, state);
}

// Model 15 is followed by four numbers whatever the component count, so two components need two
// zeros as padding. $COMPRESSIBILITY has three lines, for pressure, temperature and concentration,
// each starting with its own model number; leaving out a number would shift the ones after it.
TEST_F(FluidFile, ConstantMixtureReadsFourValuesPerComponentProperty)
{
    Read("#FLUID_PROPERTIES\n"
         " $EOS_TYPE\n  CONSTANT\n"
         " $COMPONENTS\n  2 N2 H2O\n"
         " $COMPRESSIBILITY\n  15 1 2 3 4\n  1 -0.5\n  1 0.7\n"
         " $DENSITY\n  15 1.2 0.6 0 0\n"
         " $VISCOSITY\n  15 1e-5 2e-5 0 0\n"
         " $DIFFUSION\n  15 1e-5 3e-5 0 0\n"
         "#STOP\n");
    const CFluidProperties& f = *fluid_registry[0];
    EXPECT_EQ(f.component_count, 2);
    EXPECT_EQ(f.component_names[1], "H2O");
    EXPECT_EQ(f.compressibility_model_pressure, 15);
    EXPECT_EQ(f.component_drho_dp[3], 4.0);
    EXPECT_EQ(f.compressibility_model_temperature, 1);
    EXPECT_EQ(f.drho_dT_value, -0.5);
    EXPECT_EQ(f.compressibility_model_concentration, 1);
    EXPECT_EQ(f.drho_dC_value, 0.7);
    EXPECT_EQ(f.component_density[1], 0.6);
    EXPECT_EQ(f.component_viscosity[1], 2e-5);
    EXPECT_EQ(f.component_diffusion[1], 3e-5);
}

TEST_F(FluidFile, TooManyComponentsEndTheRun)
{
    const auto r = Read("#FLUID_PROPERTIES\n $COMPONENTS\n  5 A B C D E\n#STOP\n");
    EXPECT_EQ(r.exit_code, 1);
    // Just the part with the keyword and the refused value is compared, so the rest of the message
    // may change.
    EXPECT_NE(r.out.find("$COMPONENTS value \"5\""), std::string::npos) << r.out;
}

// The warnings come in the order of the keywords and do not stop the read. A first process of type
// TNEQ silences them, and it must be registered before the read because the check is made while
// reading.
TEST_F(FluidFile, TwoComponentModelsWarnUnlessTheFirstProcessIsTNEQ)
{
    const auto warned = Read("#FLUID_PROPERTIES\n $DENSITY\n  26\n $VISCOSITY\n  26\n"
                             " $SPECIFIC_HEAT_CAPACITY\n  12\n $HEAT_CONDUCTIVITY\n  11\n#STOP\n");
    EXPECT_EQ(warned.out,
              "MFPRead\n"
              "Warning: This density model requires two components and their molar masses "
              "defined in the mcp file!\n"
              "Warning: This viscosity model requires two components and their molar masses "
              "defined in the mcp file!\n"
              "Warning: This heat capacity model requires two components and their molar "
              "masses defined in the mcp file!\n"
              "Warning: This heat conductivity model requires two components and their molar "
              "masses defined in the mcp file!\n");
    MFPDelete();
    processes_.Add(ProcessType::TNEQ);
    EXPECT_EQ(Read("#FLUID_PROPERTIES\n $DENSITY\n  26\n#STOP\n").out, "MFPRead\n");
}

TEST_F(FluidFile, FluidNameLoadsTheSubstanceData)
{
    const auto r = Read("#FLUID_PROPERTIES\n $FLUID_NAME\n  CARBON_DIOXIDE\n"
                        "#FLUID_PROPERTIES\n $FLUID_NAME\n  HYDROGEN\n"
                        "#FLUID_PROPERTIES\n $FLUID_NAME\n  XENON\n#STOP\n");
    // The unknown XENON still gets its entry; it costs a message, not the fluid or the run.
    ASSERT_EQ(fluid_registry.size(), 3u);
    const CFluidProperties& co2 = *fluid_registry[0];
    EXPECT_EQ(co2.fluid_name, "CARBON_DIOXIDE");
    EXPECT_EQ(co2.fluid_id, 0);
    EXPECT_EQ(co2.critical_temperature, 304.1282);
    EXPECT_EQ(co2.critical_pressure, 7377300.0);
    EXPECT_EQ(co2.molar_mass, 44.0099);
    // Equals the Peng-Robinson covolume 0.0778 R Tc / pc times 1000, with R = 8.31441: 0.0778 *
    // 8.31441 * 304.1282 / 7377300 = 2.66668e-5. Using the gas_constant member, 8.314472, would
    // change the fifth digit and fail this exact comparison.
    EXPECT_EQ(co2.eos_b, 0.026666761740035457);
    EXPECT_EQ(co2.volume_translation[2], 0.28996);
    EXPECT_EQ(co2.alpha_coefficients[1], 0.38493912223725674);
    EXPECT_EQ(co2.gas_constant, 8.314472);
    // Hydrogen's row leaves the members it has no value for.
    const CFluidProperties& h2 = *fluid_registry[1];
    EXPECT_EQ(h2.fluid_id, 4);
    EXPECT_EQ(h2.critical_temperature, 33.3);
    EXPECT_EQ(h2.molar_mass, 2.015894);
    EXPECT_EQ(h2.triple_point_temperature, 0.0);
    EXPECT_EQ(h2.eos_a, 0.0);
    EXPECT_EQ(r.out, "MFPRead\nError in eos.cpp: no fluid name specified!\n");
}

TEST(FluidEquationOfState, SubstanceNameSelectsTheFundamentalEquation)
{
    CFluidProperties fluid;
    EXPECT_EQ(fluid.ResidualFreeEnergyDelta(100.0, 300.0), 0.0);  // none loaded
    for (const char* name : {"CARBON", "CO2"})
    {
        // Water is loaded in between so that the checks see the effect of this name and not what
        // the previous pass left behind.
        fluid.LoadEOSParameters("WATER");
        fluid.LoadEOSParameters(name);
        EXPECT_EQ(fluid.fluid_id, 0) << name;
        EXPECT_EQ(fluid.free_energy_terms, FundamentalEquationOf(0)) << name;
    }
    // Lower case is no substance: the data stay as they were.
    const auto r = trx::test::Capture([&] { fluid.LoadEOSParameters("co2"); });
    EXPECT_EQ(r.out, "Error in eos.cpp: no fluid name specified!\n");
    EXPECT_EQ(fluid.free_energy_terms, FundamentalEquationOf(0));
    // Methane keeps its own critical temperature for the cubic equations;
    // its fundamental equation reduces with that of its publication.
    fluid.LoadEOSParameters("METHANE");
    EXPECT_EQ(fluid.critical_temperature, 190.551);
    EXPECT_EQ(fluid.free_energy_terms->reducing_temperature, 190.564);
    // Hydrogen has no fundamental equation and leaves the one loaded.
    fluid.LoadEOSParameters("HYDROGEN");
    // Index 2 is methane, loaded just before; hydrogen's own index is 4.
    EXPECT_EQ(fluid.free_energy_terms, FundamentalEquationOf(2));
}

// The arguments are density and temperature, while the derivatives are taken by the reduced
// density and the inverse reduced temperature. The ideal part needs no density, since its second
// temperature derivative does not depend on it. Each tolerance is half a unit of the last digit
// given: eight decimals allow 5e-9, nine allow 5e-10.
TEST(FluidEquationOfState, MemberDerivativesAreThoseOfTheEquation)
{
    CFluidProperties fluid;
    fluid.LoadEOSParameters("WATER");
    // IAPWS-95, Table 6 of the release: 500 K, 838.025 kg/m3.
    EXPECT_NEAR(fluid.IdealFreeEnergyTauTau(500.0), -1.93249185, 5e-9);
    EXPECT_NEAR(fluid.ResidualFreeEnergyDelta(838.025, 500.0), -0.364366650, 5e-10);
    EXPECT_NEAR(fluid.ResidualFreeEnergyDeltaDelta(838.025, 500.0), 0.856063701, 5e-10);
    EXPECT_NEAR(fluid.ResidualFreeEnergyDeltaTau(838.025, 500.0), -1.12176915, 5e-9);
    EXPECT_NEAR(fluid.ResidualFreeEnergyTauTau(838.025, 500.0), -2.23440737, 5e-9);
}

TEST_F(FluidFile, LookupsByNameAndSubstance)
{
    Read("#FLUID_PROPERTIES\n $FLUID_TYPE\n  GAS_PHASE\n $FLUID_NAME\n  WATER\n#STOP\n");
    EXPECT_EQ(MFPGet("GAS"), nullptr);
    EXPECT_EQ(MFPGet("GAS_PHASE"), fluid_registry[0]);
    // The number is matched with the substance, not the phase: the only fluid here has phase 0 and
    // is found as 1, the index of water. Nothing has index 3, nitrogen, hence the null pointer.
    EXPECT_EQ(MFPGetByPhase(1), fluid_registry[0]);
    EXPECT_EQ(MFPGetByPhase(3), nullptr);
}

TEST_F(FluidFile, NodeValueFromTheNodeVariablesOfTheFirstFluid)
{
    Read("#FLUID_PROPERTIES\n $DENSITY\n  2 1000 1e5 1e-9\n#STOP\n");
    CQVProcess* flow = processes_.Add(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"});
    flow->primary_variable_count = 1;
    flow->primary_variable_names[0] = "PRESSURE1";
    // Two value columns, old and new level of PRESSURE1, for three nodes each.
    flow->node_values.assign(2, std::vector<double>{0.0, 0.0, 0.0});
    flow->SetNodeValueAt(2, 0, 9e5);  // old level
    flow->SetNodeValueAt(2, 1, 3e5);  // new level: the one taken
    fluid_registry[0]->mode = 3;
    const double rho = MFPGetNodeValue(2, "DENSITY", -1);
    // Density model 2 is linear in pressure: 1000 * (1 + 1e-9 * 2e5) = 1000.2. The old level would
    // give 1000.8.
    EXPECT_DOUBLE_EQ(rho, 1000.0 * (1.0 + 1e-9 * (3e5 - 1e5)));
    // The call must hand back the mode it found, while node keeps the last node asked for.
    EXPECT_EQ(fluid_registry[0]->mode, 3);
    EXPECT_EQ(fluid_registry[0]->node, 2);

    const auto none = Capture([] { EXPECT_EQ(MFPGetNodeValue(0, "XYZ", 0), 0.0); });
    EXPECT_EQ(none.out, "MFPGetNodeValue: no MFP data\n");
}
}  // namespace

namespace
{
// A LIQUID_FLOW process on a 2-node line whose PRESSURE1 holds old values
// (1, 3) and new values (5, 9), with time weight 0.25, and its element at
// the first Gauss point.
class FetchOnALine : public testing::Test
{
protected:
    // The order of steps matters: the process needs its values and numerics before the element is
    // used, and the Gauss point is chosen before the shape functions are evaluated, because the
    // fetch interpolates with what they leave in the element.
    FetchOnALine()
        : line(trx::test::MakeElement(MshElemType::LINE, {{0, 0, 0}, {2, 0, 0}})),
          numerics("LIQUID_FLOW")
    {
        flow = processes.Add(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"});
        flow->primary_variable_count = 1;
        flow->primary_variable_names[0] = "PRESSURE1";
        flow->node_values = {{1.0, 3.0}, {5.0, 9.0}};
        numerics.linear_time_weighting = 0.25;
        flow->numerics = &numerics;
        element = std::make_unique<FiniteElement::CFiniteElementStd>(flow, 10, 1);
        element->LoadMeshElement(line.get());
        int i = 0, j = 0, k = 0;
        element->GetGaussData(0, i, j, k);
        element->EvaluateShapeFunctions(1);
        fluid.element = element.get();
    }

    // Members are destroyed in reverse order, so the fluid goes before the element it points to,
    // and the element before the line it was loaded with.
    trx::test::FreshModel processes;
    trx::test::TestElement line;
    CNumerics numerics;
    CQVProcess* flow = nullptr;
    std::unique_ptr<FiniteElement::CFiniteElementStd> element;
    CFluidProperties fluid;
};

// Mode 0 interpolates at the Gauss point and weights the two time levels, mode 2 does the same
// with the mean of the nodes, mode 3 takes the old level alone, and mode 1 leaves the values set
// by the caller.
TEST_F(FetchOnALine, ModesOfTheFetch)
{
    const double N0 = element->shape[0];
    const double N1 = element->shape[1];
    ASSERT_NEAR(N0 + N1, 1.0, 1e-15);
    // With equal shape functions the Gauss point would give the mean of the nodes, and modes 0 and
    // 2 could not be told apart.
    ASSERT_NE(N0, N1);
    const double old_level = N0 * 1.0 + N1 * 3.0;
    const double new_level = N0 * 5.0 + N1 * 9.0;
    const std::vector<std::string> names = {"PRESSURE1", "TEMPERATURE1"};

    // A leftover value that the fetch has to clear, so that a variable without a process reads as
    // 0 and not as an old number.
    fluid.primary_variable[1] = 7.0;
    fluid.FetchPrimaryVariables(names);
    EXPECT_DOUBLE_EQ(fluid.primary_variable_t0[0], old_level);
    EXPECT_DOUBLE_EQ(fluid.primary_variable_t1[0], new_level);
    EXPECT_DOUBLE_EQ(fluid.primary_variable[0], 0.75 * old_level + 0.25 * new_level);
    // No process holds TEMPERATURE1: the fetch stops, the entry stays 0.
    EXPECT_EQ(fluid.primary_variable[1], 0.0);

    fluid.mode = 2;
    fluid.FetchPrimaryVariables(names);
    // The node means are (1 + 3) / 2 = 2 and (5 + 9) / 2 = 7, which gives 3.25.
    EXPECT_DOUBLE_EQ(fluid.primary_variable[0], 0.75 * 2.0 + 0.25 * 7.0);
    fluid.mode = 3;
    fluid.FetchPrimaryVariables(names);
    EXPECT_DOUBLE_EQ(fluid.primary_variable[0], old_level);
    fluid.mode = 1;
    fluid.primary_variable[0] = 42.0;
    fluid.FetchPrimaryVariables(names);
    EXPECT_EQ(fluid.primary_variable[0], 42.0);

    // A process added later is found: the kept lookups follow the registry.
    CQVProcess* heat = processes.Add(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1", "TEMPERATURE1"});
    heat->primary_variable_count = 1;
    heat->primary_variable_names[0] = "TEMPERATURE1";
    heat->node_values = {{280.0, 280.0}, {300.0, 300.0}};
    // Mode 1 is still set from the step above and would skip the fetch.
    fluid.mode = 0;
    fluid.FetchPrimaryVariables(names);
    // Both nodes hold the same temperature, so the shape functions drop out and 285 remains. The
    // weight 0.25 is the one set for the flow process; the heat process is given none here.
    EXPECT_DOUBLE_EQ(fluid.primary_variable[1], 0.75 * 280.0 + 0.25 * 300.0);

    // Density model 2 without variables reads the fetched pressure.
    fluid.mode = 0;
    fluid.density_model = 2;
    fluid.density_variables = {"PRESSURE1"};
    fluid.drho_dp = 1e-3;
    fluid.p_0 = 0.0;
    // With p_0 = 0 and drho_dp = 1e-3 this is 1000 plus the pressure, so pressures of a few units
    // show clearly in the density.
    EXPECT_DOUBLE_EQ(fluid.Density(), 1000.0 * (1.0 + 1e-3 * (0.75 * old_level + 0.25 * new_level)));
}
}  // namespace
