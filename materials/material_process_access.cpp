#include "materials/material_process_access.h"

#include "control/numerics.h"
#include "fem/element_std.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace material_access
{
namespace
{
constexpr const char* kWhere = "material properties";
}  // namespace

bool HeatProcessRead()
{
    return has_heat_process;
}

bool FirstProcessIsTNEQ()
{
    return !process_registry.empty() && process_registry.front()->getType() == ProcessType::TNEQ;
}

CQVProcess* ProcessOfType(ProcessType type)
{
    return PCSFindByType(type);
}

CQVProcess* ProcessOfVariable(const std::string& name)
{
    return PCSFindByVariableName(name);
}

std::string ProcessTypeName(const CQVProcess* process)
{
    return process->TypeName();
}

int OldLevelSlot(const CQVProcess* process, const std::string& name)
{
    return process->RequireNodeValueSlot(name, false, kWhere);
}

int NewLevelSlot(const CQVProcess* process, const std::string& name)
{
    return process->RequireNodeValueSlot(name, true, kWhere);
}

double NodeValue(const CQVProcess* process, long node, int slot)
{
    return process->NodeValueAt(node, slot);
}

int PrimaryVariableCount(const CQVProcess* process)
{
    return process->primary_variable_count;
}

std::string PrimaryVariableName(const CQVProcess* process, int i)
{
    if (i < 0 || i >= process->primary_variable_count)
        return std::string();
    return process->primary_variable_names[i];
}

int PhaseTransitionModel(const CQVProcess* process)
{
    return process->phase_transition_model;
}

bool ComponentGasData(int component, double& molar_mass, int& substance)
{
    const auto found = component_registry.find(component);
    if (found == component_registry.end() || !found->second)
        return false;
    molar_mass = found->second->molar_weight;
    substance = found->second->fluid_id;
    return true;
}

double SaturationAtCapillaryPressure(CMediumProperties* medium, double pc)
{
    return medium->SaturationCapillaryPressureFunction(pc);
}

bool VariableCache::StillValid(const List& list) const
{
    if (list.registry_size != process_registry.size() || list.name_count != list.names->size())
        return false;
    for (std::size_t i = 0; i < list.variables.size(); ++i)
    {
        const Variable& v = list.variables[i];
        if (process_registry[v.position] != v.process ||
            static_cast<std::size_t>(v.old_slot) >= v.process->node_value_names.size() ||
            v.process->node_value_names[v.old_slot] != (*list.names)[i])
            return false;
    }
    return true;
}

const std::vector<VariableCache::Variable>& VariableCache::Resolve(
    const std::vector<std::string>& names)
{
    List* list = nullptr;
    for (int k = 0; k < used_ && !list; ++k)
        if (lists_[k].names == &names)
            list = &lists_[k];
    if (list && StillValid(*list))
        return list->variables;
    if (!list)
    {
        const int k = used_ < kCachedLists ? used_++ : next_++ % kCachedLists;
        list = &lists_[k];
    }
    list->names = &names;
    list->name_count = names.size();
    list->registry_size = process_registry.size();
    list->variables.clear();
    for (const std::string& name : names)
    {
        const CQVProcess* process = PCSFindByVariableName(name);
        if (!process)
            break;
        std::size_t position = 0;
        while (process_registry[position] != process)
            ++position;
        list->variables.push_back(
            {process, position, OldLevelSlot(process, name), NewLevelSlot(process, name)});
    }
    return list->variables;
}

int FetchElementVariables(FiniteElement::CFiniteElementStd* element,
                          const std::vector<std::string>& names, VariableCache& cache,
                          ElementFetch kind, double* weighted, double* old_level,
                          double* new_level, int capacity)
{
    const CQVProcess* owner = element->process;
    const double theta =
        owner && owner->numerics ? owner->numerics->linear_time_weighting : 1.0;
    int i = 0;
    for (const VariableCache::Variable& v : cache.Resolve(names))
    {
        if (i == capacity)
            break;
        if (kind == ElementFetch::kGaussPointOld)
        {
            weighted[i++] = element->InterpolateProcessVariable(v.old_slot, v.process, 1);
            continue;
        }
        if (kind == ElementFetch::kGaussPointWeighted)
        {
            old_level[i] = element->InterpolateProcessVariable(v.old_slot, v.process, 1);
            new_level[i] = element->InterpolateProcessVariable(v.new_slot, v.process, 1);
        }
        else
        {
            old_level[i] = element->AverageNodeValues(v.old_slot, v.process);
            new_level[i] = element->AverageNodeValues(v.new_slot, v.process);
        }
        weighted[i] = (1.0 - theta) * old_level[i] + theta * new_level[i];
        ++i;
    }
    return i;
}

double InterpolateAtElementPoint(FiniteElement::CFiniteElementStd* element,
                                 const CQVProcess* process, int slot)
{
    return element->InterpolateNodeVariable(process, slot);
}
}  // namespace material_access
