#pragma once
// CODEStepperBase: the common part of the one-step ODE steppers that work
// on 16-byte aligned arrays (the Bulirsch-Stoer stepper of the TNEQ reactive
// solid). It refers to the caller's state and derivative arrays, which the
// caller keeps alive for the stepper's lifetime, and keeps its own
// independent variable, starting from the value given at construction.

#include "math/aligned_doubles.h"

class CODEStepperBase
{
public:
    // Both equation counts become the length of `state`; the step solution
    // and the step error estimate get that many doubles. Throws
    // AlignedAllocationFailure when memory runs out.
    CODEStepperBase(AlignedDoubleArray& state, AlignedDoubleArray& derivative, double start_x,
                    double absolute_tolerance, double relative_tolerance, bool dense_output);
    virtual ~CODEStepperBase() = default;
    CODEStepperBase(const CODEStepperBase&) = delete;
    CODEStepperBase& operator=(const CODEStepperBase&) = delete;

    double independent_variable;     // x of the current state, advanced by each step
    double previous_variable = 0.0;  // start of the last step
    AlignedDoubleArray& state;
    AlignedDoubleArray& derivative;  // f at the start of each step
    double absolute_tolerance;
    double relative_tolerance;
    bool dense_output;
    double step_taken = 0.0;
    double next_step = 0.0;  // proposed size of the next step
    double machine_epsilon = 2.220446049250313e-16;
    int equation_count;
    int equation_count2;
    AlignedDoubleArray step_solution;
    AlignedDoubleArray step_error;
};
