#pragma once
// The virial-type equation of state of Duan, Moller and Weare (1992) for one
// substance: its published parameters a1 ... a15 of carbon dioxide and of
// water, and the temperature-dependent coefficients of
//   Z = 1 + B/Vr + C/Vr^2 + D/Vr^4 + E/Vr^5 + F/Vr^2 (beta + gamma/Vr^2) exp(-gamma/Vr^2)
// with Vr = V / Vc, Vc = 83.14467 Tc / Pc. The same a1 ... a15 serve the pure
// fluids (materials/eos/dmw_pure_fluid.h) and the CO2-water gas mixture
// (materials/eos/dmw_mixture_density.h); each of those takes the critical
// constants and molar mass of its own publication.
// Units: T K, Pc bar, V cm3/mol, M g/mol.

// a1 ... a15 (a14 = beta, a15 = gamma).
extern const double kDMWCarbonDioxideParameters[15];
extern const double kDMWWaterParameters[15];

struct DMWComponentData
{
    const double* a;              // a1 ... a15 (15 entries, constant data)
    double critical_temperature;  // K
    double critical_pressure;     // bar
    double molar_mass;            // g/mol
};

// The coefficient sums of one component at a temperature.
struct DMWParameters
{
    double B, C, D, E, F, beta, gamma;
    double critical_volume;  // Vc = 83.14467 Tc / Pc, cm3/mol
    double molar_mass;       // g/mol
};

// Gas constant that forms the critical volume, cm3 bar / (mol K).
constexpr double kDMWVolumeGasConstant = 83.14467;

// B = a1 + a2/Tr^2 + a3/Tr^3, C = a4 + a5/Tr^2 + a6/Tr^3, D = a7 + a8/Tr^2 +
// a9/Tr^3, E = a10 + a11/Tr^2 + a12/Tr^3, F = a13/Tr^3, beta = a14,
// gamma = a15, with Tr = T / Tc.
DMWParameters DMWComponentParameters(const DMWComponentData& data, double T);
