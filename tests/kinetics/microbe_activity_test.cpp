// The energy term of a microbe's Monod reaction and the once-per-step
// update of its activity state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/kinetics/kinetic_model_fixture.h"

namespace trx::test
{
namespace
{
class MicrobeActivity : public KineticModel
{
protected:
    // The Monod reaction R of the microbe Mic degrades S into P (rate 2,
    // K = 1, standard Gibbs energy -100) with the $PRODUCTIONSTOCH terms
    // given; S = 2 and P = 0.5 at every node.
    void Configured(const std::string& stoichiometry)
    {
        UseLine(2);
        AddMedium(0.25);
        AddTransported("X", 0, 1.0);
        AddTransported("S", 0, 2.0);
        AddTransported("P", 0, 0.5);
        const CallResult c = Configure(
            "#REACTION\n $NAME\n  R\n $TYPE\n  monod\n $BACTERIANAME\n  X\n $EQUATION\n  S = P\n"
            " $RATECONSTANT\n  2 1\n $MONODTERMS\n  S 1 1\n $PRODUCTIONSTOCH\n" +
            stoichiometry +
            " $STANDARD_GIBBS_ENERGY\n  -100\n"
            "#MICROBE_PROPERTIES\n $MICROBENAME\n  Mic\n $_drmc__PARAMETERS\n  0.1 0.2 0.3 40 "
            "0.05\n $MONOD_REACTION_NAME\n  R\n#STOP\n");
        ASSERT_FALSE(c.exit_code) << c.out << c.err;
        ASSERT_FALSE(Capture([] { MicrobeDataConfig(); }).exit_code);
    }
    static MicrobeData& Microbe() { return *microbe_registry.front(); }
};

// -(k P dG) with P the Monod product 2 / 3 and dG = R T L + G0 at 298.25 K.
double Energy(double L)
{
    return -(2.0 * (2.0 / 3.0) * (298.25 * 8.314472 * L - 100.0));
}

TEST_F(MicrobeActivity, EnergyTermSumsTheStoichiometryOfTheEquation)
{
    Configured("  S -1\n  P 1\n");
    EXPECT_DOUBLE_EQ(Microbe().EnergyTerm(0),
                     Energy(-std::log(2.0 * 0.001) + std::log(0.5 * 0.001)));
    // A concentration not above 0 enters the logarithm as 1e-10.
    Value("P", 1) = -1.0;
    EXPECT_DOUBLE_EQ(Microbe().EnergyTerm(1),
                     Energy(-std::log(2.0 * 0.001) + std::log(1e-10 * 0.001)));
}

TEST_F(MicrobeActivity, EnergyTermOfAShorterStoichiometryListSumsWhatItHas)
{
    // The equation has two partners, $PRODUCTIONSTOCH one term.
    Configured("  S -1\n");
    EXPECT_DOUBLE_EQ(Microbe().EnergyTerm(0), Energy(-std::log(2.0 * 0.001)));
}

TEST_F(MicrobeActivity, TheFirstUpdateOnlyLimitsTheActivityThenItFollowsTheSwitch)
{
    Configured("  S -1\n  P 1\n");
    Microbe().node_activities = {0.5, 1.5};
    Settings().UpdateMicrobeActivity(5.0);
    const double E = Microbe().EnergyTerm(0);
    EXPECT_DOUBLE_EQ(Microbe().node_energies[0], E);
    EXPECT_EQ(Microbe().node_activities[0], 0.5);
    EXPECT_EQ(Microbe().node_activities[1], 1.0);

    Settings().UpdateMicrobeActivity(2.0);
    const double s = std::min(1.0, 1.0 / (std::exp((40.0 - E) / (0.1 * 40.0)) + 1.0));
    const double rate = 0.2 * s * (1.0 - s) - (1.0 - s) * 0.3;
    // The step of the previous update (5) drives this one.
    EXPECT_DOUBLE_EQ(Microbe().node_activities[0], std::min(1.0, 0.5 * std::exp(rate * 5.0)));
    EXPECT_EQ(Microbe().last_step_size, 2.0);
}
}  // namespace
}  // namespace trx::test
