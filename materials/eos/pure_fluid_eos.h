#pragma once
// Pure fluids by substance number (0 carbon dioxide, 1 water, 2 methane,
// 3 nitrogen; 4 hydrogen and 5 oxygen have no fundamental equation): the
// density of a (T, p) state from the fundamental equation of state, the
// starting interval of its root search from the ancillary saturation
// equations, the heat capacities of the equation and a linear heat-capacity
// law. Units: T K, p Pa, rho kg/m3, c J/(kg K).
//
// The functions read the substance's constant equation
// (FundamentalEquationOf), not a fluid of the registry. A substance number
// without the data a function needs ends the run with a message naming the
// function and the number (exit code 1).

struct DensityBracket
{
    double lower;  // kg/m3
    double upper;  // kg/m3
};

// Starting interval of the density root of substance 0 ... 3. Below the
// critical temperature of the ancillary equations the vapour pressure
// decides the phase: the interval of the vapour (p below it) or of the
// liquid.
DensityBracket FindDensityBracket(double T, double p, int substance);

// The density at which the fundamental equation gives p at T, by Brent's
// method (zbrent) in FindDensityBracket's interval, to within tol (kg/m3).
// When that interval holds no sign change, "." is printed and the interval
// of the other phase is searched (a state within the error of the ancillary
// vapour pressure of saturation); a state without a root in either throws
// RootFindingError ("Root must be bracketed in zbrent"), as does the
// iteration limit ("Maximum number of iterations exceeded in zbrent").
double DensityRootBrent(double T, double p, int substance, double tol);

// Isochoric and isobaric heat capacity of the fundamental equation at
// (rho, T).
double EOSIsochoricHeatCapacity(double rho, double T, int substance);
double EOSIsobaricHeatCapacity(double rho, double T, int substance);

// c0 + (c1 - c0) (T - 275) / (T1 - 275) for water (1), nitrogen (3) and
// oxygen (5); any other substance prints "WARNING: Fluid not specified in
// linear_heat_capacity. Setting cp to 1000." and gives 1000.
double linear_heat_capacity(double T, int substance);

// Ancillary saturation equations of the fundamental equations (and of
// IAPWS for the water vapour pressure), for T below the critical
// temperature 304.128 K (CO2), 647.096 K (water), 190.564 K (methane),
// 126.192 K (nitrogen): vapour pressure in Pa, saturated densities in kg/m3.
double CO2SaturationPressure(double T);
double H2OSaturationPressure(double T);
double CH4SaturationPressure(double T);
double N2SaturationPressure(double T);
double CO2SaturatedLiquidDensity(double T);
double CO2SaturatedVapourDensity(double T);
double CH4SaturatedLiquidDensity(double T);
double CH4SaturatedVapourDensity(double T);
double N2SaturatedLiquidDensity(double T);
double N2SaturatedVapourDensity(double T);
