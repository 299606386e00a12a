#pragma once
// What the derived node values of a process take from the kinetic reactions:
// the density of the NAPL phase at a node. The kinetic reactions define it;
// until they are part of the build, process/kinetics_pending.cpp holds a
// placeholder that ends the run with a message.

// The NAPL density at mesh node `node` from the mass fractions of the
// NAPL-phase components of the MASS_TRANSPORT processes.
double CalcNAPLDensity(long node);
