/*
 * Finds processes in process_registry and runs a few small services over it. The lookups by type
 * or variable hand a test to one linear search, and the variants taking a type name convert it and
 * call the variant taking a type. Two lookups go by position instead: the two-phase partner from
 * process_index, the flow process from flow_process_index, so both numbers must agree with the
 * places in the registry. The element mean combines these lookups with one process's mesh and the
 * node values of the same or a partner process.
 */
#include "process/process_lookup.h"

#include <iostream>

#include "base/fatal_error.h"
#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"

namespace
{
// Dereferences each entry it visits, so the registry must not contain null pointers.
template <typename Match>
CQVProcess* FindFirst(Match match)
{
    for (CQVProcess* p : process_registry)
        if (match(*p))
            return p;
    return nullptr;
}

bool FirstPrimaryIs(const CQVProcess& p, const std::string& variable_name)
{
    // The count is tested first, so element 0 is not touched for a process without primary
    // variables.
    return p.primary_variable_count > 0 && p.primary_variable_names[0] == variable_name;
}

bool HasNodeVariable(const CQVProcess& p, const std::string& name)
{
    for (int i = 0; i < p.primary_variable_count; ++i)
        if (p.primary_variable_names[i] == name)
            return true;
    for (int i = 0; i < p.secondary_variable_count; ++i)
        if (p.secondary_variable_names[i] == name)
            return true;
    return false;
}

// Names the caller both for RequireNodeValueSlot and in the message about a missing element.
constexpr const char* kMeanOfFlowNodeValue = "PCSElementMeanOfFlowNodeValue";
}  // namespace

CQVProcess* PCSFindByTypeName(const std::string& type_name)
{
    return PCSFindByType(convertProcessType(type_name));
}

CQVProcess* PCSFindByType(ProcessType type)
{
    // An unknown type name arrives here as INVALID_PROCESS and gets null without a search.
    if (type == ProcessType::INVALID_PROCESS)
        return nullptr;
    return FindFirst([type](const CQVProcess& p) { return p.getType() == type; });
}

std::vector<ProcessType> PCSGetTypes()
{
    std::vector<ProcessType> types;
    types.reserve(process_registry.size());
    for (const CQVProcess* p : process_registry)
        types.push_back(p->getType());
    return types;
}

CQVProcess* PCSFindByTypeNameAndVariable(const std::string& type_name,
                                         const std::string& variable_name)
{
    return PCSFindByTypeAndVariable(convertProcessType(type_name), variable_name);
}

CQVProcess* PCSFindByTypeAndVariable(ProcessType type, const std::string& variable_name)
{
    if (type == ProcessType::INVALID_PROCESS)
        return nullptr;
    return FindFirst([&](const CQVProcess& p)
                     { return p.getType() == type && FirstPrimaryIs(p, variable_name); });
}

CQVProcess* PCSFindByVariableName(const std::string& variable_name)
{
    return FindFirst([&](const CQVProcess& p) { return HasNodeVariable(p, variable_name); });
}

CQVProcess* PCSTwoPhasePartner(const CQVProcess& first)
{
    // The two processes of a pair must stand side by side in the registry. At position 3, process
    // number 0 leads to position 4 and number 1 to position 2; another number leaves -1 and gives
    // null.
    const int position = first.process_index;
    int partner = -1;
    if (first.process_number == 0)
        partner = position + 1;
    else if (first.process_number == 1)
        partner = position - 1;
    if (partner < 0 || partner >= static_cast<int>(process_registry.size()))
        return nullptr;
    return process_registry[static_cast<std::size_t>(partner)];
}

CQVProcess* PCSGetFlowProcess()
{
    if (flow_process_index < 0 || flow_process_index >= static_cast<int>(process_registry.size()))
        return nullptr;
    return process_registry[static_cast<std::size_t>(flow_process_index)];
}

void PCSSetFlowTypeCode()
{
    const CQVProcess* flow = PCSGetFlowProcess();
    if (flow == nullptr)
        return;
    for (CQVProcess* p : process_registry)
        p->flow_type_code = flow->type_code;
}

double PCSElementMeanOfFlowNodeValue(long element, int flow_type_code,
                                     const std::string& variable_name, int level_offset)
{
    const CQVProcess* values = nullptr;    // the process whose node values are averaged
    const CQVProcess* geometry = nullptr;  // the process whose mesh holds the element
    switch (flow_type_code)
    {
        case 12:
            // The element is taken from the mesh of the first TWO_PHASE_FLOW process, the values
            // from its partner, so the node indices of that mesh must be valid for the partner's
            // values too.
            geometry = PCSFindByType(ProcessType::TWO_PHASE_FLOW);
            values = geometry != nullptr ? PCSTwoPhasePartner(*geometry) : nullptr;
            break;
        case 22:
            values = geometry = PCSFindByType(ProcessType::RICHARDS_FLOW);
            break;
        case 1212:
            values = geometry = PCSFindByType(ProcessType::MULTI_PHASE_FLOW);
            break;
        case 1313:
            values = geometry = PCSFindByType(ProcessType::PS_GLOBAL);
            level_offset = 0;  // one saturation slot in PS_GLOBAL
            break;
        default:
            break;
    }
    // A known code ends here too when its process is not registered, and so does code 12 without a
    // partner.
    if (values == nullptr)
        return 1.0;
    const int slot =
        values->RequireNodeValueSlot(variable_name, false, kMeanOfFlowNodeValue) + level_offset;
    const CFEMesh* mesh = geometry->mesh;
    // `geometry` cannot be null here, because every case that sets `values` has set `geometry` as
    // well.
    if (mesh == nullptr || element < 0 || element >= static_cast<long>(mesh->elements.size()))
        trx::FatalError("Error: ", kMeanOfFlowNodeValue, ": the ", geometry->TypeName(),
                        " process has no element ", element, "\n");
    const MeshLib::CElem& e = *mesh->elements[static_cast<std::size_t>(element)];
    double sum = 0.0;
    for (int k = 0; k < e.node_count; ++k)
        sum += values->NodeValueAt(e.node_indices[k], slot);
    // Plain mean with equal weights, so nodes with 0.2, 0.4 and 0.6 give 0.4. The element needs at
    // least one node.
    return sum / e.node_count;
}

bool PCSTestMMPGroups()
{
    if (process_registry.empty())
        return false;
    for (std::size_t i = 0; i < process_registry.size(); ++i)
        MSHTestMMPGroups();
    return true;
}

int GetQVProcessDensityFlow()
{
    static bool first_call = true;
    if (first_call)
    {
        std::cout << "GetQVProcessDensityFlow - to be removed\n";
        first_call = false;
    }
    return 0;
}

CQVProcess* GetQVProcessProcessingAndActivation(const std::string&)
{
    std::cout << "GetQVProcessProcessingAndActivation - to be removed\n";
    return nullptr;
}

void PCSSetTimeControlBackups()
{
    // Flags are only set here, not cleared, so a process named by several time records is simply
    // marked again.
    for (const CTimeDiscretization* tim : time_registry)
        for (const std::string& type_name : tim->backup_process_types)
            if (CQVProcess* process = PCSFindByTypeName(type_name))
                process->time_control_backup = true;
}
