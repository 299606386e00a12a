// The node densities and viscosities of the CO2-brine phases: the brine
// density that its own molalities give back, the gas density of the
// CO2-water mixture, the nodes without one of the phases, the level read,
// the temperature of a heat process, a column at rest that keeps its CO2 and
// water from step to step, a brine beyond its equation and a model without
// the dissolved CO2.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/time_discretization.h"
#include "materials/eos/brine_density.h"
#include "materials/eos/dmw_mixture_density.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_registry.h"
#include "process/co2_phase_transition.h"
#include "process/process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

constexpr double kT0 = 323.15;  // T_0 of the fluid LIQUID
constexpr double kUnset = -7.0;

class CO2PhaseProperties : public testing::Test
{
protected:
    void SetUp() override
    {
        mesh_registry.push_back(trx::test::BuildLineMesh(3).release());
        auto* liquid = new CFluidProperties();
        liquid->name = "LIQUID";
        liquid->T_0 = kT0;
        fluid_registry.push_back(liquid);
        flow_ =
            Add(ProcessType::MULTI_PHASE_FLOW, {"PRESSURE1", "PRESSURE2"},
                {"SATURATION1", "SATURATION1", "DENSITY1", "DENSITY2", "VISCOSITY1", "VISCOSITY2"});
        for (const char* name : {"H2O", "C(4)", "NaCl", "CO2", "H2O_gas"})
            Add(ProcessType::MASS_TRANSPORT, {name}, {});
        auto* medium = new CMediumProperties();
        medium->porosity_model = 1;
        medium->porosity_model_values[0] = 0.25;
        medium->capillary_pressure_model = 1;  // constant
        medium->capillary_pressure_values[0] = 2500.0;
        medium_registry.push_back(medium);
        for (const char* name : {"DENSITY1", "DENSITY2", "VISCOSITY1", "VISCOSITY2"})
            for (long n = 0; n < 3; ++n)
                Value(flow_, name, false, n) = kUnset;
        flow_->time_record = &time_;
        time_.step_count = 2;
    }
    CQVProcess* Add(ProcessType type, std::initializer_list<const char*> primaries,
                    std::initializer_list<const char*> secondaries)
    {
        CQVProcess* p = registry_.Add(type);
        p->mesh = mesh_registry.front();
        for (const char* name : primaries)
            p->AddPrimaryVariable(name, "");
        int level = 0;
        for (const char* name : secondaries)
            p->AddSecondaryVariable(name, "", std::string(name) == "SATURATION1" ? level++ : 1);
        p->AllocateValueTables(3, 2);
        return p;
    }
    // The value of `name` of p at a level (its first slot plus 1 for the new
    // level).
    static double& Value(CQVProcess* p, const char* name, bool new_level, long node)
    {
        const int slot = p->FindNodeValueSlot(name, false) + (new_level ? 1 : 0);
        return p->node_values[static_cast<std::size_t>(slot)][static_cast<std::size_t>(node)];
    }
    static CQVProcess* Transport(const char* name)
    {
        for (CQVProcess* p : process_registry)
            if (p->primary_variable_names[0] == name)
                return p;
        return nullptr;
    }
    // A node's saturation, gas pressure and concentrations at one level.
    void SetNode(long node, bool new_level, double S, double gas_pressure, double c_co2,
                 double c_nacl, double c_h2o)
    {
        Value(flow_, "SATURATION1", new_level, node) = S;
        Value(flow_, "PRESSURE2", new_level, node) = gas_pressure;
        Value(Transport("C(4)"), "C(4)", new_level, node) = c_co2;
        Value(Transport("NaCl"), "NaCl", new_level, node) = c_nacl;
        Value(Transport("H2O_gas"), "H2O_gas", new_level, node) = c_h2o;
    }
    double Flow(const char* name, long node) { return Value(flow_, name, false, node); }
    trx::test::CallResult Run()
    {
        return Capture([&] { flow_->CalcDensityViscosityCO2H2ONaCl(); });
    }

    trx::test::FreshModel registry_;
    CTimeDiscretization time_;
    CQVProcess* flow_ = nullptr;
};

