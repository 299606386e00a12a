// Viscosity and heat conductivity of the pure substances against published
// check values of their correlations, against reference values of other
// correlations where no check table is at hand, and the dispatch rules.

#include <gtest/gtest.h>

#include <cmath>

#include "materials/eos/pure_fluid_transport.h"

namespace
{
struct Point
{
    double rho, T;  // kg/m3, K
    double value;   // micro-Pa s or mW/(m K)
    double tolerance;  // relative
};

void ExpectPoints(double (*f)(double, double), double unit, const Point* begin, const Point* end)
{
    for (const Point* p = begin; p != end; ++p)
        EXPECT_NEAR(f(p->rho, p->T) * unit, p->value, p->tolerance * p->value)
            << p->rho << " " << p->T;
}

template <int N>
void ExpectPoints(double (*f)(double, double), double unit, const Point (&points)[N])
{
    ExpectPoints(f, unit, points, points + N);
}

constexpr double kMicro = 1e6;  // Pa s -> micro-Pa s
constexpr double kMilli = 1e3;  // W/(m K) -> mW/(m K)

TEST(PureFluidTransport, WaterViscosityMatchesTable4OfIAPWS2008)
{
    // Printed to 1e-6 micro-Pa s; the correlation without critical
    // enhancement (mu2 = 1).
    const struct
    {
        double rho, T, mu;
    } table4[] = {
        {998, 298.15, 889.735100}, {1200, 298.15, 1437.649467}, {1000, 373.15, 307.883622},
        {1, 433.15, 14.538324},    {1000, 433.15, 217.685358},  {1, 873.15, 32.619287},
        {100, 873.15, 35.802262},  {600, 873.15, 77.430195},    {1, 1173.15, 44.217245},
        {100, 1173.15, 47.640433}, {400, 1173.15, 64.154608},
    };
    for (const auto& row : table4)
        EXPECT_NEAR(H2OViscosity(row.rho, row.T) * kMicro, row.mu, 5e-7) << row.rho << " " << row.T;
}

TEST(PureFluidTransport, CarbonDioxideViscosityMatchesFenghour)
{
    // Fenghour, Wakeham and Vesovic (1998), check values printed to
    // 0.01 micro-Pa s, away from the critical point where their critical
    // enhancement (not part of this correlation) matters.
    const Point points[] = {
        {2.440, 220, 11.06, 5e-4},     {1.773, 300, 15.02, 4e-4},     {0.662, 800, 35.09, 2e-4},
        {1194.86, 220, 269.37, 2e-5},  {1029.27, 300, 132.55, 4e-5},  {407.828, 800, 48.74, 1e-4},
    };
    ExpectPoints(CO2Viscosity, kMicro, points);
}

TEST(PureFluidTransport, OxygenMatchesLemmonAndJacobsen)
{
    // Lemmon and Jacobsen (2004), check values at rho in mol/dm3 times
    // 32 g/mol. The correlation here takes M = 32 for 31.9988 g/mol, which
    // moves the dilute part by 1.9e-5. Conductivities only where their
    // critical enhancement is 0 (dilute) or negligible (100 K, 35 mol/dm3).
    const Point viscosity[] = {
        {0, 100, 7.70243, 3e-5},      {0, 300, 20.6307, 3e-5},    {35 * 32.0, 100, 172.136, 3e-5},
        {10 * 32.0, 200, 22.4445, 3e-5}, {5 * 32.0, 300, 23.7577, 3e-5},
    };
    ExpectPoints(O2Viscosity, kMicro, viscosity);
    const Point conductivity[] = {
        {0, 100, 8.94334, 3e-5}, {0, 300, 26.4403, 3e-5}, {35 * 32.0, 100, 146.044, 3e-5}};
    ExpectPoints(O2HeatConductivity, kMilli, conductivity);
}

TEST(PureFluidTransport, NitrogenFollowsTheReferenceCorrelation)
{
    // The correlation of Stephan, Krauss and Laesecke against the check
    // values of Lemmon and Jacobsen (2004), within the 0.5 % (viscosity)
    // and 1 % (conductivity, whose dense values include a small critical
    // enhancement) by which the two agree; rho = n * 28.01348.
    const Point viscosity[] = {
        {0, 300, 17.8712, 5e-3}, {10 * 28.01348, 200, 21.0810, 5e-3}, {5 * 28.01348, 300, 20.7430, 5e-3}};
    ExpectPoints(KineticTheoryViscosity, kMicro, viscosity);
    const Point conductivity[] = {{0, 300, 25.9361, 1e-2}, {5 * 28.01348, 300, 32.7694, 1e-2}};
    ExpectPoints(KineticTheoryHeatConductivity, kMilli, conductivity);
}

TEST(PureFluidTransport, MethaneAtReferenceStates)
{
    // Gas at 0 degrees Celsius and low density: 10.3 micro-Pa s and
    // 30.6 mW/(m K) in the tables of gas properties.
    const Point viscosity[] = {{0.0, 273.15, 10.3, 1.5e-2}};
    ExpectPoints(CH4Viscosity, kMicro, viscosity);
    const Point conductivity[] = {{0.0, 273.15, 30.6, 1.5e-2}};
    ExpectPoints(CH4HeatConductivity, kMilli, conductivity);
    // Below the critical temperature the reference density comes from the
    // vapour pressure: the vapour at 150 K and 1 bar (1.3 kg/m3) stays within
    // 1 % of its dilute-gas value, as a gas at 1 bar does.
    EXPECT_NEAR(CH4HeatConductivity(1.3, 150.0), CH4HeatConductivity(0.0, 150.0),
                0.01 * CH4HeatConductivity(0.0, 150.0));
}

TEST(PureFluidTransport, CarbonDioxideAndWaterConductivityAtReferenceStates)
{
    // Carbon dioxide gas at 300 K and 1 atm: 16.7 mW/(m K). Water after the
    // IAPWS 2011 formulation (Table 4 of its release, without critical
    // enhancement), which the simplified 1985 form follows to 1.5 %.
    const Point co2[] = {{1.773, 300, 16.7, 2e-2}};
    ExpectPoints(CO2HeatConductivity, kMilli, co2);
    const Point water[] = {{998, 298.15, 607.712868, 1.5e-2}, {0, 873.15, 79.1034659, 1.5e-2}};
    ExpectPoints(H2OHeatConductivity, kMilli, water);
}

TEST(PureFluidTransport, DispatchBySubstanceNumber)
{
    const double rho = 50.0;
    const double T = 320.0;
    EXPECT_EQ(FluidViscosity(rho, T, 1e6, 0), CO2Viscosity(rho, T));
    EXPECT_EQ(FluidViscosity(rho, T, 1e6, 1), H2OViscosity(rho, T));
    EXPECT_EQ(FluidViscosity(rho, T, 1e6, 2), CH4Viscosity(rho, T));
    EXPECT_EQ(FluidViscosity(rho, T, 1e6, 3), KineticTheoryViscosity(rho, T));
    EXPECT_EQ(FluidViscosity(rho, T, 1e6, 5), O2Viscosity(rho, T));
    EXPECT_EQ(FluidHeatConductivity(rho, T, 0), CO2HeatConductivity(rho, T));
    EXPECT_EQ(FluidHeatConductivity(rho, T, 1), H2OHeatConductivity(rho, T));
    EXPECT_EQ(FluidHeatConductivity(rho, T, 2), CH4HeatConductivity(rho, T));
    EXPECT_EQ(FluidHeatConductivity(rho, T, 3), KineticTheoryHeatConductivity(rho, T));
    EXPECT_EQ(FluidHeatConductivity(rho, T, 5), O2HeatConductivity(rho, T));
    // Hydrogen: a constant viscosity and nitrogen's conductivity.
    EXPECT_EQ(FluidViscosity(rho, T, 1e6, 4), 0.001);
    EXPECT_EQ(FluidHeatConductivity(rho, T, 4), KineticTheoryHeatConductivity(rho, T));
    for (int unknown : {6, -1})
    {
        EXPECT_EQ(FluidViscosity(rho, T, 1e6, unknown), 0.001) << unknown;
        EXPECT_EQ(FluidHeatConductivity(rho, T, unknown), 0.5) << unknown;
    }
}

TEST(PureFluidTransport, DiluteLimits)
{
    // Oxygen below 0.2 mol/dm3 (6.4 kg/m3) is the dilute gas alone; from
    // there on the residual part is added. Its conductivity has no such
    // switch.
    EXPECT_EQ(O2Viscosity(6.39, 300.0), O2Viscosity(0.0, 300.0));
    EXPECT_GT(O2Viscosity(6.4, 300.0), O2Viscosity(0.0, 300.0));
    EXPECT_GT(O2HeatConductivity(6.39, 300.0), O2HeatConductivity(0.0, 300.0));
    // At rho = 0 nitrogen is its kinetic-theory dilute gas,
    // (5/16) sqrt(m k T / pi) / (sigma^2 Omega), and water its mu0 alone.
    const double T = 300.0;
    const double ln_T = std::log(T * 1.38062e-23 / 1.3808483e-21);
    const double omega = std::exp(0.46649 - 0.57015 * ln_T + 0.19164 * ln_T * ln_T -
                                  0.03708 * std::pow(ln_T, 3) + 0.00241 * std::pow(ln_T, 4));
    EXPECT_DOUBLE_EQ(KineticTheoryViscosity(0.0, T),
                     0.3125 * std::sqrt(2.0442e-49 * T) / (1.3324322142300162e-19 * omega));
    const double Tb = 433.15 / 647.096;
    const double mu0 = 100.0 * std::sqrt(Tb) /
                       (1.67752 + 2.20462 / Tb + 0.6366564 / (Tb * Tb) - 0.241605 / (Tb * Tb * Tb));
    EXPECT_DOUBLE_EQ(H2OViscosity(0.0, 433.15), mu0 / 1e6);
}
}  // namespace
