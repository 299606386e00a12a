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
    const std::vector<int> offsets = {0, 2, 8, 18, 32, 50, 72, 98, 128, 162};
    Vectors v;
    const CBulirschStoerStepper plain(v.state, v.derivative, 0.0, 1e-6, 1e-6, false);
    EXPECT_EQ(Values(plain.substep_counts), (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18}));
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
    EXPECT_DOUBLE_EQ(s.extrapolation_coefficients[8][0], 1.0 / (17.0 * 17.0 - 1.0));
    EXPECT_EQ(s.extrapolation_coefficients[0][1], 0.0);
    // q_0 = (1/25)(0.5 sqrt(1/5)); q_1 = (1/36)(0.5 sqrt(2/6))^2 / 2.
    EXPECT_DOUBLE_EQ(s.dense_error_factors[0], 0.5 * std::sqrt(0.2) / 25.0);
    EXPECT_DOUBLE_EQ(s.dense_error_factors[1], 0.25 * (2.0 / 6.0) / 2.0 / 36.0);
    EXPECT_GT(s.dense_error_factors[18], 0.0);
    EXPECT_EQ(s.dense_error_factors[19], 0.0);
}

TEST(BulirschStoerStepper, RecordSettingsAndArrays)
{
    Vectors v;
    v.state[0] = 5.0;
    const CBulirschStoerStepper s(v.state, v.derivative, 2.5, 1e-7, 1e-6, true);
    EXPECT_EQ(&s.state, &v.state);
    EXPECT_EQ(&s.derivative, &v.derivative);
    EXPECT_EQ(s.state[0], 5.0);
    EXPECT_EQ(s.independent_variable, 2.5);
    EXPECT_EQ(s.absolute_tolerance, 1e-7);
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
}  // namespace
