// What the reaction interface answers about a node: pressure in bar by the
// flow process's code, temperature, water saturation, CO2 solubility in the
// model's concentration units, and the linear liquid density.

#include "chemistry/reaction_interface.h"

#include <gtest/gtest.h>

#include <memory>

#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "materials/eos/co2_solubility.h"
#include "materials/fluid_properties.h"
#include "process/process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
namespace
{
class ReactionInterface : public testing::Test
{
protected:
    void SetUp() override { mesh_ = BuildLineMesh(2); }
    // A process of `type` on the two-node mesh with these variables, each
    // kept at two levels; the values of `name` are old, new at both nodes.
    CQVProcess* Add(ProcessType type, std::initializer_list<const char*> names)
    {
        CQVProcess* p = registry_.Add(type);
        p->mesh = mesh_.get();
        for (const char* name : names)
            p->AddPrimaryVariable(name, "");
        p->AllocateValueTables(2, 1);
        return p;
    }
    static void Set(CQVProcess* p, const char* name, double old_value, double new_value)
    {
        const int slot = p->FindNodeValueSlot(name, false);
        for (long n = 0; n < 2; ++n)
        {
            p->SetNodeValueAt(n, slot, old_value);
            p->SetNodeValueAt(n, slot + 1, new_value);
        }
    }

    FreshModel registry_;
    std::unique_ptr<CFEMesh> mesh_;
    REACTINT rei_;
};

TEST_F(ReactionInterface, LiquidDensityFallsLinearlyWithTemperature)
{
    EXPECT_DOUBLE_EQ(LiquidDensityLinear(293.0), 998.203);
    EXPECT_DOUBLE_EQ(LiquidDensityLinear(333.0), 0.99 * 998.203);
    EXPECT_DOUBLE_EQ(LiquidDensityLinear(-5.0), (1.0 + 293.0 * 2.5e-4) * 998.203);
}

TEST_F(ReactionInterface, TemperatureIsTheConstantOrTheHeatProcesssCurrentLevel)
{
    EXPECT_EQ(rei_.GetTemperature(0), 298.15);
    rei_.constant_temperature = false;
    rei_.temperature = 310.0;
    EXPECT_EQ(rei_.GetTemperature(0), 310.0);  // no heat process
    Set(Add(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1"}), "TEMPERATURE1", 280.0, 290.0);
    EXPECT_EQ(rei_.GetTemperature(1), 280.0);  // before the first step
    current_time_step = 1;
    EXPECT_EQ(rei_.GetTemperature(1), 290.0);
}

TEST_F(ReactionInterface, PressureInBarByTheFlowCode)
{
    rei_.pressure = 7.0;
    EXPECT_EQ(rei_.GetPressure(0), 7.0);
    rei_.constant_pressure = false;
    current_time_step = 1;

    CQVProcess* multiphase = Add(ProcessType::MULTI_PHASE_FLOW, {"PRESSURE1", "PRESSURE2"});
    flow_process_index = 0;
    Set(multiphase, "PRESSURE1", 0.0, 2e5);
    Set(multiphase, "PRESSURE2", 0.0, 3e5);
    rei_.flow_code = 1212;
    EXPECT_DOUBLE_EQ(rei_.GetPressure(0), 5.0);
    rei_.flow_code = 12;
    EXPECT_DOUBLE_EQ(rei_.GetPressure(0), 2.0);

    // Code 1 of a LIQUID_FLOW process reads its pressure from then on.
    CQVProcess* liquid = Add(ProcessType::LIQUID_FLOW, {"PRESSURE1"});
    flow_process_index = 1;
    Set(liquid, "PRESSURE1", 0.0, 4e5);
    rei_.flow_code = 1;
    EXPECT_DOUBLE_EQ(rei_.GetPressure(0), 4.0);
    EXPECT_EQ(rei_.flow_code, 0);

    // A head above the node, with the liquid's density.
    auto* fluid = new CFluidProperties();
    fluid->name = "LIQUID";
    fluid->rho_0 = 1000.0;
    fluid_registry.push_back(fluid);
    CQVProcess* groundwater = Add(ProcessType::GROUNDWATER_FLOW, {"HEAD"});
    flow_process_index = 2;
    Set(groundwater, "HEAD", 0.0, 21.0);
    mesh_->nodes[1]->z = 1.0;
    rei_.flow_code = 1;
    EXPECT_DOUBLE_EQ(rei_.GetPressure(1), 20.0 * 1000.0 * 9.81 / 1e5);

    Set(groundwater, "HEAD", 0.0, 1.0);  // at the node: 0 bar
    const CallResult r = Capture([&] { EXPECT_EQ(rei_.GetPressure(1), 1.0); });
    EXPECT_EQ(r.out,
              "Warning in REACTINT::GetPressure(): unreasonable P: 0 bar; limiting to P = 1 bar\n");
}

TEST_F(ReactionInterface, SaturationOfTheTwoPhaseFlowCodes)
{
    CQVProcess* flow = Add(ProcessType::MULTI_PHASE_FLOW, {"SATURATION1"});
    flow_process_index = 0;
    Set(flow, "SATURATION1", 0.3, 0.6);
    current_time_step = 2;
    rei_.flow_code = 1;
    EXPECT_EQ(rei_.GetSaturation(0), 1.0);
    rei_.flow_code = 1212;
    EXPECT_EQ(rei_.GetSaturation(0), 0.6);
}

TEST_F(ReactionInterface, CO2SolubilityComesBackInConcentrationUnits)
{
    // 1000 mol of sodium per m3 of a solution holding 55508 mol of water:
    // 1 mol/kg, and the molality found goes back to mol per m3.
    auto* sodium = new CompProperties();
    sodium->name = "Na";
    sodium->number = 0;
    component_registry[0] = sodium;
    CQVProcess* transport = Add(ProcessType::MASS_TRANSPORT, {"Na"});
    sodium->setOwnerProcess(transport);
    Set(transport, "Na", 0.0, 1000.0);
    rei_.sodium_species_name = "Na";
    rei_.component_value_slots = {1};
    rei_.water_concentration = {55508.43506, 55508.43506};
    rei_.temperature = 323.15;
    rei_.pressure = 100.0;
    EXPECT_NEAR(rei_.GetCO2Solubility(1), 1000.0 * CO2SolubilityMolality(323.15, 100.0, 1.0), 1e-9);
}
}  // namespace
}  // namespace trx::test
