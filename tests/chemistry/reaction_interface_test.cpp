// The per-step services of the reaction interface: the node questions
// (temperature, pressure in bar by the flow code, saturation, conversion
// factors, the CO2 solubility, the dried-out flag, the linear liquid
// density), the water concentration, the dried-out nodes, the renaming
// expressions and the order of the pre- and post-processing.

#include "chemistry/reaction_interface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chemistry/mineral_formula.h"
#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "materials/eos/brine_density.h"
#include "materials/eos/co2_solubility.h"
#include "materials/fluid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_node.h"
#include "process/process.h"
#include "tests/chemistry/reaction_interface_fixture.h"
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
    mesh.AddNode(0, 0.0, 0.0, 10.0);
    CQVProcess& flow = Process(ProcessType::GROUNDWATER_FLOW, {"HEAD"}, true);
    flow.mesh = &mesh;
    flow.node_values[1] = {110.0};
    auto* liquid = new CFluidProperties();
    liquid->name = "LIQUID";
    fluid_registry.push_back(liquid);
    // A head of 110 m at z = 10 m: 100 m of water of 1000 kg/m3, 9.81 bar.
    EXPECT_DOUBLE_EQ(rei_.GetPressure(0), 100.0 * 1000.0 * 9.81 / 1e5);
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

class InterfaceSteps : public InterfaceModel
{
protected:
    // A process whose only variable is `name`, new level `values`, old
    // level `old` (0 without), on the line of the test.
    CQVProcess* Quantity(const char* name, const std::vector<double>& values,
                         const std::vector<double>& old = {})
    {
        CQVProcess* p = AddProcess(ProcessType::HEAT_TRANSPORT, {name});
        for (long i = 0; i < NodeCount(); ++i)
        {
            Value(p, name, i) = values.at(static_cast<std::size_t>(i));
            Value(p, name, i, false) = old.empty() ? 0.0 : old.at(static_cast<std::size_t>(i));
        }
        return p;
    }
    // One renaming line of `list`: target, codes and operands with their
    // process numbers (as the set-up leaves them).
    static void Line(const RenameList& list, const CQVProcess* target, std::vector<double> codes,
                     const std::vector<const CQVProcess*>& operands)
    {
        list.given = true;
        list.targets.push_back(target->primary_variable_names[0]);
        list.target_pcs.push_back(target->process_number);
        std::vector<std::string> names;
        std::vector<int> numbers;
        for (const CQVProcess* p : operands)
        {
            names.push_back(p->primary_variable_names[0]);
            numbers.push_back(p->process_number);
        }
        list.operands.push_back(names);
        list.operand_pcs.push_back(numbers);
        list.operators.push_back(std::move(codes));
    }
    static std::vector<double> New(const CQVProcess* p)
    {
        const int slot = p->FindNodeValueSlot(p->primary_variable_names[0], false) + 1;
        return p->node_values[static_cast<std::size_t>(slot)];
    }
};

TEST_F(InterfaceSteps, ConstantWaterConcentrationIsTheLiquidDensityInMolesOfWater)
{
    UseLine(3);
    AddLiquid(1000.0);
    AddComponent("Na");
    AddComponent("H2O");
    REACTINT& rei = Interface();
    rei.mol_per_volume = true;
    const CallResult r = Capture([&] { rei.ReactionPreProcessing(); });
    ASSERT_FALSE(r.exit_code) << r.out;
    for (long node = 0; node < 3; ++node)
    {
        EXPECT_NEAR(rei.water_concentration[node], 55508.43506, 1e-9);
        EXPECT_EQ(Concentration("H2O", node), rei.water_concentration[node]);
        EXPECT_EQ(Concentration("Na", node), 0.0);
    }
}

