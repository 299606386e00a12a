// One time step: the filled slots run in slot order in outer passes, coupled
// pairs in inner loops, until the coupling errors are small enough.

#include <array>
#include <iostream>

#include "control/numerics.h"
#include "control/time_discretization.h"
#include "driver/simulation.h"
#include "math/vector_helpers.h"
#include "process/process.h"

namespace
{
constexpr const char* kBannerRule = "======================================================\n";

// A coupling error relative to its tolerance at most this is converged.
constexpr double kConverged = 1.0;

void PrintCouplingBanner(const char* loop, int iteration, int maximum, double error)
{
    std::cout << "\n" << kBannerRule << loop << " coupling loop " << iteration << "/" << maximum
              << " complete."
              << "\n"
              << "Max coupling error (relative to tolerance): " << error << "\n"
              << kBannerRule;
}

void AdvanceStepIndex(CQVProcess& p)
{
    if (p.time_record)
        ++p.time_record->step_count;
}
}  // namespace

// Runs the slot's step function. The loop number must be stored first, because the step functions
// hand loop_process_number to the solver. Their return value is dropped; the caller learns the
// outcome from the process's accepted and coupling_error fields.
void CSimulation::RunSlot(int slot, int loop_number)
{
    loop_process_number = loop_number;
    (this->*step_functions[slot])();
}

// Attempts one time step. True means the step stands; false means a process rejected it or the
// last pass ended above tolerance, and rejecting_process_ then points at the process responsible.
bool CSimulation::RunCouplingLoop()
{
    output_enabled = false;
    bool transient_conditions = false;
    for (CQVProcess* p : process_registry)
    {
        services_->UpdateTransientConditions(*p);
        transient_conditions = transient_conditions || !p->bc_function_group_starts.empty();
    }
    if (transient_conditions)
        services_->WriteBCSTNodeList(*process_registry.front());

    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        CQVProcess* p = process_slots[slot];
        // The process is dereferenced only behind a set step function, so a slot with a function
        // must hold a process. A steady process that has switched itself off fails this test, yet
        // its step index still advances in the branch below.
        run_flags[slot] = step_functions[slot] && p->selected;
        if (run_flags[slot])
        {
            // Preset because a step function that returns without solving leaves the flag alone,
            // and the loop would take an old false as a rejection.
            p->accepted = true;
            AdvanceStepIndex(*p);
        }
        else if (p && p->time_type.find("STEADY") != std::string::npos)
            AdvanceStepIndex(*p);
    }
    for (int slot : active_slots)
        process_slots[slot]->first_run_of_step = true;

    output_enabled = true;
    // With no outer pass allowed, the step counts as accepted without any process being run.
    if (outer_coupling_max < 1)
        return true;

    // A failed attempt keeps the process that made it fail for the report
    // of steps that are rejected again and again.
    const auto fail = [this](const CQVProcess& culprit)
    {
        rejecting_process_ = &culprit;
        std::cout << "\n";
        return false;
    };
    for (int k = 0; k < outer_coupling_max; ++k)
    {
        // Rebuilt for each pass, since a pair clears its partner's flag once both have run. A
        // process without a time record takes part whenever its run flag is set.
        std::array<bool, kSlotCount> pass_flags{};
        for (int slot : active_slots)
        {
            const CTimeDiscretization* tim = process_slots[slot]->time_record;
            pass_flags[slot] = run_flags[slot] && (!tim || tim->active);
        }
        double pass_error = 0.0;
        const CQVProcess* worst = nullptr;
        const auto count_error = [&](double error, const CQVProcess& process)
        {
            // The first process counted becomes worst even with error 0, and ties keep the earlier
            // one: errors 0.4, 1.7, 1.7 name the second process.
            if (!worst || error > pass_error)
                worst = &process;
            pass_error = MMax(pass_error, error);
        };
        for (std::size_t position = 0; position < active_slots.size(); ++position)
        {
            const int s = active_slots[position];
            if (!pass_flags[s])
                continue;
            CQVProcess& p = *process_slots[s];
            // The loop number is the position among the active slots, not the slot number: with
            // active slots 1, 6 and 14, slot 6 gets 1.
            const int loop_number = static_cast<int>(position);
            const int t = coupling_partners[s];
            if (t != -1 && pass_flags[t])
            {
                CQVProcess& q = *process_slots[t];
                const int n = p.numerics ? p.numerics->coupling_max_iterations : 1;
                const int minimum = p.numerics ? p.numerics->coupling_min_iterations : 1;
                p.outer_coupling_iteration = q.outer_coupling_iteration = k;
                // The pass takes the pair error its inner loop ends with.
                double pair_error = 0.0;
                const CQVProcess* pair_worst = nullptr;
                for (int j = 0; j < n; ++j)
                {
                    p.inner_coupling_iteration = q.inner_coupling_iteration = j;
                    RunSlot(s, loop_number);
                    if (!p.accepted)
                        return fail(p);
                    RunSlot(t, loop_number + 1);
                    if (!q.accepted)
                        return fail(q);
                    // Overwritten in every inner iteration, so a large error early in the loop
                    // does not count against a pair that converges later.
                    pair_error = MMax(p.coupling_error, q.coupling_error);
                    pair_worst = p.coupling_error >= q.coupling_error ? &p : &q;
                    p.first_run_of_step = q.first_run_of_step = false;
                    PrintCouplingBanner("Inner", j + 1, n, pair_error);
                    // j + 2 > minimum is the same as j + 1 >= minimum: with a minimum of 3, the
                    // earliest exit is at j = 2, after the third iteration.
                    if (pair_error <= kConverged && j + 2 > minimum)
                        break;
                }
                // Still null when the iteration maximum is below 1; the pair then did not run and
                // adds no error.
                if (pair_worst)
                    count_error(pair_error, *pair_worst);
                // The partner has had its turn; without this it would run again when the loop
                // reaches its own position.
                pass_flags[t] = false;
            }
            else
            {
                p.outer_coupling_iteration = k;
                p.inner_coupling_iteration = 0;
                RunSlot(s, loop_number);
                if (!p.accepted)
                    return fail(p);
                p.first_run_of_step = false;
                count_error(p.coupling_error, p);
            }
        }
        if (outer_coupling_max > 1)
            PrintCouplingBanner("Outer", k + 1, outer_coupling_max, pass_error);
        else
            std::cout << "\n";
        if (pass_error <= kConverged && k + 1 >= outer_coupling_min)
            return true;
        // Only the last pass can reject on the error. With a maximum of 3 and a minimum of 1, pass
        // errors 4.0, 1.6, 0.9 accept the step in the third pass, while 4.0, 1.6, 1.2 reject it.
        if (pass_error > kConverged && k + 1 == outer_coupling_max)
        {
            rejecting_process_ = worst;
            return false;
        }
    }
    // Reached, for example, when the last pass converged but outer_coupling_min is larger than
    // outer_coupling_max.
    return true;
}
