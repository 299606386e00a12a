#pragma once
// CBulirschStoerStepper: one controlled Bulirsch-Stoer step of a small ODE
// system y' = f(t, y): modified-midpoint integrations over a sequence of
// substep counts, polynomial extrapolation towards substep size zero, an
// error estimate per extrapolation level and adaptive choice of step size
// and level; with dense output also the coefficients of an interpolating
// polynomial over the step, whose error estimate further limits the step.
// The TNEQ process integrates the density of its reactive solid with it.
// Every array is 16-byte aligned; the record owns all of them except the
// caller's state and derivative.
//
// Calling order: SetState and SetDerivative (f at the state), then Step,
// then read `state` and `derivative`. The stepper keeps its own independent
// variable, target level and proposed next step between calls.

#include <array>
#include <cstddef>

#include "math/aligned_doubles.h"
#include "math/ode_stepper_base.h"

// A non-owning reference to a system function: any object with
// operator()(double t, const double* y, double* dydt) that stores f(t, y)
// in dydt[0 .. n - 1]. The object must outlive the reference.
class ODESystemRef
{
public:
    template <class System>
    ODESystemRef(System& system)  // NOLINT: converts from any system function
        : object_(&system),
          call_([](void* o, double t, const double* y, double* dydt)
                { (*static_cast<System*>(o))(t, y, dydt); })
    {
    }
    void operator()(double t, const double* y, double* dydt) const { call_(object_, t, y, dydt); }

private:
    void* object_;
    void (*call_)(void*, double, const double*, double*);
};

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

    // Rejected trial sizes one step may go through before it gives up.
    static constexpr int kMaxRejections = 200;

    // Copies `count` values into `state` (resp. `derivative`); a new count
    // resizes them and the work arrays to it.
    void SetState(const double* values, std::size_t count);
    void SetDerivative(const double* values, std::size_t count);

    // One controlled step from (independent_variable, state) with
    // `derivative` = f there and trial size h_try (its sign is the
    // direction). On success state, derivative, independent_variable,
    // previous_variable, step_taken (may be smaller than |h_try|), next_step
    // (signed like h_try) and target_level are updated and the result is
    // true. The step gives up, leaving state, derivative and the independent
    // variable as they were and step_taken 0, when no trial size meets the
    // tolerances after kMaxRejections rejections, when the trial size falls
    // below the resolution of the independent variable, or when the error
    // estimate is not finite; the result is then false.
    bool Step(double h_try, ODESystemRef system);

    // m = substep_counts[k] midpoint substeps over H from `start` (with
    // `derivative` = f at start) into `out`; with dense output the midpoint
    // value of level k and the derivatives around it are saved, `column`
    // counting the saved derivatives (in and out).
    void ModifiedMidpoint(const double* start, double H, int k, double* out, int& column,
                          ODESystemRef system);
    // Extrapolates level k (row k - 1 of `table`, the lower levels in the
    // rows before it) together with `v` (the previous result) into `v`.
    void PolynomialExtrapolation(int k, AlignedDoubleMatrix& table, double* v);
    // Dense coefficients of the accepted step of size h at level k (state:
    // the end value, `start` the start value, `end_slope` f at the end,
    // `scale` the error scale); the result is the error estimate of the
    // interpolating polynomial.
    double PrepareDenseOutput(double h, const double* end_slope, const double* start,
                              const double* scale, int k);
    // Turns the derivative blocks of `coefficients` (n per block) into the
    // coefficients of the interpolating polynomial of degree m.
    static void DenseInterpolationCoefficients(std::size_t n, double* coefficients, int m);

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

private:
    // Sizes every array of n entries per row to `count`.
    void SizeArrays(std::size_t count);

    // Work vectors of Step and ModifiedMidpoint (n entries each).
    AlignedDoubleArray start_state_;
    AlignedDoubleArray level_state_;
    AlignedDoubleArray error_scale_;
    AlignedDoubleArray midpoint_a_;
    AlignedDoubleArray midpoint_b_;
};
