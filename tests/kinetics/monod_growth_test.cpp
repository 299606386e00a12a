// The Monod growth term of a reaction: the temperature model of the rate,
// the _drmc_ activity factors, the excluded term and isotope couples.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/kinetics/kinetic_model_fixture.h"

namespace trx::test
{
namespace
{
class MonodGrowth : public KineticModel
{
protected:
    // Biomass X, substrates S and T; the reaction text after its type.
    void Configured(const std::string& reaction, const std::string& more = "")
    {
        UseLine(2);
        AddMedium(0.25);
        AddTransported("X");
        AddTransported("S");
        AddTransported("T");
        const CallResult c = Configure(
            "#REACTION\n $NAME\n  R\n $TYPE\n  monod\n $BACTERIANAME\n  X\n $EQUATION\n  S = X\n"
            " $RATECONSTANT\n  2 1\n" +
            reaction + more + "#STOP\n");
        ASSERT_FALSE(c.exit_code) << c.out << c.err;
    }
    // The growth at X, S, T (1-based) at node 0.
    double Growth(double X, double S, double T, int excluded = -1)
    {
        const std::vector<double> c = {0.0, X, S, T};
        double g = 0.0;
        const CallResult r =
            Capture([&] { g = Reaction(0).BacteriaGrowth(0, c.data(), 0.0, excluded, 0); });
        EXPECT_FALSE(r.exit_code) << r.out;
        return g;
    }
};

TEST_F(MonodGrowth, OneSubstrateAtItsHalfSaturationGrowsAtHalfTheRate)
{
    // X = 1, mu = 2, K = 1, C = 1: g = 1.
    Configured(" $MONODTERMS\n  S 1 1\n  T 2 1\n");
    EXPECT_DOUBLE_EQ(Growth(1.0, 1.0, 2.0), 0.5);
    EXPECT_DOUBLE_EQ(Growth(1.0, 1.0, 2.0, 1), 1.0);  // without the term of T
    EXPECT_DOUBLE_EQ(Growth(1.0, 1.0, 2.0, 0), 1.0);  // without the term of S
    EXPECT_DOUBLE_EQ(Growth(0.5, 1.0, 2.0), 0.25);
}

TEST_F(MonodGrowth, AnIsotopeTermSaturatesOnBothIsotopes)
{
    // K / (K + C_S + C_T): the couple shares the half-saturation.
    Configured(" $MONODTERMS\n  S 1 1\n $ISOTOPE_FRACTIONATION\n  S T 0\n");
    EXPECT_DOUBLE_EQ(Growth(1.0, 1.0, 2.0), 2.0 * 1.0 / (1.0 + 3.0));
}

TEST_F(MonodGrowth, TheTemperatureModelGivesTheRate)
{
    // Model 1 with Tmin 273, Tmax 313, B 0.1, Cc 0.2 at the interface's
    // 293 K: ((293 - 273) 0.1)^2 / 3600 (1 - exp(-20 x 0.2)).
    Configured(" $MONODTERMS\n  S 1 1\n $TEMPERATURE_DEPENDENCE\n  1 273 313 0.1 0.2\n");
    auto* rei = new REACTINT();
    rei->temperature = 293.0;
    reactint_registry.push_back(rei);
    const double mu = 4.0 / 3600.0 * (1.0 - std::exp(-4.0));
    EXPECT_DOUBLE_EQ(Growth(1.0, 1.0, 0.0), mu * 0.5);
    rei->temperature = 320.0;  // above Tmax
    EXPECT_EQ(Growth(1.0, 1.0, 0.0), 0.0);

    Reaction(0).temperature_model = 2;
    const std::vector<double> c = {0.0, 1.0, 1.0, 0.0};
    const CallResult r = Capture([&] { Reaction(0).BacteriaGrowth(0, c.data(), 0.0, -1, 0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              " Unknown model for growth dependent on Temperature in CKinReact::BacteriaGrowth(). "
              "\n Aborting now!\n");
}

TEST_F(MonodGrowth, TheActivityOfTheMicrobeScalesTheRateByTheReactionType)
{
    // Steepness 0.1, threshold 40, energy 40 at node 0: s = 1/2; activity
    // 0.6; decay rate 0.05.
    const struct
    {
        const char* type;
        double mu;
    } cases[] = {
        {"GROWTH", 2.0 * 0.5},
        {"DEACTIVATION", 2.0 * 0.5},
        {"REACTIVATION", 0.6 * 0.5 * 2.0},
        {"DECAY", 0.6 * 0.05 + 2.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        TearDown();
        Configured(" $MONODTERMS\n  S 1 1\n $_drmc_\n  Mic " + std::string(c.type) + "\n",
                   "#MICROBE_PROPERTIES\n $MICROBENAME\n  Mic\n"
                   " $_drmc__PARAMETERS\n  0.1 0.2 0.3 40 0.05\n $MONOD_REACTION_NAME\n  R\n");
        ASSERT_FALSE(Capture([] { MicrobeDataConfig(); }).exit_code);
        microbe_registry.front()->node_energies[0] = 40.0;
        microbe_registry.front()->node_activities[0] = 0.6;
        EXPECT_DOUBLE_EQ(Growth(1.0, 1.0, 0.0), c.mu * 0.5);
    }
}
}  // namespace
}  // namespace trx::test
