// The node-wise kinetic step: after the transport of a coupling pass the
// rate laws are integrated over the time step at every node, and the new
// concentrations go back into the components' transport processes.

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <numeric>
#include <vector>

#include "base/clock_times.h"
#include "base/fatal_error.h"
#include "base/run_warnings.h"
#include "chemistry/reaction_interface.h"
#include "control/time_discretization.h"
#include "kinetics/kinetic_reactions.h"
#include "kinetics/rate_laws.h"
#include "materials/component_properties.h"
#include "math/ode_driver.h"
#include "math/runge_kutta_stepper.h"
#include "math/stiff_stepper.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"

namespace
{
// Steps of at most this, and the initial state (step 0), integrate nothing.
constexpr double kNoStep = 1e-20;
// The smallest suggestion starts here.
constexpr double kLargeStep = 1e30;
// A node whose share of shortened integrator steps is below this may grow
// its next first step.
constexpr double kFewShortenedSteps = 0.001;
// The factor of the perturbation rung of the retry ladder.
constexpr double kPerturbation = 1.01;

// The stiff stepper calls the reaction Jacobian while this lives; the
// routine installed before comes back after.
class ReactionJacobianInstalled
{
public:
    // SetStiffJacobian hands back the routine it replaces, so one call both installs the reaction
    // Jacobian and saves the earlier one for the destructor.
    ReactionJacobianInstalled() : before_(SetStiffJacobian(KinReactJacobian)) {}
    ~ReactionJacobianInstalled() { SetStiffJacobian(before_); }
    // A copy would put the earlier routine back twice, the first time while the original object
    // still needs the reaction Jacobian.
    ReactionJacobianInstalled(const ReactionJacobianInstalled&) = delete;
    ReactionJacobianInstalled& operator=(const ReactionJacobianInstalled&) = delete;

private:
    OdeJacobian before_;
};

int ComponentCount()
{
    // Loops run from 0 to this count and look components up by number with at(), so the registry's
    // numbers must run from 0 without gaps.
    return static_cast<int>(component_registry.size());
}

// Whether the kinetics leaves the node alone in this step: a no-reaction
// node, a deactivated one (with deactivation on) or a dried-out one.
enum class NodeState
{
    kReacting,
    kNoReactions,
    kDeactivated,
    kDriedOut,
};

// The order of the tests decides the state of a node to which several apply, and that matters for
// the totals: a deactivated node is counted, a no-reaction node is not. A flag list too short to
// hold the node counts as not set.
NodeState StateOf(const CKinReactData& d, long node)
{
    const std::size_t k = static_cast<std::size_t>(node);
    if (k < d.no_reaction_nodes.size() && d.no_reaction_nodes[k])
        return NodeState::kNoReactions;
    if (d.deactivation_active && k < d.deactivated_nodes.size() && d.deactivated_nodes[k])
        return NodeState::kDeactivated;
    // The first reaction interface alone is asked; without one no node counts as dried out.
    if (!reactint_registry.empty() && reactint_registry.front()->IsDriedOut(node))
        return NodeState::kDriedOut;
    return NodeState::kReacting;
}

// The name of the component's first node value in its transport process
// (the component's name without one).
std::string ValueName(int component)
{
    const CompProperties& c = *component_registry.at(component);
    const CQVProcess* owner = c.getOwnerProcess();
    return owner != nullptr && !owner->node_value_names.empty() ? owner->node_value_names.front()
                                                                : c.name;
}

void RestartClock(const char* category)
{
    // Stopping and starting at once books the time so far under the category and lets the next
    // section be timed by itself.
    if (clocktimes_registry.empty())
        return;
    clocktimes_registry.front()->Stop(category);
    clocktimes_registry.front()->Start();
}
}  // namespace

