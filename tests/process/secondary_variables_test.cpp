// Secondary node variables after a solve, the copies between time levels and
// the saved primary values.

#include <gtest/gtest.h>

#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "tests/process/step_fixture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;
using trx::test::StepProcess;

using SecondaryVariables = trx::test::StepFixture;

// Without heat the three nodes get 1011, 1012 and 1013: node 0, for example, is 1000 (1 + 0.001 +
// 0.01), where T - T0 = -10 adds the 0.01.
TEST_F(SecondaryVariables, LiquidDensityFromTheOldPressureAndTheHeatProcess)
{
    StepProcess& p = MakeProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1"}, 3, {"DENSITY1"});
    auto* fluid = new CFluidProperties();
    fluid->density_model = 6;  // rho0 (1 + a (p - p0) + b (T - T0))
    fluid->rho_0 = 1000.0;
    fluid->drho_dp = 1e-6;
    fluid->p_0 = 0.0;
    fluid->drho_dT = -1e-3;
    fluid->T_0 = 10.0;
    fluid_registry.push_back(fluid);
    for (int k = 0; k < 3; ++k)
    {
        // Slots 0 and 1 are the old and new level of PRESSURE1. The 99 in slot 1 would give other
        // densities if the update read the wrong level.
        p.SetNodeValueAt(k, 0, 1000.0 * (k + 1));  // old pressure
        p.SetNodeValueAt(k, 1, 99.0);              // new pressure: not used
    }
    const int density = p.FindNodeValueSlot("DENSITY1", false);

    // Before the first step nothing is computed.
    current_time_step = 0;
    // The slot still holds its initial 0, so any density written at step 0 would show.
    p.UpdateSecondaryVariables(false);
    EXPECT_EQ(p.NodeValueAt(0, density), 0.0);

    // Without heat the temperature is 0.
    current_time_step = 1;
    p.UpdateSecondaryVariables(false);
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(p.NodeValueAt(k, density),
                         1000.0 * (1.0 + 1e-6 * 1000.0 * (k + 1) - 1e-3 * (0.0 - 10.0)));

    // With a HEAT_TRANSPORT process its old TEMPERATURE1.
    CQVProcess* heat = model_.Add(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1", "TEMPERATURE1"});
    // Two slots, old and new, of three nodes each. At 30 degrees node 2 falls from 1013 to 1000 (1
    // + 0.003 - 0.02) = 983.
    heat->node_values.assign(2, std::vector<double>(3, 30.0));
    p.UpdateSecondaryVariables(false);
    EXPECT_DOUBLE_EQ(p.NodeValueAt(2, density), 1000.0 * (1.0 + 3e-3 - 1e-3 * 20.0));
}

// The three results hang together: s1 = 1 - s2, pc comes from the curve at s1, and p2 = p1 + pc.
// At node 2, s2 = 0.4 gives s1 = 0.6, pc = 400 and p2 = 100402.
TEST_F(SecondaryVariables, PsGlobalSaturationsAndPressuresAgree)
{
    StepProcess& p = MakeProcess(ProcessType::PS_GLOBAL, {"PRESSURE1", "SATURATION2"}, 3,
                                 {"PRESSURE2", "SATURATION1", "PRESSURE_CAP"});
    // One medium, capillary pressure from curve 1: pc = 1000 (1 - s).
    curve_table.push_back({{{0.0, 1000.0}, {1.0, 0.0}}});
    auto* medium = new CMediumProperties();
    medium->capillary_pressure_model = 0;
    // With model 0 this value is the number of the curve, not a pressure.
    medium->capillary_pressure_values[0] = 1.0;
    medium_registry.push_back(medium);
    for (int k = 0; k < 3; ++k)
    {
        // Each primary variable takes an old and a new slot in turn, so the new levels are slots 1
        // and 3.
        p.SetNodeValueAt(k, 1, 1e5 + k);  // PRESSURE1 new
        p.SetNodeValueAt(k, 3, 0.2 * k);  // SATURATION2 new
    }
    p.UpdateSecondaryVariables(false);
    for (int k = 0; k < 3; ++k)
    {
        const double s1 = p.NodeValueAt(k, p.FindNodeValueSlot("SATURATION1", false));
        const double pc = p.NodeValueAt(k, p.FindNodeValueSlot("PRESSURE_CAP", false));
        const double p2 = p.NodeValueAt(k, p.FindNodeValueSlot("PRESSURE2", false));
        EXPECT_DOUBLE_EQ(s1 + 0.2 * k, 1.0);
        EXPECT_DOUBLE_EQ(pc, 1000.0 * 0.2 * k);
        EXPECT_DOUBLE_EQ(p2 - (1e5 + k), pc);
    }
}

TEST_F(SecondaryVariables, TimeLevelCopiesRoundTripAndCarryTheSaturations)
{
    StepProcess& p =
        MakeProcess(ProcessType::RICHARDS_FLOW, {"PRESSURE1", "PRESSURE2"}, 3,
                    {"SATURATION1", "SATURATION1", "SATURATION2", "SATURATION2", "FLUX", "FLUX"});
    p.type_code = 22;
    // Slots 0 to 3 hold the pressures, 4 to 7 the saturations and 8 and 9 FLUX, old before new. A
    // value such as 51 therefore tells its origin: slot 5, node 1.
    for (std::size_t s = 0; s < p.node_values.size(); ++s)
        for (int k = 0; k < 3; ++k)
            p.node_values[s][k] = 10.0 * s + k;  // every slot different
    // True copies new to old, false old to new. The first call decides the result: both slots of a
    // pair end with the new values, and the second call finds them equal already.
    p.CopyNodeValuesBetweenTimeLevels(true);
    p.CopyNodeValuesBetweenTimeLevels(false);
    for (int pair : {0, 2, 4, 6})
    {
        SCOPED_TRACE(p.node_value_names[pair]);
        EXPECT_EQ(p.node_values[pair], p.node_values[pair + 1]);
        // For pair 4 this is 51, the former new value; a copy in the wrong direction would leave
        // 41.
        EXPECT_DOUBLE_EQ(p.node_values[pair][1], 10.0 * (pair + 1) + 1);
    }
    EXPECT_DOUBLE_EQ(p.node_values[8][0], 80.0);  // FLUX is no primary partner

    // The coupling variable (FLUX) and, for Richards, SATURATION1.
    p.node_values[9][0] = -1.0;
    p.node_values[5][0] = -2.0;
    p.CopyCouplingNodeValues();
    EXPECT_DOUBLE_EQ(p.node_values[8][0], -1.0);
    EXPECT_DOUBLE_EQ(p.node_values[4][0], -2.0);

    // Element values: every old/new pair.
    p.AddElementVariable("VELOCITY1_X", "");
    // The tables are sized for three nodes and two elements, after the variable was added so that
    // its old and new slots, 0 and 1, exist.
    p.AllocateValueTables(3, 2);
    p.SetElementValueAt(1, 1, 4.0);
    p.CopyElementValuesBetweenTimeLevels(true);
    EXPECT_DOUBLE_EQ(p.ElementValueAt(1, 0), 4.0);
    p.SetElementValueAt(1, 0, 6.0);
    p.CopyElementValuesBetweenTimeLevels(false);
    EXPECT_DOUBLE_EQ(p.ElementValueAt(1, 1), 6.0);
}

TEST_F(SecondaryVariables, SavedPrimaryValuesInEquationLayout)
{
    StepProcess& p = MakeProcess(ProcessType::MULTI_COMPONENTIAL_FLOW, {"A", "B"}, 3);
    for (int k = 0; k < 3; ++k)
    {
        p.SetNodeValueAt(k, 1, 1.0 + k);
        p.SetNodeValueAt(k, 3, 10.0 + k);
    }
    p.SavePrimaryVariables();
    // The layout is variable by variable, all nodes of A and then all of B: the value of variable
    // v at node k sits at 3 v + k, so B at node 2 is entry 5, which is 12.
    EXPECT_EQ(buffers_.step_start, (std::vector<double>{1, 2, 3, 10, 11, 12}));

    // Without buffers there is nowhere to save to, and the run must end with exit code 1.
    p.solution_buffers = nullptr;
    const auto r = Capture([&] { p.SavePrimaryVariables(); });
    EXPECT_EQ(r.exit_code, 1);
}

TEST_F(SecondaryVariables, MissingVariablesAreNamed)
{
    StepProcess& p = MakeProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1"}, 3);
    // At step 0 the update computes nothing and would not get as far as the missing variable.
    current_time_step = 1;
    const auto r = Capture([&] { p.UpdateSecondaryVariables(false); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: CQVProcess::UpdateSecondaryVariablesLiquidFlow: the LIQUID_FLOW process has "
              "no node variable DENSITY1\n");
}
}  // namespace

namespace
{
TEST_F(SecondaryVariables, RichardsSaturationsAreVolumeMeansOfTheElementMedia)
{
    // Elements of lengths 1 and 3 with media of constant saturation 0.2 and
    // 0.8: node 1 between them gets (1 x 0.2 + 3 x 0.8) / 4.
    StepProcess& p = MakeProcess(ProcessType::RICHARDS_FLOW, {"PRESSURE1"}, 3,
                                 {"SATURATION1", "SATURATION1", "PRESSURE_CAP1", "PRESSURE_CAP1"});
    mesh_->nodes[2]->x = 4.0;
    // The means are weighted with the stored volumes, which must be computed again once node 2 has
    // moved from its place.
    for (MeshLib::CElem* e : mesh_->elements)
        e->ComputeVolume();
    // Element 1 takes the second medium pushed below, the one with saturation 0.8; element 0 keeps
    // the first.
    mesh_->elements[1]->patch_index = 1;
    for (double s : {0.2, 0.8})
    {
        auto* medium = new CMediumProperties();
        medium->capillary_pressure_model = 2;
        medium->capillary_pressure_values[0] = s;
        medium_registry.push_back(medium);
    }
    for (int k = 0; k < 3; ++k)
    {
        p.SetNodeValueAt(k, 1, -100.0 * k);  // new pressure
        p.SetNodeValueAt(k, 3, 0.5);         // new saturation before
        p.SetNodeValueAt(k, 5, 7.0);         // new capillary pressure before
    }
    // The previous new values must reach the old slots before the new ones are overwritten;
    // otherwise slots 2 and 4 would not show 0.5 and 7.
    p.UpdateRichardsSaturations(1, true);
    // The end nodes touch one element each and take its saturation unchanged; the middle node gets
    // 2.6 / 4 = 0.65, where a plain mean would give 0.5.
    const double expected[3] = {0.2, (0.2 + 3.0 * 0.8) / 4.0, 0.8};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_DOUBLE_EQ(p.NodeValueAt(k, 3), expected[k]);
        EXPECT_DOUBLE_EQ(p.NodeValueAt(k, 2), 0.5);  // the old level took the previous new one
        // The capillary pressure is the negative of the new pressure, so -200 at node 2 gives 200.
        EXPECT_DOUBLE_EQ(p.NodeValueAt(k, 5), 100.0 * k);
        EXPECT_DOUBLE_EQ(p.NodeValueAt(k, 4), 7.0);
    }
}
}  // namespace
