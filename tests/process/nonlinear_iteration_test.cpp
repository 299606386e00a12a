// The non-linear loop of a process on systems of the test's own: a linear
// steady problem solved exactly, and scripted errors that drive the loop
// through convergence, stagnation, the maximum and divergence.

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "math/linear_solvers.h"
#include "tests/process/step_fixture.h"

namespace
{
using trx::test::AddIdentity;
using trx::test::AddLaplace;
using trx::test::Capture;
using trx::test::StepProcess;

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class NonLinear : public trx::test::StepFixture
{
protected:
    // Identity system whose right-hand side at node 0 is the new level there
    // plus the next scripted increment (Picard: the error is the increment
    // with tolerance 1), or the increment itself (Newton).
    StepProcess& Scripted(std::vector<double> increments, int max_iterations, int nodes = 3)
    {
        StepProcess& p = MakeProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD"}, nodes);
        numerics_->nonlinear_max_iterations = max_iterations;
        script_ = std::move(increments);
        p.assemble = [this, nodes](StepProcess& q)
        {
            AddIdentity(nodes);
            const double d = calls_ < script_.size() ? script_[calls_] : 0.0;
            ++calls_;
            const bool newton =
                q.numerics->nonlinear_iteration_type != NonlinearIterationType::PICARD;
            for (int i = 0; i < nodes; ++i)
                q.eqs->b[i] = newton ? 0.0 : q.NodeValueAt(i, 1);
            q.eqs->b[0] += d;
        };
        return p;
    }
    std::vector<double> script_;
    std::size_t calls_ = 0;
};

TEST_F(NonLinear, LinearSteadyProblemIsSolvedExactlyInOneIteration)
{
    // -u'' = 0 on five nodes with u = 1 at x = 0 and u = 5 at x = 4: u = 1 + x.
    StepProcess& p = MakeProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD"}, 5);
    numerics_->nonlinear_iteration_type = NonlinearIterationType::NOT_GIVEN;
    numerics_->nonlinear_max_iterations = 1;
    numerics_->nonlinear_error_method = numerics_->coupling_error_method = ErrorMethod::LMAX;
    CBoundaryCondition& bc = Condition(PrimaryVariable::HEAD);
    AddRecord(bc, 0, 1.0);
    AddRecord(bc, 4, 5.0);
    p.assemble = [](StepProcess& q)
    {
        AddLaplace(5);
        q.IncorporateBoundaryConditions(-1);
    };
    const auto r = Capture([&] { p.SolveNonLinear(0, false); });
    EXPECT_EQ(Count(r.out, "    PCS non-linear iteration: "), 1);
    EXPECT_NE(r.out.find("      -->LINEAR solution complete. \n         PCS error DOF[0]: "),
              std::string::npos);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(p.NodeValueAt(i, 1), 1.0 + i, 1e-12) << "node " << i;
    EXPECT_TRUE(p.accepted);
    // The error is the change from the start values (0) in its largest entry.
    EXPECT_DOUBLE_EQ(p.iteration_absolute_errors[0], 5.0);
    EXPECT_DOUBLE_EQ(time_->last_converged_error, 5.0);
    EXPECT_FALSE(time_->last_iteration_unconverged);

    // Picard from the exact values: the first iteration changes nothing.
    numerics_->nonlinear_iteration_type = NonlinearIterationType::PICARD;
    numerics_->nonlinear_max_iterations = 5;
    numerics_->nonlinear_tolerances.fill(1e-10);
    const auto picard = Capture([&] { EXPECT_NEAR(p.SolveNonLinear(0, false), 0.0, 1e-3); });
    EXPECT_EQ(Count(picard.out, "    PCS non-linear iteration: "), 1);
    EXPECT_NE(picard.out.find("      -->End of PICARD iteration: 0/5\n         PCS error: "),
              std::string::npos);
}

TEST_F(NonLinear, ScriptedErrorsEndTheLoopByTheirBranch)
{
    struct Case
    {
        const char* name;
        std::vector<double> errors;
        int max_iterations;
        int iterations;
        const char* message;  // the closing message, or "" for none
        int stagnations;
        int nonconverged;
    };
    const Case cases[] = {
        {"converged in the second", {5.0, 0.5}, 10, 2, "", 0, 0},
        {"stabilized", {5.0, 4.99, 4.98, 4.97}, 10, 3, "\nNon-linear iteration stabilized.", 1, 0},
        {"one slow step resets",
         {5.0, 4.99, 2.0, 1.99, 1.98},
         10,
         5,
         "\nNon-linear iteration stabilized.",
         1,
         0},
        {"maximum", {5.0, 3.0, 2.0}, 3, 3, "\nMax number of non-linear iterations reached.", 0, 1},
        // Errors that grow by less than 1 % diverge: they never stagnate.
        {"growing",
         {5.0, 5.01, 5.02, 5.03},
         4,
         4,
         "\nMax number of non-linear iterations reached.",
         0,
         1},
        {"one allowed", {5.0}, 1, 1, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        calls_ = 0;
        StepProcess& p = Scripted(c.errors, c.max_iterations);
        const auto r = Capture([&] { p.SolveNonLinear(0, false); });
        EXPECT_EQ(Count(r.out, "    PCS non-linear iteration: "), c.iterations);
        if (*c.message != '\0')
        {
            EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        }
        EXPECT_EQ(Count(r.out, "\nNon-linear iteration stabilized."), c.stagnations);
        EXPECT_EQ(Count(r.out, "\nMax number of non-linear iterations reached."), c.nonconverged);
        EXPECT_EQ(p.stagnation_count, c.stagnations);
        EXPECT_EQ(p.nonconverged_count, c.nonconverged);
        // An unconverged step that reached the maximum counts as done.
        EXPECT_TRUE(p.accepted);
        EXPECT_EQ(time_->last_iteration_unconverged,
                  c.errors[static_cast<std::size_t>(c.iterations - 1)] > 1.0);
        TearDown();
    }
}

TEST_F(NonLinear, StepsSizedByTheirControlAreRejectedWhenNotConverged)
{
    // Every controller that sizes the steps rejects a step whose iteration
    // ended at its limit; prescribed steps keep it (counted).
    for (const TimeControlType control :
         {TimeControlType::SELF_ADAPTIVE, TimeControlType::NEUMANN,
          TimeControlType::ERROR_CONTROL_ADAPTIVE, TimeControlType::STEPS})
    {
        calls_ = 0;
        StepProcess& p = Scripted({5.0, 3.0, 2.0}, 3);
        time_->time_control_type = control;
        const auto r = Capture([&] { p.SolveNonLinear(0, false); });
        const bool sized = control != TimeControlType::STEPS;
        EXPECT_EQ(p.accepted, !sized);
        EXPECT_EQ(p.nonconverged_count, sized ? 0 : 1);
        EXPECT_TRUE(time_->last_iteration_unconverged);
        EXPECT_EQ(Count(r.out, "\nThe non-linear iteration of the GROUNDWATER_FLOW process did not "
                               "converge: the step is rejected."),
                  sized ? 1 : 0)
            << r.out;
        TearDown();
    }
}

TEST_F(NonLinear, ASaturationOutsideItsBoundsIsNoResult)
{
    // The identity system puts the right-hand side into the unknowns: a
    // saturation of 1 + 2e-6 with the tolerance 1e-6 is out of bounds, one
    // of 1 + 5e-7 is not.
    const auto run = [&](double saturation, TimeControlType control)
    {
        // The saturation process of a two-phase pair.
        StepProcess& p = MakeProcess(ProcessType::TWO_PHASE_FLOW, {"SATURATION2"}, 3);
        numerics_->nonlinear_error_method = ErrorMethod::LMAX;
        numerics_->nonlinear_tolerances.fill(1e-6);
        numerics_->nonlinear_max_iterations = 5;
        time_->time_control_type = control;
        p.assemble = [saturation](StepProcess& q)
        {
            AddIdentity(3);
            q.eqs->b[1] = saturation;
        };
        const auto r = Capture([&] { p.SolveNonLinear(0, false); });
        return std::make_pair(r.out, &p);
    };
    const auto [bad, p] = run(1.0 + 2e-6, TimeControlType::STEPS);
    EXPECT_NE(bad.find("\nThe SATURATION2 of the TWO_PHASE_FLOW process at node 1 is 1.000002, outside "
                       "[0, 1] by more than its tolerance 1e-06."),
              std::string::npos)
        << bad;
    EXPECT_TRUE(p->accepted);
    EXPECT_EQ(p->nonconverged_count, 1);
    TearDown();

    const auto [rejected, q] = run(-3.0, TimeControlType::SELF_ADAPTIVE);
    EXPECT_FALSE(q->accepted);
    EXPECT_EQ(q->nonconverged_count, 0);
    EXPECT_NE(rejected.find("is -3, outside [0, 1]"), std::string::npos) << rejected;
    TearDown();

    const auto [good, g] = run(1.0 + 5e-7, TimeControlType::SELF_ADAPTIVE);
    EXPECT_TRUE(g->accepted);
    EXPECT_EQ(g->nonconverged_count, 0);
    EXPECT_EQ(good.find("outside [0, 1]"), std::string::npos) << good;
}

TEST_F(NonLinear, PicardUpdatesAreRelaxedOnlyWhileUnconverged)
{
    // Relaxation 0.5: an iteration with error 4 moves the new level half way,
    // a converged one (0.8 in the first iteration) takes the solution.
    StepProcess& p = Scripted({4.0}, 1);
    numerics_->nonlinear_relaxation = 0.5;
    Capture([&] { p.SolveNonLinear(0, false); });
    EXPECT_DOUBLE_EQ(p.NodeValueAt(0, 1), 2.0);
    // The solution vector takes the previous new level back (the exchange).
    EXPECT_DOUBLE_EQ(p.eqs->x[0], 0.0);
    TearDown();

    calls_ = 0;
    StepProcess& q = Scripted({0.8}, 10);
    numerics_->nonlinear_relaxation = 0.5;
    const auto r = Capture([&] { q.SolveNonLinear(0, false); });
    EXPECT_EQ(Count(r.out, "    PCS non-linear iteration: "), 1);
    EXPECT_DOUBLE_EQ(q.NodeValueAt(0, 1), 0.8);
}

TEST_F(NonLinear, NewtonNormConvergesOnTheRightHandSideNorm)
{
    // Newton with BNORM: increments 2 then 1e-4 at node 0; the identity
    // system leaves the right-hand side as it is, so its norm is the
    // increment's. The second right-hand side is below 1e-3 of the first.
    StepProcess& p = Scripted({2.0, 1e-4}, 10);
    numerics_->nonlinear_iteration_type = NonlinearIterationType::NEWTON;
    numerics_->nonlinear_type_word = "NEWTON";
    numerics_->nonlinear_error_method = ErrorMethod::BNORM;
    numerics_->nonlinear_tolerances.fill(1e-8);
    numerics_->ls_method = 2;  // BiCGSTAB keeps b
    numerics_->ls_max_iterations = 100;
    double e = 0.0;
    const auto r = Capture([&] { e = p.SolveNonLinear(0, false); });
    EXPECT_EQ(Count(r.out, "    PCS non-linear iteration: "), 2);
    EXPECT_NE(r.out.find("         NR-Error  |    RHS Norm|  Unknowns Norm| Damping\n"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(e, 1e-4);  // B, not max(B / B0, A / A0) = 5e-5
    // The increments were added with damping 1.
    EXPECT_NEAR(p.NodeValueAt(0, 1), 2.0 + 1e-4, 1e-12);
    std::cout.unsetf(std::ios::floatfield);
    std::cout << std::setprecision(6);
}

TEST_F(NonLinear, NewtonDivergenceHaltsOrRejectsUnderPiControl)
{
    const auto setup = [&]() -> StepProcess&
    {
        calls_ = 0;
        StepProcess& p = Scripted({1.0, 20.0, 400.0}, 10);
        numerics_->nonlinear_iteration_type = NonlinearIterationType::NEWTON;
        numerics_->nonlinear_type_word = "NEWTON";
        numerics_->nonlinear_error_method = ErrorMethod::BNORM;
        numerics_->nonlinear_tolerances.fill(1e-8);
        numerics_->ls_method = 2;
        numerics_->ls_max_iterations = 100;
        return p;
    };
    StepProcess& p = setup();
    const auto halt = Capture([&] { p.SolveNonLinear(0, false); });
    EXPECT_EQ(halt.exit_code, 1);
    EXPECT_NE(halt.out.find("Attention: Newton-Raphson step is diverged. Programme halt!\n"),
              std::string::npos);
    TearDown();

    StepProcess& q = setup();
    time_->pi_control_mode = 1;
    time_->step_size = 1.0;
    double e = 0.0;
    const auto rejected = Capture([&] { e = q.SolveNonLinear(0, false); });
    EXPECT_FALSE(rejected.exit_code.has_value());
    EXPECT_FALSE(q.accepted);
    EXPECT_DOUBLE_EQ(e, 400.0);
    EXPECT_EQ(q.rejected_steps, 1);
    std::cout.unsetf(std::ios::floatfield);
    std::cout << std::setprecision(6);
}

TEST_F(NonLinear, BannersReportsAndRestoredPrimaryValues)
{
    StepProcess& p = MakeProcess(ProcessType::MASS_TRANSPORT, {"Cl", "Na"}, 3, {"CONC_BACK_0"});
    p.component_index = 0;
    numerics_->nonlinear_iteration_type = NonlinearIterationType::NOT_GIVEN;
    numerics_->nonlinear_error_method = numerics_->coupling_error_method = ErrorMethod::EVNORM;
    p.assemble = [](StepProcess&) { AddIdentity(6); };
    const auto r = Capture([&] { p.SolveNonLinear(7, true); });
    const std::string banner =
        "\n      ================================================\n"
        "    ->Process   7: MASS_TRANSPORT\n"
        "    ->Component 0: Cl\n"
        "      ================================================\n"
        "    PCS non-linear iteration: 0/1\n";
    EXPECT_EQ(r.out.compare(0, banner.size(), banner), 0) << r.out;
    EXPECT_EQ(Count(r.out, "         PCS error DOF["), 2);

    // The backup CONC_BACK_0 goes into both levels of the first variable.
    for (int k = 0; k < 3; ++k)
        p.SetNodeValueAt(k, 4, 10.0 + k);
    p.RestorePrimaryVariables();
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_DOUBLE_EQ(p.NodeValueAt(k, 0), 10.0 + k);
        EXPECT_DOUBLE_EQ(p.NodeValueAt(k, 1), 10.0 + k);
    }

    // Other types: "    ->Process " with the number.
    p.setType(ProcessType::HEAT_TRANSPORT);
    const auto heat = Capture([&] { p.SolveNonLinear(2, true); });
    EXPECT_NE(heat.out.find("\n    ->Process 2: HEAT_TRANSPORT\n"), std::string::npos);
}

TEST_F(NonLinear, LinearSolverLimitAndNonFiniteSolution)
{
    StepProcess& p = MakeProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD"}, 5);
    p.assemble = [](StepProcess& q)
    {
        AddLaplace(5);
        MXInc(0, 0, 1.0);
        q.eqs->b[4] = 1.0;
    };
    numerics_->ls_method = 5;  // CG
    numerics_->ls_max_iterations = 1;
    numerics_->ls_error_tolerance = 1e-14;
    numerics_->ls_error_method = 0;
    SetLinearSolverType(p.eqs, *numerics_);
    EQSRecord::Reset(p.eqs);
    p.GlobalAssembly();
    int result = 0;
    const auto r = Capture([&] { result = p.ExecuteLinearSolver(); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(r.out.find("Warning in CQVProcess::ExecuteLinearSolver() - Maximum iteration number "
                         "reached\n"),
              std::string::npos);
    EXPECT_GE(p.eqs->iterations, 1);

    // A solution that is not finite rejects the step and keeps the levels.
    numerics_->ls_method = 1;
    p.assemble = [](StepProcess& q)
    {
        AddIdentity(5);
        q.eqs->b[2] = std::nan("");
    };
    SetNewLevels({1, 2, 3, 4, 5});
    const auto nan = Capture([&] { p.SolveNonLinear(0, false); });
    EXPECT_FALSE(p.accepted);
    EXPECT_FALSE(time_->iteration_started);
    EXPECT_NE(nan.out.find("the linear solution of the GROUNDWATER_FLOW process is not finite"),
              std::string::npos);
    EXPECT_EQ(NewLevels(), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST_F(NonLinear, FailedSolveRejectsTheStepAndLimitsAreReportedOncePerStep)
{
    // A zero matrix: Gauss finds a zero pivot and gives no solution; the
    // levels stay as they were.
    StepProcess& p = MakeProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD"}, 3);
    p.assemble = [](StepProcess& q) { q.eqs->b[0] = 1.0; };
    numerics_->ls_method = 1;
    numerics_->nonlinear_max_iterations = 3;
    SetNewLevels({1, 2, 3});
    const auto failed = Capture([&] { p.SolveNonLinear(0, false); });
    EXPECT_FALSE(p.accepted);
    EXPECT_TRUE(p.linear_solve_failed);
    EXPECT_EQ(NewLevels(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Count(failed.out, "    PCS non-linear iteration: "), 1);
    EXPECT_NE(failed.out.find("Error in CQVProcess::ExecuteIteration() - the linear solver found "
                              "no solution for the GROUNDWATER_FLOW process: the step is "
                              "rejected\n"),
              std::string::npos)
        << failed.out;
    EXPECT_EQ(p.nonconverged_count, 0);

    // CG stopped after one iteration in each of three iterations: counted
    // three times, reported once.
    p.assemble = [](StepProcess& q)
    {
        AddLaplace(3);
        MXInc(0, 0, 1.0);
        q.eqs->b[2] = 1.0;
    };
    numerics_->ls_method = 5;
    numerics_->ls_max_iterations = 1;
    numerics_->nonlinear_tolerances.fill(1e-12);
    SetNewLevels({0, 0, 0});
    const auto limited = Capture([&] { p.SolveNonLinear(0, false); });
    EXPECT_TRUE(p.accepted);
    EXPECT_FALSE(p.linear_solve_failed);
    EXPECT_EQ(p.solver_limit_count, 3);
    EXPECT_EQ(Count(limited.out, "Maximum iteration number reached"), 1) << limited.out;
}

TEST_F(NonLinear, DynamicTimeControlRejectsALargeFirstError)
{
    StepProcess& p = Scripted({3.0, 0.1}, 5);
    time_->time_control_type = TimeControlType::DYNAMIC_VARIABLE;
    time_->dynamic_error_method_word = "ENORM";
    time_->dynamic_tolerances.fill(1.0);
    time_->dynamic_threshold = 2.0;  // 3 / 1 exceeds it
    Capture([&] { p.SolveNonLinear(0, false); });
    EXPECT_FALSE(p.accepted);
    EXPECT_EQ(calls_, 1u);

    // Below the threshold: no rejection; an error method of its own is
    // computed as time-control error.
    calls_ = 0;
    time_->dynamic_threshold = 4.0;
    Capture([&] { p.SolveNonLinear(0, false); });
    EXPECT_TRUE(p.accepted);
    time_->dynamic_error_method_word = "LMAX";
    p.nonlinear_iteration = 0;
    EXPECT_FALSE(time_->isDynamicTimeFailure(&p));
    EXPECT_EQ(p.time_control_error_count, 1);
    p.nonlinear_iteration = 1;
    time_->dynamic_threshold = -1.0;
    EXPECT_FALSE(time_->isDynamicTimeFailure(&p));  // only in the first iteration
}

TEST_F(NonLinear, FreeSurfaceOnlyForLiquidCodes)
{
    StepProcess& p = Scripted({0.1}, 1);
    p.free_surface = 1;
    p.type_code = 14;
    const auto r = Capture([&] { p.SolveNonLinear(0, false); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("PCSMoveNOD: no valid process"), std::string::npos);
}
}  // namespace
