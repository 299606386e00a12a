#pragma once
// Pure carbon dioxide and pure water after the virial-type equation of state
// of Duan, Moller and Weare (1992) (materials/eos/dmw_equation.h): the
// compressibility factor, the molar-volume root of a (T, P) state, the
// density, the fugacity coefficient and the pressure of a CO2 density.
// These serve the CO2 solubility, the brine densities and the phase
// equilibria of the CO2-H2O-NaCl system.
//
// Constants of the paper (not those of the fundamental equations):
//   CO2  Tc 304.2 K,  Pc 73.825 bar, M 44.01 g/mol,  Vc 342.602... cm3/mol
//   H2O  Tc 647.25 K, Pc 221.19 bar, M 18.015 g/mol, Vc 243.299... cm3/mol
// Units: T K, P bar, V cm3/mol, density g/cm3.
//
// A density search without a root in its interval throws RootFindingError
// (materials/eos/root_finding.h), which ends the run with exit code 1.
// Not re-entrant: a density search hands T and P to its residual function
// through eos_temperature and eos_pressure.

#include "materials/eos/dmw_equation.h"

extern double eos_temperature;  // K, read by the pressure residuals
extern double eos_pressure;     // bar, read by the pressure residuals

extern const DMWComponentData kDMWCarbonDioxide;
extern const DMWComponentData kDMWWater;

// Z(T, V) = 1 + B/Vr + C/Vr^2 + D/Vr^4 + E/Vr^5 + F/Vr^2 (beta + gamma/Vr^2)
// exp(-gamma/Vr^2).
double CO2CompressibilityFactor(double T, double V);
double H2OCompressibilityFactor(double T, double V);

// Z(eos_temperature, V) - Pr Vr / Tr: zero at the molar volume of the state
// (eos_temperature, eos_pressure).
double CO2PressureResidual(double V);
double H2OPressureResidual(double V);

// Interval of the molar-volume search, cm3/mol.
struct MolarVolumeBracket
{
    double lower;
    double upper;
};
// CO2: [k1 T/P, k2 T/P] with (k1, k2) = (8, 200), above 20 bar (20, 200),
// above 40 bar (7.5, 90), above 520 bar (25, 500), above 1000 bar (50, 500),
// above 3500 bar (150, 2000).
MolarVolumeBracket CO2MolarVolumeBracket(double T, double P);
// H2O: [k1 T/P, k2 T/P] with (8, 200), above 400 bar k1 = 15, above 1000 bar
// (50, 500), above 3500 bar (110, 2000); for the liquid (P above the IF97
// saturation pressure) [10, 25] below 423 K and [15, 36] below 630 K.
MolarVolumeBracket H2OMolarVolumeBracket(double T, double P);

// Density from the molar-volume root (zbrent, tolerance 1e-8 cm3/mol) in the
// bracket: M / V, g/cm3. Sets eos_temperature and eos_pressure.
double CO2Density(double T, double P);
double H2ODensity(double T, double P);

// ln of the fugacity coefficient at the density of (T, P):
// Z - 1 - ln Z + B/Vr + C/(2 Vr^2) + D/(4 Vr^4) + E/(5 Vr^5)
//   + F/(2 gamma) (beta + 1 - (beta + 1 + gamma/Vr^2) exp(-gamma/Vr^2)).
double CO2LnFugacityCoefficient(double T, double P);
double H2OLnFugacityCoefficient(double T, double P);

// The pressure (bar) at which CO2 has density rho (g/cm3) at T: bisection in
// [0.5, 5000] bar until the density is met to 1e-4 g/cm3, at most 100 steps.
// When the steps run out (a density outside the range of the interval) it
// prints "CO2PressureFromDensity: no pressure in [0.5, 5000] bar gives the
// density <rho> g/cm3 at <T> K" and returns the last midpoint.
double CO2PressureFromDensity(double T, double rho);
