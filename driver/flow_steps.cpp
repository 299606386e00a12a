// Step functions of the flow slots (0 to 7 and 14): the solve of the slot's
// process and what that kind of flow needs before the next process of the
// pass.

#include <algorithm>
#include <iostream>
#include <string>

#include "base/clock_times.h"
#include "base/fatal_error.h"
#include "base/key_wait.h"
#include "base/not_built.h"
#include "base/program_exit.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "coupling/dumux_coupling.h"
#include "driver/simulation.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/fluid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_node.h"
#include "process/process.h"

namespace
{
// What a step function returns when its process is switched off.
constexpr double kNotRun = 1.0e8;

// Internal type codes (CQVProcess::Config).
constexpr int kTwoPhaseFlowCode = 12;
constexpr int kOverlandFlowCode = 66;
// Phase-transition model CO2_H2O_NaCl and the fluid model it needs.
constexpr int kCO2PhaseTransition = 1;
constexpr int kCO2FluidModel = 18;

constexpr const char* kBuiltInSimulator = "TARNIX";

// An exact match, narrower than the coupling loop's test, which accepts any time type containing
// "STEADY".
bool IsSteady(const CQVProcess& p)
{
    return p.time_type == "STEADY";
}

// The coupling loop advances the count before it runs the slots. A process without a time record
// reads 0 and so never matches the tests for step 1.
int StepIndex(const CQVProcess& p)
{
    return p.time_record ? p.time_record->step_count : 0;
}

void StartClock()
{
    if (!clocktimes_registry.empty())
        clocktimes_registry.front()->Start();
}

void StopClock(const char* category)
{
    if (!clocktimes_registry.empty())
        clocktimes_registry.front()->Stop(category);
}

// The hand-off of a flow step to an external simulator.
[[noreturn]] void ExternalSimulatorNotBuilt(const CQVProcess& p)
{
    trx::NotBuiltYet("the " + p.simulator + " coupling (the " + p.TypeName() +
                     " process names $SIMULATOR " + p.simulator + ")");
}

// Both callers handle DUMUX before they ask, so there only ECLIPSE still gets a true answer.
bool IsExternalSimulator(const std::string& simulator)
{
    return simulator == "ECLIPSE" || simulator == "DUMUX";
}

constexpr const char* kDumuxSimulator = "DUMUX";

// The step of a process whose flow DuMux computes; the coupling is made at
// its first DuMux step (a MULTI_PHASE_FLOW coupling takes the name of the
// dissolved-CO2 process).
void RunDuMuxStep(CQVProcess& p, bool multiphase)
{
    // The coupling object stays with the process, so later steps reuse it and the process name is
    // handed over just once.
    if (!p.dumux_coupling)
    {
        p.dumux_coupling.reset(new CDumuxCoupling());
        if (multiphase)
            p.dumux_coupling->dissolved_co2_pcs_name = p.dissolved_co2_process_name;
    }
    p.dumux_coupling->RunDuMux(StepIndex(p), &p);
}

// Both fluids of the CO2-H2O-NaCl phase transition use density and
// viscosity model 18.
bool FluidModelsFitPhaseTransition()
{
    // A fluid that cannot be found counts as a misfit, the same as one with another model.
    for (const char* name : {"LIQUID", "GAS"})
    {
        const CFluidProperties* fluid = MFPGet(name);
        if (!fluid || fluid->density_model != kCO2FluidModel ||
            fluid->viscosity_model != kCO2FluidModel)
            return false;
    }
    return true;
}
}  // namespace

// Solves under the loop number set by RunSlot. Velocities are derived only from an accepted
// solution; after a rejected one this function leaves them as they were.
double CSimulation::SolveWithVelocities(CQVProcess& p)
{
    const double result = services_->SolveNonLinear(p, loop_process_number, true);
    if (p.accepted)
        services_->CalcGaussPointVelocities(p);
    return result;
}

// Refreshes values derived from a flow solution. It visits all registered processes, not just the
// one solved, so a step in one slot also updates two-phase and overland processes of other slots.
void CSimulation::UpdateAfterFlowStep()
{
    const bool napl_dissolution = AnyNAPLDissolutionReactions();
    for (CQVProcess* p : process_registry)
    {
        if (p->type_code == kTwoPhaseFlowCode)
            services_->UpdateTwoPhasePartner(*p, napl_dissolution);
        else if (p->type_code == kOverlandFlowCode)
            SetWaterDepthFromHead(*p);
    }
}

