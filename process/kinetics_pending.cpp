// Placeholder for the kinetic-reaction service the two-phase update calls
// (process/napl_density.h): it ends the run with a message until the kinetic
// reactions define it; that unit removes it from this file.

#include "base/fatal_error.h"
#include "process/napl_density.h"

double CalcNAPLDensity(long)
{
    trx::FatalError("Error: CalcNAPLDensity (kinetic reactions) is not available in this build\n");
}
