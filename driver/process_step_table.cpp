// The process step table: which slot and step function each process type
// gets, the coupling partners and the process lists of the step functions.

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "control/numerics.h"
#include "driver/simulation.h"
#include "particles/random_walk.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
struct SlotOfType
{
    ProcessType type;
    int slot;
    CSimulation::StepFunction step;
};

// Slot 13 stays empty. A later process of a type takes its slot over.
constexpr SlotOfType kSlots[] = {
    {ProcessType::OVERLAND_FLOW, 0, &CSimulation::RunOverlandFlow},
    {ProcessType::GROUNDWATER_FLOW, 1, &CSimulation::RunGroundwaterFlow},
    {ProcessType::RICHARDS_FLOW, 2, &CSimulation::RunRichardsFlow},
    {ProcessType::TWO_PHASE_FLOW, 3, &CSimulation::RunTwoPhaseFlow},
    {ProcessType::PS_GLOBAL, 3, &CSimulation::RunPSGlobal},
    {ProcessType::MULTI_PHASE_FLOW, 4, &CSimulation::RunMultiPhaseFlow},
    {ProcessType::MULTI_COMPONENTIAL_FLOW, 5, &CSimulation::RunMultiComponentialFlow},
    {ProcessType::LIQUID_FLOW, 6, &CSimulation::RunLiquidFlow},
    {ProcessType::AIR_FLOW, 7, &CSimulation::RunAirFlow},
    {ProcessType::HEAT_TRANSPORT, 8, &CSimulation::RunHeatTransport},
    {ProcessType::FLUID_MOMENTUM, 9, &CSimulation::RunFluidMomentum},
    {ProcessType::RANDOM_WALK, 10, &CSimulation::RunRandomWalk},
    {ProcessType::MASS_TRANSPORT, 11, &CSimulation::RunMassTransport},
    {ProcessType::DEFORMATION, 12, &CSimulation::RunDeformation},
    {ProcessType::DEFORMATION_DYNAMIC, 12, &CSimulation::RunDeformation},
    {ProcessType::DEFORMATION_FLOW, 12, &CSimulation::RunDeformation},
    {ProcessType::DEFORMATION_H2, 12, &CSimulation::RunDeformation},
    {ProcessType::TNEQ, 14, &CSimulation::RunTNEQ},
};

constexpr const char* kNoProcessSpecified = "Error: no process is specified. \n";

// The simulators a process may name: the built-in one and the external ones.
constexpr const char* kSimulators[] = {"TARNIX", "ECLIPSE", "DUMUX"};

// The row of a type. A type without slot would never run (a process left
// out, or a coupling dropped): the run ends.
const SlotOfType& SlotRow(ProcessType type)
{
    for (const SlotOfType& row : kSlots)
        if (row.type == type)
            return row;
    trx::FatalError(kNoProcessSpecified);
}

// A simulator word that names none of them would leave the process unsolved.
void RequireKnownSimulator(const CQVProcess& p)
{
    for (const char* simulator : kSimulators)
        if (p.simulator == simulator)
            return;
    trx::FatalError("Error: the ", p.TypeName(), " process names $SIMULATOR ", p.simulator, " in ",
                    model_base_name, ".pcs; known are TARNIX, ECLIPSE and DUMUX\n");
}

// The partner a process's numerics name: the first process with the coupled
// variable, else the first process of the coupled process type.
CQVProcess* CouplingPartner(const CQVProcess& process)
{
    if (!process.numerics)
        return nullptr;
    if (CQVProcess* q = PCSFindByVariableName(process.numerics->coupled_pv_name))
        return q;
    return PCSFindByTypeName(process.numerics->coupled_pcs_type_name);
}
}  // namespace

void CSimulation::BuildProcessStepTable()
{
    process_slots.fill(nullptr);
    step_functions.fill(nullptr);
    coupling_partners.fill(-1);
    run_flags.fill(false);
    active_slots.clear();
    transport_processes.clear();
    two_phase_processes.clear();
    flow_processes.clear();

    for (CQVProcess* p : process_registry)
    {
        RequireKnownSimulator(*p);
        const SlotOfType& row = SlotRow(p->getType());
        process_slots[row.slot] = p;
        step_functions[row.slot] = row.step;
        if (p->getType() == ProcessType::RANDOM_WALK)
            WriteParticleVTK(0);
    }
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        CQVProcess* p = process_slots[slot];
        if (!p)
            continue;
        if (CQVProcess* q = CouplingPartner(*p))
        {
            q->is_partner = true;
            p->has_partner = true;
            coupling_partners[slot] = SlotRow(q->getType()).slot;
            q->coupled_from = p;
            p->coupled_to = q;
        }
        active_slots.push_back(slot);
    }
    for (CQVProcess* p : process_registry)
    {
        switch (p->getType())
        {
            case ProcessType::MASS_TRANSPORT:
                transport_processes.push_back(p);
                break;
            case ProcessType::TWO_PHASE_FLOW:
            case ProcessType::MULTI_PHASE_FLOW:
                two_phase_processes.push_back(p);
                break;
            case ProcessType::GROUNDWATER_FLOW:
            case ProcessType::LIQUID_FLOW:
                flow_processes.push_back(p);
                break;
            default:
                break;
        }
    }
}
