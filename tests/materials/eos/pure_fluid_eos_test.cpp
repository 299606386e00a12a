// Densities of (T, p) states from the fundamental equations against the
// single-phase tables of their publications (carbon dioxide, methane,
// nitrogen, and IAPWS-95 for water), the starting intervals on both sides of
// saturation, the fall-back to the other phase next to saturation, the
// ancillary equations against the saturation tables, and the heat-capacity
// laws.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "materials/eos/helmholtz_equation.h"
#include "materials/eos/pure_fluid_eos.h"
#include "materials/eos/root_finding.h"
#include "tests/materials/eos/eos_check_values.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::EqualsPrinted;
using trx::test::SpeedOfSound;

constexpr double kNitrogenMolarMass = 28.01348;  // g/mol, of the nitrogen tables

struct TableState
{
    int substance;
    double T, p;  // K, Pa (exact table arguments but the melting-line T)
    const char *rho, *cv, *cp, *w;
    // Half a unit of the printed T where the table prints a melting-line
    // temperature rounded to 3 decimals, else 0.
    double T_half_unit = 0.0;
};

// Carbon dioxide (Span and Wagner 1996, Table 35) and methane (Setzmann and
// Wagner 1991, Table 40) in kg/m3 and kJ/(kg K); nitrogen (Span et al. 2000)
// in mol/dm3 and J/(mol K). Liquid, vapour and supercritical states.
constexpr TableState kTableStates[] = {
    {0, 240, 50000, "1.1084", "0.59473", "0.78815", "243.88"},
    {0, 1100, 100000, "0.48109", "1.0702", "1.2593", "494.61"},
    {0, 280, 500000, "9.7568", "0.65255", "0.87063", "257.27"},
    {0, 230, 1000000, "1128.97", "0.95680", "1.9959", "879.82"},
    {0, 290, 5000000, "148.41", "0.94334", "2.5783", "207.56"},
    {0, 480, 10000000, "119.65", "0.84672", "1.1732", "328.74"},
    {0, 226.679, 50000000, "1229.78", "0.99951", "1.7735", "1146.9", 5e-4},
    {0, 1100, 100000000, "371.36", "1.0931", "1.3544", "675.48"},
    {0, 327.673, 800000000, "1495.70", "1.1961", "1.5477", "2052.8", 5e-4},
    {2, 90.698, 25000, "451.48", "2.1677", "3.3677", "1538.7"},
    {2, 115, 100000, "1.7341", "1.6041", "2.1957", "276.16"},
    {2, 110, 101325, "424.79", "2.0642", "3.4691", "1354.8"},
    {2, 620, 500000, "1.5546", "2.8272", "3.3497", "617.61"},
    {2, 150, 1000000, "15.536", "1.7556", "2.8402", "287.76"},
    {2, 200, 5000000, "87.764", "1.9965", "7.2726", "291.29"},
    {2, 100, 10000000, "446.02", "2.1389", "3.3437", "1525.7"},
    {2, 600, 50000000, "134.47", "2.8062", "3.5887", "786.69"},
    {2, 420, 100000000, "277.63", "2.2570", "3.1894", "1096.5"},
    {2, 620, 1000000000, "503.16", "3.2951", "3.8115", "2915.6"},
    {3, 80, 100000, "0.15633", "21.48", "31.15", "178.3"},
    {3, 90, 500000, "26.615", "28.57", "59.87", "720.8"},
    {3, 63.368, 1000000, "30.986", "32.98", "55.89", "998.9"},
    {3, 1000, 2000000, "0.23889", "24.40", "32.75", "635.5"},
    {3, 100, 5000000, "25.436", "27.71", "59.87", "673.2"},
    {3, 70, 10000000, "30.605", "32.34", "54.75", "989.6"},
    {3, 350, 20000000, "6.3552", "21.64", "34.19", "449.7"},
    {3, 1000, 50000000, "5.1051", "24.79", "33.68", "748.9"},
    {3, 100, 100000000, "31.793", "31.89", "47.93", "1208"},
    {3, 1000, 1000000000, "30.189", "29.21", "36.45", "2002"},
};

