#include "math/bulirsch_stoer_stepper.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMachineEpsilon = 2.220446049250313e-16;
constexpr double kUnsetStep = -1.0e99;
constexpr double kSmallestTolerance = 1.0e-12;
}  // namespace

CBulirschStoerStepper::CBulirschStoerStepper(AlignedDoubleArray& state_,
                                             AlignedDoubleArray& derivative_, double start_x,
                                             double absolute_tolerance_, double relative_tolerance_,
                                             bool dense_output_)
    : CODEStepperBase(state_, derivative_, start_x, absolute_tolerance_, relative_tolerance_,
                      dense_output_),
      extrapolation_table(kLevels, state_.size()),
      end_derivative(state_.size()),
      midpoint_values(kSequence, state_.size()),
      saved_derivatives(kSavedDerivativeRows, state_.size()),
      dense_coefficients(static_cast<std::size_t>(kDenseBlocks) * state_.size())
{
    machine_epsilon = kMachineEpsilon;
    next_step = kUnsetStep;

    for (int i = 0; i < kSequence; ++i)
        substep_counts[i] = dense_output ? 4 * i + 2 : 2 * (i + 1);

    level_costs[0] = substep_counts[0] + 1;
    for (int k = 0; k + 1 < kSequence; ++k)
        level_costs[k + 1] = level_costs[k] + substep_counts[k + 1];

    // NaN tolerances fall to the smallest one; the level is clamped before
    // it becomes an int.
    const double level = 0.5 - 0.6 * std::log10(std::max(kSmallestTolerance, relative_tolerance));
    target_level = static_cast<int>(std::clamp(std::trunc(level), 1.0, kLevels - 1.0));

    for (int k = 0; k < kSequence; ++k)
        for (int l = 0; l < k; ++l)
        {
            const double ratio = static_cast<double>(substep_counts[k]) / substep_counts[l];
            extrapolation_coefficients[k][l] = 1.0 / (ratio * ratio - 1.0);
        }

    for (int i = 0; i + 1 < kDenseErrorFactors; ++i)
    {
        const double e = 0.5 * std::sqrt((i + 1.0) / (i + 5.0));
        double product = 1.0;
        for (int j = 1; j <= i + 1; ++j)
            product *= e / j;
        dense_error_factors[i] = product / ((i + 5.0) * (i + 5.0));
    }

    derivative_offsets[0] = 0;
    for (int i = 1; i <= kSequence; ++i)
    {
        const int count = 4 * i - 2;
        derivative_offsets[i] =
            derivative_offsets[i - 1] + count + (substep_counts[i - 1] > count ? 1 : 0);
    }
}
