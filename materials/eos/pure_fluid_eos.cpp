/*
 * Finds the density of a pure fluid by bracketing the root of p minus the equation's pressure and
 * handing the interval to zbrent. The bracket depends on phase: the ancillary vapour pressure
 * selects which interval is tried first, and the other is kept as a fallback. FindDensityBracket
 * and DensityRootBrent share that choice, so the published interval is the one searched first. The
 * heat capacities instead take a known density and go straight to the fundamental equation, while
 * the linear law uses only its own small table.
 */
#include "materials/eos/pure_fluid_eos.h"

#include <cmath>
#include <cstdio>

#include "base/fatal_error.h"
#include "materials/eos/helmholtz_equation.h"
#include "materials/eos/root_finding.h"

namespace
{
// sum a_i theta^t_i of an ancillary equation.
struct AncillaryTerm
{
    double t;
    double a;
};

// N is deduced from the array, so each table may have its own length. The exponents include
// fractions, so theta must not be negative: T may reach the critical temperature but not exceed
// it. At theta = 0 the sum is zero.
template <int N>
double AncillarySum(const AncillaryTerm (&terms)[N], double theta)
{
    double sum = 0.0;
    for (const AncillaryTerm& k : terms)
        sum += k.a * std::pow(theta, k.t);
    return sum;
}

// These values both scale the ancillary equations and decide when Brackets stops using them, so
// the two uses must stay in step.
constexpr double kCO2Tc = 304.128;
constexpr double kH2OTc = 647.096;
constexpr double kCH4Tc = 190.564;
constexpr double kN2Tc = 126.192;

constexpr AncillaryTerm kCO2Pressure[] = {{1, -7.0602087}, {1.5, 1.9391218}, {2, -1.6463597},
                                          {4, -3.2995634}};
constexpr AncillaryTerm kH2OPressure[] = {{1, -7.85951783}, {1.5, 1.84408259},
                                          {3, -11.7866497}, {3.5, 22.6807411},
                                          {4, -15.9618719}, {7.5, 1.80122502}};
constexpr AncillaryTerm kCH4Pressure[] = {{1, -6.036219}, {1.5, 1.409359}, {2, -0.4945199},
                                          {4.5, -1.443048}};
constexpr AncillaryTerm kN2Pressure[] = {{1, -6.12445284}, {1.5, 1.2632722},
                                         {2.5, -0.765910082}, {5, -1.77570564}};
constexpr AncillaryTerm kCO2Liquid[] = {{0.34, 1.9245108}, {0.5, -0.62385555},
                                        {10.0 / 6.0, -0.32731127}, {11.0 / 6.0, 0.39245142}};
constexpr AncillaryTerm kCO2Vapour[] = {{0.34, -1.7074879}, {0.5, -0.8227467},
                                        {1, -4.6008549}, {7.0 / 3.0, -10.111178},
                                        {14.0 / 3.0, -29.742252}};
constexpr AncillaryTerm kCH4Liquid[] = {{0.354, 1.9906389}, {0.5, -0.78756197},
                                        {2.5, 0.036976723}};
constexpr AncillaryTerm kCH4Vapour[] = {{0.354, -1.880284},   {5.0 / 6.0, -2.8526531},
                                        {1.5, -3.000648},     {2.5, -5.251169},
                                        {25.0 / 6.0, -13.191859}, {47.0 / 6.0, -37.553961}};
constexpr AncillaryTerm kN2Liquid[] = {{0.3294, 1.48654237}, {2.0 / 3.0, -0.280476066},
                                       {8.0 / 3.0, 0.0894143085}, {35.0 / 6.0, -0.119879866}};
constexpr AncillaryTerm kN2Vapour[] = {{0.34, -1.70127164}, {5.0 / 6.0, -3.70402649},
                                       {7.0 / 6.0, 1.29859383}, {13.0 / 6.0, -0.561424977},
                                       {14.0 / 3.0, -2.68505381}};

constexpr const char* kNoDataMessage = ": no equation of state for substance ";

const FundamentalEquation& EquationOf(int substance, const char* function)
{
    // A missing equation is reported under the caller's name. The dereference below relies on
    // FatalError not returning.
    const FundamentalEquation* eq = FundamentalEquationOf(substance);
    if (!eq)
        trx::FatalError("Error in ", function, kNoDataMessage, substance, "\n");
    return *eq;
}

// The intervals of both phases of a state: `primary` is FindDensityBracket's,
// `other` the interval of the other phase (equal to `primary` above the
// critical temperature, where no phase was chosen).
struct PhaseBrackets
{
    DensityBracket primary;
    DensityBracket other;
};

// Carbon dioxide, methane and nitrogen: one interval above the critical
// temperature of the ancillary equations, below it the vapour or the liquid
// one by the ancillary vapour pressure.
struct SaturatingSubstance
{
    double critical_temperature;
    DensityBracket whole;
    // Kept apart from whole.lower because the two differ for nitrogen: 5e-4 below the critical
    // temperature, 0.005 above it.
    double vapour_lower;
    double (*vapour_pressure)(double);
    double (*liquid_density)(double);
    double (*vapour_density)(double);
};

PhaseBrackets SaturatingBrackets(const SaturatingSubstance& s, double T, double p)
{
    // This return must come before the ancillary calls, which cannot be evaluated above the
    // critical temperature.
    if (T >= s.critical_temperature)
        return {s.whole, s.whole};
    // The saturated densities cap the vapour interval and floor the liquid one, which leaves out
    // the densities between them, where the equation's pressure can have further roots.
    const DensityBracket vapour{s.vapour_lower, s.vapour_density(T)};
    const DensityBracket liquid{s.liquid_density(T), s.whole.upper};
    // Equality counts as liquid. For carbon dioxide at 280 K the vapour pressure is about 4.16
    // MPa, so 3 MPa tries the vapour interval first and 5 MPa the liquid one.
    return p < s.vapour_pressure(T) ? PhaseBrackets{vapour, liquid} : PhaseBrackets{liquid, vapour};
}

PhaseBrackets WaterBrackets(double T, double p)
{
    // Water uses stepped limits instead of saturated densities. The floor falls as hot liquid
    // becomes lighter: 900 up to and including 440 K, 710 below 573.15 K, then 300.
    const double lower = T <= 440.0 ? 900.0 : (T < 573.15 ? 710.0 : 300.0);
    const DensityBracket liquid{lower, 1500.0};
    // The cap rises with the vapour's saturated density. From 423 K it is 2000, so the vapour
    // interval then spans liquid densities as well.
    const double upper = T < 335.0 ? 0.15 : (T < 400.0 ? 1.4 : (T < 423.0 ? 2.6 : 2000.0));
    const DensityBracket vapour{1e-8, upper};
    // The temperature test comes first, so the vapour pressure is not evaluated above the critical
    // point. Unlike in SaturatingBrackets, p equal to the vapour pressure selects vapour here.
    if (T < kH2OTc && p > H2OSaturationPressure(T))
        return {liquid, vapour};
    // At or above the critical temperature both members are the same interval, 1e-8 to 2000.
    return {vapour, T < kH2OTc ? liquid : vapour};
}

PhaseBrackets Brackets(double T, double p, int substance)
{
    static constexpr SaturatingSubstance kCO2{kCO2Tc, {5e-4, 2000.0}, 5e-4, CO2SaturationPressure,
                                              CO2SaturatedLiquidDensity, CO2SaturatedVapourDensity};
    static constexpr SaturatingSubstance kCH4{kCH4Tc, {5e-4, 600.0}, 5e-4, CH4SaturationPressure,
                                              CH4SaturatedLiquidDensity, CH4SaturatedVapourDensity};
    static constexpr SaturatingSubstance kN2{kN2Tc, {0.005, 2000.0}, 5e-4, N2SaturationPressure,
                                             N2SaturatedLiquidDensity, N2SaturatedVapourDensity};
    switch (substance)
    {
    case 0:
        return SaturatingBrackets(kCO2, T, p);
    case 1:
        return WaterBrackets(T, p);
    case 2:
        return SaturatingBrackets(kCH4, T, p);
    case 3:
        return SaturatingBrackets(kN2, T, p);
    default:
        trx::FatalError("Error in FindDensityBracket", kNoDataMessage, substance, "\n");
    }
}

// A zero on either side gives false, so an interval with a root exactly on its bound is not
// rejected.
bool SameSign(double a, double b)
{
    return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0);
}
}  // namespace