TEST(PureFluidEOS, DensitiesAndHeatCapacitiesMatchThePublishedTables)
{
    for (const TableState& s : kTableStates)
    {
        const bool molar = s.substance == 3;
        const double rho_unit = molar ? 1.0 / kNitrogenMolarMass : 1.0;
        const double c_unit = molar ? kNitrogenMolarMass / 1000.0 : 1e-3;
        const FundamentalEquation& eq = *FundamentalEquationOf(s.substance);
        // Each property of the state (T, p), in the table's unit.
        const auto rho = [&](double T) { return DensityRootBrent(T, s.p, s.substance, 1e-10); };
        const auto scaled_rho = [&](double T) { return rho(T) * rho_unit; };
        const auto cv = [&](double T) { return EOSIsochoricHeatCapacity(rho(T), T, s.substance) * c_unit; };
        const auto cp = [&](double T) { return EOSIsobaricHeatCapacity(rho(T), T, s.substance) * c_unit; };
        const auto w = [&](double T) { return SpeedOfSound(eq, rho(T), T); };
        // The tables were computed to more digits than they print; 1e-7
        // relative covers their own last-digit rounding.
        const auto check = [&](const auto& f, const char* printed) {
            const double allowance =
                std::fabs(f(s.T + s.T_half_unit) - f(s.T - s.T_half_unit)) / 2.0;
            return EqualsPrinted(f(s.T), printed, allowance, 1e-7);
        };
        EXPECT_TRUE(check(scaled_rho, s.rho)) << s.substance << " " << s.T << " " << s.p;
        EXPECT_TRUE(check(cv, s.cv)) << s.substance << " " << s.T << " " << s.p;
        EXPECT_TRUE(check(cp, s.cp)) << s.substance << " " << s.T << " " << s.p;
        EXPECT_TRUE(check(w, s.w)) << s.substance << " " << s.T << " " << s.p;
    }
}

TEST(PureFluidEOS, WaterDensitiesOnBothSidesOfSaturation)
{
    // IAPWS-95 Table 7: the pressures of the (T, rho) states, printed to 9
    // digits, give back the densities: liquid at 300 K and 500 K, vapour
    // at 500 K, supercritical at 900 K.
    const struct
    {
        double T, p, rho;
    } states[] = {{300, 0.0992418352e6, 996.556},
                  {300, 20.0022515e6, 1005.308},
                  {500, 0.0999679423e6, 0.435},
                  {500, 0.999938125e6, 4.532},
                  {500, 10.0003858e6, 838.025},
                  {900, 20.0000690e6, 52.615},
                  {900, 700.000006e6, 870.769}};
    for (const auto& s : states)
        EXPECT_NEAR(DensityRootBrent(s.T, s.p, 1, 1e-10), s.rho, 2e-8 * s.rho) << s.T << " " << s.p;
}

TEST(PureFluidEOS, BracketsOnBothSidesOfSaturation)
{
    // CO2 at 300 K: above its vapour pressure (6.71 MPa) the liquid
    // interval from the saturated-liquid density, below it the vapour one.
    const DensityBracket liquid = FindDensityBracket(300.0, 10e6, 0);
    EXPECT_EQ(liquid.lower, CO2SaturatedLiquidDensity(300.0));
    EXPECT_EQ(liquid.upper, 2000.0);
    EXPECT_GT(DensityRootBrent(300.0, 10e6, 0, 1e-8), 700.0);
    const DensityBracket vapour = FindDensityBracket(300.0, 1e6, 0);
    EXPECT_EQ(vapour.lower, 5e-4);
    EXPECT_EQ(vapour.upper, CO2SaturatedVapourDensity(300.0));
    EXPECT_LT(DensityRootBrent(300.0, 1e6, 0, 1e-8), 25.0);

    const struct
    {
        double T, p;
        int substance;
        double lower, upper;
    } cases[] = {
        {300, 1e5, 1, 900, 1500},      {500, 1e7, 1, 710, 1500},    {600, 2e7, 1, 300, 1500},
        {330, 1000, 1, 1e-8, 0.15},    {350, 1000, 1, 1e-8, 1.4},   {410, 1e5, 1, 1e-8, 2.6},
        {500, 1e5, 1, 1e-8, 2000},     {700, 3e7, 1, 1e-8, 2000},   {320, 1e7, 0, 5e-4, 2000},
        {200, 1e7, 2, 5e-4, 600},      {150, 1e7, 3, 0.005, 2000},
    };
    for (const auto& c : cases)
    {
        const DensityBracket b = FindDensityBracket(c.T, c.p, c.substance);
        EXPECT_EQ(b.lower, c.lower) << c.substance << " " << c.T << " " << c.p;
        EXPECT_EQ(b.upper, c.upper) << c.substance << " " << c.T << " " << c.p;
    }
    EXPECT_EQ(FindDensityBracket(100.0, 1e6, 2).lower, CH4SaturatedLiquidDensity(100.0));
    EXPECT_EQ(FindDensityBracket(100.0, 1e4, 2).upper, CH4SaturatedVapourDensity(100.0));
    EXPECT_EQ(FindDensityBracket(100.0, 1e7, 3).lower, N2SaturatedLiquidDensity(100.0));
    EXPECT_EQ(FindDensityBracket(100.0, 1e5, 3).lower, 5e-4);
    EXPECT_EQ(FindDensityBracket(100.0, 1e5, 3).upper, N2SaturatedVapourDensity(100.0));
}

