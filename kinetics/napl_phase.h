#pragma once
// The NAPL (or gas) phase of a two-phase flow after the kinetic reactions
// moved mass between it and the water: its density from the concentrations
// of its components (CalcNAPLDensity, process/napl_density.h) and its new
// saturation (CalcNewNAPLSat). CalcPhaseTransitionAfterReactions
// (kinetics/kinetic_reactions.h) runs the update of the flow process type.

// SATURATION2, SATURATION1 and DENSITY2 of the flow process at every node
// from the change of the NAPL mass (or, for a gas-dissolving blob class, of
// the gas concentrations) over the step. A negative NAPL saturation is
// reported and becomes 0.
void CalcNewNAPLSat();
