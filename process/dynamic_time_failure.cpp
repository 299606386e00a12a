// DYNAMIC_VARIABLE time control: the rejection test that the non-linear loop
// of a process runs after its first iteration of a step.

#include "control/numerics.h"
#include "control/time_discretization.h"
#include "process/process.h"

// True when an error divided by its own tolerance exceeds dynamic_threshold: an error of 0.03 with
// tolerance 0.01 and threshold 2 gives 3 and rejects the step.
bool CTimeDiscretization::isDynamicTimeFailure(CQVProcess* process)
{
    if (process == nullptr || process->nonlinear_iteration > 0 ||
        time_control_type != TimeControlType::DYNAMIC_VARIABLE || process->numerics == nullptr)
        return false;
    const ErrorMethod method = convertErrorMethod(dynamic_error_method_word);
    const double* errors = nullptr;
    int count = 0;
    // Error arrays the process already holds for the same method are reused, the non-linear ones
    // first; another method needs the ComputeIterationError call below, which must precede reading
    // time_control_errors.
    if (method == process->numerics->nonlinear_error_method)
    {
        errors = process->iteration_absolute_errors;
        count = process->iteration_error_count;
    }
    else if (method == process->numerics->coupling_error_method)
    {
        errors = process->coupling_absolute_errors;
        count = process->coupling_error_count;
    }
    else
    {
        process->ComputeIterationError(method, false, false);
        errors = process->time_control_errors;
        count = process->time_control_error_count;
    }
    // One unknown over the threshold is enough; a count of zero rejects nothing.
    for (int i = 0; i < count && i < kMaxErrorDofs; ++i)
        if (errors[i] / dynamic_tolerances[static_cast<std::size_t>(i)] > dynamic_threshold)
            return true;
    return false;
}
