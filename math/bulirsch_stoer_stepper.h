#pragma once
// CBulirschStoerStepper: the record of the Bulirsch-Stoer stepper (modified
// midpoint rule, polynomial extrapolation over a sequence of substep counts,
// order and step-size control, optional dense output) with the tables its
// construction derives. The kinetics of the TNEQ reactive solid performs the
// steps on this record. Every array is 16-byte aligned; the record owns all
// of them except the caller's state and derivative.

#include <array>

#include "math/aligned_doubles.h"
#include "math/ode_stepper_base.h"

class CBulirschStoerStepper : public CODEStepperBase
{
public:
    static constexpr int kLevels = 8;              // extrapolation columns at most
    static constexpr int kSequence = kLevels + 1;  // substep counts
    static constexpr int kSavedDerivativeRows = kSequence * (2 * kSequence + 1);  // 171
    static constexpr int kDenseBlocks = 2 * kSequence + 5;                        // 23
    static constexpr int kDenseErrorFactors = 20;                                 // 19 used

    // The base part, then every array and table (see the fields). Throws
    // AlignedAllocationFailure when memory runs out; nothing is leaked.
    CBulirschStoerStepper(AlignedDoubleArray& state, AlignedDoubleArray& derivative, double start_x,
                          double absolute_tolerance, double relative_tolerance, bool dense_output);

    int max_levels = kLevels;
    int sequence_length = kSequence;
    // max(1, min(7, trunc(0.5 - 0.6 log10(max(relative tolerance, 1e-12)))))
    int target_level = 1;
    // 4i + 2 with dense output (2, 6, ..., 34), else 2(i + 1) (2, 4, ..., 18).
    alignas(kDoubleAlignment) std::array<int, kSequence> substep_counts{};
    // Cumulative work: c(0) = n(0) + 1, c(i + 1) = c(i) + n(i + 1).
    alignas(kDoubleAlignment) std::array<int, kSequence> level_costs{};
    AlignedDoubleMatrix extrapolation_table;  // kLevels x n: row j holds level j + 1
    AlignedDoubleArray end_derivative;        // f at the end of a step
    // e(k, l) = 1 / ((n(k) / n(l))^2 - 1) for l < k, else 0.
    alignas(kDoubleAlignment)
        std::array<std::array<double, kSequence>, kSequence> extrapolation_coefficients{};
    alignas(kDoubleAlignment) std::array<double, kDenseErrorFactors> dense_error_factors{};
    AlignedDoubleMatrix midpoint_values;    // kSequence x n, for the dense output
    AlignedDoubleMatrix saved_derivatives;  // 171 x n, for the dense output
    // Start of each level's derivatives among the saved derivatives.
    alignas(kDoubleAlignment) std::array<int, kSequence + 1> derivative_offsets{};
    AlignedDoubleArray dense_coefficients;  // 23 blocks of n
    int dense_degree = 0;                   // degree of the last dense preparation
};
