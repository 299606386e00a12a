#pragma once
// Dynamic viscosity and heat conductivity of pure substances from density
// and temperature, by substance number (0 carbon dioxide, 1 water,
// 2 methane, 3 nitrogen, 4 hydrogen, 5 oxygen), each by its published
// correlation without critical enhancement. The functions keep no state and
// test no argument; they need T > 0 and rho >= 0.
//
// Units: rho kg/m3, T K; viscosity Pa s, heat conductivity W/(m K).
// Ranges and singular points of the correlations:
//   carbon dioxide  Fenghour et al. (1998), Scalabrin et al. (2006); the
//                   conductivity is singular exactly at 304.1282 K and
//                   467.6 kg/m3;
//   water           IAPWS 2008 viscosity, the simplified IAPWS 1985
//                   conductivity (reducing 647.096 K, 317.11 kg/m3);
//   methane         Friend, Ely and Ingham (1989);
//   nitrogen        Stephan, Krauss and Laesecke (1987); the viscosity has a
//                   pole at 1079.4 kg/m3 (far above liquid densities);
//   oxygen          Lemmon and Jacobsen (2004), molar mass 32 g/mol.

// Dispatch: 0 CO2Viscosity, 1 H2OViscosity, 2 CH4Viscosity,
// 3 KineticTheoryViscosity, 5 O2Viscosity; 4 and any other number 0.001.
// p is not used.
double FluidViscosity(double rho, double T, double p, int substance);
// Dispatch: 0 CO2HeatConductivity, 1 H2OHeatConductivity,
// 2 CH4HeatConductivity, 3 and 4 KineticTheoryHeatConductivity,
// 5 O2HeatConductivity; any other number 0.5.
double FluidHeatConductivity(double rho, double T, int substance);

double CO2Viscosity(double rho, double T);
double CO2HeatConductivity(double rho, double T);
double H2OViscosity(double rho, double T);
double H2OHeatConductivity(double rho, double T);
double CH4Viscosity(double rho, double T);
double CH4HeatConductivity(double rho, double T);
// Nitrogen (and, for the conductivity, hydrogen).
double KineticTheoryViscosity(double rho, double T);
double KineticTheoryHeatConductivity(double rho, double T);
double O2Viscosity(double rho, double T);
double O2HeatConductivity(double rho, double T);
