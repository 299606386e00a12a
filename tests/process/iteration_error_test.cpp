// The five error norms on a hand-computed increment of a two-variable
// process, under Picard and Newton, and their filing.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tests/process/step_fixture.h"

namespace
{
using trx::test::Capture;

class IterationError : public trx::test::StepFixture
{
protected:
    // Two variables on two nodes: previous iterate u = (1, 2 | 3, 4) and
    // solution x = (1.5, 2 | 3, 2). Picard increments u - x = (-0.5, 0 | 0,
    // 2); Newton increments x.
    void SetUp() override
    {
        CQVProcess& p = MakeProcess(ProcessType::MULTI_COMPONENTIAL_FLOW, {"A", "B"}, 2);
        p.SetNodeValueAt(0, 1, 1.0);
        p.SetNodeValueAt(1, 1, 2.0);
        p.SetNodeValueAt(0, 3, 3.0);
        p.SetNodeValueAt(1, 3, 4.0);
        p.eqs->x = {1.5, 2.0, 3.0, 2.0};
        numerics_->nonlinear_tolerances = {0.1, 4.0, 1.0, 1.0, 1.0, 1.0};
        numerics_->coupling_tolerances = {1.0, 0.5, 1.0, 1.0, 1.0, 1.0};
    }
};

TEST_F(IterationError, NormTableUnderPicardAndNewton)
{
    struct Case
    {
        ErrorMethod method;
        bool newton;
        int count;
        double e0;
        double e1;
        double norm;
    };
    const double picard_norm = std::sqrt(0.25 + 4.0);
    const double newton_norm = std::sqrt(2.25 + 4.0 + 9.0 + 4.0);
    const Case cases[] = {
        {ErrorMethod::LMAX, false, 2, 0.5, 2.0, picard_norm},
        {ErrorMethod::ENORM, false, 1, picard_norm, 0.0, picard_norm},
        {ErrorMethod::EVNORM, false, 2, 0.5, 2.0, picard_norm},
        {ErrorMethod::ERNORM, false, 1, picard_norm / (std::sqrt(30.0) + DBL_EPSILON), 0.0,
         picard_norm},
        {ErrorMethod::BNORM, false, 1, picard_norm, 0.0, picard_norm},
        {ErrorMethod::LMAX, true, 2, 2.0, 3.0, newton_norm},
        {ErrorMethod::EVNORM, true, 2, std::sqrt(2.25 + 4.0), std::sqrt(9.0 + 4.0), newton_norm},
        // The reference of ERNORM is the previous iterate also under Newton.
        {ErrorMethod::ERNORM, true, 1, newton_norm / (std::sqrt(30.0) + DBL_EPSILON), 0.0,
         newton_norm},
        {ErrorMethod::ENORM, true, 1, newton_norm, 0.0, newton_norm},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.method) + (c.newton ? 10 : 0));
        numerics_->nonlinear_iteration_type =
            c.newton ? NonlinearIterationType::NEWTON : NonlinearIterationType::PICARD;
        CQVProcess& p = *process_;
        const double result = p.ComputeIterationError(c.method, true, false);
        EXPECT_EQ(p.iteration_error_count, c.count);
        EXPECT_DOUBLE_EQ(p.iteration_absolute_errors[0], c.e0);
        if (c.count == 2)
        {
            EXPECT_DOUBLE_EQ(p.iteration_absolute_errors[1], c.e1);
        }
        EXPECT_DOUBLE_EQ(p.unknowns_norm, c.norm);
        // Each error over its own tolerance; the result is the largest.
        const double expected = c.count == 2 ? std::max(c.e0 / 0.1, c.e1 / 4.0) : c.e0 / 0.1;
        EXPECT_DOUBLE_EQ(result, expected);
        EXPECT_DOUBLE_EQ(p.iteration_errors[0], c.e0 / 0.1);
    }
}

TEST_F(IterationError, CouplingAndTimeControlFiling)
{
    CQVProcess& p = *process_;
    // Both filings from the same errors, each with its own tolerances.
    const double result = p.ComputeIterationError(ErrorMethod::LMAX, true, true);
    EXPECT_DOUBLE_EQ(result, 5.0);            // 0.5 / 0.1 beats 2 / 4
    EXPECT_DOUBLE_EQ(p.coupling_error, 4.0);  // 2 / 0.5 beats 0.5 / 1
    EXPECT_EQ(p.coupling_error_count, 2);
    EXPECT_DOUBLE_EQ(p.coupling_absolute_errors[1], 2.0);

    // Neither: time-control errors only; the iteration errors stay.
    p.eqs->x = {1.0, 2.0, 3.0, 4.0};
    EXPECT_DOUBLE_EQ(p.ComputeIterationError(ErrorMethod::EVNORM, false, false), 0.0);
    EXPECT_EQ(p.time_control_error_count, 2);
    EXPECT_DOUBLE_EQ(p.time_control_errors[0], 0.0);
    EXPECT_DOUBLE_EQ(p.iteration_absolute_errors[0], 0.5);

    // x equal to the previous iterate: every error 0.
    EXPECT_DOUBLE_EQ(p.ComputeIterationError(ErrorMethod::LMAX, true, false), 0.0);

    // ERNORM with all previous values 0: the denominator is the epsilon.
    for (int slot : {1, 3})
        p.node_values[slot].assign(2, 0.0);
    p.eqs->x = {DBL_EPSILON, 0.0, 0.0, 0.0};
    p.ComputeIterationError(ErrorMethod::ERNORM, true, false);
    EXPECT_DOUBLE_EQ(p.iteration_absolute_errors[0], 1.0);

    // No error method (a process without numerics block): every step would
    // count as converged, so the run ends.
    const auto invalid =
        Capture([&] { p.ComputeIterationError(ErrorMethod::INVALID_ERROR_METHOD, true, true); });
    EXPECT_EQ(invalid.exit_code, 1);
    EXPECT_EQ(invalid.out, "ERROR: Invalid error method for Iteration or Coupling Node error.\n");
    EXPECT_DOUBLE_EQ(p.coupling_error, 4.0);  // nothing filed
}
}  // namespace
