#pragma once
// The node values of a component in the MASS_TRANSPORT process that carries
// it (its owner process), found once by the component's name: the slot
// before new_slot is the old time level.

class CQVProcess;

struct ComponentNodeValues
{
    CQVProcess* process = nullptr;  // null: the component has no transport process
    int new_slot = -1;

    explicit operator bool() const { return process != nullptr; }
    double New(long node) const;
    double Old(long node) const;
    void SetNew(long node, double value) const;
};

// The values of component number `component`; empty when the component does
// not exist or has no process with a variable of its name.
ComponentNodeValues ComponentValues(int component);
