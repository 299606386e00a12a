#pragma once
// Density of a two-component CO2-water gas mixture by the virial-type
// equation of state of Duan, Moller and Weare (1992) with their mixing
// rules. Component 0 is carbon dioxide (Tc 304.1282 K, pc 73.773 bar,
// M 44.01 g/mol), component 1 water (647.25 K, 221.19 bar, 18.01 g/mol).
// Units at the interface: T K, p Pa, rho kg/m3; inside bar, cm3/mol.
// The parameters a1 ... a15 and the coefficients of one component are those
// of materials/eos/dmw_equation.h.

#include "materials/eos/dmw_equation.h"

// Data of component 0 or 1; any other number ends the run with a message
// naming it (exit code 1).
DMWComponentData BinaryMixtureComponentData(int component);
// Parameters of the mixture, with the critical-volume factors inside:
// g(V) = p V / (R T) - 1 - B/V - C/V^2 - D/V^4 - E/V^5
//        - (F/V^2) (beta + gamma/V^2) exp(-gamma/V^2), V in cm3/mol.
struct DMWMixture
{
    double B, C, D, E, F, beta, gamma;
    double molar_mass;  // g/mol
};

// Mixture of components `first` (mole fraction x) and `second` (1 - x) at
// T: every averaged quantity is the cube of the mean of the cube roots of
// the components' values; B, C and gamma carry the CO2-water pair factors
// k1, k2, k3 where the indices name both components (never when `same`
// says both are one substance); beta and M are mole-fraction means.
DMWMixture BinaryMixtureParameters(const DMWParameters& first, const DMWParameters& second,
                                   double T, double x, bool same);
// Pair factors k1, k2, k3 of CO2 and water at T.
struct DMWPairFactors
{
    double k1, k2, k3;
};
DMWPairFactors BinaryMixturePairFactors(double T);

// Density of the mixture with mole fraction x of component i and 1 - x of
// component j; -1 after " max it reached " when the root search finds no
// root (a bounded widening of the interval, then at most 1000 bisections).
double BinaryMixtureDensity(double T, double p, double x, int i, int j);
