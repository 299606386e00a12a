/*
 * Resolves a component name in two steps, from name to number and from number to registered
 * component, and builds the message for a name that fails the first step.
 */
#include "process/condition_component.h"

#include "base/unknown_keywords.h"
#include "materials/component_properties.h"

bool FindComponentProcess(const std::string& name, CQVProcess*& process)
{
    const auto number = component_name_index.find(name);
    // An unknown name leaves `process` as the caller set it.
    if (number == component_name_index.end())
        return false;
    const auto component = component_registry.find(number->second);
    // An indexed name without a registered component still counts as found, with a null process.
    process = component != component_registry.end() && component->second != nullptr
                  ? component->second->getOwnerProcess()
                  : nullptr;
    return true;
}

std::string ComponentNotFoundText(const std::string& name)
{
    std::vector<std::string> names;
    for (const auto& [number, component] : component_registry)
        if (component != nullptr)
            names.push_back(component->name);
    return "component \"" + name + "\" is none of the components " + trx::QuotedList(names);
}
