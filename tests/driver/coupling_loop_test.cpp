// The process step table and the coupling loop, driven by scripted solve
// results.

#include <gtest/gtest.h>

#include "tests/driver/scripted_services.h"

namespace trx::test
{
namespace
{
// The numbers are indices into process_slots and step_functions, and other tests use them too, for
// instance 1 for groundwater and 8 for heat.
TEST(ProcessStepTable, PutsEachTypeIntoItsSlot)
{
    SimulationFixture f;
    const std::pair<ProcessType, int> types[] = {
        {ProcessType::OVERLAND_FLOW, 0},  {ProcessType::GROUNDWATER_FLOW, 1},
        {ProcessType::RICHARDS_FLOW, 2},  {ProcessType::PS_GLOBAL, 3},
        {ProcessType::MULTI_PHASE_FLOW, 4}, {ProcessType::MULTI_COMPONENTIAL_FLOW, 5},
        {ProcessType::LIQUID_FLOW, 6},    {ProcessType::AIR_FLOW, 7},
        {ProcessType::HEAT_TRANSPORT, 8}, {ProcessType::MASS_TRANSPORT, 11},
        {ProcessType::TNEQ, 14}};
    for (const auto& [type, slot] : types)
        f.AddProcess(type);
    AddEmptyMesh();
    // Nothing below can be checked if the set-up ended early, hence the ASSERT.
    ASSERT_FALSE(f.Build().exit_code);
    for (const auto& [type, slot] : types)
    {
        ASSERT_NE(f.sim->process_slots[slot], nullptr) << slot;
        EXPECT_EQ(f.sim->process_slots[slot]->getType(), type) << slot;
        EXPECT_NE(f.sim->step_functions[slot], nullptr) << slot;
    }
    // The slots are listed in rising order, without the gaps.
    EXPECT_EQ(f.sim->active_slots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 14}));
    // A slot without a process holds null, so code that walks the table has to go by active_slots
    // or test the pointer.
    EXPECT_EQ(f.sim->process_slots[13], nullptr);
    EXPECT_EQ(f.sim->transport_processes.size(), 1u);
    EXPECT_EQ(f.sim->two_phase_processes.size(), 1u);  // MULTI_PHASE_FLOW
    EXPECT_EQ(f.sim->flow_processes.size(), 2u);        // GROUNDWATER_FLOW, LIQUID_FLOW
}

TEST(ProcessStepTable, LaterProcessOfATypeTakesTheSlot)
{
    SimulationFixture f;
    f.AddProcess(ProcessType::GROUNDWATER_FLOW);
    CQVProcess* second = f.AddProcess(ProcessType::GROUNDWATER_FLOW);
    const CallResult r = f.Build();
    ASSERT_FALSE(r.exit_code);
    // The second process replaces the first in the slot, but both stay in flow_processes, so the
    // two lists can differ in length.
    EXPECT_EQ(f.sim->process_slots[1], second);
    EXPECT_EQ(f.sim->active_slots, std::vector<int>{1});
    EXPECT_EQ(f.sim->flow_processes.size(), 2u);
}

TEST(ProcessStepTable, ProcessThatWouldNeverRunEndsTheSetUp)
{
    // A type without slot (a misspelt $PCS_TYPE reads as INVALID_PROCESS),
    // and a simulator word that names no simulator.
    SimulationFixture f;
    f.AddProcess(ProcessType::GROUNDWATER_FLOW);
    f.AddProcess(ProcessType::INVALID_PROCESS);
    const CallResult r = f.Build();
    EXPECT_EQ(r.exit_code, 1);
    // 33 is the length of the expected text with its space and line break, so the last message is
    // compared and what was printed before it is left open.
    EXPECT_EQ(r.out.substr(r.out.size() - 33), "Error: no process is specified. \n");

    SimulationFixture g;
    // The word is set before Build because the set-up is what checks it.
    g.AddProcess(ProcessType::LIQUID_FLOW)->simulator = "FOO";
    const CallResult foo = g.Build();
    EXPECT_EQ(foo.exit_code, 1);
    // The message goes on after "in ", so it is searched for and not compared whole.
    EXPECT_NE(foo.out.find("Error: the LIQUID_FLOW process names $SIMULATOR FOO in "),
              std::string::npos)
        << foo.out;
}

