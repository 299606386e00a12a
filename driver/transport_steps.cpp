// Step functions of slots 8 to 12: heat transport, the velocity
// reconstruction of a FLUID_MOMENTUM process, the particle step, mass
// transport with the chemistry of the step and the deformation step.

#include <string>

#include "base/clock_times.h"
#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "chemistry/chemapp_coupling.h"
#include "chemistry/phreeqc_coupling.h"
#include "chemistry/reaction_interface.h"
#include "control/time_discretization.h"
#include "driver/simulation.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "particles/fluid_momentum.h"
#include "particles/random_walk.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// Result of a step function that has no solve result to give, either because its process was not
// selected or because it solves no equation system of its own.
constexpr double kNotRun = 1.0e8;
// Relative-permeability model whose negative concentrations are cleared.
constexpr int kNegativeConcentrationCleanupModel = 10;

// Books the time since the last start under the category and starts the next section at once, so
// consecutive sections follow each other without a gap. Without a clock nothing is measured.
void StopAndRestartClock(const char* category)
{
    if (clocktimes_registry.empty())
        return;
    clocktimes_registry.front()->Stop(category);
    clocktimes_registry.front()->Start();
}

// Under relative-permeability model 10 of the first medium: concentration
// 0 at every linear node where both the concentration and the pressure are
// negative. A process without CONCENTRATION1, or a model without PRESSURE1,
// has nothing to clear.
void ClearNegativeConcentrations(CQVProcess& transport)
{
    if (medium_registry.empty() ||
        medium_registry.front()->permeability_saturation_model[0] !=
            kNegativeConcentrationCleanupModel ||
        !transport.mesh)
        return;
    const int concentration = transport.FindNodeValueSlot("CONCENTRATION1", false);
    const CQVProcess* flow = PCSFindByVariableName("PRESSURE1");
    if (concentration == kNoValueSlot || !flow)
        return;
    const int pressure = flow->FindNodeValueSlot("PRESSURE1", false);
    if (pressure == kNoValueSlot)
        return;
    // The same node number reads both processes, so the flow has to be numbered like the mesh of
    // the transport process. A concentration of -0.01 becomes 0 at a pressure of -500 but stays as
    // it is at +500.
    const long nodes = static_cast<long>(transport.mesh->GetNodeCount(false));
    for (long node = 0; node < nodes; ++node)
        if (transport.NodeValueAt(node, concentration) < 0.0 &&
            flow->NodeValueAt(node, pressure) < 0.0)
            transport.SetNodeValueAt(node, concentration, 0.0);
}

bool WritesComponentMass(const CQVProcess& transport)
{
    // A component index without an entry in the registry counts as not writing its mass.
    const auto it = component_registry.find(transport.component_index);
    return it != component_registry.end() && it->second->output_mass;
}
}  // namespace

double CSimulation::RunHeatTransport()
{
    CQVProcess& p = *process_slots[8];
    if (!p.selected)
        return kNotRun;
    // Only the first reaction interface is asked for the mapping. The two calls enclose the solve
    // as a pair, false before and true after, and the early return above skips both.
    REACTINT* heatpump = !reactint_registry.empty() && reactint_registry.front()->heatpump_mapping
                             ? reactint_registry.front()
                             : nullptr;
    if (heatpump)
        heatpump->MapHeatpump2DHTo2DV(false);
    const double result = services_->SolveNonLinear(p, loop_process_number, true);
    if (heatpump)
        heatpump->MapHeatpump2DHTo2DV(true);
    return result;
}

