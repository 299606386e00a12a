#pragma once
// Densities from two cubic equations of state: Peng-Robinson on a fluid's
// own substance data and Redlich-Kwong on the substance table by substance
// number (materials/eos/substance_data.h). Units: T K, p Pa, rho kg/m3.

class CFluidProperties;

// Peng-Robinson with the fluid's gas_constant, critical_temperature,
// critical_pressure, acentric_factor and molar_mass, pressures in kPa and
// molar volumes in L/mol: the smallest non-negative density root of the
// cubic (the largest double when there is none).
double CubicDensityOfFluid(const CFluidProperties& fluid, double T, double p);

// Redlich-Kwong with R' = 83.14472 cm3 bar/(mol K), pressures in bar: the
// largest molar-volume root, rho = 1000 M / V. A negative p is taken as
// 1e5 Pa. A substance without critical data (oxygen, a number outside
// 0 ... 5) ends the run with a message naming the substance (exit code 1).
double CubicDensityBySubstance(double T, double p, int substance);
