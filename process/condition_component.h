#pragma once
// The component lookup of the condition and source-term readers: a
// MASS_TRANSPORT condition names its component, and the condition belongs to
// the process of that component (its variable is CONCENTRATION1).

#include <string>

class CQVProcess;

// True when `name` is a registered component; `process` becomes the
// component's process (null when the component has none).
bool FindComponentProcess(const std::string& name, CQVProcess*& process);

// For the message about a component name that is not registered:
// `component "<name>" is none of the components "A", "B"` (registry order).
std::string ComponentNotFoundText(const std::string& name);
