// Step-size control of a time-stepping record: prescribed steps, critical
// times and the adaptive controllers (CTimeDiscretization members declared in
// control/time_discretization.h).

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <string>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "base/run_warnings.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/vector_helpers.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/process.h"

namespace
{
// Model time below which the first-step branches are taken.
constexpr double kFirstStepTime = DBL_EPSILON;
// Estimates below DBL_EPSILON are replaced by these sizes.
constexpr double kNeumannFallbackStep = 1e-6;
constexpr double kErrorControlFallbackStep = 1e-8;
// Start value of the Neumann-type estimates and of the Neumann step bound.
constexpr double kLargeStep = 1e10;
// The first error-controlled step grows by at most this factor.
constexpr double kErrorControlFactor = 5.0;

constexpr const char* kStepBelowMinimum =
    "-> ***ERROR*** Next time step size is less than or equal to the given minimum size. The "
    "simulation is aborted.\n";
// Passed to trx::Warning by the controllers, so despite its wording it does not end the run: their
// loops go on with the next process.
constexpr const char* kNoValidProcessType = "Fatal error: No valid PCS type\n";
constexpr const char* kStepWrong = "Warning : Time Control Step Wrong, dt = 0.0 \n";

// The record holds its process type as a name, so the type is converted again on each call.
// SELF_ADAPTIVE control uses it to pick the processes whose iterations it judges.
ProcessType RecordProcessType(const CTimeDiscretization& tim)
{
    return convertProcessType(tim.pcs_type_name);
}

// Searches in registry order, so with several processes of one type the earliest registered one is
// returned. The result is null when there is none, and callers must test it.
CQVProcess* FirstProcessOfType(ProcessType type)
{
    for (CQVProcess* p : process_registry)
        if (p->getType() == type)
            return p;
    return nullptr;
}

// SELF_ADAPTIVE reads the second iteration threshold and the first and last
// multipliers: two MULTIPLIER entries at least.
void RequireMultipliers(const CTimeDiscretization& tim)
{
    // With a single multiplier front() and back() would be the same entry, and growing and
    // reducing would use one factor; adaptive_thresholds[1] would be read past the end.
    if (tim.adaptive_thresholds.size() < 2 || tim.adaptive_multipliers.size() < 2)
        trx::FatalError("Error in ", model_base_name, ".tim: the SELF_ADAPTIVE time control of ",
                        tim.pcs_type_name, " needs two MULTIPLIER entries\n");
}

// The step of SELF_ADAPTIVE control after `rejected` rejections: the initial
// step times the last multiplier to that power; not above the minimum step
// is fatal.
double RejectionScaledStep(const CTimeDiscretization& tim)
{
    RequireMultipliers(tim);
    // With an initial step of 8, a last multiplier of 0.5 and two rejections this gives 8 * 0.25 =
    // 2. Without rejections the power is 1 and the initial step is used as it stands.
    const double step =
        tim.initial_step_size * std::pow(tim.adaptive_multipliers.back(), tim.rejected_steps);
    // Equality counts too, so an initial step equal to the minimum already ends the run before
    // anything was rejected.
    if (step <= tim.min_step_size)
        trx::FatalError(kStepBelowMinimum);
    return step;
}

// The last linear solve of a process as SELF_ADAPTIVE control sees it. A
// solve that stopped at its limit (-1) made that many iterations; a failed
// solve counts as too many. Neither ever lets the step grow.
struct LastSolve
{
    int iterations = 0;
    bool failed = false;
    bool may_grow = true;

