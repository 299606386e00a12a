// The cubic equations of state: their roots satisfy the published forms of
// the equations, and gas densities come close to the fundamental equations.

#include <gtest/gtest.h>

#include <cmath>

#include "materials/eos/cubic_density.h"
#include "materials/eos/pure_fluid_eos.h"
#include "materials/fluid_properties.h"
#include "tests/support/capture.h"

namespace
{
TEST(CubicDensity, PengRobinsonRootOfTheFluid)
{
    CFluidProperties co2;
    co2.LoadEOSParameters("CARBON_DIOXIDE");
    const double T = 300.0;
    const double p = 1e6;
    const double rho = CubicDensityOfFluid(co2, T, p);
    // p = R T / (v - b) - a alpha / (v^2 + 2 b v - b^2), kPa and L/mol.
    const double R = 8.314472;
    const double Tc = 304.1282;
    const double pc = 7377.3;
    const double w = 0.22491;
    const double kappa = 0.37464 + 1.5422 * w - 0.26992 * w * w;
    const double alpha = std::pow(1.0 + kappa * (1.0 - std::sqrt(T / Tc)), 2);
    const double a = 0.457235 * R * R * Tc * Tc / pc;
    const double b = 0.077796 * R * Tc / pc;
    const double v = 44.0099 / rho;
    EXPECT_NEAR(R * T / (v - b) - a * alpha / (v * v + 2 * b * v - b * b), p / 1000.0, 1e-6);
    // Span and Wagner: 18.6 kg/m3; Peng-Robinson holds CO2 gas to 1 %.
    EXPECT_NEAR(rho, DensityRootBrent(T, p, 0, 1e-10), 0.01 * rho);
}

TEST(CubicDensity, RedlichKwongRootOfTheSubstance)
{
    const double T = 300.0;
    const double p = 1e7;
    const double rho = CubicDensityBySubstance(T, p, 3);
    // p = R T / (V - b) - a / (sqrt(T) V (V + b)), bar and cm3/mol.
    const double R = 83.14472;
    const double Tc = 126.2;
    const double pc = 33.83;
    const double a = 27.0 * R * R * std::pow(Tc, 2.5) / (64.0 * pc);
    const double b = 0.0866 * R * Tc / pc;
    const double V = 1000.0 * 28.013 / rho;
    EXPECT_NEAR(R * T / (V - b) - a / (std::sqrt(T) * V * (V + b)), 100.0, 1e-8);
    // Nitrogen after Span et al.: 112 kg/m3, within 2 %.
    EXPECT_NEAR(rho, DensityRootBrent(T, p, 3, 1e-10), 0.02 * rho);
}

TEST(CubicDensity, RedlichKwongTakesNegativePressureAsOneBar)
{
    EXPECT_EQ(CubicDensityBySubstance(320.0, -5.0, 0), CubicDensityBySubstance(320.0, 1e5, 0));
}

TEST(CubicDensity, RedlichKwongWithoutCriticalDataEndsTheRun)
{
    const auto r = trx::test::Capture([] { CubicDensityBySubstance(300.0, 1e5, 5); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error in CubicDensityBySubstance: no critical data for substance 5\n");
}
}  // namespace
