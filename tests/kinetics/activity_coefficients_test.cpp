// The Debye-Hueckel constants of water at 25 degrees C against their
// tabulated values, and the activity coefficients of both models at
// I = 0.01, computed by hand from the constants' formulas.

#include "kinetics/activity_coefficients.h"

#include <gtest/gtest.h>

#include "tests/kinetics/kinetic_nodes_fixture.h"

namespace trx::test
{
namespace
{
TEST(ActivityCoefficients, DebyeHueckelConstantsOfWaterAt25C)
{
    const DebyeHueckelConstants dh = DebyeHueckelConstantsAt25C();
    // Tabulated: A = 0.5092 (kg/mol)^1/2, B = 0.3283 (kg/mol)^1/2 per Angstrom.
    EXPECT_NEAR(dh.A, 0.5092, 3e-4);
    EXPECT_NEAR(dh.B, 0.3283, 1e-4);
    // The formulas by hand: rho_w = 0.99707512127, epsilon = 78.4520374.
    EXPECT_NEAR(dh.A, 0.5093634653805368, 1e-13);
    EXPECT_NEAR(dh.B, 0.3283521561785982, 1e-13);
}

TEST(ActivityCoefficients, BothModelsAtAnIonicStrengthOfOneHundredth)
{
    const DebyeHueckelConstants dh = DebyeHueckelConstantsAt25C();
    const double I = 0.01;
    const struct
    {
        int z;
        double debye_hueckel, davies;  // ion size 4 Angstrom
    } cases[] = {{1, 0.9015234162125447, 0.9020327813789368},
                 {-1, 0.9015234162125447, 0.9020327813789368},
                 {2, 0.6605535734823188, 0.662047703250203}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(DebyeHueckelActivityCoefficient(c.z, 4.0, I, dh), c.debye_hueckel, 1e-12)
            << c.z;
        EXPECT_NEAR(DaviesActivityCoefficient(c.z, I, dh), c.davies, 1e-12) << c.z;
    }
    EXPECT_NEAR(NeutralActivityCoefficient(false, I), 1.0023052380778996, 1e-14);
    EXPECT_EQ(NeutralActivityCoefficient(true, I), 1.0);
}

class MolalityFactorOfANode : public KineticNodes
{
};

TEST_F(MolalityFactorOfANode, WaterOfTheInterfaceWithAmountsPerVolume)
{
    UseLine(2);
    EXPECT_EQ(MolalityFactor(0), 1.0);  // no interface
    REACTINT& rei = AddInterface(0.3);
    rei.water_concentration = {55508.43506, 27754.21753};
    EXPECT_EQ(MolalityFactor(1), 1.0);  // amounts per weight
    rei.mol_per_volume = true;
    EXPECT_DOUBLE_EQ(MolalityFactor(0), 1e-3);
    EXPECT_DOUBLE_EQ(MolalityFactor(1), 2e-3);
}
}  // namespace
}  // namespace trx::test
