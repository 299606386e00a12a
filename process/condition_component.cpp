#include "process/condition_component.h"

#include "materials/component_properties.h"

bool FindComponentProcess(const std::string& name, CQVProcess*& process)
{
    const auto number = component_name_index.find(name);
    if (number == component_name_index.end())
        return false;
    const auto component = component_registry.find(number->second);
    process = component != component_registry.end() && component->second != nullptr
                  ? component->second->getOwnerProcess()
                  : nullptr;
    return true;
}
