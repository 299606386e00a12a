/*
 * Builds the two failure messages of zbrent and throws each as a RootFindingError.
 */
#include "materials/eos/root_finding.h"

namespace root_finding_detail
{
void ThrowNotBracketed()
{
    throw RootFindingError("Root must be bracketed in zbrent");
}

void ThrowIterationLimit()
{
    throw RootFindingError("Maximum number of iterations exceeded in zbrent");
}
}  // namespace root_finding_detail
