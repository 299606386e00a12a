// Placeholder of the element right-hand-side assembly until the element
// systems define it; the unit that defines it deletes this file.

#include "base/fatal_error.h"
#include "fem/element_std.h"

namespace FiniteElement
{
void CFiniteElementStd::AssembleRHSVector()
{
    trx::FatalError("Error: CFiniteElementStd::AssembleRHSVector is not available in this build\n");
}
}  // namespace FiniteElement