void CSimulation::SetWaterDepthFromHead(CQVProcess& process)
{
    if (!process.mesh)
        return;
    const char* where = "CSimulation::SetWaterDepthFromHead";
    // The head is read from the slot directly after the named one, so the two must stay adjacent.
    const int head = process.RequireNodeValueSlot("HEAD", false, where) + 1;
    const int depth = process.RequireNodeValueSlot("WDEPTH", false, where);
    const int coupling = process.RequireNodeValueSlot("COUPLING", false, where);
    // The smaller of the two sizes bounds the loop, so neither the node list nor the depth values
    // are overrun.
    const std::size_t count =
        std::min(process.mesh->nodes.size(), process.node_values[depth].size());
    for (std::size_t i = 0; i < count; ++i)
    {
        const long node = static_cast<long>(i);
        const double water_depth = process.NodeValueAt(node, head) - process.mesh->nodes[i]->z;
        process.SetNodeValueAt(node, depth, std::max(0.0, water_depth));
        process.SetNodeValueAt(node, coupling, process.NodeValueAt(node, coupling + 1));
    }
}

double CSimulation::RunOverlandFlow()
{
    CQVProcess& p = *process_slots[0];
    if (!p.selected)
        return kNotRun;
    const double result = services_->SolveNonLinear(p, loop_process_number, true);
    if (p.accepted)
        UpdateAfterFlowStep();
    return result;
}

// Solves groundwater flow and, if the step is accepted, refreshes the dependent values before the
// Gauss point velocities are calculated. The solve and these updates are timed together as "Flow".
double CSimulation::RunGroundwaterFlow()
{
    CQVProcess& p = *process_slots[1];
    if (!p.selected)
        return kNotRun;
    StartClock();
    const double result = services_->SolveNonLinear(p, loop_process_number, true);
    if (p.accepted)
    {
        UpdateAfterFlowStep();
        services_->CalcGaussPointVelocities(p);
        p.velocities_computed = true;
    }
    // A steady process is solved once. Deselecting it makes further passes of this step return at
    // the check above, and keeps its run flag off in later steps.
    if (IsSteady(p))
    {
        services_->CalcELEVelocities(p);
        p.selected = false;
    }
    StopClock("Flow");
    // Restarted at once, so that the time after the flow step is measured from here.
    StartClock();
    return result;
}

double CSimulation::RunRichardsFlow()
{
    CQVProcess& p = *process_slots[2];
    if (!p.selected)
        return 0.0;
    // The process's own mesh is the RICHARDS_FLOW mesh it was configured
    // on; the column mesh of a regional model cannot hide it.
    const auto solve = [&]
    {
        if (p.mesh && p.mesh->geo_name == "REGIONAL")
        {
            RunRegionalRichardsFlow(p, loop_process_number);
            return 0.0;
        }
        return services_->SolveNonLinear(p, loop_process_number, true);
    };
    // Slots 1 and 6 are groundwater and liquid flow; with either one filled, Richards flow runs as
    // part of a coupled model.
    if (process_slots[1] || process_slots[6])
    {
        // The copy has to come before the solve, and is made only if inner iterations can repeat
        // and there is a second process to couple with.
        if (process_registry.size() >= 2 && p.numerics && p.numerics->coupling_max_iterations > 1)
            services_->CopyCouplingNodeValues(p);
        const double result = solve();
        if (p.saturation_switch)
            services_->UpdateRichardsSaturations(p, 1, false);
        else
            services_->UpdateSaturationVariables(p, false);
        if (p.accepted)
            services_->CalcGaussPointVelocities(p);
        return result;
    }
    // Without a groundwater or liquid flow process, a rejected solve returns before saturations or
    // velocities are touched.
    const double result = solve();
    if (!p.accepted)
        return result;
    services_->UpdateSaturationVariables(p, false);
    services_->CalcGaussPointVelocities(p);
    return result;
}

// Solves the processes of the pair one after the other and stops at the first rejection. The value
// returned is that of the last solve made, or kNotRun when the pair is empty.
double CSimulation::RunTwoPhaseFlow()
{
    if (!process_slots[kTwoPhaseSlot]->selected)
        return kNotRun;
    double result = kNotRun;
    for (std::size_t i = 0; i < two_phase_processes.size(); ++i)
    {
        CQVProcess& p = *two_phase_processes[i];
        result = services_->SolveNonLinear(p, loop_process_number, true);
        // The coupling loop reads the slot's process: a step that either
        // process of the pair rejected is rejected for the pair.
        if (!p.accepted)
        {
            process_slots[kTwoPhaseSlot]->accepted = false;
            return result;
        }
        // Runs inside the loop, so values derived from the first process are refreshed before the
        // second is solved.
        UpdateAfterFlowStep();
        services_->CalcGaussPointVelocities(p);
        if (i == 0)
            services_->CalcELEVelocities(p);
    }
    return result;
}

