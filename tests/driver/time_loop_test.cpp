// The time loop over scripted processes: step sizes, step headers, output,
// acceptance and rejection, the selection of independent records and the
// report at the end.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/driver/scripted_services.h"

namespace trx::test
{
namespace
{
// The "Time step: ..." header lines of a run's output.
std::vector<std::string> StepHeaders(const std::string& out)
{
    std::vector<std::string> headers;
    std::size_t at = 0;
    while ((at = out.find("Time step: ", at)) != std::string::npos)
    {
        // For a last line without a line break end is npos: substr then takes the rest of the
        // text, and the next find from npos fails, which ends the loop.
        const std::size_t end = out.find('\n', at);
        headers.push_back(out.substr(at, end - at));
        at = end;
    }
    return headers;
}

// Counts occurrences that do not overlap, since each search resumes behind the last match: "aa" is
// found once in "aaa". The piece must not be empty, or the search would stay at the same position
// and the loop would not end.
std::size_t Count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

TEST(TimeLoop, PrescribedStepsRunToTheEndWithForcedLastOutput)
{
    SimulationFixture f;
    // Seven entries of 2 would reach 14; the end time 10 stops the run after five, so the rest of
    // the list stays unused.
    f.AddProcess(ProcessType::GROUNDWATER_FLOW,
                 f.AddRecord("GROUNDWATER_FLOW", {2, 2, 2, 2, 2, 2, 2}, 0.0, 10.0));
    ASSERT_FALSE(f.Build().exit_code);
    // Drops what Build recorded, so that the call lists below hold the calls of the time loop
    // alone.
    f.ClearCalls();
    const CallResult r = Capture([&] { f.sim->RunTimeLoop(); });
    ASSERT_FALSE(r.exit_code) << r.out;
    // rfind from position 0 can match only at the start of the text, so this checks that the
    // output begins with the banner.
    EXPECT_EQ(r.out.rfind("\n\n***Start time steps\n", 0), 0u);
    EXPECT_EQ(StepHeaders(r.out), (std::vector<std::string>{
                                      "Time step: 1|  Time: 2|  Time step size: 2",
                                      "Time step: 2|  Time: 4|  Time step size: 2",
                                      "Time step: 3|  Time: 6|  Time step size: 2",
                                      "Time step: 4|  Time: 8|  Time step size: 2",
                                      "Time step: 5|  Time: 10|  Time step size: 2"}));
    EXPECT_EQ(Count(r.out, "This step is accepted.\n"), 5u);
    // Each entry holds the time and the step number. The state at time 0 is written before the
    // first step and the one at the end time after the last, both forced; the steps between leave
    // the choice to the output itself.
    EXPECT_EQ(CallsStartingWith(f.Calls(), "OUTData"),
              (std::vector<std::string>{"OUTData 0 0 forced", "OUTData 2 1", "OUTData 4 2",
                                        "OUTData 6 3", "OUTData 8 4", "OUTData 10 5 forced"}));
    // Sums of 2 are exact in floating point, so the time can be compared without a tolerance.
    EXPECT_EQ(current_time, 10.0);
    EXPECT_EQ(current_time_step, 5);
    EXPECT_TRUE(f.sim->last_step_accepted);
    EXPECT_NE(r.out.find("\nFor process: GROUNDWATER_FLOW\nAccepted time steps:                5\n"
                         "Rejected time steps:                0\n"),
              std::string::npos);
    // One non-linear iteration allowed: no iteration counts.
    EXPECT_EQ(r.out.find("Number of non-converged iterations"), std::string::npos);
}

TEST(TimeLoop, StepLimitIsTheLengthOfTheStepList)
{
    SimulationFixture f;
    // Three steps of 1 end at time 3, far from the end time 100, so the list is used up first.
    f.AddProcess(ProcessType::GROUNDWATER_FLOW,
                 f.AddRecord("GROUNDWATER_FLOW", {1, 1, 1}, 0.0, 100.0));
    ASSERT_FALSE(f.Build().exit_code);
    const CallResult r = Capture([&] { f.sim->RunTimeLoop(); });
    EXPECT_EQ(StepHeaders(r.out).size(), 3u);
    EXPECT_EQ(f.sim->model_time, 3.0);
    // Ending before the end time is an error, after the last state is
    // written and the steps are reported.
    EXPECT_EQ(r.exit_code, 1);
    const std::string error =
        "Error: the run reached its limit of 3 time steps at time 3, before the end time 100\n";
    // Compares the tail of the output: the error has to be the last text of the run, behind the
    // report of the steps.
    EXPECT_EQ(r.out.substr(r.out.size() - error.size()), error) << r.out;
    EXPECT_NE(r.out.find("Accepted time steps:"), std::string::npos);
    // The state where the run stops is forced out although the end time was not reached.
    EXPECT_EQ(CallsStartingWith(f.Calls(), "OUTData").back(), "OUTData 3 3 forced");
}

TEST(TimeLoop, StepListThatFallsShortByRoundingReachesTheEndTime)
{
    // 100 steps of 0.2 add up to a little less than 20.
    SimulationFixture f;
    // The list has no 101st entry to close the gap left by rounding. If the loop compared the
    // times without a tolerance, this run would end with the step limit error of the test above.
    f.AddProcess(ProcessType::GROUNDWATER_FLOW,
                 f.AddRecord("GROUNDWATER_FLOW", std::vector<double>(100, 0.2), 0.0, 20.0));
    ASSERT_FALSE(f.Build().exit_code);
    const CallResult r = Capture([&] { f.sim->RunTimeLoop(); });
    EXPECT_FALSE(r.exit_code.has_value()) << r.out.substr(r.out.size() - 200);
    EXPECT_EQ(StepHeaders(r.out).size(), 100u);
}

// Every process of a rejected step goes back to its start: the flow process
// restores its new time level from the old one, the deformation process its
// own records of the step start.
TEST(TimeLoop, RejectedStepIsRedoneFromTheOldTimeLevel)
{
    SimulationFixture f;
    // Six entries for five steps: the rejected attempt takes one too, so five accepted steps and
    // one rejection use up the list.
    CTimeDiscretization* tim = f.AddRecord("GROUNDWATER_FLOW", {2, 2, 2, 2, 2, 2}, 0.0, 10.0);
    CQVProcess* gw = f.AddProcess(ProcessType::GROUNDWATER_FLOW, tim);
    f.AddProcess(ProcessType::DEFORMATION,
                 f.AddRecord("DEFORMATION", {2, 2, 2, 2, 2, 2}, 0.0, 10.0));
    // The first three solves succeed and the fourth fails, which is the step from 6 to 8. The
    // solves behind the end of the script succeed, as the accepted redo and step 5 show.
    f.Script(gw, {{true, 0}, {true, 0}, {true, 0}, {false, 0}});
    ASSERT_FALSE(f.Build().exit_code);
    f.ClearCalls();
    const CallResult r = Capture([&] { f.sim->RunTimeLoop(); });
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(StepHeaders(r.out), (std::vector<std::string>{
                                      "Time step: 1|  Time: 2|  Time step size: 2",
                                      "Time step: 2|  Time: 4|  Time step size: 2",
                                      "Time step: 3|  Time: 6|  Time step size: 2",
                                      "Time step: 4|  Time: 8|  Time step size: 2",
                                      "Time step: 4|  Time: 8|  Time step size: 2",
                                      "Time step: 5|  Time: 10|  Time step size: 2"}));
    EXPECT_EQ(Count(r.out, "This step is rejected: Redo, with a new time step.\n"), 1u);
    // The argument 0 marks the copy from the old time level back to the new one; an accepted step
    // copies the other way with 1. One rejection gives one such call.
    EXPECT_EQ(CallsStartingWith(f.Calls(), "CopyNodeValues(0)"),
              std::vector<std::string>{"CopyNodeValues(0) GROUNDWATER_FLOW"});
    EXPECT_EQ(CallsStartingWith(f.Calls(), "RestoreDeformationStep"),
              std::vector<std::string>{"RestoreDeformationStep DEFORMATION"});
    EXPECT_EQ(tim->accepted_steps, 5);
    EXPECT_EQ(tim->rejected_steps, 1);
    // The rejected attempt used a prescribed step of its own.
    EXPECT_EQ(tim->step_count, 6);
    // The state at time 0 and one output for each of the five accepted steps; the rejected attempt
    // writes none.
    EXPECT_EQ(CallsStartingWith(f.Calls(), "OUTData").size(), 6u);
}

// A steady process is solved once and then left out of later steps. A rejection has to undo that,
// or the redo would go on with the values of the rejected attempt.
TEST(TimeLoop, SteadyProcessOfARejectedStepRunsAgain)
{
    SimulationFixture f;
    CQVProcess* gw =
        f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW", {1, 1}, 0.0, 2.0));
    gw->time_type = "STEADY";
    // Both solves succeed by their first value; the second is the coupling error, where 3.0
    // rejects the step and 0.5 lets it pass.
    f.Script(gw, {{true, 3.0}, {true, 0.5}});
    ASSERT_FALSE(f.Build().exit_code);
    f.ClearCalls();
    const CallResult r = Capture([&] { f.sim->RunTimeLoop(); });
    // The first attempt is rejected by its coupling error; the redo solves
    // again and is accepted; the second step does not run the process.
    EXPECT_EQ(Count(r.out, "This step is rejected: Redo, with a new time step.\n"), 1u);
    // Both solves belong to step 1, the rejected attempt and its redo.
    EXPECT_EQ(CallsStartingWith(f.Calls(), "Solve").size(), 2u);
    EXPECT_FALSE(gw->selected);
}

TEST(TimeLoop, RejectionAgainAndAgainWithTheSameSizeEndsTheRun)
{
    SimulationFixture f;
    // The only entry is 1.5, and the attempts after the first keep this size, which is what makes
    // the rejections count as repeated.
    CQVProcess* gw = f.AddProcess(ProcessType::GROUNDWATER_FLOW,
                                  f.AddRecord("GROUNDWATER_FLOW", {1.5}, 0.0, 10.0));
    // Twenty failures are more than the ten rejections allowed, so the script cannot run out and
    // let a solve succeed before the run is aborted.
    f.Script(gw, std::vector<SolveOutcome>(20, SolveOutcome{false, 0.0}));
    ASSERT_FALSE(f.Build().exit_code);
    const CallResult r = Capture([&] { f.sim->RunTimeLoop(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error: time step 1 was rejected 10 times in a row with the same size "
                         "1.5; the simulation is aborted.\n"),
              std::string::npos)
        << r.out;
}

TEST(TimeLoop, WithoutAStepSizeOneStepReachesTheEndTime)
{
    SimulationFixture f;
    // With an empty list the step is the whole span from 0 to 7.
    f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW", {}, 0.0, 7.0));
    ASSERT_FALSE(f.Build().exit_code);
    f.ClearCalls();
    const CallResult r = Capture([&] { f.sim->RunTimeLoop(); });
    EXPECT_EQ(StepHeaders(r.out),
              std::vector<std::string>{"Time step: 1|  Time: 7|  Time step size: 7"});
    // Reaching the end time is no cut at a critical time, so the notice must stay away.
    EXPECT_EQ(r.out.find("modified to match a critical time"), std::string::npos);
    EXPECT_EQ(CallsStartingWith(f.Calls(), "OUTData").back(), "OUTData 7 1 forced");
}

TEST(TimeLoop, CriticalTimeCutsTheStepWithANotice)
{
    SimulationFixture f;
    CTimeDiscretization* tim = f.AddRecord("GROUNDWATER_FLOW", {2, 2}, 0.0, 4.0);
    tim->critical_times = {3.0};
    f.AddProcess(ProcessType::GROUNDWATER_FLOW, tim);
    ASSERT_FALSE(f.Build().exit_code);
    // Both entries are used up at time 3, short of the end time 4, so the test looks at the
    // headers and notices and not at how the run ends.
    const CallResult r = Capture([&] { f.sim->RunTimeLoop(); });
    // From 0 the critical time 3 lies within two steps of 2: the approach
    // is halved; from 1.5 it lies within the step, which ends there.
    EXPECT_EQ(StepHeaders(r.out), (std::vector<std::string>{
                                      "Time step: 1|  Time: 1.5|  Time step size: 1.5",
                                      "Time step: 2|  Time: 3|  Time step size: 1.5"}));
    EXPECT_EQ(Count(r.out, "This time step size was modified to match a critical time!\n"), 2u);
}

TEST(TimeLoop, StepsControlAndIterationCountsInTheReport)
{
    SimulationFixture f;
    CTimeDiscretization* steps = f.AddRecord("GROUNDWATER_FLOW", {1}, 0.0, 1.0);
    // A record under STEPS control gets one line in the report in place of its counts of accepted
    // and rejected steps.
    steps->time_control_type = TimeControlType::STEPS;
    f.AddProcess(ProcessType::GROUNDWATER_FLOW, steps);
    CQVProcess* heat = f.AddProcess(ProcessType::HEAT_TRANSPORT, f.AddRecord("HEAT_TRANSPORT", {1}));
    // More than one non-linear iteration allowed is what brings the two iteration lines into the
    // report.
    heat->numerics->nonlinear_max_iterations = 5;
    // The counts are set by hand, and the report must print them as they stand: the scripted
    // solves add nothing to them.
    heat->nonconverged_count = 2;
    heat->stagnation_count = 1;
    ASSERT_FALSE(f.Build().exit_code);
    const CallResult r = Capture([&] { f.sim->RunTimeLoop(); });
    EXPECT_NE(r.out.find("\n----------------------------------------------------\n"
                         "\nFor process: GROUNDWATER_FLOW\nNo time control for this process.\n"
                         "\nFor process: HEAT_TRANSPORT\nAccepted time steps:                1\n"
                         "Rejected time steps:                0\n"
                         "Number of non-converged iterations: 2\n"
                         "Number of stagnated iterations:     1\n"
                         "\n----------------------------------------------------\n"),
              std::string::npos)
        << r.out;
}

TEST(TimeLoop, AcceptedStepFinishesEveryProcess)
{
    SimulationFixture f;
    f.AddProcess(ProcessType::LIQUID_FLOW, f.AddRecord("LIQUID_FLOW", {1}));
    CQVProcess* heat = f.AddProcess(ProcessType::HEAT_TRANSPORT, f.AddRecord("HEAT_TRANSPORT", {1}));
    // Set for the heat process alone, so AverageNodalVelocities is expected for it and not for the
    // liquid flow.
    heat->velocities_computed = true;
    ASSERT_FALSE(f.Build().exit_code);
    f.ClearCalls();
    Capture([&] { f.sim->FinishTimeStep(); });
    // The order matters: one process is finished completely before the next, with its averaged
    // velocities ahead of the copy to the old time level, and the element velocities follow after
    // both processes.
    EXPECT_EQ(f.Calls(), (std::vector<std::string>{
                             "WritePrimaryValueFile LIQUID_FLOW", "SetMediumNodeValues LIQUID_FLOW",
                             "CopyNodeValues(1) LIQUID_FLOW", "CopyElementValues(1) LIQUID_FLOW",
                             "WritePrimaryValueFile HEAT_TRANSPORT",
                             "SetMediumNodeValues HEAT_TRANSPORT",
                             "AverageNodalVelocities HEAT_TRANSPORT",
                             "CopyNodeValues(1) HEAT_TRANSPORT", "CopyElementValues(1) HEAT_TRANSPORT",
                             // Element velocities of the selected flow types only.
                             "CalcELEVelocities LIQUID_FLOW"}));
}

TEST(TimeLoop, DeformationBookkeepingFirstAndItsRestartFileAfterTheLoop)
{
    SimulationFixture f;
    f.AddProcess(ProcessType::DEFORMATION, f.AddRecord("DEFORMATION", {0.5, 0.5}));
    ASSERT_FALSE(f.Build().exit_code);
    f.ClearCalls();
    Capture([&] { f.sim->RunTimeLoop(); });
    const std::vector<std::string>& calls = f.Calls();
    EXPECT_EQ(CallsStartingWith(calls, "SolveDeformationStep").size(), 2u);
    EXPECT_EQ(CallsStartingWith(calls, "FinishDeformationStep").size(), 2u);
    // Each step's bookkeeping before the processes copy their time levels,
    // the restart file once, after the last step.
    const auto first_finish = std::find(calls.begin(), calls.end(), "FinishDeformationStep DEFORMATION");
    // Has to be an ASSERT: the next line reads the entry behind this one, which does not exist if
    // the call was not found.
    ASSERT_NE(first_finish, calls.end());
    EXPECT_EQ(*(first_finish + 1), "WritePrimaryValueFile DEFORMATION");
    ASSERT_EQ(CallsStartingWith(calls, "WriteDeformationRestart").size(), 1u);
    EXPECT_EQ(calls.back(), "WriteDeformationRestart DEFORMATION");
}

// One case of the selection at time 8 with a proposed step of 2: when the independent record is
// due, and the step size and participation expected from that.
struct SelectCase
{
    const char* name;
    double next_time;
    double dt;
    bool takes_part;
};

class SelectProcesses : public testing::TestWithParam<SelectCase>
{
};

TEST_P(SelectProcesses, IndependentRecordIsReachedOrSitsOut)
{
    const SelectCase& c = GetParam();
    SimulationFixture f;
    CTimeDiscretization* flow = f.AddRecord("GROUNDWATER_FLOW", {}, 0.0, 20.0);
    CTimeDiscretization* heat = f.AddRecord("HEAT_TRANSPORT", {}, 0.0, 20.0);
    f.AddProcess(ProcessType::GROUNDWATER_FLOW, flow);
    f.AddProcess(ProcessType::HEAT_TRANSPORT, heat);
    ASSERT_FALSE(f.Build().exit_code);
    // The state is set by hand after Build, which puts the model at time 8 without running any
    // steps.
    heat->independent = true;
    heat->next_time = c.next_time;
    flow->record_time = heat->record_time = 8.0;
    f.sim->model_time = 8.0;
    // Input and result at once: the selection starts from this proposed size and may change it.
    current_dt = 2.0;
    f.sim->SelectProcessesForTimeStep();
    EXPECT_DOUBLE_EQ(current_dt, c.dt);
    EXPECT_EQ(heat->active, c.takes_part);
    EXPECT_TRUE(flow->active);
    // The flow record is not independent, so it takes part in each case and advances by the
    // changed step, not by the proposed 2.
    EXPECT_DOUBLE_EQ(flow->record_time, 8.0 + c.dt);
    EXPECT_DOUBLE_EQ(flow->step_size, c.dt);
    // A record that sits out keeps its time of 8, so the step is not counted as done for it.
    EXPECT_DOUBLE_EQ(heat->record_time, c.takes_part ? 8.0 + c.dt : 8.0);
}

// From 8 with step 2: 10.001 is 2.001 away, just past the step, which is stretched to reach it.
// 11.5 is 3.5 away, less than two steps, so the approach is halved to 1.75 and the record waits.
// 13 is 5 away, more than two steps, and the step stays 2.
INSTANTIATE_TEST_SUITE_P(TimeLoop, SelectProcesses,
                         testing::Values(SelectCase{"stretched_to_reach", 10.001, 2.001, true},
                                         SelectCase{"halved_approach", 11.5, 1.75, false},
                                         SelectCase{"beyond_two_steps", 13.0, 2.0, false}),
                         [](const testing::TestParamInfo<SelectCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return info.param.name;
                         });
}  // namespace
}  // namespace trx::test
