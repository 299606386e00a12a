#pragma once
// Partition of given amounts of CO2, water and NaCl into a gas, a liquid
// (brine) and a solid (precipitated salt) phase at a temperature and
// pressure, and the pressure search that keeps the summed gas and liquid
// volume: what the CO2 phase transition of the multiphase process calls
// (CQVProcess::PhasePartition and CQVProcess::PhaseEquilibriumBisection
// forward here). Solubility and water content of the gas after Duan and Sun
// (materials/eos/co2_solubility.h), densities from CO2Density and
// BrineCO2Density.
// Units: T K, p bar, densities g/cm3, volumes cm3, masses g, amounts mol.
//
// The amounts are conserved: whatever the partition does, the sums over
// the three records of CO2, water and NaCl stay what they were. Not
// re-entrant.

#include "materials/eos/vle_phase.h"

// Molar masses of the partition, g/mol.
constexpr double kPartitionWaterMolarMass = 18.0148;
constexpr double kPartitionCarbonDioxideMolarMass = 44.009;
constexpr double kPartitionSodiumChlorideMolarMass = 58.443;
// The largest NaCl molality the solubility is evaluated at (mode 1).
constexpr double kPartitionMaxSaltMolality = 4.5;

// With C, W and N the summed CO2, water and NaCl of the records, the modes
// split the CO2 between a gas and a brine saturated with it
// (CO2SolubilityMolality at the brine's salt molality, at most 4.5 in modes
// 1 and 3, as it is in modes 2 and 4):
// Modes 1 and 2: the gas holds water, y / (1 - y) of its CO2 with
// y = H2OMoleFractionInGas(T, p, 1). The CO2 in the gas B is bisected in
// [0, C] (at most 100 steps) until the water of a brine saturated with the
// rest plus the water in the gas makes W again (to 1e-6 mol):
//   B = 0  (B fell below 1e-6): the liquid takes everything; the gas is empty
//          with density -1;
//   B = C  (C - B below 1e-6): the gas takes all CO2 and water at CO2Density,
//          the salt precipitates into the solid, the liquid is empty (it
//          keeps its density);
//   else   the gas holds B and its water at CO2Density, its pressure
//          CO2PressureFromDensity of that density; the liquid the rest at
//          BrineCO2Density.
// Modes 3 and 4: the gas is dry; the W of water dissolve up to r u of CO2 (r
// the kilograms of water, u the solubility): when r u exceeds C all CO2
// dissolves and the gas is empty, otherwise the gas holds C - r u, as in
// the last case of modes 1 and 2. Without water the gas takes all CO2 and
// the salt precipitates.
// Every phase computed gets mass = sum of amount x molar mass, volume =
// mass / density and viscosity -1; the liquid's NaCl is always all of N
// (the 4.5 cap enters only the solubility and the density). A liquid whose
// brine density is not positive (outside BrineCO2Density's range) ends the
// run with a message naming the state (exit code 1). Any other mode changes
// nothing.
void CO2PhasePartition(double T, double p, VLEPhase& gas, VLEPhase& liquid, VLEPhase& solid,
                       int mode);

// Keeps the summed gas and liquid volume that the records hold on entry:
// partitions at the gas record's temperature and pressure and, when the
// volume then differs by 1e-4 cm3 or more, bisects the pressure in
// [p, 5 p] or [0.2 p, p] (IsochoricPressureSearch) with at most 100 further
// partitions until it is within 1e-4 cm3. When the steps run out it prints
// "PhaseEquilibriumBisection() max.it.=100 reached, dV=<|dV|>" and the
// records keep the last partition. The records hold the last partition.
void CO2PhaseEquilibriumBisection(VLEPhase& gas, VLEPhase& liquid, VLEPhase& solid, int mode);
