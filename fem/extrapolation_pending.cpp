// Placeholders for the Gauss-to-node extrapolations that the derived node
// values of a process call: each ends the run with a message until the
// element's own extrapolation replaces it. The unit that defines one of them
// removes it from this file.

#include "base/fatal_error.h"
#include "fem/element_std.h"

namespace FiniteElement
{
namespace
{
[[noreturn]] void NotAvailable(const char* member)
{
    trx::FatalError("Error: ", member, " is not available in this build\n");
}
}  // namespace

void CFiniteElementStd::ExtrapolateVelocity(CQVProcess*, int)
{
    NotAvailable("CFiniteElementStd::ExtrapolateVelocity");
}

void CFiniteElementStd::ExtrapolatePermeabilityPorosity()
{
    NotAvailable("CFiniteElementStd::ExtrapolatePermeabilityPorosity");
}
}  // namespace FiniteElement
