/*
 * Evaluates one equation of state for two pure fluids, with shared helpers that take the substance
 * data as an argument. A density call picks a volume interval, stores T and P in the two globals
 * and lets zbrent drive the residual to zero. The fugacity functions start from that density, and
 * the pressure search calls the density function at every step. Each density call overwrites the
 * globals, so a direct call to a residual function must set both first.
 */
#include "materials/eos/dmw_pure_fluid.h"

#include <cmath>
#include <cstdio>

#include "materials/eos/if97_water.h"
#include "materials/eos/root_finding.h"

// The root finder takes a plain function of the volume alone, so temperature and pressure have to
// reach the residual by this route.
double eos_temperature = 0.0;
double eos_pressure = 0.0;

const DMWComponentData kDMWCarbonDioxide = {kDMWCarbonDioxideParameters, 304.2, 73.825, 44.01};
const DMWComponentData kDMWWater = {kDMWWaterParameters, 647.25, 221.19, 18.015};

namespace
{
constexpr double kVolumeTolerance = 1e-8;  // cm3/mol

constexpr double kPressureSearchLow = 0.5;         // bar
constexpr double kPressureSearchHigh = 5000.0;     // bar
constexpr double kPressureSearchTolerance = 1e-4;  // g/cm3
constexpr int kPressureSearchSteps = 100;

struct Reduced
{
    DMWParameters c;
    double Vr;
};

Reduced ReducedState(const DMWComponentData& data, double T, double V)
{
    const DMWParameters c = DMWComponentParameters(data, T);
    return {c, V / c.critical_volume};
}

double CompressibilityFactor(const Reduced& s)
{
    const DMWParameters& c = s.c;
    const double v2 = s.Vr * s.Vr;
    return 1.0 + c.B / s.Vr + c.C / v2 + c.D / (v2 * v2) + c.E / (v2 * v2 * s.Vr) +
           c.F / v2 * (c.beta + c.gamma / v2) * std::exp(-c.gamma / v2);
}

// Because Vc = R Tc / Pc, the term Pr Vr / Tr equals P V / (R T). The residual is therefore the Z
// of the equation minus the Z that the pressure demands.
double PressureResidual(const DMWComponentData& data, double V)
{
    const Reduced s = ReducedState(data, eos_temperature, V);
    const double Pr = eos_pressure / data.critical_pressure;
    const double Tr = eos_temperature / data.critical_temperature;
    return CompressibilityFactor(s) - Pr * s.Vr / Tr;
}

double MolarVolume(double T, double P, const MolarVolumeBracket& bracket,
                   double (*residual)(double))
{
    // Both globals must be set before zbrent makes its first residual call, and they keep these
    // values afterwards.
    eos_temperature = T;
    eos_pressure = P;
    return zbrent(residual, bracket.lower, bracket.upper, kVolumeTolerance);
}

double LnFugacityCoefficient(const DMWComponentData& data, double T, double rho)
{
    const Reduced s = ReducedState(data, T, data.molar_mass / rho);
    const DMWParameters& c = s.c;
    const double Z = CompressibilityFactor(s);
    const double v2 = s.Vr * s.Vr;
    const double g = c.gamma / v2;
    // The terms after ln Z are the integral of (Z - 1) / V from V to infinity. This gives the
    // divisors 1, 2, 4 and 5 for the powers of Vr, and the closed form of the exponential term. Z
    // must be positive for the logarithm.
    return Z - 1.0 - std::log(Z) + c.B / s.Vr + c.C / (2.0 * v2) + c.D / (4.0 * v2 * v2) +
           c.E / (5.0 * v2 * v2 * s.Vr) +
           c.F / (2.0 * c.gamma) * (c.beta + 1.0 - (c.beta + 1.0 + g) * std::exp(-g));
}
}  // namespace

double CO2CompressibilityFactor(double T, double V)
{
    return CompressibilityFactor(ReducedState(kDMWCarbonDioxide, T, V));
}

