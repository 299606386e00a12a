// The CO2 phase transition node by node: the amounts of a two-phase node
// are kept through the new saturation and concentrations (both modes, and
// the first step's old levels), the written levels, the fully liquid and the
// dry node, the temperature of a heat process, the volume check and its end
// of the run, and the pieces of a model it cannot do without.

#include "process/co2_phase_transition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/time_discretization.h"
#include "materials/eos/brine_density.h"
#include "materials/eos/dmw_pure_fluid.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "process/process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

constexpr double kT0 = 323.15;  // T_0 of the fluid LIQUID
constexpr double kCapillaryPressure = 2500.0;
// Each node holds half of the element of 2 m3 at porosity 0.25.
constexpr double kPoreVolume = 0.25;
constexpr double kF = 1.0 - 1e-5 - 1e-5;
// Molar masses, kg/mol.
constexpr double kCO2 = 0.044009;
constexpr double kNaCl = 0.058443;
constexpr double kH2O = 0.0180148;

// Concentrations of the transport processes, mol/m3 of their phase.
struct Concentrations
{
    double h2o, co2_liquid, nacl, co2_gas, h2o_gas;
};

class CO2PhaseTransitionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mesh_ = trx::test::BuildLineMesh(2);
        mesh_->elements[0]->volume = 2.0;
        auto* medium = new CMediumProperties();
        medium->porosity_model = 1;
        medium->porosity_model_values[0] = 0.25;
        medium->capillary_pressure_model = 1;  // constant
        medium->capillary_pressure_values[0] = kCapillaryPressure;
        medium_registry.push_back(medium);
        auto* liquid = new CFluidProperties();
        liquid->name = "LIQUID";
        liquid->T_0 = kT0;
        fluid_registry.push_back(liquid);
        flow_ = AddProcess(
            ProcessType::MULTI_PHASE_FLOW, {"PRESSURE1", "PRESSURE2"},
            {"SATURATION1", "SATURATION1", "DENSITY1", "DENSITY2", "VISCOSITY1", "VISCOSITY2"});
        // The gas CO2 comes after the dissolved C(4): that stays the CO2 of
        // the liquid.
        for (const char* name : {"H2O", "C(4)", "NaCl", "CO2", "H2O_gas", "oldC(4)"})
            AddProcess(ProcessType::MASS_TRANSPORT, {name}, {});
        for (const char* name : {"DENSITY1", "DENSITY2", "VISCOSITY1", "VISCOSITY2"})
            for (long n = 0; n < 2; ++n)
                Flow(name, n) = -7.0;  // left alone unless computed
    }
    CQVProcess* AddProcess(ProcessType type, std::initializer_list<const char*> primaries,
                           std::initializer_list<const char*> secondaries)
    {
        CQVProcess* p = registry_.Add(type);
        p->mesh = mesh_.get();
        for (const char* name : primaries)
            p->AddPrimaryVariable(name, "");
        int level = 0;
        for (const char* name : secondaries)
            p->AddSecondaryVariable(name, "", std::string(name) == "SATURATION1" ? level++ : 1);
        p->AllocateValueTables(2, 1);
        return p;
    }
    static double& At(CQVProcess* p, const char* name, bool new_level, long node)
    {
        const int slot = p->FindNodeValueSlot(name, false);
        return p->node_values[static_cast<std::size_t>(slot + (new_level ? 1 : 0))]
                             [static_cast<std::size_t>(node)];
    }
    double& Flow(const char* name, long node) { return At(flow_, name, false, node); }
    double& Saturation(bool new_level, long node)
    {
        return flow_->node_values[static_cast<std::size_t>(
            flow_->FindNodeValueSlot("SATURATION1", new_level))][static_cast<std::size_t>(node)];
    }
    static CQVProcess* Transport(const char* name)
    {
        for (CQVProcess* p : process_registry)
            if (p->primary_variable_names[0] == name)
                return p;
        return nullptr;
    }
    // Sets the concentrations of a level at a node.
    static void SetConcentrations(long node, bool new_level, const Concentrations& c)
    {
        At(Transport("H2O"), "H2O", new_level, node) = c.h2o;
        At(Transport("C(4)"), "C(4)", new_level, node) = c.co2_liquid;
        At(Transport("NaCl"), "NaCl", new_level, node) = c.nacl;
        At(Transport("CO2"), "CO2", new_level, node) = c.co2_gas;
        At(Transport("H2O_gas"), "H2O_gas", new_level, node) = c.h2o_gas;
    }
    // The node's state: saturation and gas pressure at both levels.
    void SetState(long node, double S, double gas_pressure)
    {
        Saturation(false, node) = Saturation(true, node) = S;
        At(flow_, "PRESSURE2", false, node) = At(flow_, "PRESSURE2", true, node) = gas_pressure;
    }
    // The new concentration of a transport process at a node.
    static double New(const char* name, long node) { return At(Transport(name), name, true, node); }

    trx::test::CallResult Run(int mode)
    {
        return Capture([&] { CQVProcess::CO2PhaseTransition(flow_, mode); });
    }

    trx::test::FreshModel registry_;
    std::unique_ptr<CFEMesh> mesh_;
    CQVProcess* flow_ = nullptr;
};

