// The error-based step proposal of PI_AUTO_STEP_SIZE: a scaled error of the
// primary variables judges the finished step, accepts it and proposes the
// next step size, or rejects it and proposes a smaller one.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <limits>

#include "base/fatal_error.h"
#include "base/program_exit.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "math/eqs_record.h"
#include "process/primary_unknowns.h"
#include "process/process.h"
#include "process/solution_buffers.h"

namespace
{
// Rejections before the first accepted step after which the run ends.
constexpr int kMaxRejectionsWithoutAcceptance = 100;

// r limited to [d, c]: first the smaller of r and c, then the larger of that
// and d.
double Limit(double r, double d, double c)
{
    return std::max(std::min(r, c), d);
}

// The error of the step: the root mean square over every primary unknown of
// its change (Newton: the last increment; otherwise the change of the latest
// iteration) scaled by the tolerances of the time record.
double ScaledError(const CQVProcess& p, const PrimaryUnknownLayout& layout,
                   const CTimeDiscretization& tim)
{
    const std::vector<double>& start = p.solution_buffers->step_start;
    const std::vector<double>& iterate = p.solution_buffers->iterate;
    const bool newton = p.numerics->nonlinear_iteration_type == NonlinearIterationType::NEWTON;
    const std::vector<double>& x = p.eqs->x;

    double sum = 0.0;
    for (int i = 0; i < layout.variables; ++i)
    {
        const std::vector<double>& values =
            p.node_values[static_cast<std::size_t>(layout.new_slots[static_cast<std::size_t>(i)])];
        for (long j = 0; j < layout.n; ++j)
        {
            const auto at = static_cast<std::size_t>(i * layout.n + j);
            const double u = values[static_cast<std::size_t>(layout.nodes[j])];
            const double scale =
                std::max(std::fabs(u), std::fabs(start[at])) * tim.relative_tolerance +
                tim.absolute_tolerance;
            const double term = (newton ? x[at] : u - iterate[at]) / scale;
            sum += term * term;
        }
    }
    const double count = static_cast<double>(layout.size());
    return count > 0.0 ? std::sqrt(sum / count) : 0.0;
}
}  // namespace

void CQVProcess::ProposeTimeStep()
{
    constexpr const char* kWhere = "CQVProcess::ProposeTimeStep";
    if (time_record == nullptr || numerics == nullptr)
        trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                        " process has no TIM or NUM data\n");
    CTimeDiscretization& tim = *time_record;

    double c = tim.min_step_ratio < DBL_MIN ? 5.0 : 1.0 / tim.min_step_ratio;
    if (c < 1.0)
        c = 5.0;
    double d = tim.max_step_ratio < DBL_MIN ? 1.0 / 6.0 : 1.0 / tim.max_step_ratio;
    if (d > 1.0)
        d = 1.0 / 6.0;
    const double limit =
        tim.max_step_size < DBL_MIN ? std::fabs(tim.end_time - current_time) : tim.max_step_size;

    const PrimaryUnknownLayout layout(*this, kWhere);
    RequireSystemSize(*this, layout, kWhere);
    if (solution_buffers == nullptr)
        trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                        " process has no solution buffers for PI_AUTO_STEP_SIZE\n");
    solution_buffers->Reserve(static_cast<std::size_t>(layout.size()));
    // A failed solve left no solution to judge: its error counts as
    // infinite, which asks for the strongest reduction.
    const double error = linear_solve_failed ? std::numeric_limits<double>::infinity()
                                             : ScaledError(*this, layout, tim);
    const double r = std::isfinite(error) ? Limit(std::pow(error, 0.25) / 0.9, d, c) : c;
    double q = tim.step_size / r;

    if (error <= 1.0 && accepted)
    {
        ++accepted_steps;
        if (tim.pi_control_mode == 2)
        {
            if (accepted_steps > 1)
            {
                const double r2 = Limit(std::pow(error * error / tim.previous_error, 0.25) *
                                            (tim.previous_step_size / tim.step_size) / 0.9,
                                        d, c);
                q = tim.step_size / std::max(r2, r);
            }
            tim.previous_step_size = tim.step_size;
            tim.previous_error = std::max(error, 0.01);
        }
        if (std::fabs(q) > limit)
            q = limit;
        tim.next_step_size = std::fabs(q);
        if (tim.step_count == 1)
            tim.step_history.push_back(tim.step_size);
        tim.step_history.push_back(q);
        return;
    }

    if (error <= 1.0 && q / tim.step_size > 0.99)
        q = 0.8 * tim.step_size;
    ++rejected_steps;
    accepted = false;
    tim.next_step_size = q;
    tim.step_history.push_back(q);
    if (rejected_steps > kMaxRejectionsWithoutAcceptance && accepted_steps == 0)
    {
        std::cout << "!!! More than 100 steps rejected and none of steps accepted. Quit the "
                     "simulation now\n";
        trx::ExitProgram(1);
    }
}