DensityBracket FindDensityBracket(double T, double p, int substance)
{
    return Brackets(T, p, substance).primary;
}

double DensityRootBrent(double T, double p, int substance, double tol)
{
    // The equation is looked up before the brackets, so a substance without one is reported under
    // this function's name.
    const FundamentalEquation& eq = EquationOf(substance, "DensityRootBrent");
    const PhaseBrackets brackets = Brackets(T, p, substance);
    const auto f = [&eq, T, p](double rho) { return p - EquationPressure(eq, rho, T); };
    DensityBracket b = brackets.primary;
    // Equal signs mean no root is bracketed, which can happen close to saturation when the
    // ancillary vapour pressure picks the wrong side. The other interval is not tested here;
    // zbrent does that. Above the critical temperature it is the same interval again.
    if (SameSign(f(b.lower), f(b.upper)))
    {
        std::fputs(".", stdout);
        b = brackets.other;
    }
    return zbrent(f, b.lower, b.upper, tol);
}

double EOSIsochoricHeatCapacity(double rho, double T, int substance)
{
    return EquationIsochoricHeatCapacity(EquationOf(substance, "EOSIsochoricHeatCapacity"), rho, T);
}

double EOSIsobaricHeatCapacity(double rho, double T, int substance)
{
    return EquationIsobaricHeatCapacity(EquationOf(substance, "EOSIsobaricHeatCapacity"), rho, T);
}