struct Amounts
{
    double co2, h2o, nacl;
};

TEST_F(CO2PhaseTransitionTest, TwoPhaseNodeKeepsItsAmounts)
{
    const Concentrations used{50000.0, 400.0, 900.0, 5000.0, 20.0};
    const Concentrations other{1.0, 2.0, 3.0, 4.0, 5.0};
    // Away from 0.5, where the residual saturations of the two phases
    // would cancel in what the saturation shows of the volumes.
    const double S = 0.25;
    const double V_l = kPoreVolume * kF * ((S - 1e-5) / kF);
    const double V_g = kPoreVolume * kF * ((1.0 - S - 1e-5) / kF);
    const double rho_l = 1030.0;
    const double rho_g = 250.0;
    const struct
    {
        int mode;
        bool first_step;
    } cases[] = {{1, false}, {0, false}, {1, true}, {0, true}};
    for (const auto& c : cases)
    {
        for (long n = 0; n < 2; ++n)
        {
            SetState(n, S, 100e5);
            // In the first step the transport values come from the old
            // level (in mode 1 but the water of the liquid and the CO2 of
            // the gas).
            SetConcentrations(n, !c.first_step, used);
            SetConcentrations(n, c.first_step, other);
            if (c.first_step && c.mode == 1)
            {
                At(Transport("H2O"), "H2O", true, n) = used.h2o;
                At(Transport("CO2"), "CO2", true, n) = used.co2_gas;
            }
            Flow("DENSITY1", n) = rho_l;
            Flow("DENSITY2", n) = rho_g;
        }
        CTimeDiscretization time;
        time.step_count = c.first_step ? 1 : 2;
        flow_->time_record = &time;

        Amounts before{used.co2_liquid * V_l, 0.0, used.nacl * V_l};
        if (c.mode == 1)
        {
            before.co2 += used.co2_gas * V_g;
            before.h2o = used.h2o * V_l + used.h2o_gas * V_g;
        }
        else
        {
            before.co2 += (rho_g * V_g - used.h2o_gas * V_g * kH2O) / kCO2;
            before.h2o =
                (rho_l * V_l - used.co2_liquid * V_l * kCO2 - used.nacl * V_l * kNaCl) / kH2O +
                used.h2o_gas * V_g;
        }

        const auto r = Run(c.mode);
        flow_->time_record = nullptr;
        ASSERT_FALSE(r.exit_code) << r.out;
        EXPECT_EQ(r.out, "");
        const bool level = c.mode == 0;
        const double S_new = Saturation(level, 0);
        ASSERT_GT(S_new, 0.0);
        ASSERT_LT(S_new, 1.0);
        // The amounts the next call reads from the written saturation: the
        // phases fill the pore volume to the search's 1e-4 cm3 (1e-10 m3),
        // which bounds what the saturation shows of the volumes to 1e-10 /
        // V_l relative (V_l the smaller phase); the equilibrium itself keeps
        // the amounts to 1e-12.
        const double V_g_new = kPoreVolume * (1.0 - S_new - 1e-5);
        const double V_l_new = kPoreVolume * (S_new - 1e-5);
        const double tolerance = 1e-10 / V_l;
        const Amounts after{New("C(4)", 0) * V_l_new + New("CO2", 0) * V_g_new,
                            New("H2O", 0) * V_l_new + New("H2O_gas", 0) * V_g_new,
                            New("NaCl", 0) * V_l_new};
        EXPECT_NEAR(after.co2, before.co2, tolerance * before.co2) << c.mode << c.first_step;
        EXPECT_NEAR(after.h2o, before.h2o, tolerance * before.h2o) << c.mode << c.first_step;
        EXPECT_NEAR(after.nacl, before.nacl, tolerance * before.nacl) << c.mode << c.first_step;
        EXPECT_EQ(New("oldC(4)", 0), New("C(4)", 0));
        // The written level: old in mode 1, new in mode 0; the other keeps S.
        EXPECT_EQ(Saturation(!level, 0), S);
        EXPECT_EQ(At(flow_, "PRESSURE1", level, 0), kCapillaryPressure);
        const double p_gas = At(flow_, "PRESSURE2", level, 0);
        EXPECT_EQ(At(flow_, "PRESSURE2", !level, 0), 100e5);
        // The gas density is the CO2 density at the node's T_0 and new
        // pressure (to the 1e-4 g/cm3 of the pressure from the density).
        EXPECT_NEAR(Flow("DENSITY2", 0), 1000.0 * CO2Density(kT0, p_gas / 1e5), 0.1);
        EXPECT_GT(Flow("DENSITY1", 0), 1000.0);
        EXPECT_EQ(Flow("VISCOSITY1", 0), -7.0);
        EXPECT_EQ(Flow("VISCOSITY2", 0), -7.0);
    }
}

