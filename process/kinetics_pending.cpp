// Placeholder for the kinetic-reaction service the two-phase update calls
// (process/napl_density.h): it ends the run with a message until the kinetic
// reactions define it; that unit removes it from this file.

#include "base/not_built.h"
#include "process/napl_density.h"

double CalcNAPLDensity(long)
{
    trx::NotBuiltYet("CalcNAPLDensity (kinetic reactions)");
}
