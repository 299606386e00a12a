/*
 * Binds the stepper to the caller's arrays and sizes its own work arrays to match.
 */
#include "math/ode_stepper_base.h"

// The length of state_ is read only here; resizing that array later leaves the counts and work
// arrays at the old length.
CODEStepperBase::CODEStepperBase(AlignedDoubleArray& state_, AlignedDoubleArray& derivative_,
                                 double start_x, double absolute_tolerance_,
                                 double relative_tolerance_, bool dense_output_)
    : independent_variable(start_x),
      state(state_),
      derivative(derivative_),
      absolute_tolerance(absolute_tolerance_),
      relative_tolerance(relative_tolerance_),
      dense_output(dense_output_),
      equation_count(static_cast<int>(state_.size())),
      equation_count2(static_cast<int>(state_.size())),
      step_solution(state_.size()),
      step_error(state_.size())
{
}
