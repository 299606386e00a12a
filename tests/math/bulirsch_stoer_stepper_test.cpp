/*
 * Checks an adaptive extrapolation integrator for ordinary differential equations, first the
 * tables and arrays it sets up at construction, then the steps it takes. The stepper works on
 * state and derivative arrays owned by the caller: a test fills them through SetState and
 * SetDerivative, calls Step with a trial size, and reads the result from the same arrays. Step may
 * take less than the trial size, so callers go on from step_taken or independent_variable and use
 * next_step as the following proposal. Results are compared with exact solutions, and failed steps
 * must leave state and time as they were.
 */
#include "math/bulirsch_stoer_stepper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
bool Aligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}

template <std::size_t N>
std::vector<int> Values(const std::array<int, N>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

// The stepper keeps references to these arrays, so a Vectors object has to outlive the stepper
// built on it. The length 3 is what gives the equation count of 3.
struct Vectors
{
    AlignedDoubleArray state{3};
    AlignedDoubleArray derivative{3};
};

TEST(BulirschStoerStepper, TargetLevelFollowsRelativeTolerance)
{
    struct Case
    {
        double rtol;
        int level;
    };
    // Levels stay within 1 and 7: a tolerance of 1 still gives 1, and 0 gives 7. NaN fails every
    // ordered comparison, so its row pins down which end of the range it falls to.
    const Case cases[] = {{1e-6, 4}, {1e-3, 2}, {1e-2, 1}, {1e-14, 7},
                          {0.0, 7},  {1.0, 1},  {NAN, 7}};
    for (const auto& c : cases)
    {
        Vectors v;
        const CBulirschStoerStepper s(v.state, v.derivative, 0.0, 1e-6, c.rtol, true);
        EXPECT_EQ(s.target_level, c.level) << c.rtol;
    }
}

TEST(BulirschStoerStepper, SequenceWorkAndDerivativeOffsets)
{
    // Running sums of the dense substep counts: 0, 2, 2 + 6 = 8, 8 + 10 = 18, up to 162. The plain
    // stepper is expected to hold the same offsets although its own counts are smaller.
    const std::vector<int> offsets = {0, 2, 8, 18, 32, 50, 72, 98, 128, 162};
    Vectors v;
    const CBulirschStoerStepper plain(v.state, v.derivative, 0.0, 1e-6, 1e-6, false);
    EXPECT_EQ(Values(plain.substep_counts), (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18}));
    // Each cost is one evaluation plus all substeps up to that level: 1 + 2 = 3, 3 + 4 = 7, 7 + 6
    // = 13. The dense costs below follow the same rule with their own counts.
    EXPECT_EQ(Values(plain.level_costs), (std::vector<int>{3, 7, 13, 21, 31, 43, 57, 73, 91}));
    EXPECT_EQ(Values(plain.derivative_offsets), offsets);

    const CBulirschStoerStepper dense(v.state, v.derivative, 0.0, 1e-6, 1e-6, true);
    EXPECT_EQ(Values(dense.substep_counts), (std::vector<int>{2, 6, 10, 14, 18, 22, 26, 30, 34}));
    EXPECT_EQ(Values(dense.level_costs), (std::vector<int>{3, 9, 19, 33, 51, 73, 99, 129, 163}));
    EXPECT_EQ(Values(dense.derivative_offsets), offsets);
}

TEST(BulirschStoerStepper, CoefficientTables)
{
    Vectors v;
    const CBulirschStoerStepper s(v.state, v.derivative, 0.0, 1e-6, 1e-6, true);
    // n = 2, 6, 10, ...: e(1, 0) = 1 / (3^2 - 1), e(2, 1) = 1 / ((10/6)^2 - 1) = 9 / 16.
    EXPECT_DOUBLE_EQ(s.extrapolation_coefficients[1][0], 1.0 / 8.0);
    EXPECT_DOUBLE_EQ(s.extrapolation_coefficients[2][1], 9.0 / 16.0);
    // The last dense count is 34 and the first is 2, so the ratio is 17 and the coefficient 1 /
    // 288.
    EXPECT_DOUBLE_EQ(s.extrapolation_coefficients[8][0], 1.0 / (17.0 * 17.0 - 1.0));
    EXPECT_EQ(s.extrapolation_coefficients[0][1], 0.0);
    // q_0 = (1/25)(0.5 sqrt(1/5)); q_1 = (1/36)(0.5 sqrt(2/6))^2 / 2.
    EXPECT_DOUBLE_EQ(s.dense_error_factors[0], 0.5 * std::sqrt(0.2) / 25.0);
    // Squaring removes the root: (0.5 sqrt(2/6))^2 = 0.25 * 2/6 = 1/12, which makes q_1 = 1/12 / 2
    // / 36 = 1/864.
    EXPECT_DOUBLE_EQ(s.dense_error_factors[1], 0.25 * (2.0 / 6.0) / 2.0 / 36.0);
    EXPECT_GT(s.dense_error_factors[18], 0.0);
    EXPECT_EQ(s.dense_error_factors[19], 0.0);
}