TEST_F(InterfaceSteps, VariableWaterConcentrationFromTheBrineOfTheNode)
{
    UseLine(2);
    AddLiquid(1000.0);
    AddComponent("Na+", 0, "Na");
    AddComponent("Cl-", 0, "Cl");
    AddComponent("Gypsum", 0, "CaSO4*2H2O");
    AddComponent("CO2_w", 0, "CO2");
    REACTINT& rei = Interface();
    rei.mol_per_volume = true;
    rei.constant_water_concentration = false;
    rei.temperature = 330.0;
    rei.pressure = 50.0;
    rei.component_value_slots = {1, 1, 1, 1};
    for (const auto& [number, c] : component_registry)
        rei.component_element_counts.push_back(ParseMineralFormula(c->formula));
    // Node 0: 1000 mol/m3 NaCl, 10 gypsum, 30 CO2. Node 1: negative
    // amounts of ions count as none, the CO2 as it is.
    Concentration("Na+", 0) = Concentration("Cl-", 0) = 1000.0;
    Concentration("Gypsum", 0) = 10.0;
    Concentration("CO2_w", 0) = 30.0;
    Concentration("Na+", 1) = -5.0;
    Concentration("CO2_w", 1) = -2.0;
    const CallResult r = Capture([&] { rei.DetectWaterAndCO2Species(); });
    ASSERT_FALSE(r.exit_code) << r.out;
    // Li, Na, K, Mg, Ca, Cl, S (sulphate), C (carbonate): the CO2 carbon
    // counts among the ions too.
    const double node0[kBrineIonCount] = {0, 1000, 0, 0, 10, 1000, 10, 30};
    const double node1[kBrineIonCount] = {};
    EXPECT_EQ(rei.water_concentration[0], BrineWaterMoles(330.0, 50.0, node0, 30.0));
    EXPECT_EQ(rei.water_concentration[1], BrineWaterMoles(330.0, 50.0, node1, -2.0));
    // The salt takes the place of water.
    EXPECT_LT(rei.water_concentration[0], BrineWaterMoles(330.0, 50.0, node1, 0.0));
}