// Prepares the rate laws, integrates each reacting node into a work array and writes the results
// back after the last node, so the write-back of one node cannot reach the integration of another.
// The member usedt is carried from call to call: it is the first integrator step tried at every
// node, and it is set anew at the end from the most demanding node.
void CKinReactData::ExecuteKineticReactions()
{
    if (mesh_registry.empty())
        trx::FatalError("Error in CKinReactData::ExecuteKineticReactions: no mesh\n");
    const long N = static_cast<long>(mesh_registry.front()->nodes.size());
    const int n = ComponentCount();

    if (deactivation_active)
    {
        // Deactivation is first decided in time step 3; the flags set by the configuration hold
        // until then.
        if (current_time_step > 2)
            ReactionDeactivation(N);
        RestartClock("ReactDeact");
    }
    if (debug_output)
    {
        // Truncating on every call leaves the output of the latest call in the file, which is why
        // the header has to be written again.
        debug_file.Open(debug_file_name, std::ios::trunc);
        debug_file << std::scientific << std::setprecision(12);
        debug_header_written = false;
    }
    // The step of the first time record, asked without changing the record.
    const double dt = FirstRecordStepSize();
    // These preparations stand outside the test of the step size, so they also run for the initial
    // state.
    if (napl_dissolution_count > 0)
        CKinReact::NAPLDissolutionPreprocessing();
    if (mineral_kinetics_count > 0)
        PreprocessMinkin();
    if (microbe_count > 0)
        UpdateMicrobeActivity(dt);

    if (dt > kNoStep && current_time_step > 0)
    {
        double smallest = kLargeStep;
        long limiting_node = -1;
        int limiting_nok = 0;
        int limiting_nbad = 0;
        // The integrator counts components from 1, so each node gets one entry more than there are
        // components and entry 0 stays unused. With 3 components a block has 4 entries: node 2
        // starts at 8 and its component 0 is at 9.
        const std::size_t block = static_cast<std::size_t>(n) + 1;
        std::vector<double> work(static_cast<std::size_t>(N) * block, 0.0);
        if (sort_nodes)
            std::fill(node_step_counts.begin(), node_step_counts.end(), 0);

        if (reaction_count > 0)
        {
            std::cout << " ExecuteKineticReactions"
                      << "\n";
            long executed = 0;
            for (long i = 0; i < N; ++i)
            {
                // The order comes from the step counts of the previous call, or is plain node
                // order at first.
                const long node = sort_nodes ? node_order[static_cast<std::size_t>(i)] : i;
                const NodeState state = StateOf(*this, node);
                // Deactivated nodes count as nodes with reactions but not as calculated ones; this
                // is where the two totals printed below drift apart.
                if (state == NodeState::kDeactivated)
                    ++nodes_with_reactions;
                if (state != NodeState::kReacting)
                    continue;
                double suggestion = 0.0;
                int nok = 0;
                int nbad = 0;
                // Part 0 of 1 covers the whole time step in one integration.
                Biodegradation(&work[static_cast<std::size_t>(node) * block], node, relative_error,
                               min_timestep, &suggestion, &nok, &nbad, 0, 1);
                if (suggestion < smallest)
                {
                    smallest = suggestion;
                    limiting_node = node;
                    limiting_nok = nok;
                    limiting_nbad = nbad;
                }
                ++executed;
                ++nodes_with_reactions;
                ++nodes_with_reactions_calculated;
                // Accepted plus shortened steps measure the work at the node; nodes that were
                // skipped keep the 0 from the reset above.
                if (sort_nodes)
                    node_step_counts[static_cast<std::size_t>(node)] = nok + nbad;
            }

            // The node values each component goes back to, found once.
            std::vector<double*> targets(static_cast<std::size_t>(n), nullptr);
            // A component without a transport process has slot -1; its target stays null and its
            // result is not written back.
            for (int i = 0; i < n; ++i)
                if (const int slot = node_value_slots[static_cast<std::size_t>(i)]; slot >= 0)
                    targets[static_cast<std::size_t>(i)] =
                        component_registry.at(i)->getOwnerProcess()->NodeValueArray(slot);
            for (long node = 0; node < N; ++node)
            {
                if (StateOf(*this, node) != NodeState::kReacting)
                    continue;
                const double* C = &work[static_cast<std::size_t>(node) * block];
                for (int i = 0; i < n; ++i)
                {
                    double* target = targets[static_cast<std::size_t>(i)];
                    if (target == nullptr)
                        continue;
                    double value = C[i + 1];
                    // The floor applies to biomass alone; other components go back as integrated.
                    if (is_a_bacterium[static_cast<std::size_t>(i)] &&
                        value < min_bacteria_concentration)
                        value = min_bacteria_concentration;
                    target[node] = value;
                }
            }
            std::cout << "    Kinetic reactions executed at " << executed << " of " << N
                      << " nodes."
                      << "\n"
                      << "    Total no of nodes with reactions so far:            "
                      << nodes_with_reactions << "\n"
                      << "    Total no of nodes with reactions calculated so far: "
                      << nodes_with_reactions_calculated << "\n";
        }
        // Sorts by the counts just gathered, for the node loop of the next call.
        if (sort_nodes)
            SortNodes(node_step_counts.data(), node_order.data(), static_cast<int>(N));
        if (deactivation_active && deactivation_mode == 2)
            ResetDeactivatedNodes(N);

        // This must come before usedt is overwritten. If no node was integrated, smallest is still
        // 1e30, nothing is printed and usedt becomes the full time step.
        if (usedt > smallest)
            std::cout << "\n"
                      << "Kinetics in node " << limiting_node
                      << " limit integration step - nok: " << limiting_nok
                      << " nbad: " << limiting_nbad << "\n";
        // The upper limit is applied last, so the time step wins over the minimum: a suggestion of
        // 5 with a minimum of 10 and a time step of 8 gives 10, then 8.
        smallest = std::max(smallest, min_timestep);
        usedt = std::min(smallest, dt);
    }
    if (debug_output)
        debug_file.Close();
    if (deactivation_active && deactivated_nodes_output == 1)
        WriteDeactivatedNodesTec();
}

