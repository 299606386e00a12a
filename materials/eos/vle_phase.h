#pragma once
// One phase of the CO2-H2O-NaCl system (gas, liquid brine or precipitated
// salt) as the phase equilibria exchange it: the fixed-volume equilibrium
// (materials/eos/vle_isochoric.h), the phase partition and its pressure
// search (materials/eos/co2_phase_partition.h) and the CO2 phase transition
// of the multiphase process.
// Units: temperature K, pressure bar, density g/cm3, volume cm3 (= mass /
// density), mass g, amounts mol.

#include <string>

struct VLEPhase
{
    std::string name;  // not used by the equilibria
    double temperature = 0.0;
    double pressure = 0.0;
    double density = 0.0;
    // Not computed by the equilibria: every recomputation of the phase sets
    // it to -1, the mark of a value that must not be used.
    double viscosity = 0.0;
    double volume = 0.0;
    double mass = 0.0;
    double co2 = 0.0;   // mol
    double h2o = 0.0;   // mol
    double nacl = 0.0;  // mol (liquid and solid)
};
