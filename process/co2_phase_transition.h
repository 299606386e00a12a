#pragma once
// The CO2 phase transition of a MULTI_PHASE_FLOW process with
// "$PHASE_TRANSITION" "CO2_H2O_NaCl" (CQVProcess::CO2PhaseTransition,
// process/process.h). Node by node it gathers the water, CO2 and salt of
// the pore volume from the transport processes (by the name of their first
// variable, process/co2_phase_roles.h), repartitions them at the node's
// temperature and gas pressure keeping the phase volume
// (CQVProcess::PhaseEquilibriumBisection), and writes back the
// saturation, the capillary and gas pressures, the phase densities and the
// concentrations.
//
// Needs of the model: the flow process's node variables PRESSURE1,
// PRESSURE2, SATURATION1 (two slots), DENSITY1, DENSITY2, VISCOSITY1 and
// VISCOSITY2, a medium for every material group, the fluid "LIQUID" (its T_0
// is the temperature without a HEAT_TRANSPORT process), the transport
// process of the CO2 of the liquid and, in mode 1, those of the water of the
// liquid and the CO2 of the gas. A missing one ends the run naming it (exit
// code 1). The other roles are optional: without their process the amount
// is 0 and nothing is written. A node without elements is left alone.

// The volume check after the partition: true when |after - before| /
// before is at most 0.001. A failed check prints "The volume is not equal
// before and after the calculation of CO2 phase transition! " with the two
// volumes, waits for a key (trx::WaitForKey) and ends the run with exit
// code 1.
bool CO2PhaseVolumeKept(double before, double after);
