// CO2 solubility in water and brine: Henry's law at room conditions, the
// trends with pressure, salinity and temperature, and the pressure term of
// the water content of the gas, which joins its ranges smoothly.

#include "materials/eos/co2_solubility.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Henry's law constant of CO2 in water at 298.15 K: 0.034 mol/(kg bar).
constexpr double kHenry298 = 0.034;

TEST(CO2Solubility, PureWaterAtRoomConditionsFollowsHenrysLaw)
{
    EXPECT_NEAR(CO2SolubilityMolality(298.15, 1.0, 0.0), kHenry298, 0.05 * kHenry298);
    EXPECT_NEAR(1.0 / std::exp(CO2LnHenryConstant(298.15)), kHenry298, 0.05 * kHenry298);
}

TEST(CO2Solubility, RisesWithPressureFallsWithSalinityAndTemperature)
{
    const double pressures[] = {1.0, 10.0, 50.0, 100.0, 200.0};
    for (const double T : {298.15, 323.15})
        for (const double m : {0.0, 1.0, 4.0})
            for (int i = 1; i < 5; ++i)
                EXPECT_GT(CO2SolubilityMolality(T, pressures[i], m),
                          CO2SolubilityMolality(T, pressures[i - 1], m))
                    << T << " K " << m << " mol/kg " << pressures[i] << " bar";
    for (const double P : pressures)
    {
        const double fresh = CO2SolubilityMolality(323.15, P, 0.0);
        const double brine = CO2SolubilityMolality(323.15, P, 1.0);
        EXPECT_LT(brine, fresh) << P;
        EXPECT_LT(CO2SolubilityMolality(323.15, P, 4.0), brine) << P;
        if (P <= 100.0)
        {
            EXPECT_LT(fresh, CO2SolubilityMolality(298.15, P, 0.0)) << P;
        }
    }
}

TEST(CO2Solubility, GasPressureTermJoinsItsRangesWithValueAndSlope)
{
    // At ln P = 4 and 5 the blend meets the quadratic and the linear range:
    // G and dG/d(ln P) agree from both sides.
    const double h = 1e-6;
    for (const double T : {300.0, 323.15, 373.15, 450.0})
        for (const double L : {4.0, 5.0})
        {
            const auto G = [T](double l) { return H2OGasPressureTerm(T, std::exp(l)); };
            EXPECT_NEAR(G(L - h), G(L + h), 1e-5) << T << " " << L;
            const double left = (G(L - h) - G(L - 2 * h)) / h;
            const double right = (G(L + 2 * h) - G(L + h)) / h;
            EXPECT_NEAR(left, right, 1e-4) << T << " " << L;
        }
}
}  // namespace
