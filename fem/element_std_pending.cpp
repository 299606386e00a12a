// Placeholders for the per-element operations of the scalar element that the
// process step calls: each ends the run with a message until the element's
// own unit defines it. The unit that defines one removes it from this file.

#include "base/fatal_error.h"
#include "fem/element_std.h"

namespace
{
[[noreturn]] void NotAvailable(const char* member)
{
    trx::FatalError("Error: ", member, " is not available in this build\n");
}
}  // namespace

namespace FiniteElement
{
void CFiniteElementStd::AssembleElement()
{
    NotAvailable("CFiniteElementStd::AssembleElement");
}

void CFiniteElementStd::PrepareElementAssembly()
{
    NotAvailable("CFiniteElementStd::PrepareElementAssembly");
}

void CFiniteElementStd::CalcMultiphaseGaussVelocities()
{
    NotAvailable("CFiniteElementStd::CalcMultiphaseGaussVelocities");
}

void CFiniteElementStd::CalcGaussVelocities()
{
    NotAvailable("CFiniteElementStd::CalcGaussVelocities");
}

void CFiniteElementStd::UpdateReactiveSystem()
{
    NotAvailable("CFiniteElementStd::UpdateReactiveSystem");
}

void CFiniteElementStd::ElementAverageReactionValues(long)
{
    NotAvailable("CFiniteElementStd::ElementAverageReactionValues");
}

void CFiniteElementStd::ExtrapolateReactionRate(CQVProcess*)
{
    NotAvailable("CFiniteElementStd::ExtrapolateReactionRate");
}

void CFiniteElementStd::ExtrapolateSaturation()
{
    NotAvailable("CFiniteElementStd::ExtrapolateSaturation");
}
}  // namespace FiniteElement