TEST_F(InterfaceSteps, DriedOutFlagsFromTheSecondStepOn)
{
    UseLine(3);
    CQVProcess* flow = AddFlow(ProcessType::MULTI_PHASE_FLOW, {"PRESSURE1", "SATURATION1"});
    REACTINT& rei = Interface();
    rei.flow_code = 1212;
    rei.saturation_limit_given = true;
    rei.water_saturation_limit = 0.1;
    rei.dried_out_nodes.assign(3, false);
    const double saturation[] = {0.05, 0.1, 0.5};
    for (long i = 0; i < 3; ++i)
        Value(flow, "SATURATION1", i) = saturation[i];
    for (int step : {0, 1})
    {
        current_time_step = step;
        rei.ReactionPreProcessing();
        EXPECT_EQ(rei.dried_out_nodes, std::vector<bool>(3, false)) << step;
    }
    current_time_step = 2;
    rei.ReactionPreProcessing();
    EXPECT_EQ(rei.dried_out_nodes, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(rei.IsDriedOut(0));
    Value(flow, "SATURATION1", 0) = 0.2;
    rei.ReactionPreProcessing();
    EXPECT_FALSE(rei.IsDriedOut(0));
}

TEST_F(InterfaceSteps, SaturationByFlowCode)
{
    UseLine(1);
    CQVProcess* flow = AddFlow(ProcessType::TWO_PHASE_FLOW, {"PRESSURE1", "SATURATION1"});
    Value(flow, "SATURATION1", 0, false) = 0.25;
    Value(flow, "SATURATION1", 0) = 0.75;
    REACTINT& rei = Interface();
    for (int code : {12, 22, 1212, 1313})
    {
        rei.flow_code = code;
        current_time_step = 0;
        EXPECT_EQ(rei.GetSaturation(0), 0.25) << code;
        current_time_step = 1;
        EXPECT_EQ(rei.GetSaturation(0), 0.75) << code;
    }
    for (int code : {0, 1, 14})
    {
        rei.flow_code = code;
        EXPECT_EQ(rei.GetSaturation(0), 1.0) << code;
    }
}

TEST_F(InterfaceSteps, ConversionFactors)
{
    UseLine(2);
    AddLiquid(1000.0);
    CQVProcess* flow = AddFlow(ProcessType::MULTI_PHASE_FLOW, {"PRESSURE1", "SATURATION1"});
    current_time_step = 1;
    Value(flow, "SATURATION1", 0) = 0.5;
    Value(flow, "SATURATION1", 1) = 0.0;
    REACTINT& rei = Interface();
    rei.flow_code = 1212;
    rei.node_porosity = {0.3, 0.3};
    rei.mol_per_volume = true;
    rei.water_concentration = {55508.43506, 55508.43506};
    double liquid = 0.0;
    double solid = 0.0;
    // Transport to chemistry: the pore water S n of the bulk volume, the
    // solid 1 - n; a dry node keeps the porosity for the liquid.
    rei.GetConversionFactors(0, liquid, solid, false);
    EXPECT_DOUBLE_EQ(liquid, 0.15);
    EXPECT_DOUBLE_EQ(solid, 0.7);
    rei.GetConversionFactors(1, liquid, solid, false);
    EXPECT_DOUBLE_EQ(liquid, 0.3);
    EXPECT_DOUBLE_EQ(solid, 0.7);
    // Per volume to molality: 1 m3 of water is 1000 kg; a solid per m3 of
    // solid is 0.7 m3 of solid per 0.15 m3 (150 kg) of water.
    rei.GetConversionFactors(0, liquid, solid, true);
    EXPECT_DOUBLE_EQ(liquid, 1e-3);
    EXPECT_DOUBLE_EQ(solid, 0.7 / 150.0);
    // A node without water has no molality: factor 1, one warning.
    CallResult r = Capture([&] { rei.GetConversionFactors(1, liquid, solid, true); });
    EXPECT_DOUBLE_EQ(liquid, 1e-3);
    EXPECT_EQ(solid, 1.0);
    EXPECT_NE(r.out.find("node 1 holds no water"), std::string::npos) << r.out;
    r = Capture([&] { rei.GetConversionFactors(1, liquid, solid, true); });
    EXPECT_EQ(r.out, "");
    // Per weight the water concentration is that of the liquid density.
    rei.mol_per_volume = false;
    rei.water_concentration.clear();
    rei.GetConversionFactors(0, liquid, solid, true);
    EXPECT_DOUBLE_EQ(liquid, 1e-3);
    EXPECT_DOUBLE_EQ(rei.WaterConcentrationAt(1), 55508.43506);
    rei.mol_per_volume = true;
    r = Capture([&] { rei.WaterConcentrationAt(1); });
    EXPECT_EQ(r.exit_code, 1);
}

TEST_F(InterfaceSteps, RenamingSumsTermsAtEveryNode)
{
    UseLine(3);
    const CQVProcess* a = Quantity("A", {1, 2, 3}, {0.5, 0.5, 4});
    const CQVProcess* b = Quantity("B", {10, 20, 30});
    const CQVProcess* z = Quantity("Z", {2, 0, -1});
    const CQVProcess* sum = Quantity("SUM", {0, 0, 0});
    const CQVProcess* times = Quantity("TIMES", {9, 9, 9});
    const CQVProcess* powers = Quantity("POWERS", {0, 0, 0});
    const CQVProcess* cube = Quantity("CUBE", {0, 0, 0});
    const CQVProcess* delta = Quantity("DELTA", {0, 0, 0});
    const CQVProcess* quotient = Quantity("QUOTIENT", {0, 0, 0});
    const CQVProcess* logs = Quantity("LOGS", {0, 0, 0});
    REACTINT& rei = Interface();
    rei.node_count = 3;
    using namespace rename_code;
    Line(rei.PreRenaming(), sum, {1.0, 2.0}, {a, b});
    Line(rei.PreRenaming(), times, {kTimes}, {a});
    Line(rei.PreRenaming(), powers, {kPow, kPow}, {a, b});  // exponents 1 and 2
    Line(rei.PreRenaming(), cube, {kPow}, {a});              // exponent 3
    Line(rei.PreRenaming(), delta, {kDelta, kExp}, {a, z});
    Line(rei.PreRenaming(), quotient, {1.0, kDivide}, {a, z});
    Line(rei.PreRenaming(), logs, {kLog, kLog10}, {z, b});
    rei.rename_pre_exponents = {1.0, 2.0, 3.0};
    const CallResult r = Capture([&] { rei.ReactionPreProcessing(); });
    EXPECT_EQ(New(sum), (std::vector<double>{21, 42, 63}));
    EXPECT_EQ(New(times), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(New(powers), (std::vector<double>{101, 402, 903}));
    EXPECT_EQ(New(cube), (std::vector<double>{1, 8, 27}));
    const std::vector<double> d = New(delta);
    EXPECT_DOUBLE_EQ(d[0], 0.5 + std::exp(2.0));
    EXPECT_DOUBLE_EQ(d[1], 1.5 + 1.0);
    EXPECT_DOUBLE_EQ(d[2], -1.0 + std::exp(-1.0));
    // "/" by 0 and the logarithm of 0 or less leave their term out, with
    // one warning for each expression.
    EXPECT_EQ(New(quotient), (std::vector<double>{0.5, 2, -3}));
    const std::vector<double> l = New(logs);
    EXPECT_DOUBLE_EQ(l[0], std::log(2.0) + 1.0);
    EXPECT_DOUBLE_EQ(l[1], std::log10(20.0));
    EXPECT_DOUBLE_EQ(l[2], std::log10(30.0));
    EXPECT_EQ(r.out,
              " Warning in REACTINT: line 6 of $PCS_RENAME_PRE (QUOTIENT): \"/\" by 0 at node 1; "
              "the term is left out (further nodes are not reported)\n"
              " Warning in REACTINT: line 7 of $PCS_RENAME_PRE (LOGS): the logarithm of a value "
              "not above 0 at node 1; the term is left out (further nodes are not reported)\n");
}

TEST_F(InterfaceSteps, PreProcessingComputesWaterBeforeItsRenaming)
{
    UseLine(2);
    AddLiquid(1000.0);
    AddComponent("H2O");
    const CQVProcess* copy = Quantity("COPY", {0, 0});
    REACTINT& rei = Interface();
    rei.mol_per_volume = true;
    rei.node_count = 2;
    Line(rei.PreRenaming(), copy, {1.0}, {Transport("H2O")});
    rei.ReactionPreProcessing();
    EXPECT_EQ(New(copy), rei.water_concentration);
}

TEST_F(InterfaceSteps, PostProcessingAtSetUpCopiesTimeLevelsOnly)
{
    UseLine(2);
    AddComponent("A");
    AddComponent("B", 1);
    const CQVProcess* target = Quantity("T", {7, 7});
    REACTINT& rei = Interface();
    rei.node_count = 2;
    Line(rei.PostRenaming(), target, {1.0}, {Transport("A")});
    Concentration("B", 0, false) = 5.0;
    rei.CopyComponentTimeLevels(0);  // old to new
    EXPECT_EQ(Concentration("B", 0), 5.0);
    Concentration("A", 1) = 3.0;
    rei.ReactionPostProcessing(true);  // new to old, nothing else
    EXPECT_EQ(Concentration("A", 1, false), 3.0);
    EXPECT_EQ(New(target), (std::vector<double>{7, 7}));
    rei.ReactionPostProcessing(false);  // the POST expressions
    EXPECT_EQ(New(target), (std::vector<double>{0, 3}));
}
}  // namespace
}  // namespace trx::test