// Loads the node's concentrations into C[1] to C[n], integrates them in place and derives a first
// step for the next call. The caller owns C, which needs n + 1 entries. With part and parts the
// time step can be cut into equal pieces that are integrated one by one.
void CKinReactData::Biodegradation(double* C, long node, double eps, double hmin,
                                   double* suggestion, int* nok, int* nbad, int part, int parts)
{
    const double dt = FirstRecordStepSize();
    const double t = current_time;
    const int n = ComponentCount();
    const HeldKineticValues held(*this, node);

    double compared = 0.0;
    for (int i = 0; i < n; ++i)
    {
        C[i + 1] = KineticNodeConcentration(i, node);
        if (min_concentration_mode <= 0)
            continue;
        // Mode 1 compares the magnitude, mode 2 the signed value. With a minimum of 1e-6, a
        // concentration of -1e-3 is kept in mode 1 and replaced in mode 2.
        if (min_concentration_mode == 1)
            compared = std::fabs(C[i + 1]);
        else if (min_concentration_mode == 2)
            compared = C[i + 1];
        if (min_concentration > compared)
            C[i + 1] = replacement_concentration;
    }
    // Writes one line for the node, preceded by the header if this is the first line since the
    // file was opened. It is called before and after the integration, so a node has a pair of
    // lines; each is flushed and is in the file even if the run stops in the solver.
    const auto debug_line = [&](const auto&... tail)
    {
        if (!debug_output)
            return;
        if (!debug_header_written)
        {
            debug_file << "node timestep ";
            for (int i = 0; i < n; ++i)
                debug_file << ValueName(i) << " ";
            debug_file << " SATURATION1 "
                       << "usedt nok nbad"
                       << "\n";
            debug_header_written = true;
        }
        debug_file << node << " " << current_time_step << " ";
        for (int i = 0; i < n; ++i)
            debug_file << C[i + 1] << " ";
        debug_file << KinReactPhaseSaturation(node, 1, 1) << " ";
        ((debug_file << tail), ...);
        debug_file << "\n" << std::flush;
    };
    debug_line(usedt, " - -");
    if (!kinblob_registry.empty())
        PrepareNaplMassTransfer(node, C);

    // For a time of 50 and a step of 10 in 2 parts, part 0 runs from 40 to 45 and part 1 from 45
    // to 50. The start of the step is held at 0 when the step is longer than the time reached.
    const double t_start = part * dt / parts + std::max(t - dt, 0.0);
    const double t_end = t - (parts - part - 1) * dt / parts;
    double last = 0.0;
    bool integrated = true;
    // The Euler step leaves last at 0 and reports one good step, so the suggestion below becomes
    // 1.5 times usedt.
    if (solver_type == 0)
    {
        KinReactEulerStep(C, n, t_end - t_start, node);
        *nok = 1;
        *nbad = 0;
    }
    else
    {
        const ReactionJacobianInstalled jacobian;
        // The lambda works on C itself, so whatever a rung below does to C is what its attempt
        // starts from.
        const auto integrate = [&](double accuracy, double first_step)
        {
            return odeint(C, n, t_start, t_end, accuracy, first_step, hmin, &last, nok, nbad,
                          KinReactDerivs, stifbs, rkqs, node, solver_type);
        };
        integrated = integrate(eps, usedt);
        // From here on each rung is tried only if all attempts before it failed; the first success
        // skips the rest.
        if (!integrated)
        {
            trx::Warning(
                "Warning in CKinReactData::Biodegradation: Odeint did not converge at "
                "node ",
                node, ".", "\n");
            std::cout << "   -Trying increased relative error " << 10.0 * eps << "\n";
            integrated = integrate(10.0 * eps, usedt);
        }
        if (!integrated)
        {
            std::cout << "  -Trying perturbation of initial time step usedt"
                      << "\n";
            integrated = integrate(eps, 0.99 * usedt);
        }
        std::vector<double> kept;
        if (!integrated)
        {
            std::cout << "   -Trying conversion of C vector from double to float."
                      << "\n";
            // The values are kept in full precision because the next rung starts from them and not
            // from the rounded ones. That rung can be reached only through this one, so kept is
            // filled by then.
            kept.assign(C + 1, C + 1 + n);
            for (int i = 1; i <= n; ++i)
                C[i] = static_cast<double>(static_cast<float>(C[i]));
            integrated = integrate(eps, usedt);
        }
        if (!integrated)
        {
            std::cout << "   -Trying perturbation of concentration vector by 1 per mil"
                      << "\n";
            for (int i = 1; i <= n; ++i)
                C[i] = kept[static_cast<std::size_t>(i) - 1] * kPerturbation;
            integrated = integrate(eps, usedt);
            // Undoes the scaling on the result, whether or not the attempt converged.
            for (int i = 1; i <= n; ++i)
                C[i] /= kPerturbation;
        }
        if (!integrated)
        {
            std::cout << "   -Trying increased relative error " << 100.0 * eps << "\n";
            integrated = integrate(100.0 * eps, usedt);
        }
        if (!integrated)
            trx::Warning("  ODE integration finally failed. Skipping this node.", "\n");
    }

    // A failed integration, or one without steps, counts as fully shortened; this also avoids
    // dividing by zero.
    const double shortened =
        integrated && *nok + *nbad > 0 ? static_cast<double>(*nbad) / (*nok + *nbad) : 1.0;
    // With usedt at 2, a last step of 3 suggests 4 and a last step of 1 suggests 3.
    if (integrated && shortened < kFewShortenedSteps)
        *suggestion = last > usedt ? std::max(last, 2.0 * usedt) : 1.5 * usedt;
    else
    {
        // Example: 5 good and 1 shortened step give 1.1 usedt, 10 and 4 give 1.01 usedt, 4 and 3
        // give a fifth of usedt. The result is not allowed below the last step the integrator
        // reported.
        double p = usedt / 5.0;
        if (*nbad == 1)
            p = 1.1 * usedt;
        else if (*nok > 2 * *nbad)
            p = 1.01 * usedt;
        *suggestion = std::max(p, last);
    }
    debug_line(last, " ", *nok, " ", *nbad);
    if (!kinblob_registry.empty())
        UpdateBlobInterfacialAreas(node, C);
}

void CKinReactData::SortNodes(const int* counts, int* order, int n)
{
    // Refilling the order first makes the result independent of the previous sorting, and the
    // stable sort keeps equal counts in node order: counts 5, 0, 5, 2 give the order 1, 3, 0, 2.
    std::iota(order, order + n, 0);
    std::stable_sort(order, order + n, [counts](int a, int b) { return counts[a] < counts[b]; });
}