TEST(BulirschStoerStepper, RecordSettingsAndArrays)
{
    Vectors v;
    v.state[0] = 5.0;
    const CBulirschStoerStepper s(v.state, v.derivative, 2.5, 1e-7, 1e-6, true);
    // Addresses are compared, not values: the stepper must refer to the caller's arrays, because
    // the caller reads the results there.
    EXPECT_EQ(&s.state, &v.state);
    EXPECT_EQ(&s.derivative, &v.derivative);
    EXPECT_EQ(s.state[0], 5.0);
    EXPECT_EQ(s.independent_variable, 2.5);
    EXPECT_EQ(s.absolute_tolerance, 1e-7);
    // Before the first Step there is no usable proposal, so the caller has to bring its own first
    // trial size, as Integrate does with h.
    EXPECT_EQ(s.next_step, -1e99);
    EXPECT_EQ(s.machine_epsilon, 2.220446049250313e-16);
    EXPECT_EQ(s.equation_count, 3);
    EXPECT_EQ(s.equation_count2, 3);
    EXPECT_EQ(s.max_levels, 8);
    EXPECT_EQ(s.sequence_length, 9);

    EXPECT_EQ(s.step_solution.size(), 3u);
    EXPECT_EQ(s.step_error.size(), 3u);
    EXPECT_EQ(s.end_derivative.size(), 3u);
    EXPECT_EQ(s.dense_coefficients.size(), 23u * 3u);
    EXPECT_EQ(s.extrapolation_table.rows(), 8u);
    EXPECT_EQ(s.midpoint_values.rows(), 9u);
    EXPECT_EQ(s.saved_derivatives.rows(), 171u);
    EXPECT_EQ(s.saved_derivatives.columns(), 3u);

    const void* arrays[] = {s.step_solution.data(),       s.step_error.data(),
                            s.end_derivative.data(),      s.dense_coefficients.data(),
                            s.extrapolation_table.data(), s.midpoint_values.data(),
                            s.saved_derivatives.data(),   s.extrapolation_coefficients.data(),
                            s.dense_error_factors.data(), s.substep_counts.data(),
                            s.level_costs.data(),         s.derivative_offsets.data()};
    for (const void* p : arrays)
        EXPECT_TRUE(Aligned(p));
}

// y' = rate y, and its call count.
struct Exponential
{
    double rate;
    long calls = 0;
    void operator()(double, const double* y, double* dydt)
    {
        ++calls;
        dydt[0] = rate * y[0];
    }
};

// One state entry and the stepper on it, started at y(t0) = y0 with f there.
struct Scalar
{
    // Members are initialised in the order they are declared, so both arrays must stand before the
    // stepper that binds to them.
    AlignedDoubleArray state{1};
    AlignedDoubleArray derivative{1};
    CBulirschStoerStepper stepper;
    Scalar(double t0, double y0, double slope, double tolerance, bool dense)
        : stepper(state, derivative, t0, tolerance, tolerance, dense)
    {
        stepper.SetState(&y0, 1);
        stepper.SetDerivative(&slope, 1);
    }
};

TEST(BulirschStoerStepper, ZeroDerivativeIsAcceptedWithTheStateUnchanged)
{
    struct Still
    {
        void operator()(double, const double*, double* dydt) { dydt[0] = 0.0; }
    } still;
    Scalar s(0.0, 3.0, 0.0, 1e-6, true);
    // With a zero slope every level yields exactly 3.0 and the estimated error is exactly 0. The
    // step control has to cope with that, and the results can be compared without a tolerance.
    ASSERT_TRUE(s.stepper.Step(0.5, still));
    EXPECT_EQ(s.state[0], 3.0);
    EXPECT_EQ(s.derivative[0], 0.0);
    EXPECT_EQ(s.stepper.step_taken, 0.5);
    EXPECT_EQ(s.stepper.independent_variable, 0.5);
    EXPECT_EQ(s.stepper.previous_variable, 0.0);
}