// The brine of the concentrations c (mol/m3) at density rho: molalities
// c / rho / x with x the kilograms of water in a kilogram of brine.
double BrineAt(double T, double p, double rho, double c_co2, double c_nacl)
{
    const double x = 1.0 - c_co2 / rho * 0.044009 - c_nacl / rho * 0.058443;
    return 1000.0 * BrineCO2Density(T, p, c_nacl / rho / x, c_co2 / rho / x);
}

TEST_F(CO2PhaseProperties, EachPhasePresentGetsItsDensityAndViscosity)
{
    // Node 0: two phases, salt and CO2 dissolved, water in the gas; node 1
    // only liquid, node 2 only gas, both without dissolved matter.
    SetNode(0, true, 0.6, 100e5, 500.0, 1000.0, 20.0);
    SetNode(1, true, 1.0, 150e5, 0.0, 0.0, 0.0);
    SetNode(2, true, 0.0, 80e5, 0.0, 0.0, 0.0);
    // The old level is not read after the first step.
    SetNode(0, false, 0.5, 10e5, 9.0, 9.0, 9.0);
    const auto r = Run();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(r.out.rfind("        Calculating Density and Viscosity ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 11), " seconds.\n\n");

    // The brine density is the one its molalities give back (to the search's
    // 0.01 kg/m3); without dissolved matter it is the brine's own.
    const double rho0 = Flow("DENSITY1", 0);
    EXPECT_GT(rho0, 1000.0);
    EXPECT_NEAR(BrineAt(kT0, 100.0, rho0, 500.0, 1000.0), rho0, 0.02);
    EXPECT_EQ(Flow("DENSITY1", 1), 1000.0 * BrineCO2Density(kT0, 150.0, 0.0, 0.0));
    EXPECT_EQ(Flow("DENSITY1", 2), kUnset);
    for (long n : {0L, 1L})
        EXPECT_EQ(Flow("VISCOSITY1", n), 0.00051);
    EXPECT_EQ(Flow("VISCOSITY1", 2), kUnset);

    // The gas: dry CO2 is the mixture of CO2 alone; water in it lowers the
    // CO2 fraction to (1 - w) M_CO2 / (w M_H2O + (1 - w) M_CO2), w = c_H2O /
    // rho x M_H2O.
    EXPECT_EQ(Flow("DENSITY2", 2), BinaryMixtureDensity(kT0, 80e5, 1.0, 0, 1));
    const double rho_g = Flow("DENSITY2", 0);
    const double w = 20.0 / rho_g * 0.0180148;
    const double x = (1.0 - w) * 0.044009 / (w * 0.0180148 + (1.0 - w) * 0.044009);
    EXPECT_NEAR(BinaryMixtureDensity(kT0, 100e5, x, 0, 1), rho_g, 0.002);
    EXPECT_LT(x, 1.0);
    EXPECT_EQ(Flow("DENSITY2", 1), kUnset);
    EXPECT_EQ(Flow("VISCOSITY2", 0), 0.000055);
    EXPECT_EQ(Flow("VISCOSITY2", 1), kUnset);
}

TEST_F(CO2PhaseProperties, TheFirstStepReadsTheOldLevelAndAHeatProcessGivesTheTemperature)
{
    time_.step_count = 1;
    for (long n = 0; n < 3; ++n)
    {
        SetNode(n, false, 1.0, 100e5, 0.0, 0.0, 0.0);
        SetNode(n, true, 0.0, 10e5, 0.0, 0.0, 0.0);
    }
    CQVProcess* heat = Add(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1"}, {});
    has_heat_process = true;
    for (long n = 0; n < 3; ++n)
    {
        Value(heat, "TEMPERATURE1", false, n) = 300.0;
        Value(heat, "TEMPERATURE1", true, n) = 350.0;
    }
    ASSERT_FALSE(Run().exit_code);
    EXPECT_EQ(Flow("DENSITY1", 0), 1000.0 * BrineCO2Density(300.0, 100.0, 0.0, 0.0));
    EXPECT_EQ(Flow("DENSITY2", 0), kUnset);
}

// A column of brine and CO2 gas at rest, not at equilibrium at the start,
// through the steps of the multiphase step function without its flow
// solution (nothing flows): the CO2 and the water of the column stay what
// they were from step to step.
TEST_F(CO2PhaseProperties, AColumnAtRestKeepsItsCO2AndWaterFromStepToStep)
{
    for (long n = 0; n < 3; ++n)
        for (bool level : {false, true})
        {
            SetNode(n, level, 0.5 + 0.1 * n, 100e5, 400.0, 900.0, 20.0);
            Value(Transport("H2O"), "H2O", level, n) = 50000.0;
            Value(Transport("CO2"), "CO2", level, n) = 5000.0 + 1000.0 * n;
        }
    // The pore volume of the nodes, scaled as the transition scales it.
    const double scale = 1.0 - 2e-5;
    const double pore[3] = {0.125 * scale, 0.25 * scale, 0.125 * scale};
    const auto totals = [&]
    {
        double co2 = 0.0, h2o = 0.0;
        for (long n = 0; n < 3; ++n)
        {
            const double V_g = pore[n] * (1.0 - Value(flow_, "SATURATION1", true, n));
            const double V_l = pore[n] - V_g;
            co2 += Value(Transport("C(4)"), "C(4)", true, n) * V_l +
                   Value(Transport("CO2"), "CO2", true, n) * V_g;
            h2o += Value(Transport("H2O"), "H2O", true, n) * V_l +
                   Value(Transport("H2O_gas"), "H2O_gas", true, n) * V_g;
        }
        return std::pair<double, double>(co2, h2o);
    };
    std::vector<std::pair<double, double>> after_steps;
    for (int step = 1; step <= 5; ++step)
    {
        time_.step_count = step;
        const auto r = Capture(
            [&]
            {
                if (step == 1)
                    flow_->CalcDensityViscosityCO2H2ONaCl();
                else
                    CQVProcess::CO2PhaseTransition(flow_, 1);
                flow_->CalcDensityViscosityCO2H2ONaCl();
                CQVProcess::CO2PhaseTransition(flow_, 0);
                for (CQVProcess* p : process_registry)
                    p->CopyNodeValuesBetweenTimeLevels(true);
            });
        ASSERT_FALSE(r.exit_code) << r.out;
        after_steps.push_back(totals());
    }
    // The amounts after a step are those the densities give (the transition
    // after the flow solution takes the water of the brine and the CO2 of
    // the gas from them): the start, not at equilibrium, is left in the first
    // two steps. From then on every step keeps them to the tolerance of the
    // density searches (0.01 in some 1000 kg/m3 of brine).
    for (std::size_t k = 2; k < after_steps.size(); ++k)
    {
        const auto& [co2, h2o] = after_steps[k];
        const auto& [co2_before, h2o_before] = after_steps[k - 1];
        EXPECT_NEAR(co2, co2_before, 1e-5 * co2_before) << "step " << k + 1;
        EXPECT_NEAR(h2o, h2o_before, 1e-5 * h2o_before) << "step " << k + 1;
    }
    // Gas and brine both remain.
    for (long n = 0; n < 3; ++n)
    {
        EXPECT_GT(Value(flow_, "SATURATION1", true, n), 0.0);
        EXPECT_LT(Value(flow_, "SATURATION1", true, n), 1.0);
    }
}

TEST_F(CO2PhaseProperties, ABrineBeyondItsEquationEndsTheRun)
{
    fluid_registry.front()->T_0 = 600.0;
    for (long n = 0; n < 3; ++n)
        SetNode(n, true, 1.0, 100e5, 0.0, 0.0, 0.0);
    const auto r = Run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Density calculation of water was not possible\n");
}

TEST_F(CO2PhaseProperties, AModelWithoutTheDissolvedCO2EndsTheRun)
{
    for (const char* name : {"C(4)", "CO2"})
        Transport(name)->primary_variable_names[0] = "CO3";
    const auto r = Run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: CQVProcess::CalcDensityViscosityCO2H2ONaCl: no MASS_TRANSPORT "
              "process for the CO2 of the liquid (C(4) or CO2)\n");
}
}  // namespace
