#include "materials/material_process_access.h"

#include "control/numerics.h"
#include "fem/element_std.h"
#include "process/process.h"
#include "process/process_lookup.h"

// Until the component and medium registries land, their answers are those of
// a model without components and with saturated media.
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

bool ComponentMolarMass(int /*component*/, double& /*molar_mass*/)
{
    return false;
}

double SaturationAtCapillaryPressure(CMediumProperties* /*medium*/, double /*pc*/)
{
    return 1.0;
}

int FetchElementVariables(FiniteElement::CFiniteElementStd* element,
                          const std::vector<std::string>& names, ElementFetch kind,
                          double* weighted, double* old_level, double* new_level, int capacity)
{
    const CQVProcess* owner = element->process;
    const double theta =
        owner && owner->numerics ? owner->numerics->linear_time_weighting : 1.0;
    int i = 0;
    for (const std::string& name : names)
    {
        if (i == capacity)
            break;
        const CQVProcess* process = PCSFindByVariableName(name);
        if (!process)
            break;
        const int old_slot = OldLevelSlot(process, name);
        if (kind == ElementFetch::kGaussPointOld)
        {
            weighted[i++] = element->InterpolateProcessVariable(old_slot, process, 1);
            continue;
        }
        const int new_slot = NewLevelSlot(process, name);
        if (kind == ElementFetch::kGaussPointWeighted)
        {
            old_level[i] = element->InterpolateProcessVariable(old_slot, process, 1);
            new_level[i] = element->InterpolateProcessVariable(new_slot, process, 1);
        }
        else
        {
            old_level[i] = element->AverageNodeValues(old_slot, process);
            new_level[i] = element->AverageNodeValues(new_slot, process);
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
