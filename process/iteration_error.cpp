// The iteration and coupling error of a process: how far the solution of its
// equation system lies from the new levels it held before the solve, by one
// of the five error norms, filed as iteration, coupling or time-control
// error.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "control/numerics.h"
#include "math/eqs_record.h"
#include "process/primary_unknowns.h"
#include "process/process.h"

namespace
{
// Decides what the solution vector means: under both of these types it holds increments, otherwise
// the new values themselves.
bool IsNewton(const CNumerics& num)
{
    return num.nonlinear_iteration_type == NonlinearIterationType::NEWTON ||
           num.nonlinear_iteration_type == NonlinearIterationType::JFNK;
}

// Sums over the increments of one primary variable.
struct VariableSums
{
    double max_abs = 0.0;
    double squares = 0.0;
    double reference_squares = 0.0;  // of the previous iterate
};
}  // namespace

// Sums the increments per variable, turns them into errors by the chosen norm and files these by
// the two flags. Call it before the solution is copied into the new levels: outside Newton the
// increment is previous minus solved value and would come out as 0 afterwards.
double CQVProcess::ComputeIterationError(ErrorMethod method, bool as_iteration, bool as_coupling)
{
    if (method != ErrorMethod::LMAX && method != ErrorMethod::ENORM &&
        method != ErrorMethod::EVNORM && method != ErrorMethod::ERNORM &&
        method != ErrorMethod::BNORM)
    {
        trx::FatalError("ERROR: Invalid error method for Iteration or Coupling Node error.\n");
    }
    constexpr const char* kWhere = "CQVProcess::ComputeIterationError";
    if (numerics == nullptr)
        trx::FatalError("Error: ", kWhere, ": the ", TypeName(), " process has no NUM data\n");
    const CNumerics& num = *numerics;
    const PrimaryUnknownLayout layout(*this, kWhere);
    RequireSystemSize(*this, layout, kWhere);
    const bool newton = IsNewton(num);
    const double* x = eqs->x.data();

    // The error arrays hold one entry per degree of freedom up to
    // kMaxErrorDofs; further primary variables count in the last entry.
    VariableSums sums[kMaxErrorDofs];
    for (int i = 0; i < layout.variables; ++i)
    {
        VariableSums& s = sums[std::min(i, kMaxErrorDofs - 1)];
        const std::vector<double>& previous =
            node_values[static_cast<std::size_t>(layout.new_slots[static_cast<std::size_t>(i)])];
        // The solution is stored variable by variable, layout.n entries each: with n = 100,
        // variable 2 starts at entry 200. Entry j of a block belongs to node layout.nodes[j].
        const double* block = x + static_cast<long>(i) * layout.n;
        for (long j = 0; j < layout.n; ++j)
        {
            const double u = previous[static_cast<std::size_t>(layout.nodes[j])];
            const double d = newton ? block[j] : u - block[j];
            s.max_abs = std::max(s.max_abs, std::fabs(d));
            s.squares += d * d;
            // Uses the previous value rather than the increment; ERNORM alone needs it, as its
            // denominator.
            s.reference_squares += u * u;
        }
    }
    double all_squares = 0.0;
    double all_reference = 0.0;
    for (const VariableSums& s : sums)
    {
        all_squares += s.squares;
        all_reference += s.reference_squares;
    }
    // Taken over all variables whatever the method, because unknowns_norm is filed from it even
    // for LMAX and EVNORM.
    const double norm = std::sqrt(all_squares);

    const bool per_variable = method == ErrorMethod::LMAX || method == ErrorMethod::EVNORM;
    // LMAX and EVNORM give one error per variable, each with its own tolerance; the others give a
    // single error, compared with tolerance 0.
    const int count = per_variable ? std::min(layout.variables, kMaxErrorDofs) : 1;
    double errors[kMaxErrorDofs] = {};
    // Increments 3 and -4 of one variable give 4 by LMAX and 5 by EVNORM. With a second variable
    // of norm 12, ENORM gives sqrt(25 + 144) = 13.
    switch (method)
    {
        case ErrorMethod::LMAX:
            for (int i = 0; i < count; ++i)
                errors[i] = sums[i].max_abs;
            break;
        case ErrorMethod::EVNORM:
            for (int i = 0; i < count; ++i)
                errors[i] = std::sqrt(sums[i].squares);
            break;
        case ErrorMethod::ERNORM:
            // The epsilon keeps the division defined when the previous values are all 0; any
            // nonzero increment then gives a huge relative error.
            errors[0] = norm / (std::sqrt(all_reference) + DBL_EPSILON);
            break;
        default:  // ENORM, BNORM
            errors[0] = norm;
            break;
    }

    // The coupling error is relative to the tolerance: 0.02 against 0.01 gives 2, and values above
    // 1 miss it. It is left in coupling_error and does not enter the return value.
    if (as_coupling)
    {
        double largest = 0.0;
        for (int i = 0; i < count; ++i)
        {
            coupling_absolute_errors[i] = errors[i];
            largest =
                std::max(largest, errors[i] / num.coupling_tolerances[static_cast<std::size_t>(i)]);
        }
        coupling_error = largest;
        coupling_error_count = count;
    }
    double result = 0.0;
    if (as_iteration)
    {
        for (int i = 0; i < count; ++i)
        {
            iteration_absolute_errors[i] = errors[i];
            iteration_errors[i] = errors[i] / num.nonlinear_tolerances[static_cast<std::size_t>(i)];
            result = std::max(result, iteration_errors[i]);
        }
        iteration_error_count = count;
        unknowns_norm = norm;
    }
    // Time control gets the plain errors, not divided by a tolerance, and just when neither flag
    // is set; the method then returns 0.
    if (!as_iteration && !as_coupling)
    {
        for (int i = 0; i < count; ++i)
            time_control_errors[i] = errors[i];
        time_control_error_count = count;
    }
    return result;
}
