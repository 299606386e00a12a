// Placeholder for the coupled-variable link of the scalar element, which is
// not in this build yet: it ends the run with a message. The unit that
// defines CFiniteElementStd::LinkCoupledVariables removes this file.

#include "base/fatal_error.h"
#include "fem/element_std.h"

namespace FiniteElement
{
void CFiniteElementStd::LinkCoupledVariables(CQVProcess*, const int*, bool)
{
    trx::FatalError(
        "Error: CFiniteElementStd::LinkCoupledVariables is not available in this "
        "build\n");
}
}  // namespace FiniteElement