TEST_F(CO2PhaseTransitionTest, FullyLiquidAndDryNodesStayInsideTheResidualSaturations)
{
    // Node 0 fully liquid: a brine of 1 mol/kg NaCl and 0.1 mol/kg CO2 (far
    // below the solubility) that fills the pore volume at 100 bar; it stays
    // as it is, there is no gas. Node 1 dry without water vapour: all gas,
    // no brine.
    const double water_kg = 1e6 * BrineCO2Density(kT0, 100.0, 1.0, 0.1) /
                            (1000.0 + 58.443 * 1.0 + 44.009 * 0.1);  // per m3
    const double co2_liquid = 0.1 * water_kg;
    SetState(0, 1.0, 100e5);
    SetConcentrations(0, true, {55.50991407065302 * water_kg, co2_liquid, water_kg, 5000.0, 20.0});
    SetState(1, 0.0, 100e5);
    SetConcentrations(1, true, {50000.0, 400.0, 900.0, 5000.0, 0.0});
    const auto r = Run(1);
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(Saturation(false, 0), 1.0 - 1e-5);
    EXPECT_EQ(New("CO2", 0), 0.0);
    EXPECT_EQ(New("H2O_gas", 0), 0.0);
    EXPECT_EQ(Flow("DENSITY2", 0), -7.0);
    EXPECT_NEAR(New("C(4)", 0), co2_liquid, 1e-9 * co2_liquid);
    EXPECT_EQ(At(flow_, "PRESSURE2", false, 0), 100e5);
    EXPECT_EQ(Saturation(false, 1), 1e-5);
    EXPECT_EQ(New("H2O", 1), 0.0);
    EXPECT_EQ(New("C(4)", 1), 0.0);
    EXPECT_EQ(New("NaCl", 1), 0.0);
    EXPECT_EQ(Flow("DENSITY1", 1), -7.0);
    EXPECT_GT(Flow("DENSITY2", 1), 0.0);
}

TEST_F(CO2PhaseTransitionTest, TemperatureOfAHeatProcessReplacesT0)
{
    CQVProcess* heat = AddProcess(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1"}, {});
    has_heat_process = true;
    At(heat, "TEMPERATURE1", true, 0) = 340.0;
    At(heat, "TEMPERATURE1", false, 0) = 290.0;
    SetState(0, 0.5, 100e5);
    SetConcentrations(0, true, {50000.0, 400.0, 900.0, 5000.0, 20.0});
    SetState(1, 0.5, 100e5);
    SetConcentrations(1, true, {50000.0, 400.0, 900.0, 5000.0, 20.0});
    At(heat, "TEMPERATURE1", true, 1) = kT0;
    const auto r = Run(1);
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_NEAR(Flow("DENSITY2", 0),
                1000.0 * CO2Density(340.0, At(flow_, "PRESSURE2", false, 0) / 1e5), 0.1);
}

TEST(CO2PhaseVolumeCheck, AMismatchOfExactlyOneThousandthPasses)
{
    EXPECT_TRUE(CO2PhaseVolumeKept(1000.0, 1001.0));
    EXPECT_TRUE(CO2PhaseVolumeKept(1000.0, 999.0));
    EXPECT_FALSE(CO2PhaseVolumeKept(1000.0, 1001.000001));
    EXPECT_FALSE(CO2PhaseVolumeKept(1000.0, 998.999999));
}

TEST_F(CO2PhaseTransitionTest, VolumeThePartitionCannotKeepEndsTheRun)
{
    // A dry node at 10 bar holding CO2 of 0.88 g/cm3: five times the
    // pressure is far from enough.
    SetState(0, 0.0, 10e5);
    SetConcentrations(0, true, {0.0, 0.0, 0.0, 20000.0, 0.0});
    SetState(1, 0.0, 10e5);
    SetConcentrations(1, true, {0.0, 0.0, 0.0, 20000.0, 0.0});
    const auto r = Run(1);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("The volume is not equal before and after the calculation of CO2 phase "
                         "transition! \nBefore: 0.249995 After: "),
              std::string::npos)
        << r.out;
}

TEST_F(CO2PhaseTransitionTest, MissingPiecesOfTheModelEndTheRun)
{
    SetState(0, 0.5, 100e5);
    SetState(1, 0.5, 100e5);
    delete fluid_registry.front();
    fluid_registry.clear();
    auto r = Run(1);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: CQVProcess::CO2PhaseTransition: no fluid LIQUID for the temperature\n");
    Transport("H2O")->primary_variable_names[0] = "WATER";
    r = Run(1);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: CQVProcess::CO2PhaseTransition: no MASS_TRANSPORT process for the "
              "water of the liquid (H2O)\n");
    flow_->node_value_names[static_cast<std::size_t>(flow_->FindNodeValueSlot("DENSITY1", false))] =
        "RHO1";
    r = Run(0);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: CQVProcess::CO2PhaseTransition: the MULTI_PHASE_FLOW process has no "
              "node variable DENSITY1\n");
}
}  // namespace