TEST(ProcessStepTable, PartnerIsNamedByVariableElseByType)
{
    SimulationFixture f;
    CQVProcess* gw = f.AddProcess(ProcessType::GROUNDWATER_FLOW);
    CQVProcess* heat = f.AddProcess(ProcessType::HEAT_TRANSPORT);
    // The groundwater process names its partner by this variable and not by a type, so the name
    // must be in place before Build looks for it.
    heat->primary_variable_names[0] = "TEMPERATURE1";
    heat->primary_variable_count = 1;
    CQVProcess* liquid = f.AddProcess(ProcessType::LIQUID_FLOW);
    gw->numerics->coupled_pv_name = "TEMPERATURE1";
    liquid->numerics->coupled_pcs_type_name = "GROUNDWATER_FLOW";
    const CallResult r = f.Build();
    ASSERT_FALSE(r.exit_code);
    // Partners are stored as slot numbers: groundwater (1) points to heat (8), liquid (6) points
    // to groundwater (1), and -1 means no partner.
    EXPECT_EQ(f.sim->coupling_partners[1], 8);
    EXPECT_EQ(f.sim->coupling_partners[6], 1);
    EXPECT_EQ(f.sim->coupling_partners[8], -1);
    EXPECT_TRUE(gw->has_partner && heat->is_partner && gw->coupled_to == heat &&
                heat->coupled_from == gw);
    // A process can stand on both sides: groundwater is coupled to heat and is itself the partner
    // of liquid flow.
    EXPECT_EQ(gw->coupled_from, liquid);
}

// One groundwater process with the outer limits and scripted coupling
// errors.
struct PassCase
{
    const char* name;
    int minimum;
    int maximum;
    // One error for each expected pass, relative to the tolerance: 0.5 counts as converged, 2.0
    // and 3.0 do not.
    std::vector<double> errors;
    int passes;
    bool converged;
};

class CouplingPasses : public testing::TestWithParam<PassCase>
{
};

TEST_P(CouplingPasses, EndByErrorAndLimits)
{
    const PassCase& c = GetParam();
    SimulationFixture f;
    CQVProcess* gw = f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW"));
    // Adds one solve result per error; the true marks the step as accepted, so the error alone
    // decides about convergence.
    for (double e : c.errors)
        f.Script(gw, {{true, e}});
    ASSERT_FALSE(f.Build().exit_code);
    f.sim->outer_coupling_min = c.minimum;
    f.sim->outer_coupling_max = c.maximum;
    // Drops the calls recorded during the set-up, so the count of solves below covers the loop
    // alone.
    f.ClearCalls();
    bool converged = false;
    const CallResult r = Capture([&] { converged = f.sim->RunCouplingLoop(); });
    EXPECT_EQ(converged, c.converged);
    EXPECT_EQ(CallsStartingWith(f.Calls(), "Solve").size(), static_cast<std::size_t>(c.passes));
    // The output depends on the maximum: nothing without a pass, one empty line for a single pass
    // and a summary for more.
    if (c.maximum < 1)
        EXPECT_EQ(r.out, "");
    else if (c.maximum == 1)
        EXPECT_EQ(r.out, "\n");
    else
        EXPECT_NE(r.out.find("Outer coupling loop " + std::to_string(c.passes) + "/" +
                             std::to_string(c.maximum) + " complete."),
                  std::string::npos);
}

