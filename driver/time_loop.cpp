// The time loop: step sizes, the coupling loop per attempted step, accept or
// reject, and the bookkeeping after an accepted step.

#include <cfloat>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "base/clock_times.h"
#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "base/not_built.h"
#include "base/result_file.h"
#include "base/run_warnings.h"
#include "chemistry/chemapp_coupling.h"
#include "chemistry/phreeqc_coupling.h"
#include "chemistry/reaction_interface.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "driver/simulation.h"
#include "kinetics/kinetic_reactions.h"
#include "math/vector_helpers.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
constexpr const char* kStepRule =
    "#############################################################\n";
constexpr const char* kReportRule = "\n----------------------------------------------------\n";

// The running record of the process in an active slot, or null.
CTimeDiscretization* ActiveRecord(const CQVProcess* p)
{
    // Records put to rest by SelectProcessesForTimeStep count as absent here, so they take no part
    // in step sizes, step counts or the rewinding of a rejected step.
    return p && p->time_record && p->time_record->active ? p->time_record : nullptr;
}

bool IsExternalSimulator(const std::string& simulator)
{
    return simulator == "ECLIPSE" || simulator == "DUMUX";
}

// Why the last attempt of a step failed, as the line after the message of a
// step rejected again and again.
std::string LastTry(const CQVProcess* p)
{
    // Null means that no process was recorded as the one rejecting. The checks below run in a
    // fixed order, and the first cause that applies ends the text; the coupling error is named
    // only for a process that was solved and accepted its own result.
    if (p == nullptr)
        return std::string();
    std::ostringstream text;
    text << "  The last try: the " << p->TypeName() << " process ";
    if (p->linear_solve_failed)
    {
        text << "got no solution from its linear solver.\n";
        return text.str();
    }
    if (!p->accepted)
    {
        text << "rejected the step (its non-linear iteration or its time control).\n";
        return text.str();
    }
    const CNumerics* num = p->numerics;
    if (num == nullptr)
    {
        text << "has the coupling error " << p->coupling_error << " relative to its tolerance.\n";
        return text.str();
    }
    // Errors are compared by their ratio to their own tolerance, not by size: 0.02 against 0.01
    // gives 2 and is worse than 5 against 10, which gives 0.5. The message then prints the plain
    // error and tolerance of that entry.
    const auto relative = [&](int i) {
        return p->coupling_absolute_errors[i] /
               num->coupling_tolerances[static_cast<std::size_t>(i)];
    };
    int worst = 0;
    for (int i = 1; i < p->coupling_error_count; ++i)
        if (relative(i) > relative(worst))
            worst = i;
    text << "has the error " << p->coupling_absolute_errors[worst] << " against its tolerance "
         << num->coupling_tolerances[static_cast<std::size_t>(worst)];
    if (num->default_tolerance)
        text << ", the default of a numerics block without $NON_LINEAR_ITERATIONS: set "
                "$NON_LINEAR_ITERATIONS (with the tolerance the model needs) for "
             << p->TypeName() << " in " << model_base_name << ".num";
    text << ".\n";
    return text.str();
}
}  // namespace

