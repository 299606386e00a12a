/*
 * Resolves a component number to a process and slot, through which its node values are read and
 * written.
 */
#include "kinetics/component_node_values.h"

#include "materials/component_properties.h"
#include "process/process.h"

double ComponentNodeValues::New(long node) const
{
    return process->NodeValueAt(node, new_slot);
}

double ComponentNodeValues::Old(long node) const
{
    return process->NodeValueAt(node, new_slot - 1);
}

void ComponentNodeValues::SetNew(long node, double value) const
{
    process->SetNodeValueAt(node, new_slot, value);
}

ComponentNodeValues ComponentValues(int component)
{
    const auto found = component_registry.find(component);
    if (found == component_registry.end() || !found->second->getOwnerProcess())
        return {};
    CQVProcess* owner = found->second->getOwnerProcess();
    const int slot = owner->FindNodeValueSlot(found->second->name, false);
    if (slot < 0)
        return {};
    // FindNodeValueSlot gives the old level here: slot 4 becomes new_slot 5, and Old reads 5 - 1 =
    // 4.
    return {owner, slot + 1};
}
