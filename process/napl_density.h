#pragma once
// What the derived node values of a process take from the kinetic reactions:
// the density of the NAPL phase at a node. The kinetic reactions define it
// (kinetics/napl_phase.cpp).

// The NAPL density at mesh node `node`: the mass over the volume of the
// NAPL-phase components at the old time level of their transport processes,
// or the NAPL fluid's own density at the node where there is no NAPL.
double CalcNAPLDensity(long node);