// Each pass picks a step size, moves the time forward and then solves, so everything in
// RunCouplingLoop already sees the time at the end of the step. An accepted attempt is finished
// and written; a rejected one is undone by RejectTimeStep and the loop tries again from the same
// time.
void CSimulation::RunTimeLoop()
{
    if (!set_up_complete_)
        return;
    last_step_accepted = false;
    current_time_step = 0;
    std::cout << "\n\n***Start time steps\n";
    // The state before the first step is written as step 0, and forced, so it appears whatever
    // times or steps the outputs ask for.
    services_->WriteOutput(0.0, 0, true);
    trx::CheckResultFiles();

    while (end_time > model_time)
    {
        // DBL_MAX marks that no record has proposed a size yet. The smallest proposal wins for the
        // whole model: records asking for 10 and 4 give a step of 4.
        current_dt = DBL_MAX;
        double recommended = DBL_MAX;
        for (int slot : active_slots)
            if (CTimeDiscretization* tim = ActiveRecord(process_slots[slot]))
            {
                current_dt = MMin(current_dt, tim->CalcTimeStep(model_time));
                recommended = MMin(recommended, tim->recommended_step);
            }
        // No record gives a step size: one step to the end time.
        if (current_dt == DBL_MAX)
            current_dt = recommended = end_time - model_time;
        // This may stretch or halve current_dt to meet an independent process, so it has to run
        // before the time is advanced by that size.
        SelectProcessesForTimeStep();

        ++current_time_step;
        model_time += current_dt;
        current_time = model_time;
        std::cout << "\n\n" << kStepRule << "Time step: " << static_cast<unsigned>(current_time_step)
                  << "|  Time: " << model_time << "|  Time step size: " << current_dt << "\n";
        // The smallest recommended size is kept apart from the size really used; when the latter
        // is smaller, something cut the step.
        if (recommended > current_dt)
            std::cout << "This time step size was modified to match a critical time!\n";

        if (RunCouplingLoop())
        {
            last_step_accepted = true;
            // An accepted step ends a streak of rejections, so CountRejection starts again from
            // one at the next failure.
            repeated_rejections_ = 0;
            std::cout << "This step is accepted.\n";
            // The bookkeeping comes before the output, so that the output finds averaged node
            // velocities and the values of the accepted step.
            FinishTimeStep();
            // The last step of the run writes its output whether the end time
            // or the step limit ends the run.
            const bool last_step = !(end_time > model_time) ||
                                   static_cast<std::uint32_t>(current_time_step) >= step_limit;
            if (output_enabled)
                services_->WriteOutput(model_time, current_time_step, last_step);
            // A record that rested during this step is not counted, so the counts of the processes
            // can differ.
            for (int slot : active_slots)
                if (CTimeDiscretization* tim = ActiveRecord(process_slots[slot]))
                    ++tim->accepted_steps;
        }
        else
            RejectTimeStep();
        std::cout << "\n" << kStepRule;
        // A result of the step that could not be written ends the run.
        trx::CheckResultFiles();
        // A run stopped from outside keeps its log up to the last step.
        std::cout.flush();
        std::fflush(stdout);
        // RejectTimeStep takes its increment back, so the limit counts accepted steps and a
        // repeated attempt uses up none of it. Attempts repeated with an unchanged size are ended
        // by CountRejection instead.
        if (static_cast<std::uint32_t>(current_time_step) >= step_limit)
            break;
    }
    // The report is printed before the end time is checked, so a run that stops short of it still
    // leaves its counts in the log.
    ReportTimeSteps();
    // A step list whose sum falls short of the end time by rounding alone
    // (less than a thousandth of the last step) has reached it.
    if (end_time - model_time > current_dt / 1000.0)
        trx::FatalError("Error: the run reached its limit of ", step_limit, " time steps at time ",
                        model_time, ", before the end time ", end_time, "\n");
    // The stresses of the last step for a later run to start from.
    if (CQVProcess* deformation = process_slots[kDeformationSlot])
        services_->WriteDeformationRestart(*deformation);
}

// Takes back what the loop and the process selection advanced (time, step number and record times)
// and restores the start values of the processes with an active record. current_dt keeps the
// rejected size until the loop asks the records again; the subtractions here and the count at the
// end depend on it.
void CSimulation::RejectTimeStep()
{
    last_step_accepted = false;
    ++rejected_step_count_;
    std::cout << "This step is rejected: Redo, with a new time step.\n";
    model_time -= current_dt;
    current_time = model_time;
    --current_time_step;
    for (int slot : active_slots)
    {
        CQVProcess& p = *process_slots[slot];
        // A steady process that switched itself off in the rejected attempt
        // runs again: its result was taken back with the new time level.
        if (run_flags[slot])
        {
            // Clearing the averaged flag as well lets FinishTimeStep average the velocities of the
            // repeated attempt instead of keeping those of the rejected one.
            p.selected = true;
            p.steady_velocities_averaged = false;
        }
        // A resting record did not move its record_time in this attempt, so it must not be wound
        // back.
        CTimeDiscretization* tim = ActiveRecord(&p);
        if (!tim)
            continue;
        ++tim->rejected_steps;
        tim->record_time -= current_dt;
        // Every process back to the start of the step: the deformation
        // process keeps its totals in the new level and the step start in
        // its own records.
        if (isDeformationProcess(p.getType()))
            services_->RestoreDeformationStep(p);
        else
            services_->CopyNodeValuesBetweenTimeLevels(p, false);
    }
    CountRejection(current_dt);
}

