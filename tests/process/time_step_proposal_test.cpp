// The error-based step proposal: scaled errors of the last iterate give the
// next step size, or reject the step.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/process/step_fixture.h"

namespace
{
using trx::test::Capture;

class ProposeTimeStep : public trx::test::StepFixture
{
protected:
    void SetUp() override
    {
        MakeProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD"}, 3);
        time_->pi_control_mode = 1;
        time_->relative_tolerance = 0.0;
        time_->absolute_tolerance = 1.0;  // the scale is 1: the error is the change
        time_->min_step_ratio = 0.0;
        time_->max_step_ratio = 0.0;
        time_->max_step_size = 0.0;
        time_->end_time = 1e9;
        time_->step_size = 10.0;
        buffers_.Reserve(3);
    }
    // Propose after a last iteration that changed every value by `error`.
    double Propose(double error, bool accepted = true)
    {
        SetNewLevels({error, error, error});
        buffers_.iterate.assign(3, 0.0);
        process_->accepted = accepted;
        process_->ProposeTimeStep();
        return time_->next_step_size;
    }
};

TEST_F(ProposeTimeStep, RatiosOfTheError)
{
    struct Case
    {
        double error;
        double max_step_ratio;
        double min_step_ratio;
        double factor;  // next step / step
        bool accepted;
    };
    const Case cases[] = {
        {1.0, 0.0, 0.0, 0.9, true},                       // r = 1 / 0.9
        {0.0, 0.0, 0.0, 6.0, true},                       // r limited to 1/6
        {0.0, 2.0, 0.0, 2.0, true},                       // r limited to 1/2
        {100.0, 0.0, 0.0, 0.9 / std::sqrt(10.0), false},  // about 1 / 3.5136
        {1e4, 0.0, 0.0, 0.2, false},                      // r = 11.1 limited to 5
        {1e4, 0.0, 2.0, 0.2, false},                      // c = 0.5 < 1 falls back to 5
        {1e4, 0.0, 0.25, 0.25, false},                    // c = 4
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        time_->max_step_ratio = c.max_step_ratio;
        time_->min_step_ratio = c.min_step_ratio;
        process_->accepted_steps = process_->rejected_steps = 0;
        EXPECT_NEAR(Propose(c.error), 10.0 * c.factor, 1e-12);
        EXPECT_EQ(process_->accepted, c.accepted);
        EXPECT_EQ(process_->accepted_steps, c.accepted ? 1 : 0);
        EXPECT_EQ(process_->rejected_steps, c.accepted ? 0 : 1);
    }
    EXPECT_NEAR(10.0 / (std::pow(100.0, 0.25) / 0.9), 10.0 / 3.5136, 1e-4);
}

TEST_F(ProposeTimeStep, RejectionByTheTimeControlAndTheStepLimits)
{
    // Rejected for another reason with error 0.5: 1.07 times the step would
    // not shrink it, so 0.8 times the step.
    EXPECT_DOUBLE_EQ(Propose(0.5, false), 8.0);
    EXPECT_EQ(process_->rejected_steps, 1);

    // Without a maximum step the proposal stops at the time left.
    current_time = 95.0;
    time_->end_time = 100.0;
    EXPECT_DOUBLE_EQ(Propose(0.0), 5.0);
    time_->max_step_size = 30.0;
    EXPECT_DOUBLE_EQ(Propose(0.0), 30.0);

    // The history: the first step of the record also keeps the step itself.
    time_->step_history = PrescribedSteps();
    time_->step_count = 1;
    Propose(1.0);
    ASSERT_EQ(time_->step_history.size(), 2u);
    EXPECT_DOUBLE_EQ(time_->step_history[0], 10.0);
    EXPECT_DOUBLE_EQ(time_->step_history[1], 9.0);
}

TEST_F(ProposeTimeStep, AFailedSolveTakesTheStrongestReduction)
{
    // The levels would give an error of 0 (growth by 6); a failed solve left
    // no solution to judge: a fifth of the step, and rejected.
    process_->linear_solve_failed = true;
    EXPECT_DOUBLE_EQ(Propose(0.0, false), 2.0);
    EXPECT_FALSE(process_->accepted);
    EXPECT_EQ(process_->rejected_steps, 1);
}

TEST_F(ProposeTimeStep, HistoryTermFromTheSecondAcceptedStep)
{
    time_->pi_control_mode = 2;
    // First accepted step: the plain ratio.
    EXPECT_NEAR(Propose(0.0625), 10.0 / (0.5 / 0.9), 1e-12);
    EXPECT_DOUBLE_EQ(time_->previous_step_size, 10.0);
    EXPECT_DOUBLE_EQ(time_->previous_error, 0.0625);
    // Second, with step 20: r2 = (e^2 / e_prev)^0.25 (dt_prev / dt) / 0.9
    // = (0.0625)^0.25 / 2 / 0.9; r = 0.5 / 0.9 is larger and wins.
    time_->step_size = 20.0;
    EXPECT_NEAR(Propose(0.0625), 20.0 / (0.5 / 0.9), 1e-12);
    // A larger history term wins: a previous error of 0.01 makes r2 =
    // (0.0625^2 / 0.01)^0.25 (20 / 20) / 0.9.
    time_->previous_error = 0.01;
    const double r2 = std::pow(0.0625 * 0.0625 / 0.01, 0.25) / 0.9;
    EXPECT_NEAR(Propose(0.0625), 20.0 / r2, 1e-12);
    EXPECT_DOUBLE_EQ(time_->previous_error, 0.0625);
}

TEST_F(ProposeTimeStep, NewtonUsesTheLastIncrementAndTooManyRejectionsEndTheRun)
{
    numerics_->nonlinear_iteration_type = NonlinearIterationType::NEWTON;
    process_->eqs->x = {2.0, 2.0, 2.0};
    SetNewLevels({0.0, 0.0, 0.0});
    process_->accepted = true;
    process_->ProposeTimeStep();
    EXPECT_FALSE(process_->accepted);  // error 2
    EXPECT_NEAR(time_->next_step_size, 10.0 / (std::pow(2.0, 0.25) / 0.9), 1e-12);

    numerics_->nonlinear_iteration_type = NonlinearIterationType::PICARD;
    process_->rejected_steps = 100;
    const auto r = Capture([&] { Propose(50.0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "!!! More than 100 steps rejected and none of steps accepted. Quit the simulation "
              "now\n");
}
}  // namespace
