// Placeholders for the per-element operations of the scalar element that
// follow with their processes (multi-componential flow, TNEQ): each ends the
// run with a message until the element's own unit defines it. The unit that
// defines one removes it from this file.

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
void CFiniteElementStd::CalcGaussVelocities()
{
    NotAvailable("CFiniteElementStd::CalcGaussVelocities");
}

void CFiniteElementStd::UpdateReactiveSystem()
{
    NotAvailable("CFiniteElementStd::UpdateReactiveSystem");
}

void CFiniteElementStd::ExtrapolateReactionRate(CQVProcess*)
{
    NotAvailable("CFiniteElementStd::ExtrapolateReactionRate");
}
}  // namespace FiniteElement
