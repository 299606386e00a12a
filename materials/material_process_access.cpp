/*
 * Reads named process variables through Model() and evaluates them for an element.
 * FetchElementVariables asks VariableCache::Resolve for processes and slots, then interpolates or
 * averages node values and blends the two time levels. Resolve reuses a kept list only while
 * StillValid confirms it, and otherwise rebuilds it with the two slot functions. The remaining
 * functions answer single questions about the first process, a component's gas data or a medium's
 * saturation.
 */
#include "materials/material_process_access.h"

#include "materials/component_properties.h"
#include "materials/medium_properties.h"

namespace material_access
{
namespace
{
constexpr const char* kWhere = "material properties";
}  // namespace

bool FirstProcessIsTNEQ()
{
    const ModelAccess& model = Model();
    return model.ProcessCount() > 0 && model.TypeOf(model.ProcessAt(0)) == ProcessType::TNEQ;
}

int OldLevelSlot(const CQVProcess* process, const std::string& name)
{
    return Model().RequireNodeValueSlot(process, name, false, kWhere);
}

int NewLevelSlot(const CQVProcess* process, const std::string& name)
{
    return Model().RequireNodeValueSlot(process, name, true, kWhere);
}

bool ComponentGasData(int component, double& molar_mass, int& substance)
{
    const auto found = component_registry.find(component);
    // An entry can exist and still hold null, so both cases return false and leave the two outputs
    // untouched.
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
    const ModelAccess& model = Model();
    // The size test must come first: with an unchanged registry size, each kept position is still
    // in range for ProcessAt below.
    if (list.registry_size != model.ProcessCount() || list.name_count != list.names->size())
        return false;
    for (std::size_t i = 0; i < list.variables.size(); ++i)
    {
        const Variable& v = list.variables[i];
        if (model.ProcessAt(v.position) != v.process)
            return false;
        const std::vector<std::string>& slots = model.NodeValueNames(v.process);
        // A negative slot turns into a huge unsigned value in the cast, so the size test rejects
        // it before the name is read.
        if (static_cast<std::size_t>(v.old_slot) >= slots.size() ||
            slots[static_cast<std::size_t>(v.old_slot)] != (*list.names)[i])
            return false;
    }
    return true;
}

// Lists are recognised by the address of `names`, not by content, so callers should pass a
// long-lived vector. The returned reference shows new content once its entry is rebuilt or
// replaced.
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
        // The first eight lists fill the entries in order; after that the ninth replaces entry 0,
        // the tenth entry 1, and so on in turn.
        const int k = used_ < kCachedLists ? used_++ : next_++ % kCachedLists;
        list = &lists_[k];
    }
    const ModelAccess& model = Model();
    list->names = &names;
    list->name_count = names.size();
    list->registry_size = model.ProcessCount();
    list->variables.clear();
    for (const std::string& name : names)
    {
        const CQVProcess* process = model.ProcessOfVariable(name);
        if (!process)
            break;
        std::size_t position = 0;
        while (model.ProcessAt(position) != process)
            ++position;
        list->variables.push_back(
            {process, position, OldLevelSlot(process, name), NewLevelSlot(process, name)});
    }
    return list->variables;
}

int FetchElementVariables(const Element* element, const std::vector<std::string>& names,
                          VariableCache& cache, ElementFetch kind, double* weighted,
                          double* old_level, double* new_level, int capacity)
{
    const ModelAccess& model = Model();
    const CQVProcess* owner = model.Process(element);
    // Without an owning process theta is 1, so the weighted value equals the new level.
    const double theta = owner ? model.TimeWeight(owner) : 1.0;
    int i = 0;
    for (const VariableCache::Variable& v : cache.Resolve(names))
    {
        if (i == capacity)
            break;
        if (kind == ElementFetch::kGaussPointOld)
        {
            weighted[i++] = model.Interpolate(element, v.process, v.old_slot);
            continue;
        }
        if (kind == ElementFetch::kGaussPointWeighted)
        {
            old_level[i] = model.Interpolate(element, v.process, v.old_slot);
            new_level[i] = model.Interpolate(element, v.process, v.new_slot);
        }
        else
        {
            old_level[i] = model.AverageNodeValues(element, v.process, v.old_slot);
            new_level[i] = model.AverageNodeValues(element, v.process, v.new_slot);
        }
        // With theta 0.25, old 8 and new 4 this gives 0.75 * 8 + 0.25 * 4 = 7.
        weighted[i] = (1.0 - theta) * old_level[i] + theta * new_level[i];
        ++i;
    }
    return i;
}
}  // namespace material_access
