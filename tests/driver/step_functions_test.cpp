// The step functions of the process slots over scripted processes: what
// each runs after (or instead of) its solve, and the branches into parts
// that are not built yet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "mesh/mesh_node.h"
#include "tests/driver/scripted_services.h"

namespace trx::test
{
namespace
{
// The calls of one step function, after the fixture was built.
std::vector<std::string> CallsOf(SimulationFixture& f, double (CSimulation::*step)())
{
    // Drops the calls of the set-up or of an earlier step, so the result holds this step alone. It
    // is returned as a copy and survives the next clearing. The step's return value is lost; tests
    // that need it, or that expect the run to end, use Capture themselves.
    f.ClearCalls();
    const CallResult r = Capture([&] { (f.sim.get()->*step)(); });
    EXPECT_FALSE(r.exit_code) << r.out;
    return f.Calls();
}

TEST(StepFunctions, SteadyGroundwaterRunsInTheFirstStepOnly)
{
    SimulationFixture f;
    // Three steps of length 1 fill the time from 0 to 3, so the loop has two more steps in which a
    // steady process must stay idle.
    CTimeDiscretization* tim = f.AddRecord("GROUNDWATER_FLOW", {1, 1, 1}, 0.0, 3.0);
    CQVProcess* gw = f.AddProcess(ProcessType::GROUNDWATER_FLOW, tim);
    gw->time_type = "STEADY";
    ASSERT_FALSE(f.Build().exit_code);
    // The set-up switches bookings off when there are no kinetic reactions, and the flow_times
    // check at the end would then find nothing.
    clocktimes_registry.front()->keep_bookings = true;  // as with a report to write
    f.ClearCalls();
    Capture([&] { f.sim->RunTimeLoop(); });
    EXPECT_EQ(CallsStartingWith(f.Calls(), "Solve").size(), 1u);
    EXPECT_EQ(CallsStartingWith(f.Calls(), "CalcGaussPointVelocities").size(), 1u);
    // Element velocities: once by the step function, then after each step
    // while the process is selected (the first step only).
    EXPECT_EQ(CallsStartingWith(f.Calls(), "CalcELEVelocities").size(), 1u);
    // Nodal velocities: at the end of the first step; the flow never changes after it.
    EXPECT_EQ(CallsStartingWith(f.Calls(), "AverageNodalVelocities").size(), 1u);
    // The time record goes on through all three steps although its process was solved in the first
    // one alone.
    EXPECT_EQ(tim->step_count, 3);
    EXPECT_FALSE(gw->selected);
    EXPECT_TRUE(gw->velocities_computed);
    // One booking for the one step that solved; the idle steps book no flow time.
    EXPECT_EQ(clocktimes_registry.front()->flow_times.size(), 1u);
}

TEST(StepFunctions, OverlandWaterDepthIsNeverNegative)
{
    SimulationFixture f;
    // The table has one column per name and one entry per node. HEAD and COUPLING each take two
    // columns, 0 and 1, then 2 and 3, and WDEPTH is column 4.
    CQVProcess* overland = f.AddProcess(ProcessType::OVERLAND_FLOW, f.AddRecord("OVERLAND_FLOW"),
                                        {"HEAD", "HEAD", "COUPLING", "COUPLING", "WDEPTH"});
    ASSERT_FALSE(f.Build().exit_code);
    CFEMesh mesh;
    mesh.AddNode(0, 0.0, 0.0, 1.0);
    mesh.AddNode(1, 1.0, 0.0, 5.0);
    // The mesh is attached after Build, so the set-up runs without it; the step needs it for the
    // node elevations.
    overland->mesh = &mesh;
    overland->type_code = 66;
    overland->node_values = {{0, 0}, {3.5, 3.5}, {0, 0}, {7, 8}, {-1, -1}};
    const auto calls = CallsOf(f, &CSimulation::RunOverlandFlow);
    EXPECT_EQ(calls, std::vector<std::string>{"Solve OVERLAND_FLOW"});
    // Depth is head minus node elevation, cut off at zero: 3.5 - 1.0 = 2.5 at node 0, while 3.5 -
    // 5.0 = -1.5 at node 1 becomes 0.
    EXPECT_EQ(overland->node_values[4], (std::vector<double>{2.5, 0.0}));
    // The first COUPLING column, zero before the step, has taken over the values 7 and 8 of the
    // second.
    EXPECT_EQ(overland->node_values[2], (std::vector<double>{7, 8}));
    // The local mesh is destroyed before f, whose teardown must not meet a process that still
    // points to it.
    overland->mesh = nullptr;
}

TEST(StepFunctions, LiquidFlowRunsOnlyTheBuiltInSimulatorByItsExactName)
{
    SimulationFixture f;
    CQVProcess* liquid = f.AddProcess(ProcessType::LIQUID_FLOW, f.AddRecord("LIQUID_FLOW"));
    // This process has no time record. It is here to receive the partner update of the liquid flow
    // step and is not solved by it.
    CQVProcess* two_phase = f.AddProcess(ProcessType::TWO_PHASE_FLOW);
    two_phase->type_code = 12;
    f.Script(liquid, {{false, 0.0}});
    ASSERT_FALSE(f.Build().exit_code);
    // Velocities and the flow update also after a failed solve.
    EXPECT_EQ(CallsOf(f, &CSimulation::RunLiquidFlow),
              (std::vector<std::string>{"Solve LIQUID_FLOW", "UpdateTwoPhasePartner TWO_PHASE_FLOW",
                                        "CalcGaussPointVelocities LIQUID_FLOW"}));
    // The steps above ran with the simulator name the process starts with. Another name makes the
    // step do nothing, and CallsOf also checks that it does not end the run; ECLIPSE is the
    // exception, which ends it with a message.
    liquid->simulator = "tarnix";
    EXPECT_TRUE(CallsOf(f, &CSimulation::RunLiquidFlow).empty());
    liquid->simulator = "ECLIPSE";
    // CallsOf would report the ended run as a failure, so the step is captured directly.
    const CallResult r = Capture([&] { f.sim->RunLiquidFlow(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: not built yet: the ECLIPSE coupling (the LIQUID_FLOW process names "
              "$SIMULATOR ECLIPSE)\n");
}

TEST(StepFunctions, TwoPhaseProcessesRunInOrderWithElementVelocitiesForTheFirst)
{
    SimulationFixture f;
    CQVProcess* first = f.AddProcess(ProcessType::TWO_PHASE_FLOW, f.AddRecord("TWO_PHASE_FLOW"));
    CQVProcess* second = f.AddProcess(ProcessType::TWO_PHASE_FLOW);
    first->type_code = second->type_code = 12;
    ASSERT_FALSE(f.Build().exit_code);
    // Both processes have the same type and the log names just that, so the list settles the
    // number and order of the calls but not which of the pair each concerns. Each solve is
    // followed by two partner updates and the Gauss point velocities; the element velocities come
    // once, before the second solve.
    EXPECT_EQ(CallsOf(f, &CSimulation::RunTwoPhaseFlow),
              (std::vector<std::string>{
                  "Solve TWO_PHASE_FLOW", "UpdateTwoPhasePartner TWO_PHASE_FLOW",
                  "UpdateTwoPhasePartner TWO_PHASE_FLOW", "CalcGaussPointVelocities TWO_PHASE_FLOW",
                  "CalcELEVelocities TWO_PHASE_FLOW", "Solve TWO_PHASE_FLOW",
                  "UpdateTwoPhasePartner TWO_PHASE_FLOW", "UpdateTwoPhasePartner TWO_PHASE_FLOW",
                  "CalcGaussPointVelocities TWO_PHASE_FLOW"}));
}

TEST(StepFunctions, ARejectedPressureStepRejectsTheTwoPhasePair)
{
    // The coupling loop reads the slot's process, the pair's second: the
    // rejection of the first reaches it, and the second does not run.
    SimulationFixture f;
    CQVProcess* first = f.AddProcess(ProcessType::TWO_PHASE_FLOW, f.AddRecord("TWO_PHASE_FLOW"));
    CQVProcess* second = f.AddProcess(ProcessType::TWO_PHASE_FLOW);
    first->type_code = second->type_code = 12;
    // Scripts are kept per process pointer, so the rejection belongs to the first alone. Had the
    // second been solved, it would have been accepted by default and the last check would fail.
    f.Script(first, {{false, 0.0}});
    ASSERT_FALSE(f.Build().exit_code);
    EXPECT_EQ(CallsOf(f, &CSimulation::RunTwoPhaseFlow),
              (std::vector<std::string>{"Solve TWO_PHASE_FLOW"}));
    EXPECT_FALSE(second->accepted);
}

TEST(StepFunctions, RichardsFlowBesideGroundwaterCopiesCouplingValuesAndUpdatesSaturations)
{
    SimulationFixture f;
    CQVProcess* richards = f.AddProcess(ProcessType::RICHARDS_FLOW, f.AddRecord("RICHARDS_FLOW"));
    f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW"));
    richards->numerics->coupling_max_iterations = 3;
    richards->saturation_switch = true;
    // The solve is rejected and the saturation update still follows, unlike in the next test,
    // where Richards flow has no groundwater process beside it.
    f.Script(richards, {{false, 0.0}});
    ASSERT_FALSE(f.Build().exit_code);
    EXPECT_EQ(CallsOf(f, &CSimulation::RunRichardsFlow),
              (std::vector<std::string>{"CopyCouplingNodeValues RICHARDS_FLOW",
                                        "Solve RICHARDS_FLOW",
                                        "UpdateRichardsSaturations RICHARDS_FLOW"}));
}

TEST(StepFunctions, RichardsFlowAloneUpdatesOnlyWhenAccepted)
{
    SimulationFixture f;
    CQVProcess* richards = f.AddProcess(ProcessType::RICHARDS_FLOW, f.AddRecord("RICHARDS_FLOW"));
    // Each solve takes one outcome from the front, so the first step below is rejected and the
    // second accepted.
    f.Script(richards, {{false, 0.0}, {true, 0.0}});
    ASSERT_FALSE(f.Build().exit_code);
    EXPECT_EQ(CallsOf(f, &CSimulation::RunRichardsFlow),
              std::vector<std::string>{"Solve RICHARDS_FLOW"});
    EXPECT_EQ(CallsOf(f, &CSimulation::RunRichardsFlow),
              (std::vector<std::string>{"Solve RICHARDS_FLOW",
                                        "UpdateSaturationVariables RICHARDS_FLOW",
                                        "CalcGaussPointVelocities RICHARDS_FLOW"}));
}

TEST(StepFunctions, AirFlowComputesVelocitiesWhateverTheSolve)
{
    SimulationFixture f;
    CQVProcess* air = f.AddProcess(ProcessType::AIR_FLOW, f.AddRecord("AIR_FLOW"));
    f.Script(air, {{false, 0.0}});
    ASSERT_FALSE(f.Build().exit_code);
    // Set by hand after the set-up, so that the false expected at the end shows the step itself
    // clears the flag.
    air->velocities_computed = true;
    EXPECT_EQ(CallsOf(f, &CSimulation::RunAirFlow),
              (std::vector<std::string>{"Solve AIR_FLOW", "CalcGaussPointVelocities AIR_FLOW",
                                        "CalcELEVelocities AIR_FLOW"}));
    EXPECT_FALSE(air->velocities_computed);
}

// The deformation step, and what follows it for the codes coupled with flow.
struct DeformationCase
{
    // Used as the suffix of the test's name.
    const char* name;
    ProcessType type;
    // Goes into the process's type_code before Build; the velocities that follow the step depend
    // on it.
    int code;
    bool dynamic;
    bool accepted;
    // The full log expected from the step, in order. More than one entry also means that
    // velocities_computed must be set.
    std::vector<std::string> calls;
};

class DeformationStep : public testing::TestWithParam<DeformationCase>
{
};

TEST_P(DeformationStep, FlowCodesComputeTheirVelocities)
{
    const DeformationCase& c = GetParam();
    SimulationFixture f;
    // The log names processes by their type, so the time record's name and the expected calls use
    // this same text.
    const std::string name = convertProcessTypeToString(c.type);
    CQVProcess* d = f.AddProcess(c.type, f.AddRecord(name));
    d->type_code = c.code;
    if (c.dynamic)
        d->type_words = {"DYNAMIC"};
    // The coupling error is 0.5 whether the step is accepted or not, and RunDeformation has to
    // hand it back unchanged in both cases.
    f.Script(d, {{c.accepted, 0.5}});
    ASSERT_FALSE(f.Build().exit_code);
    double result = 0.0;
    f.ClearCalls();
    // Captured directly rather than through CallsOf, because the return value is checked as well.
    Capture([&] { result = f.sim->RunDeformation(); });
    // The scripted deformation step goes through SolveNonLinear and then renames the last log
    // entry, so a single entry stands for it and no separate Solve shows up.
    EXPECT_EQ(f.Calls(), c.calls);
    EXPECT_EQ(result, 0.5);
    // In these cases a second entry is the Gauss point velocities call, so the length of the log
    // tells whether the flag is due.
    EXPECT_EQ(d->velocities_computed, c.calls.size() > 1);
}

// Code 4 stops after the solve, 41 adds the Gauss point velocities and 42 the saturation variables
// after those. The last two cases repeat code 41 with the DYNAMIC word and with a rejected step;
// either one is enough to suppress the velocities.
INSTANTIATE_TEST_SUITE_P(
    StepFunctions, DeformationStep,
    testing::Values(
        DeformationCase{"static", ProcessType::DEFORMATION, 4, false, true,
                        {"SolveDeformationStep DEFORMATION"}},
        DeformationCase{"with_flow", ProcessType::DEFORMATION_FLOW, 41, false, true,
                        {"SolveDeformationStep DEFORMATION_FLOW",
                         "CalcGaussPointVelocities DEFORMATION_FLOW"}},
        DeformationCase{"two_phase", ProcessType::DEFORMATION_H2, 42, false, true,
                        {"SolveDeformationStep DEFORMATION_H2",
                         "CalcGaussPointVelocities DEFORMATION_H2",
                         "UpdateSaturationVariables DEFORMATION_H2"}},
        DeformationCase{"dynamic_with_flow", ProcessType::DEFORMATION_FLOW, 41, true, true,
                        {"SolveDeformationStep DEFORMATION_FLOW"}},
        DeformationCase{"rejected", ProcessType::DEFORMATION_FLOW, 41, false, false,
                        {"SolveDeformationStep DEFORMATION_FLOW"}}),
    [](const testing::TestParamInfo<DeformationCase>& info) { return info.param.name; });

class MultiPhaseFlow : public testing::Test
{
protected:
    MultiPhaseFlow()
    {
        multiphase = f.AddProcess(ProcessType::MULTI_PHASE_FLOW, f.AddRecord("MULTI_PHASE_FLOW"));
        multiphase->phase_transition_model = 1;
        // A non-fatal check, since GoogleTest's ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_FALSE(f.Build().exit_code);
        // Puts the process in its first step, where the fluid properties are computed before the
        // solve; later steps begin with a phase transition instead.
        multiphase->time_record->step_count = 1;
    }
    // Gives density and viscosity the same model number, so one argument decides whether the fluid
    // meets the phase transition's demand for model 18.
    void AddFluid(const char* name, int model)
    {
        auto* fluid = new CFluidProperties();
        fluid->name = name;
        fluid->density_model = fluid->viscosity_model = model;
        fluid_registry.push_back(fluid);
    }
    SimulationFixture f;
    CQVProcess* multiphase = nullptr;
};

TEST_F(MultiPhaseFlow, PhaseTransitionRunsAroundTheSolve)
{
    AddFluid("LIQUID", 18);
    AddFluid("GAS", 18);
    f.ClearCalls();
    const CallResult r = Capture([&] { f.sim->RunMultiPhaseFlow(); });
    EXPECT_EQ(r.out, " The Viscosity is not calculated yet!!!\n");
    EXPECT_EQ(f.Calls(),
              (std::vector<std::string>{"CalcDensityViscosityCO2H2ONaCl MULTI_PHASE_FLOW",
                                        "Solve MULTI_PHASE_FLOW",
                                        "CalcGaussPointVelocities MULTI_PHASE_FLOW",
                                        "CalcDensityViscosityCO2H2ONaCl MULTI_PHASE_FLOW",
                                        "CO2PhaseTransition(0) MULTI_PHASE_FLOW"}));
    // From the second step on, the call ahead of the solve is the phase transition with mode 1;
    // the one after the solve has mode 0.
    multiphase->time_record->step_count = 2;
    f.ClearCalls();
    Capture([&] { f.sim->RunMultiPhaseFlow(); });
    EXPECT_EQ(f.Calls().front(), "CO2PhaseTransition(1) MULTI_PHASE_FLOW");
}

TEST_F(MultiPhaseFlow, PhaseTransitionNeedsFluidModel18)
{
    AddFluid("LIQUID", 18);
    // One fluid with another model is enough to end the run, even though the liquid has model 18.
    AddFluid("GAS", 1);
    const CallResult r = Capture([&] { f.sim->RunMultiPhaseFlow(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("If the Phase_Transition_Model is used the density model and the "
                         "viscosity model should be 18!\nThe run is terminated now ...\n"),
              std::string::npos);
}

class MassTransport : public testing::Test
{
protected:
    MassTransport()
    {
        // Component 0 is immobile and component 1 mobile, so components[1] is the one that gets
        // solved.
        for (int mobile : {0, 1})
        {
            CQVProcess* p =
                f.AddProcess(ProcessType::MASS_TRANSPORT, f.AddRecord("MASS_TRANSPORT"));
            // The registry's size before the insertion gives the next free index, 0 and then 1;
            // the component is stored under that same index below, which links it to its process.
            p->component_index = static_cast<int>(component_registry.size());
            auto* c = new CompProperties();
            c->mobile = mobile;
            component_registry[p->component_index] = c;
            components.push_back(p);
        }
        AddEmptyMesh();
        EXPECT_FALSE(f.Build().exit_code);
        clocktimes_registry.front()->keep_bookings = true;  // as with a report to write
    }
    // The kinetic settings are the test's own.
    ~MassTransport() override { kinreactdata_registry.clear(); }
    SimulationFixture f;
    std::vector<CQVProcess*> components;
};

TEST_F(MassTransport, ImmobileComponentIsNotSolved)
{
    f.Script(components[1], {{true, 0.25}});
    double result = 0.0;
    f.ClearCalls();
    Capture([&] { result = f.sim->RunMassTransport(); });
    // The log names the type and not the component. That the mobile one was solved shows in the
    // result, 0.25, which is scripted for components[1].
    EXPECT_EQ(f.Calls(), std::vector<std::string>{"Solve MASS_TRANSPORT"});
    EXPECT_EQ(result, 0.25);
    // Without kinetics only the equilibrium chemistry is booked.
    const CClockTimes& clock = *clocktimes_registry.front();
    EXPECT_EQ(clock.equi_reactions_times.size(), 1u);
    EXPECT_TRUE(clock.transport_times.empty() && clock.kin_reactions_times.empty());

    // Now neither component is mobile. With nothing solved the step returns 1.0e8, not 0 and not
    // the 0.25 of the previous call.
    component_registry[1]->mobile = 0;
    Capture([&] { result = f.sim->RunMassTransport(); });
    EXPECT_EQ(result, 1.0e8);
}

TEST_F(MassTransport, KineticsAreBookedAfterTheTransport)
{
    CKinReactData settings;
    // The registry keeps the address of a local variable. The destructor of the test class empties
    // it before f is torn down, so nothing there follows the pointer to settings that no longer
    // exist.
    kinreactdata_registry.push_back(&settings);
    const CallResult r = Capture([&] { f.sim->RunMassTransport(); });
    // The transport, then the kinetic step are booked.
    EXPECT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(clocktimes_registry.front()->transport_times.size(), 1u);
    EXPECT_EQ(clocktimes_registry.front()->kin_reactions_times.size(), 1u);
}

TEST_F(MassTransport, NegativeConcentrationsClearedUnderRelativePermeabilityModel10)
{
    auto* medium = new CMediumProperties();
    // This model is what makes the step look for negative concentrations after the solve.
    medium->permeability_saturation_model[0] = 10;
    medium_registry.push_back(medium);
    CQVProcess* flow = f.AddProcess(ProcessType::LIQUID_FLOW);
    flow->primary_variable_names[0] = "PRESSURE1";
    flow->primary_variable_count = 1;
    flow->node_value_names = {"PRESSURE1", "PRESSURE1"};
    // The pressure is negative at nodes 0 and 1 and positive at node 2. The second column is zero
    // throughout, so a check against that column would clear nothing.
    flow->node_values = {{-1.0, -1.0, 2.0}, {0, 0, 0}};
    CFEMesh mesh;
    for (int i = 0; i < 3; ++i)
        mesh.AddNode(i, i, 0.0, 0.0);
    mesh.linear_node_count = 3;
    CQVProcess* c = components[1];
    c->mesh = &mesh;
    c->node_value_names = {"CONCENTRATION1", "CONCENTRATION1"};
    // With on_solve unset the scripted solve leaves these tables alone, so any change seen below
    // was made by the step function.
    c->node_values = {{-0.5, 0.5, -0.5}, {-0.5, 0.5, -0.5}};
    Capture([&] { f.sim->RunMassTransport(); });
    // Clearing takes both a negative pressure and a negative concentration. Node 0 has -1 and -0.5
    // and becomes 0, node 1 keeps its positive 0.5, and node 2 keeps -0.5 because its pressure is
    // 2.
    EXPECT_EQ(c->node_values[0], (std::vector<double>{0.0, 0.5, -0.5}));
    // The second concentration column starts with the same values and must come through unchanged.
    EXPECT_EQ(c->node_values[1], (std::vector<double>{-0.5, 0.5, -0.5}));
    // The mesh is local to the test and gone before the fixture tears down the processes, so the
    // pointer is taken back first.
    c->mesh = nullptr;
}
}  // namespace
}  // namespace trx::test
