// Pure CO2 and water after Duan, Moller and Weare: densities against the
// fundamental equations, the fugacity coefficient against the integral of
// its compressibility factor, the molar-volume intervals and the pressure of
// a CO2 density.

#include "materials/eos/dmw_pure_fluid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "materials/eos/pure_fluid_eos.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

TEST(DMWPureFluid, DensitiesFollowTheFundamentalEquationsAtSupercriticalStates)
{
    // The supercritical states of the table check of the DMW coefficients;
    // there the equation reproduces Span-Wagner CO2 to 0.3 % and IAPWS-95
    // water to 1.2 %. No published check table of the DMW paper is at hand.
    const struct
    {
        double T, P;  // K, bar
        int substance;
    } cases[] = {{373.15, 100.0, 0}, {473.15, 500.0, 0}, {573.15, 1000.0, 0},
                 {673.15, 100.0, 1}, {873.15, 500.0, 1}, {1073.15, 1000.0, 1}};
    for (const auto& c : cases)
    {
        const double reference = DensityRootBrent(c.T, c.P * 1e5, c.substance, 1e-10) / 1000.0;
        const double rho = c.substance == 0 ? CO2Density(c.T, c.P) : H2ODensity(c.T, c.P);
        EXPECT_NEAR(rho, reference, 0.03 * reference) << c.T << " K " << c.P << " bar";
    }
}

// ln phi = integral from V to infinity of (Z - 1) / V' dV' + Z - 1 - ln Z,
// by Simpson's rule in u = 1 / V'; (Z - 1) / u tends to the second virial
// coefficient at u = 0, taken there by extrapolation from u = h, 2h, 3h.
double IntegratedLnFugacity(double (*Z)(double, double), double T, double V)
{
    const int n = 20000;
    const double h = (1.0 / V) / n;
    auto f = [&](double u) { return (Z(T, 1.0 / u) - 1.0) / u; };
    double sum = 3.0 * f(h) - 3.0 * f(2.0 * h) + f(3.0 * h) + f(1.0 / V);
    for (int i = 1; i < n; ++i)
        sum += (i % 2 ? 4.0 : 2.0) * f(i * h);
    const double z = Z(T, V);
    return sum * h / 3.0 + z - 1.0 - std::log(z);
}

TEST(DMWPureFluid, FugacityCoefficientIsTheIntegralOfTheCompressibilityFactor)
{
    const struct
    {
        double T, P;
        int substance;
    } cases[] = {{300.0, 10.0, 0},  {320.0, 100.0, 0}, {400.0, 600.0, 0},
                 {350.0, 100.0, 1}, {500.0, 10.0, 1},  {800.0, 300.0, 1}};
    for (const auto& c : cases)
    {
        if (c.substance == 0)
        {
            const double V = 44.01 / CO2Density(c.T, c.P);
            EXPECT_NEAR(CO2LnFugacityCoefficient(c.T, c.P),
                        IntegratedLnFugacity(CO2CompressibilityFactor, c.T, V), 1e-6)
                << c.T << " " << c.P;
        }
        else
        {
            const double V = 18.015 / H2ODensity(c.T, c.P);
            EXPECT_NEAR(H2OLnFugacityCoefficient(c.T, c.P),
                        IntegratedLnFugacity(H2OCompressibilityFactor, c.T, V), 1e-6)
                << c.T << " " << c.P;
        }
    }
}

TEST(DMWPureFluid, MolarVolumeIntervalsFollowThePressure)
{
    const struct
    {
        double P;  // bar, at 300 K
        double k1, k2;
    } co2[] = {{10.0, 8.0, 200.0},    {20.0, 8.0, 200.0},     {25.0, 20.0, 200.0},
               {40.0, 20.0, 200.0},   {41.0, 7.5, 90.0},      {600.0, 25.0, 500.0},
               {2000.0, 50.0, 500.0}, {4000.0, 150.0, 2000.0}};
    for (const auto& c : co2)
    {
        const MolarVolumeBracket b = CO2MolarVolumeBracket(300.0, c.P);
        EXPECT_DOUBLE_EQ(b.lower, c.k1 * 300.0 / c.P) << c.P;
        EXPECT_DOUBLE_EQ(b.upper, c.k2 * 300.0 / c.P) << c.P;
    }
    const struct
    {
        double T, P;
        double lower, upper;
    } water[] = {
        {350.0, 100.0, 10.0, 25.0},                               // liquid below 423 K
        {500.0, 100.0, 15.0, 36.0},                               // liquid below 630 K
        {500.0, 10.0, 8.0 * 500.0 / 10.0, 200.0 * 500.0 / 10.0},  // vapour
        {700.0, 100.0, 8.0 * 7.0, 200.0 * 7.0},
        {700.0, 500.0, 15.0 * 1.4, 200.0 * 1.4},
        {700.0, 2000.0, 50.0 * 0.35, 500.0 * 0.35},
        {700.0, 5000.0, 110.0 * 0.14, 2000.0 * 0.14},
    };
    for (const auto& c : water)
    {
        const MolarVolumeBracket b = H2OMolarVolumeBracket(c.T, c.P);
        EXPECT_DOUBLE_EQ(b.lower, c.lower) << c.T << " " << c.P;
        EXPECT_DOUBLE_EQ(b.upper, c.upper) << c.T << " " << c.P;
    }
    // The liquid interval holds the density of liquid water.
    EXPECT_NEAR(H2ODensity(350.0, 100.0), 0.978, 0.02);
}

TEST(DMWPureFluid, PressureFromDensityInvertsTheDensity)
{
    for (const double P : {5.0, 60.0, 100.0, 400.0})
    {
        const double rho = CO2Density(320.0, P);
        const double back = CO2PressureFromDensity(320.0, rho);
        // Within the density tolerance 1e-4 g/cm3.
        EXPECT_NEAR(CO2Density(320.0, back), rho, 1e-4) << P;
    }
}

TEST(DMWPureFluid, PressureFromAnUnreachableDensityEndsAtTheIntervalWithAMessage)
{
    double P = 0.0;
    const auto r = Capture([&] { P = CO2PressureFromDensity(320.0, 3.0); });
    EXPECT_GT(P, 4999.9);
    EXPECT_EQ(r.out,
              "CO2PressureFromDensity: no pressure in [0.5, 5000] bar gives the density 3 "
              "g/cm3 at 320 K\n");
    const auto low = Capture([&] { P = CO2PressureFromDensity(320.0, 1e-5); });
    EXPECT_LT(P, 0.50001);
    EXPECT_FALSE(low.out.empty());
}
}  // namespace
