#pragma once
// Solubility of CO2 in water and NaCl brine after Duan and Sun (2003), with
// the fugacity coefficient of the Duan-Moller-Weare equation of state
// (materials/eos/dmw_pure_fluid.h), the Henry constant of CO2 in water and
// the mole fraction of water in the CO2-rich gas.
// Units: T K, P bar, molalities mol/kg of water.
//
// Not re-entrant (the fugacity coefficients search a density through the
// globals of materials/eos/dmw_pure_fluid.h).

// ln of the Henry constant of CO2 in water on the molality scale (bar kg/mol):
// ln(Ps) - 8.55445/Tr + 4.01195 (1 - Tr)^0.355 / Tr + 9.52345 Tr^-0.41
// exp(1 - Tr) - ln 55.51, Tr = T / 647.096, Ps the IF97 saturation pressure
// in bar.
double CO2LnHenryConstant(double T);

// The dimensionless term G of the water content of the gas: a quadratic in
// ln P up to ln P = 4, linear from ln P = 5, and a blend between them that
// joins both with their slopes (G and dG/dlnP are continuous).
double H2OGasPressureTerm(double T, double P);

// Mole fraction of water in the gas at water activity aw:
// phi_w(T, 1.00001 Ps) exp(G(T, P)) aw Ps / P / P.
double H2OMoleFractionInGas(double T, double P, double aw);

// mu(CO2, liquid) / RT of dissolved CO2 (Duan and Sun, 2003).
double CO2ChemicalPotentialTerm(double T, double P);

// Salting-out term 2 m lambda + m^2 zeta of NaCl molality m.
double CO2SaltInteractionTerm(double T, double P, double m);

// CO2 molality in brine of NaCl molality m under a gas of pressure P:
// (P - Ps) / exp(mu/RT - ln phi_CO2(T, P) + salting-out term).
double CO2SolubilityMolality(double T, double P, double m);
