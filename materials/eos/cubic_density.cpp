/*
 * Finds a density by turning an equation of state into a cubic, letting CubicRoots solve it and
 * picking one root. Both functions first derive an attraction term and a volume term from the
 * critical constants, then divide by the leading coefficient. The first cubic is in density and
 * the second in molar volume, so the smallest root of one and the largest root of the other both
 * select the least dense state.
 */
#include "materials/eos/cubic_density.h"

#include <cmath>
#include <vector>

#include "base/fatal_error.h"
#include "materials/eos/substance_data.h"
#include "materials/fluid_properties.h"
#include "math/numeric_helpers.h"

double CubicDensityOfFluid(const CFluidProperties& fluid, double T, double p)
{
    const double R = fluid.gas_constant;
    const double Tc = fluid.critical_temperature;
    const double pc = fluid.critical_pressure / 1000.0;  // kPa
    const double P = p / 1000.0;
    const double M = fluid.molar_mass;
    const double w = fluid.acentric_factor;
    const double a = 0.457235 * R * R * Tc * Tc / pc;
    const double b = 0.077796 * R * Tc / pc;
    const double kappa = 0.37464 + 1.5422 * w - 0.26992 * w * w;
    // At T = Tc the square root is 1, so s is 1 and aa equals a.
    const double s = 1.0 + kappa * (1.0 - std::sqrt(T / Tc));
    const double aa = a * s * s;
    // p = R T / (v - b) - a alpha / (v^2 + 2 b v - b^2) with v = M / rho,
    // cleared of its denominators and multiplied by rho^3:
    // c3 rho^3 + c2 rho^2 + c1 rho + c0 = 0.
    const double c3 = P * b * b * b + R * T * b * b - aa * b;
    const double c2 = -3.0 * P * b * b * M - 2.0 * R * T * b * M + aa * M;
    const double c1 = P * b * M * M - R * T * M * M;
    const double c0 = P * M * M * M;
    std::vector<double> roots;
    CubicRoots(c2 / c3, c1 / c3, c0 / c3, roots);
    return MinNonNegativeOfVector(roots);
}

double CubicDensityBySubstance(double T, double p, int substance)
{
    const SubstanceData* data = SubstanceDataOf(substance);
    if (!data || std::isnan(data->critical_temperature))
        trx::FatalError("Error in CubicDensityBySubstance: no critical data for substance ",
                        substance, "\n");
    if (p < 0.0)
        p = 1e5;
    // One joule is 10 cm3 bar, hence the factor.
    const double R = 10.0 * kSubstanceGasConstant;  // cm3 bar / (mol K)
    const double P = p / 1e5;                         // bar
    const double Tc = data->critical_temperature;
    const double pc = data->critical_pressure / 1e5;
    const double a = 27.0 * R * R * std::pow(Tc, 2.5) / (64.0 * pc);
    const double b = 0.0866 * R * Tc / pc;
    const double rt = R * T / P;
    const double ap = a / (P * std::sqrt(T));
    std::vector<double> roots;
    CubicRoots(-rt, -(b * b + b * rt - ap), -ap * b, roots);
    // g/mol over cm3/mol is g/cm3, hence the 1000: M = 44 and V = 22000 give 2 kg/m3.
    return 1000.0 * data->molar_mass / MaxOfVector(roots);
}
