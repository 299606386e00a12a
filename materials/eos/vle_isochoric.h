#pragma once
// CO2-H2O-NaCl phase equilibrium at fixed volume: after reactions have moved
// CO2 and water between a gas phase and a brine, the pressure at which the
// new amounts fill the volume of the old state. The kinetic reactions call
// VLE_isochoric_phase_volumes once per node and step.
// Units: T K, pressure bar, densities g/cm3, masses g, volumes cm3.
//
// The liquid density is BrineCO2Density, the gas density CO2Density
// (materials/eos/brine_density.h, materials/eos/dmw_pure_fluid.h); a state
// for which the brine has no density (outside 273.15 ... 573.15 K,
// 0.001 ... 1000 bar, 0 ... 6 mol/kg NaCl, or a liquid without water) ends
// the run with a message naming it (exit code 1). Not re-entrant.

#include "materials/eos/vle_phase.h"

// Molar masses of the fixed-volume equilibrium, g/mol, and the moles of
// water in one kilogram.
constexpr double kVLEWaterMolarMass = 18.01528;
constexpr double kVLECarbonDioxideMolarMass = 44.009;
constexpr double kVLESodiumChlorideMolarMass = 58.443;
constexpr double kVLEWaterMolesPerKilogram = 55.51;

// Recomputes both phases at (T, p) from their amounts: the liquid density
// BrineCO2Density(T, p, NaCl / w, CO2 / w) with w = H2O / 55.51 kg of water
// and the mass of its water, CO2 and NaCl; the gas density CO2Density(T, p)
// and the mass of its water and CO2; volume = mass / density; temperature
// and pressure stored; viscosity -1.
void VLE_isochoric_set_phases(double T, double p, VLEPhase& gas, VLEPhase& liquid);

// Keeps the total volume V0 the two records hold on entry: recomputes both at
// p with their current amounts and, when the total differs by 1e-8 V0 or
// more, bisects the pressure in [p, 5 p] (more pressure needed) or
// [p / 5, p] for at most 31 midpoints until it is within 1e-8 V0. After 31
// midpoints it prints "VLE_isochoric_fixphase() max.it.=31 reached, dV=<|dV|>
// rho=<gas density in kg/m3>" and keeps the last midpoint. p holds the final
// pressure, the records the phases there.
void VLE_isochoric_fixphase(double T, double& p, VLEPhase& gas, VLEPhase& liquid);

// The old state (gas of co2_gas_old, liquid of co2_liquid_old and
// h2o_liquid_old, no NaCl) at (T, p) fixes the volume; the new amounts then
// take the pressure at which they fill it (VLE_isochoric_fixphase). Returns
// the new pressure in p, the two phase volumes and the CO2 density at the
// new pressure.
void VLE_isochoric_phase_volumes(double T, double& p, double& gas_volume, double& liquid_volume,
                                 double co2_gas_old, double co2_gas_new, double co2_liquid_old,
                                 double co2_liquid_new, double h2o_liquid_old,
                                 double h2o_liquid_new, double& gas_density);
