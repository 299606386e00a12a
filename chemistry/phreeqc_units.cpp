#include "chemistry/phreeqc_units.h"

#include "chemistry/reaction_interface.h"
#include "materials/component_properties.h"

PhreeqcUnitFactors PhreeqcFactorsAt(long node)
{
    PhreeqcUnitFactors factors;
    REACTINT* interface = reactint_registry.empty() ? nullptr : reactint_registry.front();
    if (interface == nullptr || !interface->mol_per_volume)
        return factors;
    factors.converting = true;
    interface->GetConversionFactors(node, factors.liquid, factors.solid, true);
    return factors;
}

int ComponentTransportPhase(const std::string& name)
{
    const auto number = component_name_index.find(name);
    if (number == component_name_index.end())
        return -1;
    const auto component = component_registry.find(number->second);
    return component == component_registry.end() || component->second == nullptr
               ? -1
               : component->second->transport_phase;
}