double linear_heat_capacity(double T, int substance)
{
    struct LinearLaw
    {
        int substance;
        double c0, c1, T1;
    };
    // The law passes through c0 at 275 K and c1 at T1 and is not clamped outside that span. Water
    // at 637.5 K is halfway, giving 1859 + 0.5 * 429 = 2073.5.
    static constexpr LinearLaw kLaws[] = {
        {1, 1859.0, 2288.0, 1000.0}, {3, 1039.0, 1204.0, 1200.0}, {5, 915.0, 1115.0, 1200.0}};
    for (const LinearLaw& law : kLaws)
        if (law.substance == substance)
            return law.c0 + (law.c1 - law.c0) * (T - 275.0) / (law.T1 - 275.0);
    // A heat capacity of 1000 would stand for the fluid's: the run ends.
    trx::FatalError("WARNING: Fluid not specified in linear_heat_capacity. Setting cp to 1000.\n");
}

double CO2SaturationPressure(double T)
{
    // The exponent vanishes at the critical temperature, so the prefactor is the pressure there.
    // At 280 K the exponent is about -0.573, giving about 4.16e6 Pa.
    return 7377300.0 * std::exp(kCO2Tc / T * AncillarySum(kCO2Pressure, 1.0 - T / kCO2Tc));
}

double H2OSaturationPressure(double T)
{
    // The result is in Pa, whereas IF97SaturationPressure returns MPa.
    return 2.2064e7 * std::exp(kH2OTc / T * AncillarySum(kH2OPressure, 1.0 - T / kH2OTc));
}

double CH4SaturationPressure(double T)
{
    return 4592200.0 * std::exp(kCH4Tc / T * AncillarySum(kCH4Pressure, 1.0 - T / kCH4Tc));
}

double N2SaturationPressure(double T)
{
    return 3395800.0 * std::exp(kN2Tc / T * AncillarySum(kN2Pressure, 1.0 - T / kN2Tc));
}

double CO2SaturatedLiquidDensity(double T)
{
    // The densities use the plain sum as exponent, without the factor Tc / T of the pressures; the
    // prefactor is the density at the critical temperature.
    return 467.6 * std::exp(AncillarySum(kCO2Liquid, 1.0 - T / kCO2Tc));
}

double CO2SaturatedVapourDensity(double T)
{
    return 467.6 * std::exp(AncillarySum(kCO2Vapour, 1.0 - T / kCO2Tc));
}

double CH4SaturatedLiquidDensity(double T)
{
    return 162.66 * std::exp(AncillarySum(kCH4Liquid, 1.0 - T / kCH4Tc));
}

double CH4SaturatedVapourDensity(double T)
{
    return 162.66 * std::exp(AncillarySum(kCH4Vapour, 1.0 - T / kCH4Tc));
}

double N2SaturatedLiquidDensity(double T)
{
    return 313.3 * std::exp(AncillarySum(kN2Liquid, 1.0 - T / kN2Tc));
}

double N2SaturatedVapourDensity(double T)
{
    // This exponent does carry Tc / T, unlike the other saturated densities. The coefficients
    // belong to that form, so it must not be aligned with its neighbours.
    return 313.3 * std::exp(kN2Tc / T * AncillarySum(kN2Vapour, 1.0 - T / kN2Tc));
}