double H2OCompressibilityFactor(double T, double V)
{
    return CompressibilityFactor(ReducedState(kDMWWater, T, V));
}

double CO2PressureResidual(double V)
{
    return PressureResidual(kDMWCarbonDioxide, V);
}

double H2OPressureResidual(double V)
{
    return PressureResidual(kDMWWater, V);
}

MolarVolumeBracket CO2MolarVolumeBracket(double T, double P)
{
    // Each later row overrides the earlier ones.
    struct Row
    {
        double above, k1, k2;
    };
    // The rows must stay in ascending order of pressure, since the last match wins. At 320 K and
    // 600 bar the first three rows match and the third gives 25 and 500, so the interval is 13.3
    // to 266.7 cm3/mol.
    constexpr Row kRows[] = {
        {20.0, 20.0, 200.0},   {40.0, 7.5, 90.0},       {520.0, 25.0, 500.0},
        {1000.0, 50.0, 500.0}, {3500.0, 150.0, 2000.0},
    };
    double k1 = 8.0;
    double k2 = 200.0;
    for (const Row& r : kRows)
        if (P > r.above)
        {
            k1 = r.k1;
            k2 = r.k2;
        }
    return {k1 * T / P, k2 * T / P};
}

MolarVolumeBracket H2OMolarVolumeBracket(double T, double P)
{
    // IF97 pressures are in MPa, hence the factor 10 to bar. The temperature test comes first, so
    // the saturation pressure is not evaluated from 630 K upwards. Liquid volumes vary little with
    // pressure, so fixed limits serve here.
    if (T < 630.0 && P > 10.0 * IF97SaturationPressure(T))
        return T < 423.0 ? MolarVolumeBracket{10.0, 25.0} : MolarVolumeBracket{15.0, 36.0};
    double k1 = 8.0;
    double k2 = 200.0;
    if (P > 400.0)
        k1 = 15.0;
    // The tests build on each other: above 1000 bar this block replaces the 15 set just before,
    // and the next one replaces both limits again.
    if (P > 1000.0)
    {
        k1 = 50.0;
        k2 = 500.0;
    }
    if (P > 3500.0)
    {
        k1 = 110.0;
        k2 = 2000.0;
    }
    return {k1 * T / P, k2 * T / P};
}

double CO2Density(double T, double P)
{
    const double V = MolarVolume(T, P, CO2MolarVolumeBracket(T, P), CO2PressureResidual);
    return kDMWCarbonDioxide.molar_mass / V;
}

double H2ODensity(double T, double P)
{
    const double V = MolarVolume(T, P, H2OMolarVolumeBracket(T, P), H2OPressureResidual);
    return kDMWWater.molar_mass / V;
}

double CO2LnFugacityCoefficient(double T, double P)
{
    return LnFugacityCoefficient(kDMWCarbonDioxide, T, CO2Density(T, P));
}

double H2OLnFugacityCoefficient(double T, double P)
{
    return LnFugacityCoefficient(kDMWWater, T, H2ODensity(T, P));
}

// Relies on the density rising with pressure at fixed T. The first trial is 2500.25 bar; if CO2 is
// too dense there, the upper end drops to it and the next trial is 1250.375 bar.
double CO2PressureFromDensity(double T, double rho)
{
    double low = kPressureSearchLow;
    double high = kPressureSearchHigh;
    double P = 0.5 * (low + high);
    for (int step = 0; step < kPressureSearchSteps; ++step)
    {
        P = 0.5 * (low + high);
        // Negative when the trial density exceeds the target, which means the pressure is too
        // high.
        const double r = rho - CO2Density(T, P);
        if (std::fabs(r) < kPressureSearchTolerance)
            return P;
        if (r < 0.0)
            high = P;
        else
            low = P;
    }
    std::printf(
        "CO2PressureFromDensity: no pressure in [0.5, 5000] bar gives the density %g "
        "g/cm3 at %g K\n",
        rho, T);
    // The run continues after the message, and the returned value itself does not show that the
    // search failed.
    return P;
}
