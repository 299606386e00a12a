#pragma once
// Water and steam after the industrial formulation IAPWS-IF97, regions 1 to
// 4 (region 5 is not used): the saturation pressure, the region equations as
// dimensional Gibbs (regions 1, 2) and free-energy (region 3) functions, and
// density, specific enthalpy and specific entropy of a (T, p) state. The
// derivatives of the region equations are taken numerically (Ridders,
// materials/eos/ridders_derivative.h); nothing is cached.
//
// Units: T in K, p in MPa, rho in kg/m3, g, f and h in kJ/kg, s in kJ/(kg K).
//
// Region of a state (T, p), with no upper limit of T or p:
//   T <= 623.15 K: p >= IF97SaturationPressure(T) region 1 (liquid; the
//                  saturation line itself counts as liquid), else region 2;
//   T >  623.15 K: p > IF97BoundaryPressure23(T) region 3, else region 2.
// The density in region 3 is the root of IF97Region3PressureResidual in
// [85, 750] kg/m3 (zbrent, tolerance 1e-6); below the critical temperature
// it is the root of the stable phase (the liquid one at or above the
// saturation pressure). A state without a root there throws
// RootFindingError (materials/eos/root_finding.h). The numerical derivative
// of f at a step of 0.001 kg/m3 holds region-3 densities to about 2e-8
// relative; regions 1 and 2 agree with the exact equations to 1e-9.
//
// Not re-entrant: the region-3 density hands T and p to the residual through
// if97_temperature and if97_pressure.

constexpr double kIF97GasConstantKJ = 0.461526;  // kJ/(kg K)

extern double if97_temperature;  // K, read by IF97Region3PressureResidual
extern double if97_pressure;     // MPa, read by IF97Region3PressureResidual

// Saturation pressure of region 4, MPa, for 273.15 K <= T <= 647.096 K.
double IF97SaturationPressure(double T);
// Pressure on the boundary between regions 2 and 3, MPa (623.15 K <= T).
double IF97BoundaryPressure23(double T);

// Specific Gibbs energy of region 1 and of region 2 (ideal and residual
// parts), kJ/kg, at p (MPa) and T (K).
double IF97Region1Gibbs(double p, double T);
double IF97Region2Gibbs(double p, double T);
// Specific free energy of region 3, kJ/kg, at rho (kg/m3) and T (K).
double IF97Region3FreeEnergy(double rho, double T);
// p - rho^2 (df/drho) / 1000, MPa, of region 3 at if97_temperature and
// if97_pressure.
double IF97Region3PressureResidual(double rho);

// Density (kg/m3), specific enthalpy (kJ/kg) and specific entropy
// (kJ/(kg K)) of the state (T, p) in its region.
double IF97Density(double T, double p);
double IF97Enthalpy(double T, double p);
double IF97Entropy(double T, double p);