// Only an unbroken run of equal sizes counts, because it shows that the time control no longer
// finds a smaller step. Rejected sizes 4, 2, 2, 2 give the counts 1, 1, 2, 3; a different size
// starts again at 1.
void CSimulation::CountRejection(double dt)
{
    if (repeated_rejections_ > 0 && dt == rejected_dt_)
        ++repeated_rejections_;
    else
    {
        repeated_rejections_ = 1;
        rejected_dt_ = dt;
    }
    // RejectTimeStep has already lowered the step number, so one is added to name the step that
    // failed.
    if (repeated_rejections_ >= kMaxRepeatedRejections)
        trx::FatalError("Error: time step ", current_time_step + 1, " was rejected ",
                        repeated_rejections_, " times in a row with the same size ", dt,
                        "; the simulation is aborted.\n", LastTry(rejecting_process_));
}

// Decides which processes run in this step and fits the step to the nearest resting one. With t =
// 0 and dt = 10, a resting process due at 10.005 is taken along with dt = 10.005; one due at 14
// halves the way to dt = 7; one due at 30 leaves dt at 10.
void CSimulation::SelectProcessesForTimeStep()
{
    const double t = model_time;
    const double dt = current_dt;
    double target = t + dt;
    double nearest = DBL_MAX;
    CTimeDiscretization* chosen = nullptr;
    for (int slot : active_slots)
    {
        CTimeDiscretization* tim = process_slots[slot]->time_record;
        if (!tim)
            continue;
        // The flag is decided afresh for each attempt. Only an independent record whose next time
        // lies beyond the target rests; dependent records follow every step.
        tim->active = true;
        if (tim->independent && tim->next_time > target)
        {
            tim->active = false;
            if (tim->next_time < nearest)
            {
                nearest = tim->next_time;
                chosen = tim;
            }
        }
    }
    if (chosen)
    {
        // A difference below a thousandth of the step is closed by stretching this step, which
        // avoids a tiny step afterwards.
        if (nearest < target + dt / 1000.0)
        {
            chosen->active = true;
            current_dt = nearest - t;
            target = nearest;
        }
        else if (nearest < target + dt + dt / 1000.0)
        {
            // Two equal steps replace a full one and a short remainder: 7 and 7 instead of 10 and
            // 4. The resting process stays inactive for the first half.
            current_dt = (nearest - t) / 2.0;
            target = t + current_dt;
        }
    }
    for (int slot : active_slots)
        if (CTimeDiscretization* tim = ActiveRecord(process_slots[slot]))
        {
            // The step of a process runs from the last time its own record reached, so a process
            // that rested from 20 to 50 gets 30 although current_dt may be 10. The size must be
            // computed before record_time is overwritten.
            tim->step_size = target - tim->record_time;
            tim->record_time = target;
        }
}

