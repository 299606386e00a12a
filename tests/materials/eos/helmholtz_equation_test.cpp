// The fundamental equations of state at given (rho, T): the free-energy
// derivatives of IAPWS-95 (Table 6 of the release), pressure, cv and speed of
// sound of IAPWS-95 (Table 7, 9 digits), and the saturated states of the
// carbon dioxide, methane and nitrogen tables of their publications, which
// reach the Gaussian and non-analytic terms near the critical point.

#include <gtest/gtest.h>

#include <cmath>

#include "materials/eos/helmholtz_equation.h"
#include "tests/materials/eos/eos_check_values.h"

namespace
{
using trx::test::EqualsPrinted;
using trx::test::Printed;
using trx::test::SpeedOfSound;

const FundamentalEquation& Equation(int substance)
{
    return *FundamentalEquationOf(substance);
}

TEST(HelmholtzEquation, WaterDerivativesMatchTable6OfIAPWS95)
{
    const FundamentalEquation& water = Equation(1);
    const double delta = 838.025 / 322.0;
    const double tau = 647.096 / 500.0;
    const ResidualDerivatives r = ResidualFreeEnergy(water, delta, tau);
    EXPECT_TRUE(EqualsPrinted(r.phi, "-3.42693206"));
    EXPECT_TRUE(EqualsPrinted(r.delta, "-0.364366650"));
    EXPECT_TRUE(EqualsPrinted(r.delta_delta, "0.856063701"));
    EXPECT_TRUE(EqualsPrinted(r.tau, "-5.81403435"));
    EXPECT_TRUE(EqualsPrinted(r.tau_tau, "-2.23440737"));
    EXPECT_TRUE(EqualsPrinted(r.delta_tau, "-1.12176915"));
    EXPECT_TRUE(EqualsPrinted(IdealFreeEnergyTauTau(water, tau), "-1.93249185"));
    EXPECT_DOUBLE_EQ(ResidualFreeEnergyDelta(water, delta, tau), r.delta);
}

TEST(HelmholtzEquation, WaterStatesMatchTable7OfIAPWS95)
{
    const struct
    {
        double T, rho;
        const char *p_MPa, *cv, *w;  // MPa, kJ/(kg K), m/s
    } table7[] = {
        {300, 996.556, "0.0992418352", "4.13018112", "1501.51914"},
        {300, 1005.308, "20.0022515", "4.06798347", "1534.92501"},
        {300, 1188.202, "700.004704", "3.46135580", "2443.57992"},
        {500, 0.435, "0.0999679423", "1.50817541", "548.314253"},
        {500, 4.532, "0.999938125", "1.66991025", "535.739001"},
        {500, 838.025, "10.0003858", "3.22106219", "1271.28441"},
        {500, 1084.564, "700.000405", "3.07437693", "2412.00877"},
        {647, 358, "22.0384756", "6.18315728", "252.145078"},
        {900, 0.241, "0.100062559", "1.75890657", "724.027147"},
        {900, 52.615, "20.0000690", "1.93510526", "698.445674"},
        {900, 870.769, "700.000006", "2.66422350", "2019.33608"},
    };
    const FundamentalEquation& water = Equation(1);
    for (const auto& row : table7)
    {
        EXPECT_TRUE(EqualsPrinted(EquationPressure(water, row.rho, row.T) / 1e6, row.p_MPa))
            << row.T << " " << row.rho;
        EXPECT_TRUE(EqualsPrinted(EquationIsochoricHeatCapacity(water, row.rho, row.T) / 1e3, row.cv))
            << row.T << " " << row.rho;
        EXPECT_TRUE(EqualsPrinted(SpeedOfSound(water, row.rho, row.T), row.w))
            << row.T << " " << row.rho;
    }
}

// Saturated liquid and vapour of carbon dioxide (Span and Wagner 1996,
// Table 34), methane (Setzmann and Wagner 1991, Table 39) and nitrogen (Span
// et al. 2000, in molar units, M = 28.01348 g/mol). The densities are printed
// to 5 digits: each property is allowed the change that half a unit of the
// printed density makes, and 1e-7 relative for how the tables were made.
struct SaturatedState
{
    int substance;
    double T;
    const char *p_MPa, *rho, *cv, *cp, *w;
};

constexpr double kNitrogenMolarMass = 28.01348;

TEST(HelmholtzEquation, SaturatedStatesMatchThePublishedTables)
{
    const SaturatedState states[] = {
        // CO2: liquid, then vapour; kg/m3, kJ/(kg K)
        {0, 216.592, "0.51796", "1178.46", "0.97466", "1.9532", "975.85"},
        {0, 216.592, "0.51796", "13.761", "0.6292", "0.90872", "222.78"},
        {0, 280, "4.1607", "883.58", "0.96046", "2.8141", "471.54"},
        {0, 280, "4.1607", "121.74", "0.92316", "2.2769", "207.72"},
        {0, 304, "7.3555", "530.30", "2.0531", "386.88", "134.14"},
        {0, 304, "7.3555", "406.42", "2.0679", "555.58", "147.62"},
        // CH4
        {2, 100, "0.034376", "438.89", "2.1136", "3.4084", "1452.0"},
        {2, 100, "0.034376", "0.67457", "1.5887", "2.1458", "260.09"},
        {2, 180, "3.2852", "276.23", "1.9669", "7.2923", "497.01"},
        {2, 180, "3.2852", "61.375", "2.1404", "7.5740", "266.04"},
        {2, 190, "4.5186", "200.78", "2.6022", "94.012", "250.31"},
        {2, 190, "4.5186", "125.18", "2.8546", "140.81", "238.55"},
        // N2: mol/dm3, J/(mol K)
        {3, 80, "0.13687", "28.341", "29.95", "57.58", "824.4"},
        {3, 80, "0.13687", "0.21737", "21.78", "32.07", "176.7"},
        {3, 120, "2.51058", "18.682", "28.31", "126.3", "317.3"},
        {3, 120, "2.51058", "4.4653", "30.77", "129.7", "172.6"},
        {3, 126, "3.36453", "13.281", "43.40", "3138", "151.0"},
        {3, 126, "3.36453", "9.1106", "47.44", "4521", "148.4"},
    };
    for (const SaturatedState& s : states)
    {
        const FundamentalEquation& eq = Equation(s.substance);
        const bool molar = s.substance == 3;
        // Density in kg/m3, and the factor from J/(kg K) to the table's unit.
        const double to_mass = molar ? kNitrogenMolarMass : 1.0;
        const double c_unit = molar ? kNitrogenMolarMass / 1000.0 : 1e-3;
        const auto p = [&](double rho) { return EquationPressure(eq, rho, s.T) / 1e6; };
        const auto cv = [&](double rho) { return EquationIsochoricHeatCapacity(eq, rho, s.T) * c_unit; };
        const auto cp = [&](double rho) { return EquationIsobaricHeatCapacity(eq, rho, s.T) * c_unit; };
        const auto w = [&](double rho) { return SpeedOfSound(eq, rho, s.T); };
        const trx::test::PrintedValue rho_printed = Printed(s.rho);
        const double rho = rho_printed.value * to_mass;
        const double drho = rho_printed.half_unit * to_mass;
        const auto check = [&](const auto& f, const char* printed) {
            const double allowance = std::fabs(f(rho + drho) - f(rho - drho)) / 2.0;
            return EqualsPrinted(f(rho), printed, allowance, 1e-7);
        };
        EXPECT_TRUE(check(p, s.p_MPa)) << s.substance << " " << s.T << " " << s.rho;
        EXPECT_TRUE(check(cv, s.cv)) << s.substance << " " << s.T << " " << s.rho;
        EXPECT_TRUE(check(cp, s.cp)) << s.substance << " " << s.T << " " << s.rho;
        EXPECT_TRUE(check(w, s.w)) << s.substance << " " << s.T << " " << s.rho;
    }
}

TEST(HelmholtzEquation, NonAnalyticSecondDerivativeMatchesADifferenceOfTheFirst)
{
    // d Delta / d delta written out for the first non-analytic term of
    // water, differenced numerically.
    const FundamentalEquation& water = Equation(1);
    const ResidualTerm& k = water.terms[54];
    const double tau = 647.096 / 640.0;
    const auto Delta_d = [&](double delta) {
        const double dm1 = delta - 1.0;
        const double sq = dm1 * dm1;
        const double theta = (1.0 - tau) + k.A * std::pow(sq, 1.0 / (2.0 * k.beta));
        return dm1 * (k.A * theta * (2.0 / k.beta) * std::pow(sq, 1.0 / (2.0 * k.beta) - 1.0) +
                      2.0 * k.B * k.a * std::pow(sq, k.a - 1.0));
    };
    for (double delta : {0.7, 1.2, 2.5})
    {
        const double h = 1e-5;
        const double numeric = (Delta_d(delta + h) - Delta_d(delta - h)) / (2.0 * h);
        EXPECT_NEAR(NonAnalyticDeltaDelta(delta, tau, k), numeric, 1e-6 * std::fabs(numeric))
            << delta;
    }
}
}  // namespace
