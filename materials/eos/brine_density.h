#pragma once
// Densities of brines: NaCl brine with dissolved CO2, the Pitzer-type
// volumetric model of a single salt (Rogers and Pitzer, with the dielectric
// constant of Bradley and Pitzer), the density of a brine of eight ions and
// the moles of water in a volume of solution. Water itself is IF97
// (materials/eos/if97_water.h).
// Units: T K, P bar, densities g/cm3, molar volumes cm3/mol, molalities
// mol/kg of water.
//
// The eight ions are, in this order: Li, Na, K, Mg, Ca, Cl, SO4, CO3
// (BrineIon).
//
// Not re-entrant: BrinePartialMolarVolumeTerms leaves its two results in
// brine_density and brine_apparent_molar_volume.

enum BrineIon : int
{
    kLithium,
    kSodium,
    kPotassium,
    kMagnesium,
    kCalcium,
    kChloride,
    kSulfate,
    kCarbonate
};
constexpr int kBrineIonCount = 8;
// Molar masses of the eight ions, g/mol.
extern const double kBrineIonMolarMass[kBrineIonCount];

extern double brine_density;                // g/cm3
extern double brine_apparent_molar_volume;  // cm3/mol

// Density of NaCl brine of molality m holding CO2 of molality m_co2:
// (44.0098 m_co2 + W) / (W / rho_brine + V_phi m_co2), W = 1000 + 58.4428 m,
// with rho_brine of BrinePartialMolarVolumeTerms (salt 1) and V_phi the
// apparent molar volume of dissolved CO2. Outside its range (m < 0, m > 6,
// m_co2 < 0, T < 273.15 or T > 573.15, P < 0.001 or P > 1000) it returns -1;
// below the IF97 saturation pressure it prints " Ps " and returns the IF97
// density of water at (T, P).
double BrineCO2Density(double T, double P, double m, double m_co2);

// Density and apparent molar volume of salt `salt` at molality m:
// 0 LiCl (M 42.394), 1 NaCl (58.443), 2 KCl (74.551). The pure-water
// density (m = 0) is the IF97 density. Any other salt index ends the run with
// "Error in BrinePartialMolarVolumeTerms: no coefficients for salt <index>"
// (exit code 1).
void BrinePartialMolarVolumeTerms(double T, double P, double m, int salt);

// Density of a brine of the eight ion molalities, from the NaCl brine of the
// same ionic strength and the salts' reference volumes.
double BrineDensityOfIons(double T, double P, const double ion_molality[kBrineIonCount]);

// Moles of water in one m3 of solution (mol) holding the eight ion
// concentrations and the CO2 concentration (mol/m3): bisection on the
// solution density in [0.8, 1.5] g/cm3, 8 steps at most (the density to
// within 0.0014 g/cm3 after the last step, the tolerance of 1e-4 g/cm3 met
// earlier when the midpoint falls that close). Below the IF97 saturation
// pressure the solution takes the density of water.
double BrineWaterMoles(double T, double P, const double ion_concentration[kBrineIonCount],
                       double co2_concentration);