// A minimum of 2 forces a second pass even after an error of 0.5. If the minimum is above the
// maximum, the maximum wins: 3 and 2 give two passes. With a maximum of 0 nothing is solved and
// the loop still reports convergence, so that result is no proof of a solve.
INSTANTIATE_TEST_SUITE_P(
    CouplingLoop, CouplingPasses,
    testing::Values(PassCase{"one_pass_converged", 1, 1, {0.5}, 1, true},
                    PassCase{"one_pass_not_converged", 1, 1, {3.0}, 1, false},
                    PassCase{"converged_in_the_second_pass", 2, 5, {3.0, 0.5}, 2, true},
                    PassCase{"minimum_passes_even_when_converged", 2, 5, {0.5, 0.5}, 2, true},
                    PassCase{"not_converged_after_the_last_pass",
                             2,
                             5,
                             {3.0, 2.0, 2.0, 2.0, 2.0},
                             5,
                             false},
                    PassCase{"minimum_above_maximum", 3, 2, {0.5, 0.5}, 2, true},
                    PassCase{"no_pass_allowed", 1, 0, {}, 0, true}),
    [](const testing::TestParamInfo<PassCase>& info) { return info.param.name; });

// The pass takes the pair error its inner loop ends with: a pair that starts
// far off (2.0) and converges (0.5) ends the step in one pass.
TEST(CouplingLoop, PairRunsInAnInnerLoopAndItsLastErrorCounts)
{
    SimulationFixture f;
    CQVProcess* gw = f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW"));
    CQVProcess* heat = f.AddProcess(ProcessType::HEAT_TRANSPORT, f.AddRecord("HEAT_TRANSPORT"));
    // Naming the partner here is what puts the two processes into one inner loop instead of
    // solving them one after the other.
    gw->numerics->coupled_pcs_type_name = "HEAT_TRANSPORT";
    gw->numerics->coupling_max_iterations = 4;
    gw->numerics->coupling_min_iterations = 2;
    // The error of an inner pass is the larger one of the pair: 2.0 against 0.1 in the first, 0.5
    // against 0.1 in the second. The second pass meets both the tolerance and the minimum of 2, so
    // two of the four allowed passes are not used.
    f.Script(gw, {{true, 2.0}, {true, 0.5}});
    f.Script(heat, {{true, 0.1}, {true, 0.1}});
    ASSERT_FALSE(f.Build().exit_code);
    f.sim->outer_coupling_max = 2;
    f.ClearCalls();
    bool converged = false;
    const CallResult r = Capture([&] { converged = f.sim->RunCouplingLoop(); });
    EXPECT_TRUE(converged);
    EXPECT_EQ(CallsStartingWith(f.Calls(), "Solve"),
              (std::vector<std::string>{"Solve GROUNDWATER_FLOW", "Solve HEAT_TRANSPORT",
                                        "Solve GROUNDWATER_FLOW", "Solve HEAT_TRANSPORT"}));
    // The first process of the pair solves with number 0 and its partner with 1, again in each
    // inner pass.
    EXPECT_EQ(f.services->solve_loop_numbers, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(r.out,
              "\n======================================================\n"
              "Inner coupling loop 1/4 complete.\n"
              "Max coupling error (relative to tolerance): 2\n"
              "======================================================\n"
              "\n======================================================\n"
              "Inner coupling loop 2/4 complete.\n"
              "Max coupling error (relative to tolerance): 0.5\n"
              "======================================================\n"
              "\n======================================================\n"
              "Outer coupling loop 1/2 complete.\n"
              "Max coupling error (relative to tolerance): 0.5\n"
              "======================================================\n");
    // Counted from 0, so two inner passes leave 1.
    EXPECT_EQ(gw->inner_coupling_iteration, 1);
    EXPECT_FALSE(gw->first_run_of_step);
}

TEST(CouplingLoop, ClearedAcceptedFlagFailsAtOnce)
{
    SimulationFixture f;
    CQVProcess* gw = f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW"));
    f.AddProcess(ProcessType::HEAT_TRANSPORT, f.AddRecord("HEAT_TRANSPORT"));
    // The error is 0.0 on purpose: a step that is not accepted fails the loop however small its
    // error is.
    f.Script(gw, {{false, 0.0}});
    ASSERT_FALSE(f.Build().exit_code);
    f.ClearCalls();
    // Starts as the opposite of the expected result, so the false below must come from the loop.
    bool converged = true;
    const CallResult r = Capture([&] { converged = f.sim->RunCouplingLoop(); });
    EXPECT_FALSE(converged);
    EXPECT_EQ(r.out, "\n");
    // The heat process has no script and is not reached, because the loop stops at the rejected
    // step.
    EXPECT_EQ(CallsStartingWith(f.Calls(), "Solve"),
              std::vector<std::string>{"Solve GROUNDWATER_FLOW"});
    // A rejected groundwater step computes no velocities.
    EXPECT_TRUE(CallsStartingWith(f.Calls(), "CalcGaussPointVelocities").empty());
}

TEST(CouplingLoop, StepIndexAdvancesForRunningAndSwitchedOffSteadyProcesses)
{
    SimulationFixture f;
    CTimeDiscretization* gw_tim = f.AddRecord("GROUNDWATER_FLOW");
    CTimeDiscretization* heat_tim = f.AddRecord("HEAT_TRANSPORT");
    CTimeDiscretization* tneq_tim = f.AddRecord("TNEQ");
    CQVProcess* gw = f.AddProcess(ProcessType::GROUNDWATER_FLOW, gw_tim);
    CQVProcess* heat = f.AddProcess(ProcessType::HEAT_TRANSPORT, heat_tim);
    f.AddProcess(ProcessType::TNEQ, tneq_tim);
    gw->time_type = "STEADY";
    ASSERT_FALSE(f.Build().exit_code);
    // The steady process ran before and switched itself off; the TNEQ
    // record sits this step out.
    gw->selected = false;
    // The switch sits on the record, not on the process, so the TNEQ process itself is still
    // selected.
    tneq_tim->active = false;
    f.ClearCalls();
    bool converged = false;
    Capture([&] { converged = f.sim->RunCouplingLoop(); });
    EXPECT_TRUE(converged);
    EXPECT_EQ(CallsStartingWith(f.Calls(), "Solve"),
              std::vector<std::string>{"Solve HEAT_TRANSPORT"});
    // The three records end at the same count although heat is the one process solved, so their
    // step numbers do not drift apart.
    EXPECT_EQ(gw_tim->step_count, 1);
    EXPECT_EQ(heat_tim->step_count, 1);
    EXPECT_EQ(tneq_tim->step_count, 1);
    EXPECT_TRUE(heat->accepted);
}

TEST(CouplingLoop, TransientConditionsAreUpdatedAndTheirNodeListWritten)
{
    SimulationFixture f;
    f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW"));
    CQVProcess* heat = f.AddProcess(ProcessType::HEAT_TRANSPORT, f.AddRecord("HEAT_TRANSPORT"));
    ASSERT_FALSE(f.Build().exit_code);
    // The loop tests whether this list has entries, and one is enough for the node list to be
    // written.
    heat->bc_function_group_starts.push_back(0);
    f.ClearCalls();
    Capture([&] { f.sim->RunCouplingLoop(); });
    // Takes the first three calls, so at least three must have been recorded. Both updates come
    // before the writing, and the node list is written for groundwater although heat holds the
    // entry.
    const std::vector<std::string> first(f.Calls().begin(), f.Calls().begin() + 3);
    EXPECT_EQ(first, (std::vector<std::string>{"UpdateTransientConditions GROUNDWATER_FLOW",
                                              "UpdateTransientConditions HEAT_TRANSPORT",
                                              "WriteBCSTNodeList GROUNDWATER_FLOW"}));
}
}  // namespace
}  // namespace trx::test