TEST(PureFluidEOS, NextToSaturationTheOtherPhaseIsSearched)
{
    // Methane at 100 K: the ancillary vapour pressure is 34323.6 Pa, the
    // equation's own 34376 Pa (Table 39). At 34350 Pa the ancillary choice
    // is liquid, where the equation has no root: "." and the vapour root.
    double rho = 0.0;
    const auto r = Capture([&] { rho = DensityRootBrent(100.0, 34350.0, 2, 1e-10); });
    EXPECT_EQ(r.out, ".");
    EXPECT_LT(rho, 1.0);
    EXPECT_NEAR(EquationPressure(*FundamentalEquationOf(2), rho, 100.0), 34350.0, 1e-3);
}

TEST(PureFluidEOS, StateWithoutRootEndsWithTheBrentError)
{
    std::string message;
    const auto r = Capture([&] {
        try
        {
            DensityRootBrent(100.0, -1e6, 3, 1e-8);
        }
        catch (const RootFindingError& e)
        {
            message = e.what();
        }
    });
    EXPECT_EQ(r.out, ".");
    EXPECT_EQ(message, "Root must be bracketed in zbrent");
}

TEST(PureFluidEOS, SubstancesWithoutAnEquationEndTheRun)
{
    const auto root = Capture([] { DensityRootBrent(300.0, 1e5, 4, 1e-8); });
    EXPECT_EQ(root.exit_code, 1);
    EXPECT_EQ(root.out, "Error in DensityRootBrent: no equation of state for substance 4\n");
    const auto cp = Capture([] { EOSIsobaricHeatCapacity(1.0, 300.0, 5); });
    EXPECT_EQ(cp.exit_code, 1);
    EXPECT_EQ(cp.out, "Error in EOSIsobaricHeatCapacity: no equation of state for substance 5\n");
    EXPECT_EQ(Capture([] { FindDensityBracket(300.0, 1e5, -1); }).exit_code, 1);
}

TEST(PureFluidEOS, AncillaryEquationsFollowTheSaturationTables)
{
    // The ancillary equations approximate the equations' own saturation
    // line: vapour pressures to 0.2 %, saturated densities to 0.5 % away
    // from the critical point (methane's vapour pressure sits 0.15 % low
    // with its critical pressure 4.5922 MPa).
    const struct
    {
        double (*f)(double);
        double T, value;
        double tolerance;
    } cases[] = {
        {CO2SaturationPressure, 240, 1.2825e6, 2e-3},
        {CO2SaturationPressure, 280, 4.1607e6, 2e-3},
        {CO2SaturatedLiquidDensity, 240, 1088.87, 5e-3},
        {CO2SaturatedVapourDensity, 240, 33.295, 5e-3},
        {H2OSaturationPressure, 300, 3536.58941, 2e-3},
        {H2OSaturationPressure, 500, 2.63889776e6, 2e-3},
        {CH4SaturationPressure, 120, 0.19143e6, 2e-3},
        {CH4SaturatedLiquidDensity, 120, 409.90, 5e-3},
        {CH4SaturatedVapourDensity, 120, 3.2619, 5e-3},
        {N2SaturationPressure, 100, 0.77827e6, 2e-3},
        {N2SaturatedLiquidDensity, 100, 24.608 * kNitrogenMolarMass, 5e-3},
        {N2SaturatedVapourDensity, 100, 1.1409 * kNitrogenMolarMass, 5e-3},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.f(c.T), c.value, c.tolerance * c.value) << c.T << " " << c.value;
}

TEST(PureFluidEOS, LinearHeatCapacity)
{
    EXPECT_EQ(linear_heat_capacity(275.0, 1), 1859.0);
    EXPECT_DOUBLE_EQ(linear_heat_capacity(1000.0, 1), 2288.0);
    EXPECT_DOUBLE_EQ(linear_heat_capacity(1200.0, 3), 1204.0);
    EXPECT_DOUBLE_EQ(linear_heat_capacity(737.5, 5), 1015.0);
    // Another substance would take 1000 as its heat capacity: the run ends.
    const auto r = Capture([&] { linear_heat_capacity(300.0, 0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "WARNING: Fluid not specified in linear_heat_capacity. Setting cp to 1000.\n");
}
}  // namespace