// The order matters: deformation bookkeeping first, then the reactions, then each process in turn,
// and last the element velocities. The turn of a process ends by copying its new level to the old
// one, so work that needs the change over the step must come before that copy.
void CSimulation::FinishTimeStep()
{
    if (CQVProcess* deformation = process_slots[kDeformationSlot])
        services_->FinishDeformationStep(*deformation);
    if (!kinreactdata_registry.empty() || !phreeqc_registry.empty() ||
        !react_cap_registry.empty())
    {
        if (!kinreactdata_registry.empty() && kinreactdata_registry.front()->copy_concentrations)
            kinreactdata_registry.front()->CopyConcentrations();
        if (!transport_processes.empty() &&
            (process_slots[kTwoPhaseSlot] || process_slots[kMultiPhaseSlot]) &&
            AnyNAPLDissolutionReactions())
            CalcPhaseTransitionAfterReactions();
        if (!reactint_registry.empty())
            reactint_registry.front()->ReactionPostProcessing(false);
        if (AnyMineralKineticReactions())
            kinreactdata_registry.front()->WriteReactiveSurfaceAreas();
        if (CQVProcess* flow = PCSGetFlowProcess())
            services_->AverageNodalVelocities(*flow);
    }
    for (CQVProcess* p : process_registry)
    {
        // Processes with an excavation material group are left out of the marking; a negative
        // group means that there is none.
        if (any_deactivated_subdomains && p->excavation_material_group < 0)
            services_->MarkDeactivatedElements(*p);
        services_->WritePrimaryValueFile(*p);
        services_->SetMediumNodeValues(*p);
        // A steady process that has switched itself off no longer changes its velocities, so they
        // are averaged once more and then left alone. While it is still selected the flag stays
        // false and the averaging is repeated after each step.
        if (p->velocities_computed && !p->steady_velocities_averaged)
        {
            services_->AverageNodalVelocities(*p);
            p->steady_velocities_averaged = p->time_type == "STEADY" && !p->selected;
        }
        if (IsExternalSimulator(p->simulator))
            services_->AverageNodalVelocities(*p);
        services_->CopyNodeValuesBetweenTimeLevels(*p, true);
        services_->CopyElementValuesBetweenTimeLevels(*p, true);
    }
    CalcVelocitiesAfterStep();
}

void CSimulation::CalcVelocitiesAfterStep()
{
    for (CQVProcess* p : process_registry)
    {
        if (!p->selected)
            continue;
        const std::string name = p->TypeName();
        // The choice goes by the first letter of the type name: GROUNDWATER_FLOW, LIQUID_FLOW and
        // RICHARDS_FLOW pass, HEAT_TRANSPORT does not. A new process type is included or left out
        // by its initial alone.
        if (!name.empty() && std::string("AGLOR").find(name[0]) != std::string::npos)
            services_->CalcELEVelocities(*p);
    }
}

// Gives an empty string when all five counts are zero. Rejections are counted over the whole run,
// including those whose step succeeded later.
std::string CSimulation::RunSummary() const
{
    long nonconverged = 0;
    long stagnated = 0;
    long solver_limits = 0;
    for (const CQVProcess* p : process_registry)
    {
        nonconverged += p->nonconverged_count;
        stagnated += p->stagnation_count;
        solver_limits += p->solver_limit_count;
    }
    const long warnings = trx::WarningCount();
    if (warnings == 0 && nonconverged == 0 && stagnated == 0 && solver_limits == 0 &&
        rejected_step_count_ == 0)
        return std::string();
    // Steps kept although their iteration did not reach its tolerance (at
    // the limit, out of bounds, or stagnated) are named beside the warnings.
    std::ostringstream text;
    text << "Reported during the run: " << warnings << " warnings, " << nonconverged
         << " non-converged non-linear iterations, " << stagnated
         << " stagnated non-linear iterations, " << solver_limits
         << " linear solves stopped at their iteration limit, " << rejected_step_count_
         << " rejected time steps\n";
    return text.str();
}

void CSimulation::ReportTimeSteps() const
{
    std::cout << kReportRule;
    for (int slot : active_slots)
    {
        const CQVProcess& p = *process_slots[slot];
        std::cout << "\nFor process: " << p.TypeName() << "\n";
        if (const CTimeDiscretization* tim = p.time_record)
        {
            if (tim->time_control_type == TimeControlType::STEPS)
                std::cout << "No time control for this process.";
            else
                std::cout << "Accepted time steps:                " << tim->accepted_steps << "\n"
                          << "Rejected time steps:                " << tim->rejected_steps;
        }
        std::cout << "\n";
        // With a single permitted iteration there is no convergence to report, so the two counts
        // are left out.
        if (p.numerics && p.numerics->nonlinear_max_iterations > 1)
            std::cout << "Number of non-converged iterations: " << p.nonconverged_count << "\n"
                      << "Number of stagnated iterations:     " << p.stagnation_count << "\n";
    }
    std::cout << kReportRule;
}