TEST(BulirschStoerStepper, DecayOverATimeStepInRepeatedCalls)
{
    // y' = -y from 1 over 0.1, as the TNEQ element calls it: each call gets
    // what is left of the interval as its trial size.
    for (const bool dense : {true, false})
    {
        Exponential decay{-1.0};
        Scalar s(0.0, 1.0, -1.0, 1e-6, dense);
        ASSERT_TRUE(s.stepper.Step(0.1, decay));
        EXPECT_NEAR(s.stepper.step_taken, 0.1, 1e-15) << dense;
        EXPECT_NEAR(s.state[0] / std::exp(-0.1), 1.0, 1e-6) << dense;
        // The derivative array must belong to the new state, since the next call to Step starts
        // from it.
        EXPECT_NEAR(s.derivative[0], -s.state[0], 1e-15);
        EXPECT_GT(s.stepper.next_step, 0.0);

        // Over 0.1 this solution falls by exp(-4), to about 0.018, which is too much for one step
        // at this tolerance.
        Exponential fast{-40.0};
        Scalar f(0.0, 1.0, -40.0, 1e-6, dense);
        double taken = 0.0;
        int calls = 0;
        // The margin of 1e-15 keeps a rounding remainder from asking for one more tiny step, and
        // the call limit ends the loop if progress stalls.
        while (taken < 0.1 - 1e-15 && calls < 100)
        {
            ASSERT_TRUE(f.stepper.Step(0.1 - taken, fast));
            taken += f.stepper.step_taken;
            ++calls;
        }
        EXPECT_NEAR(taken, 0.1, 1e-14) << dense;
        EXPECT_GT(calls, 1) << dense;  // the first trial size is too large
        // Each step keeps its error within atol + rtol |y| (about 1e-6).
        EXPECT_NEAR(f.state[0], std::exp(-4.0), 1e-5) << dense;
    }
}

TEST(BulirschStoerStepper, NegativeTrialSizeIntegratesBackwards)
{
    Exponential decay{-1.0};
    Scalar s(1.0, 1.0, -1.0, 1e-8, true);
    ASSERT_TRUE(s.stepper.Step(-0.1, decay));
    EXPECT_LT(s.stepper.step_taken, 0.0);
    EXPECT_LT(s.stepper.next_step, 0.0);
    EXPECT_NEAR(s.stepper.independent_variable, 1.0 + s.stepper.step_taken, 1e-15);
    // The exact value is taken at the step really made, which may be shorter than the trial size.
    // Going back, the solution grows: a full step of -0.1 would give exp(0.1), about 1.105.
    EXPECT_NEAR(s.state[0] / std::exp(-s.stepper.step_taken), 1.0, 1e-8);
}

// Steps with the proposed sizes from t0 to t_end; calls `check` at the end
// of every step. False when a step fails.
template <class System, class Check>
bool Integrate(CBulirschStoerStepper& stepper, System& system, double h, double t_end, Check check)
{
    for (int steps = 0; steps < 100000; ++steps)
    {
        const double left = t_end - stepper.independent_variable;
        // What is left is rarely exactly 0 after many additions, so a remainder within 1e-14 of
        // t_end counts as arrived. This needs a positive t_end and forward steps.
        if (left <= 1e-14 * t_end)
            return true;
        // Cutting the proposal to what is left makes the last step end at t_end instead of passing
        // it.
        if (!stepper.Step(std::min(h, left), system))
            return false;
        check();
        h = stepper.next_step;
    }
    return false;
}

TEST(BulirschStoerStepper, DecayStaysOnTheExactSolutionAtEveryStepEnd)
{
    // y' = -k y, y(0) = 2: y(t) = 2 exp(-k t).
    for (const double k : {0.5, 3.0, 25.0})
    {
        Exponential decay{-k};
        Scalar s(0.0, 2.0, -2.0 * k, 1e-13, true);
        double worst = 0.0;
        int steps = 0;
        // The end time 4 / k gives each rate the same decay, from 2 to 2 exp(-4), about 0.037.
        const bool done = Integrate(s.stepper, decay, 0.01, 4.0 / k,
                                    [&]
                                    {
                                        const double t = s.stepper.independent_variable;
                                        const double exact = 2.0 * std::exp(-k * t);
                                        worst =
                                            std::max(worst, std::fabs(s.state[0] / exact - 1.0));
                                        ++steps;
                                    });
        ASSERT_TRUE(done) << k;
        // Without any steps worst would still be 0 and pass the check below, so the number of
        // steps is checked as well.
        EXPECT_GT(steps, 3) << k;
        EXPECT_LT(worst, 1e-10) << k;
    }
}

