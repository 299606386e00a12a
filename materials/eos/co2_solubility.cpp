/*
 * Evaluates closed-form correlations for CO2 dissolving in NaCl brine and for water vapour in the
 * CO2 gas, without shared state. CO2SolubilityMolality combines the potential, salt and fugacity
 * terms; H2OMoleFractionInGas handles the gas side from the saturation pressure and a fitted
 * pressure term.
 */
#include "materials/eos/co2_solubility.h"

#include <cmath>

#include "materials/eos/dmw_pure_fluid.h"
#include "materials/eos/if97_water.h"

namespace
{
// IF97 saturation pressure in bar.
double SaturationPressureBar(double T)
{
    return 10.0 * IF97SaturationPressure(T);
}
}  // namespace

double CO2LnHenryConstant(double T)
{
    // Reduced by water's critical temperature; above it the power of 1 - Tr is undefined.
    const double Tr = T / 647.096;
    return std::log(SaturationPressureBar(T)) - 8.55445 / Tr +
           4.01195 * std::pow(1.0 - Tr, 0.355) / Tr +
           9.52345 * std::pow(Tr, -0.41) * std::exp(1.0 - Tr) - std::log(55.51);
}

double H2OGasPressureTerm(double T, double P)
{
    const double L = std::log(P);
    const double T2 = T * T;
    const double d = -0.445272747863 + 0.0130486543901 * T - 1.5177905e-5 * T2;
    const double e = 3.08284 - 0.00956 * T + 9.2069e-6 * T2;
    const double f = -0.38986 + 0.00228 * T - 2.6679e-6 * T2;
    const double h = -20.7600738043549 + 0.0897803300811 * T - 9.54680712e-5 * T2;
    const double a = 6.6623328249993 - 0.057517079835 * T + 6.43503862e-5 * T2;
    // L is ln P, so the two fits hold up to about 54.6 bar and from about 148.4 bar.
    if (L <= 4.0)
        return f * L * L + e * L + h;
    if (L >= 5.0)
        return d * L + a;
    // The blend o L^2 + c + g' L + m / L meets both sides with value and slope.
    const double g = 8.0 * f + e;
    const double l = 16.0 * f + 4.0 * e + h;
    // Solved from the four conditions at L = 4 and L = 5; m comes first, since o needs it and g1
    // needs both.
    const double m = (2.0 * l - 2.0 * (5.0 * d + a) + g + d) / (-0.0025);
    const double o = (d - g - 0.0225 * m) / 2.0;
    const double g1 = g - 8.0 * o + 0.0625 * m;
    return o * L * L + (l - 4.0 * g1 - 16.0 * o - 0.25 * m) + g1 * L + m / L;
}

double H2OMoleFractionInGas(double T, double P, double aw)
{
    const double Ps = SaturationPressureBar(T);
    // The fugacity coefficient is taken just above saturation, not on it.
    return std::exp(H2OLnFugacityCoefficient(T, 1.00001 * Ps)) *
           std::exp(H2OGasPressureTerm(T, P)) * aw * Ps / P / P;
}

double CO2ChemicalPotentialTerm(double T, double P)
{
    const double u = 630.0 - T;
    return 28.9447706 - 0.0354581768 * T - 4770.67077 / T + 1.02782768e-5 * T * T + 33.8126098 / u +
           0.0090403714 * P - 0.00114934031 * P * std::log(T) - 0.307405726 * P / T -
           0.0907301486 * P / u + 0.000932713393 * P * P / (u * u);
}

double CO2SaltInteractionTerm(double T, double P, double m)
{
    const double u = 630.0 - T;
    const double lambda = -0.411370585 + 0.000607632013 * T + 97.5347708 / T -
                          0.0237622469 * P / T + 0.0170656236 * P / u +
                          1.41335834e-5 * T * std::log(P);
    const double zeta =
        0.000336389723 - 1.9829898e-5 * T + 0.0021222083 * P / T - 0.00524873303 * P / u;
    // Vanishes at m = 0, leaving the solubility in pure water.
    return 2.0 * m * lambda + m * m * zeta;
}

double CO2SolubilityMolality(double T, double P, double m)
{
    // P less the saturation pressure stands for the CO2 partial pressure, so the result is zero at
    // saturation and negative below it.
    return (P - SaturationPressureBar(T)) /
           std::exp(CO2ChemicalPotentialTerm(T, P) - CO2LnFugacityCoefficient(T, P) +
                    CO2SaltInteractionTerm(T, P, m));
}
