// The node questions of the reaction interface: temperature, pressure in
// bar by the flow code, the CO2 solubility, the dried-out flag and the
// linear liquid density.

#include "chemistry/reaction_interface.h"

#include <gtest/gtest.h>

#include <vector>

#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "materials/eos/co2_solubility.h"
#include "materials/fluid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_node.h"
#include "process/process.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
namespace
{
class ReactionInterface : public testing::Test
{
protected:
    // A process of `type` with the node variables given, each two slots
    // (old 10 times the slot's position plus the node, new one more),
    // made the flow process when `flow`.
    CQVProcess& Process(ProcessType type, std::initializer_list<const char*> names, bool flow)
    {
        std::vector<const char*> slots;
        for (const char* name : names)
        {
            slots.push_back(name);
            slots.push_back(name);
        }
        CQVProcess* p = processes_.Add(type);
        for (std::size_t i = 0; i < slots.size(); ++i)
        {
            p->node_value_names.push_back(slots[i]);
            p->node_values.push_back({10.0 * i, 10.0 * i + 1});
        }
        if (flow)
            flow_process_index = p->process_index;
        return *p;
    }
    FreshModel processes_;
    REACTINT rei_;
};

TEST_F(ReactionInterface, TemperatureIsTheConstantOrTheHeatProcesssCurrentLevel)
{
    EXPECT_EQ(rei_.GetTemperature(0), 298.15);
    rei_.constant_temperature = false;
    EXPECT_EQ(rei_.GetTemperature(0), 298.15);  // no heat process
    Process(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1"}, false);
    // Slot 0 while the initial state is prepared, slot 1 from step 1 on.
    EXPECT_EQ(rei_.GetTemperature(1), 1.0);
    current_time_step = 1;
    EXPECT_EQ(rei_.GetTemperature(1), 11.0);
}

TEST_F(ReactionInterface, PressureInBarByTheFlowCode)
{
    EXPECT_EQ(rei_.GetPressure(0), 1.0);  // the constant, no process asked
    rei_.constant_pressure = false;
    current_time_step = 1;
    CQVProcess& flow = Process(ProcessType::MULTI_PHASE_FLOW, {"PRESSURE1", "PRESSURE2"}, true);
    flow.node_values[1] = {2e6, 3e6};    // PRESSURE1, new level
    flow.node_values[3] = {1e6, 150e6};  // PRESSURE2, new level
    const struct
    {
        int code;
        long node;
        double bar;
    } cases[] = {{0, 0, 20.0}, {12, 0, 20.0}, {22, 1, 30.0}, {1313, 1, 30.0}, {1212, 0, 30.0}};
    for (const auto& c : cases)
    {
        rei_.flow_code = c.code;
        EXPECT_DOUBLE_EQ(rei_.GetPressure(c.node), c.bar) << c.code;
    }
    // 1530 bar of PRESSURE1 and PRESSURE2 together are unreasonable.
    rei_.flow_code = 1212;
    double p = 0.0;
    const CallResult r = Capture([&] { p = rei_.GetPressure(1); });
    EXPECT_EQ(p, 1.0);
    EXPECT_EQ(r.out,
              "Warning in REACTINT::GetPressure(): unreasonable P: 1530 bar; limiting to P = 1 "
              "bar\n");
}

TEST_F(ReactionInterface, PressureFromTheHeadOrFromALiquidFlowsPressure)
{
    rei_.constant_pressure = false;
    rei_.flow_code = 1;
    current_time_step = 1;
    CFEMesh mesh;
    mesh.AddNode(0, 0.0, 0.0, -5.0);
    CQVProcess& flow = Process(ProcessType::GROUNDWATER_FLOW, {"HEAD"}, true);
    flow.mesh = &mesh;
    flow.node_values[1] = {15.0};
    auto* liquid = new CFluidProperties();
    liquid->name = "LIQUID";
    fluid_registry.push_back(liquid);
    // (15 - (-5)) m of water of 1000 kg/m3: 20 x 1000 x 9.81 / 1e5 bar.
    EXPECT_DOUBLE_EQ(rei_.GetPressure(0), 20.0 * 1000.0 * 9.81 / 1e5);
    EXPECT_EQ(rei_.flow_code, 1);

    // A liquid flow turns code 1 into 0 for good: PRESSURE1 in Pa.
    flow.setType(ProcessType::LIQUID_FLOW);
    flow.node_value_names = {"PRESSURE1", "PRESSURE1"};
    flow.node_values[1] = {4e5};
    EXPECT_DOUBLE_EQ(rei_.GetPressure(0), 4.0);
    EXPECT_EQ(rei_.flow_code, 0);
    flow.mesh = nullptr;
}

TEST_F(ReactionInterface, PressureNeedsTheFlowProcessAndItsVariable)
{
    rei_.constant_pressure = false;
    CallResult r = Capture([&] { rei_.GetPressure(0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("needs a flow process"), std::string::npos) << r.out;
    Process(ProcessType::LIQUID_FLOW, {"HEAD"}, true);
    r = Capture([&] { rei_.GetPressure(0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("the LIQUID_FLOW process has no node variable PRESSURE1"),
              std::string::npos)
        << r.out;
}

TEST_F(ReactionInterface, DriedOutNodesNeedTheSaturationLimit)
{
    rei_.dried_out_nodes = {false, true};
    EXPECT_FALSE(rei_.IsDriedOut(1));
    rei_.saturation_limit_given = true;
    EXPECT_FALSE(rei_.IsDriedOut(0));
    EXPECT_TRUE(rei_.IsDriedOut(1));
    EXPECT_FALSE(rei_.IsDriedOut(2));
}

TEST_F(ReactionInterface, CO2SolubilityAtTheSodiumMolalityOfTheNode)
{
    // 350 K, 100 bar; Na 2 mol per m3 of water at 1000 kg/m3 water (molality
    // 0.002), new level at node 1.
    rei_.temperature = 350.0;
    rei_.pressure = 100.0;
    rei_.sodium_species_name = "Na";
    current_time_step = 1;
    auto* sodium = new CompProperties();
    sodium->name = "Na";
    sodium->number = 0;
    component_registry[0] = sodium;
    CQVProcess& na = Process(ProcessType::MASS_TRANSPORT, {"Na"}, false);
    na.node_values[1] = {0.0, 2.0};
    sodium->setOwnerProcess(&na);
    // Per weight the concentration is the molality.
    EXPECT_DOUBLE_EQ(rei_.GetCO2Solubility(1), CO2SolubilityMolality(350.0, 100.0, 2.0));
    // Per volume: molality 0.002, and the molality back in mol per m3.
    rei_.mol_per_volume = true;
    rei_.water_concentration = {1000.0 * 55.50843506, 1000.0 * 55.50843506};
    EXPECT_NEAR(rei_.GetCO2Solubility(1), 1000.0 * CO2SolubilityMolality(350.0, 100.0, 0.002),
                1e-12 * 1000.0);
    // Without a sodium component the brine is fresh water.
    rei_.sodium_species_name = "NaCl";
    EXPECT_NEAR(rei_.GetCO2Solubility(1), 1000.0 * CO2SolubilityMolality(350.0, 100.0, 0.0),
                1e-12 * 1000.0);
    // Per volume a node needs its water concentration.
    const CallResult r = Capture([&] { rei_.GetCO2Solubility(2); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("no water concentration above 0 at node 2"), std::string::npos) << r.out;
}

TEST(LiquidDensityLinear, FallsLinearlyFrom293KelvinAndTakesNegativeTemperaturesAsZero)
{
    EXPECT_DOUBLE_EQ(LiquidDensityLinear(293.0), 998.203);
    EXPECT_DOUBLE_EQ(LiquidDensityLinear(333.0), 998.203 * (1.0 - 40.0 * 2.5e-4));
    EXPECT_DOUBLE_EQ(LiquidDensityLinear(-5.0), 998.203 * (1.0 + 293.0 * 2.5e-4));
    EXPECT_EQ(LiquidDensityLinear(-5.0), LiquidDensityLinear(0.0));
}
}  // namespace
}  // namespace trx::test