// Transport and chemistry run one after the other: first every component is moved, then the
// reactions work on the moved concentrations. The value returned is that of the last mobile
// component; with none it stays kNotRun.
double CSimulation::RunMassTransport()
{
    // The flag of slot 11 decides for all transport processes together.
    if (!process_slots[11]->selected)
        return kNotRun;
    double result = kNotRun;
    for (CQVProcess* p : transport_processes)
    {
        ClearNegativeConcentrations(*p);
        // An immobile component is not solved, but its mass can still be written below because
        // reactions may change it.
        if (CPGetMobile(p->component_index) > 0)
            result = services_->SolveNonLinear(*p, loop_process_number, true);
        if (WritesComponentMass(*p))
            WriteComponentMassCSV(flow_processes, *p);
    }
    // Prepares the reactions once all components have been moved; its counterpart,
    // ReactionPostProcessing, follows in FinishTimeStep only when the step is accepted.
    if (!reactint_registry.empty())
        reactint_registry.front()->ReactionPreProcessing();
    if (!kinreactdata_registry.empty())
    {
        StopAndRestartClock("Transport");
        // With mineral kinetics ChemApp runs twice in the step: here before the kinetic reactions,
        // and again after them with a first argument of 1.
        if (!react_cap_registry.empty() && AnyMineralKineticReactions())
            react_cap_registry.front()->ExecuteReactionsChemApp(-1, -1);
        kinreactdata_registry.front()->ExecuteKineticReactions();
        StopAndRestartClock("KinReactions");
    }
    if (!phreeqc_registry.empty() && phreeqc_registry.front()->pqc_valid)
        phreeqc_registry.front()->ExecuteReactionsPHREEQCNew();
    if (!react_cap_registry.empty())
        react_cap_registry.front()->ExecuteReactionsChemApp(1, -1);
    // The clock is stopped without a new start, so the time after this function is not booked as
    // chemistry.
    if (!clocktimes_registry.empty())
        clocktimes_registry.front()->Stop("EquiReact");
    return result;
}

double CSimulation::RunDeformation()
{
    CQVProcess& p = *process_slots[kDeformationSlot];
    const double result = services_->SolveDeformationStep(p, loop_process_number);
    // The integer division keeps codes 40 to 49, for example 42 / 10 = 4. Dynamic processes and
    // rejected steps get no velocities, since a rejected field is about to be taken back.
    if (p.IsDynamic() || p.type_code / 10 != 4 || !p.accepted)
        return result;
    // This flag is what makes FinishTimeStep average the node velocities of the process.
    p.velocities_computed = true;
    services_->CalcGaussPointVelocities(p);
    if (p.type_code == 42)
        services_->UpdateSaturationVariables(p, false);
    return result;
}

double CSimulation::RunFluidMomentum()
{
    CQVProcess& momentum = *process_slots[9];
    if (!momentum.selected)
        return kNotRun;
    CFluidMomentum* reconstruction = FluidMomentumObject();
    if (reconstruction == nullptr)
        trx::FatalError("Error: the FLUID_MOMENTUM process has no velocity reconstruction\n");
    // The reconstruction is no equation solve, so the function ends with kNotRun even after it has
    // run.
    reconstruction->Execute(loop_process_number);
    // A steady field is reconstructed in the first two steps; then it and
    // the flow it comes from stay as they are.
    if (momentum.numerics_type == "STEADY" && current_time_step > 1)
    {
        // The step number is raised before the coupling loop, so step 1 leaves everything running
        // and step 2 switches it off. If that attempt is rejected, RejectTimeStep selects the
        // flagged processes again.
        momentum.selected = false;
        for (const char* flow : {"RICHARDS_FLOW", "LIQUID_FLOW", "GROUNDWATER_FLOW"})
            if (CQVProcess* p = PCSFindByTypeName(flow))
                p->selected = false;
    }
    return kNotRun;
}

double CSimulation::RunRandomWalk()
{
    constexpr int kDefaultSubsteps = 10;
    CQVProcess& walk = *process_slots[10];
    if (!walk.selected)
        return kNotRun;
    RandomWalk* tracker = RWPTTracker();
    if (tracker == nullptr)
        trx::FatalError("Error: the RANDOM_WALK process moves particles on the mesh of the flow; "
                        "the model has no such mesh\n");
    // The particles move within the step, while FinishTimeStep averages only after it, so the node
    // velocities of the flow are brought up to date here first.
    if (tracker->flowProcess != nullptr && tracker->flowProcess->velocities_computed)
        services_->AverageNodalVelocities(*tracker->flowProcess);
    if (walk.time_type == "PURERWPT")
    {
        tracker->velocitySource = 1;
        tracker->ReadNodalVelocityFile(model_base_name);
    }
    tracker->SelectMode(walk.numerics_type);
    // The index is built at the first step that needs it and kept for later steps by the flag.
    if (tracker->velocitySource == 2 && tracker->fdmBuilt == 0)
    {
        tracker->BuildFDMIndex();
        tracker->fdmBuilt = 1;
    }
    // A negative count means that none was given and becomes 10; zero is passed on unchanged.
    if (rwpt_substeps < 0)
        rwpt_substeps = kDefaultSubsteps;
    tracker->AdvanceInSubSteps(current_dt, rwpt_substeps);
    // Lets the time loop write its outputs for this step too.
    output_enabled = true;
    tracker->WriteOutput(current_time, current_time_step);
    return 0.0;
}
