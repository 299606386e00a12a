// The CO2-water gas mixture of Duan, Moller and Weare: the pure ends against
// the fundamental equations, the ideal-gas limit, the symmetry of the
// mixing rules, the continuity of the pair factors and the failed search.

#include <gtest/gtest.h>

#include <cmath>

#include "materials/eos/dmw_mixture_density.h"
#include "materials/eos/pure_fluid_eos.h"
#include "tests/support/capture.h"

namespace
{
TEST(DMWMixtureDensity, PureEndsFollowTheFundamentalEquations)
{
    // The equation reproduces the pure fluids to about 1 % (water) and
    // 0.3 % (CO2) at supercritical states.
    const struct
    {
        double T, p, x;
        int substance;
    } cases[] = {{373.15, 2e7, 1.0, 0}, {473.15, 5e7, 1.0, 0}, {773.15, 5e7, 0.0, 1},
                 {873.15, 1e8, 0.0, 1}};
    for (const auto& c : cases)
    {
        const double reference = DensityRootBrent(c.T, c.p, c.substance, 1e-10);
        EXPECT_NEAR(BinaryMixtureDensity(c.T, c.p, c.x, 0, 1), reference, 0.03 * reference)
            << c.T << " " << c.p;
    }
}

TEST(DMWMixtureDensity, LowPressureIsTheIdealGas)
{
    // 1 bar at 1000 K: rho = p M / (R T) with M = 0.3 * 44.01 + 0.7 * 18.01.
    const double M = 0.3 * 44.01 + 0.7 * 18.01;
    const double ideal = 1e5 * M / (8.314472 * 1000.0) / 1000.0;
    EXPECT_NEAR(BinaryMixtureDensity(1000.0, 1e5, 0.3, 0, 1), ideal, 1e-3 * ideal);
}

TEST(DMWMixtureDensity, ComponentOrderDoesNotMatter)
{
    for (double T : {350.0, 450.0, 600.0, 800.0})
        EXPECT_NEAR(BinaryMixtureDensity(T, 3e7, 0.4, 0, 1), BinaryMixtureDensity(T, 3e7, 0.6, 1, 0),
                    1e-6 * BinaryMixtureDensity(T, 3e7, 0.4, 0, 1))
            << T;
}

TEST(DMWMixtureDensity, PairFactorsAreContinuousAt373K)
{
    const DMWPairFactors below = BinaryMixturePairFactors(373.15 - 1e-9);
    const DMWPairFactors above = BinaryMixturePairFactors(373.15);
    EXPECT_NEAR(below.k1, above.k1, 0.03);
    EXPECT_NEAR(below.k2, above.k2, 0.03);
    EXPECT_NEAR(below.k3, above.k3, 0.03);
}

TEST(DMWMixtureDensity, SearchWithoutRootGivesMinusOne)
{
    double rho = 0.0;
    const auto r = trx::test::Capture([&] { rho = BinaryMixtureDensity(400.0, -1e5, 0.5, 0, 1); });
    EXPECT_EQ(rho, -1.0);
    EXPECT_EQ(r.out, " max it reached \n");
}

TEST(DMWMixtureDensity, UnknownComponentEndsTheRun)
{
    const auto r = trx::test::Capture([] { BinaryMixtureDensity(400.0, 1e6, 0.5, 0, 2); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error in BinaryMixtureComponentData: no data for component 2\n");
}
}  // namespace