    explicit LastSolve(const CQVProcess& p)
        : iterations(p.linear_solver_iterations), failed(p.linear_solve_failed)
    {
        // A negative count cannot be compared with the thresholds, so the solver's iteration limit
        // takes its place. Without numerics the count becomes 0, which would look like a very easy
        // solve; may_grow = false keeps FewEnough from accepting it.
        if (failed || iterations < 0)
        {
            may_grow = false;
            iterations = p.numerics ? p.numerics->ls_max_iterations : 0;
        }
    }
    // Both limits are inclusive. With thresholds 5 and 20, a count of 5 lets the step grow, 6 to
    // 19 keep it and 20 reduces it. Callers ask TooMany first, so a reduction wins when both tests
    // would hold.
    bool TooMany(int threshold) const { return failed || iterations >= threshold; }
    bool FewEnough(int threshold) const { return may_grow && iterations <= threshold; }
};

// Mean of one node value over the corner nodes of an element: the value at
// the element's centre (exact for simplices, and for the bilinear and
// trilinear elements at their centre).
double ElementCentreValue(const CQVProcess& process, const MeshLib::CElem& element, int slot)
{
    const int n = element.GetNodeCount(false);
    // Guards the division below; an element without corner nodes contributes the value 0.
    if (n <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += process.NodeValueAt(element.node_indices[i], slot);
    return sum / n;
}

// The first non-linear tolerance that the error-controlled steps divide by;
// it must be above 0.
double ErrorControlTolerance(const CNumerics* numerics, const CQVProcess& process)
{
    if (!numerics)
        trx::FatalError("Error: ERROR_CONTROL_ADAPTIVE time control of the ", process.TypeName(),
                        " process needs its numerics settings (", model_base_name, ".num)\n");
    const double tolerance = numerics->nonlinear_tolerances[0];
    // Written as a negated comparison so that a NaN tolerance is refused along with 0 and negative
    // ones. The callers take the square root of a quotient with this value on top.
    if (!(tolerance > 0.0))
        trx::FatalError("Error: ERROR_CONTROL_ADAPTIVE time control of the ", process.TypeName(),
                        " process needs a non-linear tolerance above 0 ($NON_LINEAR_ITERATIONS in ",
                        model_base_name, ".num)\n");
    return tolerance;
}

// The Neumann-type first-step estimate of a RICHARDS_FLOW process.
double RichardsNeumannEstimate(const CTimeDiscretization& tim, CQVProcess& process)
{
    // Both registries are checked first because back() and front() are called on them below, which
    // is undefined on an empty vector.
    if (medium_registry.empty())
        trx::FatalError("Error: the first time step of the RICHARDS_FLOW process needs porous "
                        "media (",
                        model_base_name, ".mmp)\n");
    if (fluid_registry.empty())
        trx::FatalError("Error: the first time step of the RICHARDS_FLOW process needs a fluid (",
                        model_base_name, ".mfp)\n");
    double step = kLargeStep;
    // Starts as the last registered medium and is replaced at each marked element. An unmarked
    // element therefore uses the medium of the last marked one before it, which makes the result
    // depend on the element order.
    CMediumProperties* medium = medium_registry.back();
    if (process.mesh)
    {
        const int saturation = process.RequireNodeValueSlot("SATURATION1", false,
                                                            "CTimeDiscretization::"
                                                            "FirstTimeStepEstimate");
        const double viscosity = fluid_registry.front()->Viscosity();
        for (MeshLib::CElem* element : process.mesh->elements)
        {
            if (element->marked)
            {
                const int group = element->GetPatchIndex();
                if (group < 0 || group >= static_cast<int>(medium_registry.size()))
                    trx::FatalError("Error: element ", element->index, " of material group ",
                                    group, " has no porous medium (", model_base_name, ".mmp)\n");
                medium = medium_registry[group];
                medium->process = &process;
            }
            const double s = ElementCentreValue(process, *element, saturation);
            // The sign is turned because the estimate has to come out positive. A negative
            // estimate would win the minimum below and end in the fallback step.
            const double dsdpc = -medium->PressureSaturationDependency(s, true);
            const double volume = element->GetVolume();
            // The estimate grows with the square of the element volume, so halving the volume
            // quarters the step. For viscosity 0.001, porosity value 0.4, permeability 1e-12,
            // volume 0.1, dsdpc 1e-5 and time unit factor 1 it is 4e8 * 0.005 * 1e-5 = 20.
            const double estimate = viscosity * medium->porosity_model_values[0] /
                                    medium->permeability_tensor[0] * (volume * volume / 2.0) *
                                    dsdpc / process.time_unit_factor;
            // The most restrictive element decides. Without a mesh, or with no elements in it, the
            // step stays at kLargeStep.
            step = MMin(step, estimate);
        }
    }
    // SELF_ADAPTIVE replaces the element estimate by its own initial step, reduced once per
    // rejection. The checks for media and fluids above still apply to it.
    if (tim.time_control_type == TimeControlType::SELF_ADAPTIVE)
        step = RejectionScaledStep(tim);
    if (step < DBL_EPSILON)
    {
        trx::Warning(kStepWrong);
        step = kNeumannFallbackStep;
    }
    std::cout << "Neumann Time Step: " << step << "\n";
    return step;
}
}  // namespace

// Works in three stages: step_size is taken from the prescribed steps, the selected control
// replaces or scales it, and the result is fitted to the next critical time. The fitted size goes
// only into the return value and next_time; step_size and recommended_step keep the size from
// before the fitting, so that a short step onto a critical time is not itself taken as the
// controller's size.
double CTimeDiscretization::CalcTimeStep(double t)
{
    // Outside the list the first entry is used again: with steps 1, 2 and 5, step_count 1 gives 2
    // and step_count 3 gives 1. The scaling controls start from this value whenever the list is
    // not empty.
    if (!step_history.empty())
        step_size = step_count < static_cast<int>(step_history.size()) && step_count >= 0
                        ? step_history[static_cast<std::size_t>(step_count)]
                        : step_history[0];
    const bool first_step = current_time < kFirstStepTime;
    switch (time_control_type)
    {
        // The estimate serves only the first try of the first step. If that try did not converge,
        // estimating again would not react to the failure, while NeumannTimeControl at least
        // halves the step.
        case TimeControlType::NEUMANN:
            if (first_step && !last_iteration_unconverged)
                FirstTimeStepEstimate();
            else
                NeumannTimeControl();
            break;
        case TimeControlType::SELF_ADAPTIVE:
            // As above, a first step that did not converge goes to the controllers, which reduce
            // the step by the last multiplier.
            if (first_step && !last_iteration_unconverged)
                FirstTimeStepEstimate();
            else if (coupled)
                SelfAdaptiveCouplingTimeControl();
            else
                SelfAdaptiveTimeControl();
            break;
        case TimeControlType::ERROR_CONTROL_ADAPTIVE:
            if (first_step)
                ErrorControlAdaptiveTimeControl();
            else
                ErrorSelfAdaptiveTimeControl();
            break;
        case TimeControlType::PI_AUTO_STEP_SIZE:
            // next_step_size is the proposal that CQVProcess::ProposeTimeStep stored after judging
            // the last step, whether accepted or rejected. It overrides the value picked from
            // step_history above.
            step_size = next_step_size;
            break;
        default:
            // The prescribed step; without prescribed steps no size is
            // given (the dynamic controls included).
            if (step_history.empty())
                step_size = DBL_MAX;
            break;
    }
    // The minimum is applied before the critical times are looked at, so a step shortened to land
    // on one may still be smaller than the minimum.
    if (min_step_size > step_size)
        step_size = min_step_size;
    recommended_step = step_size;

    // The first critical time after t; an adaptive control also lands on
    // its end time, which it must not pass.
    double tc = DBL_MAX;
    // Takes the first entry beyond t and stops, so critical_times has to be in ascending order for
    // this to be the nearest one. An entry equal to t counts as already reached.
    for (double critical : critical_times)
        if (critical > t)
        {
            tc = critical;
            break;
        }
    if (SizesSteps() && end_time > t)
        tc = std::min(tc, end_time);
    double step = step_size;
    if (tc < DBL_MAX)
    {
        // Lands on a critical time within the step, or up to a thousandth of it beyond. From t =
        // 10 with step 4, a critical time of 13 gives 3, and 14.003 stretches the step to 4.003
        // instead of leaving a sliver of 0.003. A step of DBL_MAX, given when nothing is
        // prescribed, is cut to the critical time here as well.
        if (tc < t + step + step / 1000.0)
        {
            // A step that already lands exactly is left alone, so that the subtraction adds no
            // rounding error.
            if (t + step != tc)
                step = tc - t;
        }
        else if (tc < t + 2.0 * step + step / 1000.0)
        {
            // When two steps would pass the critical time, the distance is split evenly: from t =
            // 10 with step 4 and a critical time of 17 the step is 3.5, rather than 4 followed by
            // 3.
            if (t + 2.0 * step != tc)
                step = (tc - t) / 2.0;
        }
    }
    next_time = t + step;
    return step;
}

double CTimeDiscretization::FirstTimeStepEstimate()
{
    for (CQVProcess* process : process_registry)
    {
        // Every process starts again from the minimum step, so the last one in process_registry
        // decides the returned size. An empty registry leaves step_size untouched.
        step_size = min_step_size;
        switch (process->getType())
        {
            case ProcessType::GROUNDWATER_FLOW:
            case ProcessType::LIQUID_FLOW:
                break;
            case ProcessType::HEAT_TRANSPORT:
            case ProcessType::MASS_TRANSPORT:
                // Under other controls a transport process keeps the minimum step set above.
                if (time_control_type == TimeControlType::SELF_ADAPTIVE)
                    step_size = RejectionScaledStep(*this);
                break;
            case ProcessType::RICHARDS_FLOW:
                step_size = RichardsNeumannEstimate(*this, *process);
                // Puts the bound back to its start value, so that the first NeumannTimeControl
                // after this estimate does not use one left from before.
                neumann_step_bound = kLargeStep;
                step_size = MMin(step_size, max_step_size);
                break;
            default:
                std::cout << "CTimeDiscretization::FirstTimeStepEstimate default case\n";
                break;
        }
    }
    return step_size;
}

double CTimeDiscretization::NeumannTimeControl()
{
    for (CQVProcess* process : process_registry)
    {
        // After a step whose iteration did not converge (and was rejected)
        // the bound gives at most half the step.
        if (process->getType() == ProcessType::RICHARDS_FLOW)
            step_size = last_iteration_unconverged ? MMin(neumann_step_bound, 0.5 * step_size)
                                                   : neumann_step_bound;
        else
            trx::Warning(kNoValidProcessType);
    }
    std::cout << "Neumann Time Step: " << step_size << "\n";
    // A bound serves for one step only. Without the reset it would go on limiting later steps
    // after the conditions that gave it had changed.
    neumann_step_bound = kLargeStep;
    return step_size;
}

double CTimeDiscretization::SelfAdaptiveTimeControl()
{
    RequireMultipliers(*this);
    const ProcessType own_type = RecordProcessType(*this);
    if (last_iteration_unconverged)
    {
        std::cout << "   TIM step is repeated\n";
        // A repeated step has to start from the old state again, so the primary variables are
        // restored before the new size is worked out.
        if (CQVProcess* first = FirstProcessOfType(own_type))
            first->RestorePrimaryVariables();
    }
    const int threshold1 = adaptive_thresholds[0];
    const int threshold2 = adaptive_thresholds[1];
    // The verdict on the step: 0 reduces it, 1 keeps it and 2 lets it grow. Without a process of
    // the record's type it stays 1.
    int flag = 1;
    int max_iterations = 1;
    int examined = 0;
    for (CQVProcess* process : process_registry)
    {
        if (process->getType() != own_type)
            continue;
        ++examined;
        const LastSolve solve(*process);
        const int m = solve.iterations;
        switch (own_type)
        {
            case ProcessType::RICHARDS_FLOW:
                // A flow process sets the verdict afresh, unlike the transport case below, where
                // the verdicts of several processes are combined.
                flag = 1;
                if (solve.TooMany(threshold2))
                {
                    std::cout << "Self adaptive time step: to many iterations for Richards_flow "
                              << m << " " << threshold2 << "\n";
                    flag = 0;
                }
                else if (solve.FewEnough(threshold1))
                    flag = 2;
                break;
            case ProcessType::GROUNDWATER_FLOW:
            case ProcessType::LIQUID_FLOW:
                flag = 1;
                if (solve.TooMany(threshold2))
                {
                    std::cout << "failed: Self adaptive time step: to many iterations for "
                                 "Groundwater/LIQUID flow\n";
                    flag = 0;
                }
                else if (solve.FewEnough(threshold1))
                    flag = 2;
                break;
            case ProcessType::HEAT_TRANSPORT:
            case ProcessType::MASS_TRANSPORT:
                max_iterations = std::max(m, max_iterations);
                // The verdict carries over from one transport process to the next: 0 is final, and
                // 2 can drop to 0 but not back to 1. With thresholds 5 and 20, counts of 3, 12 and
                // 25 give 2, 2 and then 0, so one hard solve is enough to reduce the step.
                if (flag > 0 && solve.TooMany(threshold2))
                {
                    std::cout << "Self adaptive time step: to many iterations for Transport " << m
                              << " " << threshold2 << "\n";
                    flag = 0;
                }
                else if (flag == 1 && solve.FewEnough(threshold1))
                    flag = 2;
                break;
            default:
                trx::Warning(kNoValidProcessType);
                break;
        }
    }
    // A step whose iteration did not converge is tried again smaller.
    if (last_iteration_unconverged)
        flag = 0;
    if (flag == 0)
    {
        // A reduction that would not stay above the minimum is dropped, not clamped: step 1 with
        // multiplier 0.5 and minimum 0.6 stays 1. The coupled control ends the run in that
        // situation instead.
        const double reduced = adaptive_multipliers.back() * step_size;
        if (reduced > min_step_size)
            step_size = reduced;
    }
    else if (flag == 2)
        step_size = adaptive_multipliers.front() * step_size;
    // The minimum is applied last and so wins if the two limits contradict each other.
    step_size = MMax(MMin(step_size, max_step_size), min_step_size);
    std::cout << "Self_Adaptive time step size: "
              << " imflag " << flag << " dr " << step_size << " max iterations: " << max_iterations
              << " number of evaluated processes: " << examined << "\n";
    return step_size;
}

double CTimeDiscretization::SelfAdaptiveCouplingTimeControl()
{
    std::cout << "-> calculate the next time step\n";
    int flag = 1;
    int n = 0;
    if (CQVProcess* process = FirstProcessOfType(RecordProcessType(*this)))
    {
        // Thresholds and multipliers come from the process's own time record if it has one, while
        // the step being scaled is the one of this record. The check on the number of entries
        // therefore has to be made on the record chosen here.
        const CTimeDiscretization& tim = process->time_record ? *process->time_record : *this;
        RequireMultipliers(tim);
        // The index of the outer iteration counts from 0, so one is added to compare a number of
        // iterations with the thresholds.
        n = process->outer_coupling_iteration + 1;
        if (n >= tim.adaptive_thresholds.back() || last_iteration_unconverged)
        {
            step_size = tim.adaptive_multipliers.back() * step_size;
            flag = 0;
        }
        else if (n <= tim.adaptive_thresholds.front())
        {
            step_size = tim.adaptive_multipliers.front() * step_size;
            flag = 2;
        }
    }
    // Only the maximum is clamped. Reaching the minimum is fatal below, even if nothing was
    // reduced in this call.
    step_size = MMin(step_size, max_step_size);
    std::cout << "  ->Self adaptive time stepping: "
              << "imflag=" << flag << ", new dt=" << step_size << ", max outer iterations= " << n
              << "\n";
    if (step_size <= min_step_size)
        trx::FatalError(kStepBelowMinimum);
    return step_size;
}

double CTimeDiscretization::ErrorControlAdaptiveTimeControl()
{
    error_control_factor = kErrorControlFactor;
    // A floor above 0, so that a pressure field of zeros does not divide by zero in the step
    // formula.
    double running_max = 1e-10;
    for (CQVProcess* process : process_registry)
    {
        switch (process->getType())
        {
            case ProcessType::GROUNDWATER_FLOW:
            case ProcessType::MASS_TRANSPORT:
                step_size = min_step_size;
                break;
            case ProcessType::RICHARDS_FLOW:
            {
                // The first entry of numerics_registry has priority here, and the process's own
                // settings serve only when the registry is empty. The later steps in
                // ErrorSelfAdaptiveTimeControl read the process's own settings.
                const double tolerance = ErrorControlTolerance(
                    numerics_registry.empty() ? process->numerics : numerics_registry.front(),
                    *process);
                step_size = kLargeStep;
                if (process->mesh)
                {
                    // The value wanted is in the slot directly after PRESSURE1, hence the 1 added
                    // to the slot index.
                    const int pressure =
                        process->RequireNodeValueSlot("PRESSURE1", false,
                                                      "CTimeDiscretization::"
                                                      "ErrorControlAdaptiveTimeControl") +
                        1;
                    for (const MeshLib::CElem* element : process->mesh->elements)
                        running_max = MMax(running_max, std::fabs(ElementCentreValue(
                                                            *process, *element, pressure)));
                }
                // The step shrinks with the square root of the largest absolute pressure.
                // Tolerance 1e-3 and a pressure of 1e5 give sqrt(1e-8) * 5 = 5e-4 for a time unit
                // factor of 1.
                step_size = MMin(step_size, std::sqrt(tolerance / running_max) *
                                                kErrorControlFactor / process->time_unit_factor);
                if (step_size < DBL_EPSILON)
                {
                    trx::Warning(kStepWrong);
                    step_size = kErrorControlFallbackStep;
                }
                std::cout << "Error Control Time Step: " << step_size << "\n";
                break;
            }
            default:
                break;
        }
    }
    return step_size;
}

double CTimeDiscretization::ErrorSelfAdaptiveTimeControl()
{
    for (CQVProcess* process : process_registry)
    {
        if (process->getType() != ProcessType::RICHARDS_FLOW)
        {
            trx::Warning(kNoValidProcessType);
            continue;
        }
        const double tolerance = ErrorControlTolerance(process->numerics, *process);
        // The factor 0.8 holds the step below what the error would just allow. An error equal to
        // the tolerance gives 0.8, four times the tolerance gives 0.4, and a hundredth of it gives
        // 8, which is cut to 5 below. The step grows only while the error is under 0.64 of the
        // tolerance.
        double r = 0.8 * std::sqrt(tolerance / last_converged_error);
        // An error of 0 (exact convergence) allows the largest growth.
        if (!std::isfinite(r))
            r = kErrorControlFactor;
        // A step whose iteration did not converge is tried again with half
        // the step, whatever the error of the last converged one allows.
        const double factor = last_iteration_unconverged ? 0.5 : MMin(r, kErrorControlFactor);
        step_size = factor * step_size;
        std::cout << "Error_Self_Adaptive Time Step: " << step_size << "\n";
    }
    return step_size;
}
