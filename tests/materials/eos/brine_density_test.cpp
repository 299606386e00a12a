// Brine densities against the formulas evaluated by hand (in double
// precision, with the IF97 water densities of an independent IAPWS-IF97
// implementation), the range of the CO2-brine density, the ion brine of NaCl
// alone against the NaCl brine, and the fixed number of steps of the water
// moles.

#include "materials/eos/brine_density.h"

#include <gtest/gtest.h>

#include <cmath>

#include "materials/eos/if97_water.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

// The Debye-Hueckel slope takes the difference of two water densities
// 0.02 bar apart; the 2.5e-10 to which the IF97 densities here agree with the
// independent implementation grow there to 3e-5 of the slope, 3e-6 of an
// apparent molar volume and 3e-8 of a brine density.
constexpr double kHandTolerance = 5e-8;
constexpr double kApparentVolumeTolerance = 1e-4;  // cm3/mol

TEST(BrineDensity, CO2BrineEqualsTheHandEvaluatedFormula)
{
    const struct
    {
        double T, P, m, m_co2, rho;
    } cases[] = {
        {298.15, 1.0, 1.0, 0.0, 1.036308286},       // NaCl brine, no CO2
        {323.15, 100.0, 2.0, 0.5, 1.06767791967},   // brine with CO2
        {373.15, 200.0, 0.0, 1.0, 0.973132133982},  // water with CO2
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BrineCO2Density(c.T, c.P, c.m, c.m_co2), c.rho, kHandTolerance * c.rho)
            << c.T << " " << c.P;
}

TEST(BrineDensity, SaltTermsEqualTheHandEvaluatedFormula)
{
    const struct
    {
        int salt;
        double m, density, apparent_volume;
    } cases[] = {{0, 1.5, 1.02607690746, 17.3763730105}, {2, 1.5, 1.05527346567, 28.2213029121}};
    for (const auto& c : cases)
    {
        BrinePartialMolarVolumeTerms(323.15, 100.0, c.m, c.salt);
        EXPECT_NEAR(brine_density, c.density, kHandTolerance * c.density) << c.salt;
        EXPECT_NEAR(brine_apparent_molar_volume, c.apparent_volume, kApparentVolumeTolerance) << c.salt;
    }
    // At m = 0 the brine is water.
    BrinePartialMolarVolumeTerms(323.15, 100.0, 0.0, 1);
    EXPECT_DOUBLE_EQ(brine_density, IF97Density(323.15, 10.0) / 1000.0);
}

TEST(BrineDensity, SaltWithoutCoefficientsEndsTheRun)
{
    const auto r = Capture([] { BrinePartialMolarVolumeTerms(300.0, 10.0, 1.0, 3); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error in BrinePartialMolarVolumeTerms: no coefficients for salt 3\n");
}

TEST(BrineDensity, CO2BrineOutsideItsRangeIsMinusOne)
{
    const struct
    {
        double T, P, m, m_co2;
    } cases[] = {{573.16, 100.0, 1.0, 0.0}, {273.14, 100.0, 1.0, 0.0}, {300.0, 100.0, 6.01, 0.0},
                 {300.0, 100.0, -0.1, 0.0}, {300.0, 100.0, 1.0, -0.1}, {300.0, 1000.1, 1.0, 0.0},
                 {300.0, 0.0009, 1.0, 0.0}};
    for (const auto& c : cases)
        EXPECT_EQ(BrineCO2Density(c.T, c.P, c.m, c.m_co2), -1.0) << c.T << " " << c.P << " " << c.m;
    // The ends of the range are inside.
    EXPECT_GT(BrineCO2Density(573.15, 1000.0, 6.0, 0.0), 0.0);
}

TEST(BrineDensity, CO2BrineBelowTheSaturationPressureIsTheWaterDensity)
{
    double rho = 0.0;
    const auto r = Capture([&] { rho = BrineCO2Density(300.0, 0.01, 1.0, 0.1); });
    EXPECT_EQ(r.out, " Ps \n");
    EXPECT_DOUBLE_EQ(rho, IF97Density(300.0, 0.001) / 1000.0);
}

TEST(BrineDensity, IonBrineEqualsTheHandEvaluatedFormula)
{
    const double ions[kBrineIonCount] = {0.01, 0.5, 0.01, 0.05, 0.02, 0.6, 0.02, 0.001};
    EXPECT_NEAR(BrineDensityOfIons(323.15, 100.0, ions), 1.01645154975, kHandTolerance);
}

TEST(BrineDensity, IonBrineOfSodiumChlorideIsTheNaClBrine)
{
    // With Na = Cl = m the ion brine has the mass and the volume of the NaCl
    // brine of molality m.
    for (const double m : {0.5, 2.0, 5.0})
    {
        double ions[kBrineIonCount] = {};
        ions[kSodium] = ions[kChloride] = m;
        EXPECT_NEAR(BrineDensityOfIons(350.0, 50.0, ions), BrineCO2Density(350.0, 50.0, m, 0.0),
                    1e-12)
            << m;
    }
}

TEST(BrineDensity, WaterMolesStopAfterEightSteps)
{
    // NaCl 600 mol/m3 and CO2 500 mol/m3 at 323.15 K and 100 bar: the eighth
    // midpoint 1.021484375 g/cm3 is still 1.3e-3 from its new density (the
    // ninth would meet the tolerance); by hand 53533.9203442 mol.
    double c[kBrineIonCount] = {};
    c[kSodium] = c[kChloride] = 600.0;
    EXPECT_NEAR(BrineWaterMoles(323.15, 100.0, c, 500.0), 53533.9203442, 1e-5);
}
}  // namespace