TEST(BulirschStoerStepper, StiffLinearSystemFollowsItsEigenSolution)
{
    // y' = A y with A = Q diag(-1, -1000) Q^T, Q the rotation by 45 degrees:
    // y(t) = c1 exp(-t) q1 + c2 exp(-1000 t) q2 with c = Q^T y(0).
    struct Stiff
    {
        void operator()(double, const double* y, double* dydt)
        {
            // These are the parts along (1, 1) and (1, -1), without normalising: y = c1 (1, 1) +
            // c2 (1, -1). The start (3, -1) gives c1 = 1 and c2 = 2, hence f0 = (-2001, 1999).
            const double c1 = (y[0] + y[1]) / 2.0, c2 = (y[0] - y[1]) / 2.0;
            dydt[0] = -c1 - 1000.0 * c2;
            dydt[1] = -c1 + 1000.0 * c2;
        }
    } stiff;
    AlignedDoubleArray state(2), derivative(2);
    CBulirschStoerStepper stepper(state, derivative, 0.0, 1e-13, 1e-13, true);
    const double y0[2] = {3.0, -1.0};  // c1 = 1, c2 = 2
    double f0[2];
    stiff(0.0, y0, f0);
    stepper.SetState(y0, 2);
    stepper.SetDerivative(f0, 2);
    double worst = 0.0;
    // The fast part is down to about 4e-9 at t = 0.02, yet its rate of 1000 keeps limiting the
    // step size of an explicit method up to t = 2.
    const bool done = Integrate(stepper, stiff, 1e-4, 2.0,
                                [&]
                                {
                                    const double t = stepper.independent_variable;
                                    const double a = std::exp(-t), b = 2.0 * std::exp(-1000.0 * t);
                                    const double e0 = a + b, e1 = a - b;
                                    const double error = std::hypot(state[0] - e0, state[1] - e1);
                                    worst = std::max(worst, error / std::hypot(e0, e1));
                                });
    ASSERT_TRUE(done);
    EXPECT_NEAR(stepper.independent_variable, 2.0, 1e-12);
    EXPECT_LT(worst, 1e-10);
}

TEST(BulirschStoerStepper, HopelessStepsGiveUpInsteadOfLoopingForever)
{
    struct NotANumber
    {
        // Comparisons with NaN are false, so an error test must not take a NaN estimate for an
        // accepted step.
        void operator()(double, const double*, double* dydt) { dydt[0] = std::nan(""); }
    } nan_system;
    Scalar s(0.0, 1.0, 0.0, 1e-6, true);
    EXPECT_FALSE(s.stepper.Step(0.1, nan_system));
    EXPECT_EQ(s.state[0], 1.0);
    EXPECT_EQ(s.stepper.step_taken, 0.0);
    EXPECT_EQ(s.stepper.independent_variable, 0.0);

    // y' = 1 / (t - t0) from t0: every substep adds about the same amount
    // whatever the size, so no level ever meets the tolerance. From t0 = 0
    // the rejections run out; from t0 = 1e6 the size stops moving t first.
    struct Singular
    {
        double t0;
        long calls = 0;
        void operator()(double t, const double*, double* dydt)
        {
            ++calls;
            // A first substep of size d adds d * 1 / d = 1 for any d. Near 1e6 doubles lie about
            // 1.2e-10 apart, so much smaller steps no longer change t.
            dydt[0] = 1.0 / (t - t0);
        }
    };
    for (const double t0 : {0.0, 1e6})
        for (const bool dense : {true, false})
        {
            Singular singular{t0};
            Scalar f(t0, 1.0, 0.0, 1e-6, dense);
            EXPECT_FALSE(f.stepper.Step(1.0, singular)) << t0 << dense;
            EXPECT_EQ(f.state[0], 1.0);
            EXPECT_EQ(f.stepper.independent_variable, t0);
            // One attempt through the whole dense sequence costs 163 evaluations by the level
            // table, so 200 per attempt is a generous bound.
            EXPECT_LT(singular.calls, (CBulirschStoerStepper::kMaxRejections + 1) * 200)
                << t0 << dense;
        }
}

TEST(BulirschStoerStepper, SetStateResizesTheArrays)
{
    Vectors v;
    CBulirschStoerStepper s(v.state, v.derivative, 0.0, 1e-6, 1e-6, true);
    const double y[5] = {1, 2, 3, 4, 5};
    s.SetState(y, 5);
    // The values of y only serve to check the sizes here; the true slopes replace them before Step
    // is called.
    s.SetDerivative(y, 5);
    EXPECT_EQ(v.state.size(), 5u);
    EXPECT_EQ(v.state[4], 5.0);
    EXPECT_EQ(s.end_derivative.size(), 5u);
    EXPECT_EQ(s.saved_derivatives.columns(), 5u);
    EXPECT_EQ(s.equation_count, 5);
    Exponential decay{-1.0};
    struct Vector
    {
        Exponential& e;
        void operator()(double t, const double* y, double* dydt)
        {
            // Shifting both pointers lets the one-entry system handle each of the five independent
            // equations.
            for (int i = 0; i < 5; ++i)
                e(t, y + i, dydt + i);
        }
    } system{decay};
    double f[5];
    system(0.0, y, f);
    s.SetDerivative(f, 5);
    ASSERT_TRUE(s.Step(0.1, system));
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(v.state[i] / (y[i] * std::exp(-0.1)), 1.0, 1e-6);
}
}  // namespace
