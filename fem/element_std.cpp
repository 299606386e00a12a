// The scalar-process element: binding to its process.

#include "fem/element_std.h"

#include "process/process.h"

namespace FiniteElement
{
CFiniteElementStd::CFiniteElementStd(CQVProcess* owner, int coordinate_system_code, int order)
    : CElement(coordinate_system_code, order), process(owner)
{
    if (process != nullptr)
        time_unit_factor = process->time_unit_factor;
}

CFiniteElementStd::~CFiniteElementStd() = default;
}  // namespace FiniteElement