double CSimulation::RunPSGlobal()
{
    CQVProcess& p = *process_slots[kTwoPhaseSlot];
    if (!p.selected)
        return kNotRun;
    const double result = SolveWithVelocities(p);
    // The file gets a line per call, not per time step. Step 1 starts again from the header, so
    // three passes there leave one line; three passes in step 2 add three.
    if (p.write_gas_mass)
        WriteGasMassCSV(p);
    return result;
}

// Runs one multiphase step with the simulator the process names. With the CO2 phase transition,
// fluid properties are prepared before the solve and, for the built-in simulator, brought up to
// date after it.
double CSimulation::RunMultiPhaseFlow()
{
    CQVProcess& p = *process_slots[kMultiPhaseSlot];
    if (!p.selected)
        return kNotRun;
    const bool phase_transition = p.phase_transition_model == kCO2PhaseTransition;
    if (phase_transition)
    {
        // The first step calculates density and viscosity ahead of the solve; later steps call the
        // phase transition with 1 here, and the call after the solve passes 0.
        if (StepIndex(p) == 1)
        {
            std::cout << " The Viscosity is not calculated yet!!!\n";
            services_->CalcDensityViscosityCO2H2ONaCl(p);
        }
        else
            services_->CO2PhaseTransition(p, 1);
    }
    // Stays kNotRun for a DuMux step and for a simulator name that matches no branch.
    double result = kNotRun;
    if (p.simulator == kBuiltInSimulator)
        result = SolveWithVelocities(p);
    else if (p.simulator == kDumuxSimulator)
        RunDuMuxStep(p, true);
    else if (IsExternalSimulator(p.simulator))
        ExternalSimulatorNotBuilt(p);
    if (phase_transition && p.simulator == kBuiltInSimulator)
    {
        // The fluid models are checked in step 1 only, after the first solve; a misfit ends the
        // run with exit code 1.
        if (StepIndex(p) == 1 && !FluidModelsFitPhaseTransition())
        {
            std::cout << "If the Phase_Transition_Model is used the density model and the "
                         "viscosity model should be 18!\n"
                      << "The run is terminated now ...\n";
            trx::WaitForKey();
            trx::ExitProgram(1);
        }
        services_->CalcDensityViscosityCO2H2ONaCl(p);
        services_->CO2PhaseTransition(p, 0);
    }
    if (IsSteady(p))
        p.selected = false;
    if (p.write_gas_mass)
        WriteGasMassCSV(p);
    return result;
}

double CSimulation::RunMultiComponentialFlow()
{
    CQVProcess& p = *process_slots[5];
    if (!p.selected)
        return kNotRun;
    return SolveWithVelocities(p);
}

// Dispatches on the simulator name. A DuMux step returns early, so the updates and the steady
// switch-off below apply to the built-in simulator alone. An unrecognised name returns 0 without
// solving.
double CSimulation::RunLiquidFlow()
{
    CQVProcess& p = *process_slots[6];
    if (!p.selected)
        return 0.0;
    if (p.simulator == kDumuxSimulator)
    {
        RunDuMuxStep(p, false);
        return 0.0;
    }
    if (IsExternalSimulator(p.simulator))
        ExternalSimulatorNotBuilt(p);
    if (p.simulator != kBuiltInSimulator)
        return 0.0;
    const double result = services_->SolveNonLinear(p, loop_process_number, true);
    UpdateAfterFlowStep();
    services_->CalcGaussPointVelocities(p);
    if (IsSteady(p))
        p.selected = false;
    return result;
}

// Solves air flow and calculates both kinds of velocities. Unlike groundwater flow, it leaves
// velocities_computed false, and clears it before the element velocities are calculated.
double CSimulation::RunAirFlow()
{
    CQVProcess& p = *process_slots[7];
    if (!p.selected)
        return kNotRun;
    const double result = services_->SolveNonLinear(p, loop_process_number, true);
    services_->CalcGaussPointVelocities(p);
    p.velocities_computed = false;
    services_->CalcELEVelocities(p);
    return result;
}

double CSimulation::RunTNEQ()
{
    CQVProcess& p = *process_slots[14];
    if (!p.selected)
        return kNotRun;
    return SolveWithVelocities(p);
}
