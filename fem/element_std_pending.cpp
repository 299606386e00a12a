// Operations of the scalar element that follow with their processes
// (multi-componential flow, TNEQ): each ends the run naming what is not
// available. The unit that defines one removes it from this file.

#include "fem/element_std.h"

namespace FiniteElement
{
void CFiniteElementStd::CalcGaussVelocities()
{
    NotAvailable("the multi-componential Gauss-point velocities");
}

void CFiniteElementStd::UpdateReactiveSystem()
{
    NotAvailable("the reactive-system update");
}

void CFiniteElementStd::ExtrapolateReactionRate(CQVProcess*)
{
    NotAvailable("the reaction-rate extrapolation");
}
}  // namespace FiniteElement
