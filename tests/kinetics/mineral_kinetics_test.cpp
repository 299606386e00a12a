// The rate of a mineral reaction AB = A + B at states computed by hand: the
// saturation state with activities, molalities and water, the Arrhenius
// factors of two mechanism terms, the branches of dissolution and
// precipitation, the rates of exactly 0, and the limit over a step.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kinetics/kinetic_nodes_fixture.h"

namespace trx::test
{
namespace
{
constexpr double kGasConstant = 8.314472;

// exp(-Ea / R (1/T - 1/298.15)): 1 at 298.15 K.
double Arrhenius(double Ea, double T)
{
    return std::exp(-Ea / kGasConstant * (1.0 / T - 1.0 / 298.15));
}

MechanismTerm Term(double k25, double Ea, std::vector<std::string> names = {},
                   std::vector<int> numbers = {}, std::vector<double> exponents = {})
{
    MechanismTerm t;
    t.rate_constant = k25;
    t.activation_energy = Ea;
    t.species_count = static_cast<int>(names.size());
    t.species_names = std::move(names);
    t.species_numbers = std::move(numbers);
    t.exponents = std::move(exponents);
    return t;
}

// The mineral AB (solid, component 0) dissolves into A and B (components 1
// and 2) with Km = 0.01 on a surface of 2 m2/m3; the pores take a quarter
// of the volume, so the mineral's reference volume is 0.75. A base term
// (k25 1e-5, Ea 20 kJ/mol) and a term of A (1e-3, 40 kJ/mol, exponent 1).
class MineralRate : public KineticNodes
{
protected:
    void SetUp() override
    {
        UseLine(2);
        AddComponent("AB", 1);
        AddComponent("A", 0);
        AddComponent("B", 0);
        rei_ = &AddInterface(0.25);
        Settings();
        r_ = &AddReaction("R");
        r_->type = "Mineralkinetics";
        r_->is_mineral_kinetics = 1;
        r_->mineral_component_number = 0;
        r_->mineral_partner_numbers = {0, 1, 2};
        r_->ProductionStoch = {0.0, -1.0, -1.0};
        r_->equilibrium_constants = {0.01};
        r_->reactive_surface_areas = {2.0};
        r_->mechanism_terms = {Term(1e-5, 20000.0), Term(1e-3, 40000.0, {"A"}, {1}, {1.0})};
    }

    // The sum of the two terms at T for the concentration of A.
    static double K(double T, double A)
    {
        return 1e-5 * Arrhenius(20000.0, T) + 1e-3 * Arrhenius(40000.0, T) * A;
    }
    double Rate(const double* c, double dt = 1.0) const
    {
        return r_->MineralKineticsRate(c, 0, dt, r_->GetSaturationState(c, 0));
    }

    REACTINT* rei_ = nullptr;
    CKinReact* r_ = nullptr;
};

TEST_F(MineralRate, DissolutionFollowsTheSaturationStateAndTheArrheniusTerms)
{
    const double c[] = {0.0, 1.0, 0.05, 0.04};
    const double omega = 0.05 * 0.04 / 0.01;
    EXPECT_DOUBLE_EQ(r_->GetSaturationState(c, 0), omega);
    EXPECT_DOUBLE_EQ(Arrhenius(40000.0, 298.15), 1.0);
    const struct
    {
        double T, theta, eta;
    } cases[] = {{298.15, 1.0, 1.0}, {323.15, 1.0, 1.0}, {323.15, 0.5, 2.0}};
    for (const auto& s : cases)
    {
        rei_->temperature = s.T;
        r_->theta = s.theta;
        r_->eta = s.eta;
        EXPECT_NEAR(r_->MineralRateCoefficient(c, 0, 1.0), K(s.T, 0.05), 1e-18) << s.T;
        const double expected =
            -2.0 * K(s.T, 0.05) * std::pow(1.0 - std::pow(omega, s.theta), s.eta) / 0.75;
        EXPECT_NEAR(Rate(c), expected, 1e-12 * std::abs(expected)) << s.T << " " << s.theta;
    }
    // 25 degrees C: R = -2 (1e-5 + 1e-3 0.05) 0.8 / 0.75.
    rei_->temperature = 298.15;
    r_->theta = r_->eta = 1.0;
    EXPECT_NEAR(Rate(c), -1.28e-4, 1e-16);
}

TEST_F(MineralRate, PrecipitationTakesItsFactorAndBeyondOneItsExponent)
{
    r_->precipitation_factor = 0.5;
    r_->precipitation_exponent = 2.0;
    const struct
    {
        double A, B;
        bool base_only;
        double expected;  // divided by 2 / 0.75 (area over volume)
    } cases[] = {
        // Omega 1.5: d = -0.5, no exponent.
        {0.15, 0.1, false, 0.5 * K(298.15, 0.15) * 0.5},
        // Omega 4: d = -3, |d|^(1/2).
        {0.4, 0.1, false, 0.5 * K(298.15, 0.4) * std::sqrt(3.0)},
        // Only the base term precipitates.
        {0.4, 0.1, true, 0.5 * 1e-5 * std::sqrt(3.0)},
    };
    for (const auto& s : cases)
    {
        r_->precipitation_by_baseterm_only = s.base_only;
        const double c[] = {0.0, 1.0, s.A, s.B};
        EXPECT_NEAR(Rate(c), s.expected * 2.0 / 0.75, 1e-15) << s.A << " " << s.base_only;
    }
}

TEST_F(MineralRate, NoMineralNearEquilibriumOrNoPartnersGiveNoDissolution)
{
    const double no_mineral[] = {0.0, 1.1e-7, 0.05, 0.04};
    EXPECT_EQ(Rate(no_mineral), 0.0);
    const double little[] = {0.0, 2e-7, 0.05, 0.04};
    EXPECT_LT(Rate(little), 0.0);
    // |1 - Omega| of 1e-11 lies below the threshold 1e-10.
    const double at_equilibrium[] = {0.0, 1.0, 0.1, 0.1 * (1.0 + 1e-11)};
    EXPECT_EQ(Rate(at_equilibrium), 0.0);
    // Precipitation needs no mineral.
    const double supersaturated[] = {0.0, 0.0, 0.2, 0.1};
    EXPECT_GT(Rate(supersaturated), 0.0);
    r_->mineral_partner_numbers.clear();
    EXPECT_EQ(r_->GetSaturationState(at_equilibrium, 0), 0.0);
}

TEST_F(MineralRate, AReactionWithoutItsConstantOrAreaEndsTheRun)
{
    const double c[] = {0.0, 1.0, 0.05, 0.04};
    r_->equilibrium_constants.clear();
    const CallResult no_km = Capture([&] { r_->GetSaturationState(c, 0); });
    EXPECT_EQ(no_km.exit_code, 1);
    EXPECT_EQ(no_km.out,
              "Error in .krc: the Mineralkinetics reaction R has no $EQUILIBRIUM_CONSTANT\n");
    r_->reactive_surface_areas.clear();
    const CallResult no_area = Capture([&] { r_->MineralKineticsRate(c, 0, 1.0, 0.5); });
    EXPECT_EQ(no_area.exit_code, 1);
    EXPECT_NE(no_area.out.find("has no $REACTIVE_SURFACE_AREA"), std::string::npos) << no_area.out;
}

TEST_F(MineralRate, ActivitiesMolalitiesWaterAndPhEnterTheState)
{
    AddComponent("H2O", 0);
    AddComponent("pH", 0);
    r_->water_component_number = 3;
    r_->mineral_partner_numbers = {0, 1, 2, 3};
    r_->ProductionStoch = {0.0, -1.0, -1.0, -1.0, 0.0};
    Settings().activity_model = 1;
    Settings().node_activity_coefficients = {{1.0, 0.8, 0.5, 0.9, 0.7}, {}};
    // Amounts per volume of water twice as dense in water as pure water: w = 1/2.
    rei_->mol_per_volume = true;
    rei_->water_concentration = {2.0 * 55.50843506, 0.0};
    const double c[] = {0.0, 1.0, 0.05, 0.04, 55.0, 3.0};
    const double omega = (0.8 * 0.05 * 0.5) * (0.5 * 0.04 * 0.5) * 0.9 / 0.01;
    EXPECT_NEAR(r_->GetSaturationState(c, 0), omega, 1e-15);

    // "pH" enters as 10^-(w C gamma), any other species as gamma C w.
    const MechanismTerm ph = Term(1e-3, 0.0, {"pH", "A"}, {4, 1}, {1.0, 2.0});
    EXPECT_NEAR(ph.Evaluate(c, 0),
                1e-3 * std::pow(10.0, -(0.5 * 3.0) * 0.7) * std::pow(0.8 * 0.05 * 0.5, 2.0), 1e-18);
    Settings().activity_model = 0;
    rei_->mol_per_volume = false;
    EXPECT_NEAR(ph.Evaluate(c, 0), 1e-3 * 1e-3 * 0.05 * 0.05, 1e-18);
}

TEST_F(MineralRate, LimitKeepsWhatAStepCanTake)
{
    r_->scale_dcdt = true;
    r_->reactive_surface_areas = {2e4};
    const double dt = 10.0;
    // Dissolution of 1e-3 mineral at an unlimited rate of about -1.3 per
    // second: at most the mineral present within dt.
    const double little_mineral[] = {0.0, 1e-3, 0.05, 0.04};
    EXPECT_DOUBLE_EQ(Rate(little_mineral, dt), -1e-3 / dt);
    // Precipitation is bound by the partner it uses up first: B, with
    // c_B / dt V_B / V_m = 0.1 / 10 0.25 / 0.75.
    const double supersaturated[] = {0.0, 1.0, 0.4, 0.1};
    EXPECT_DOUBLE_EQ(Rate(supersaturated, dt), 0.1 / dt * 0.25 / 0.75);
    // Within the bounds (1e-3 per second) the rate is left alone.
    r_->reactive_surface_areas = {2.0};
    EXPECT_NEAR(Rate(little_mineral, 1.0), -2.0 * K(298.15, 0.05) * 0.8 / 0.75, 1e-16);
}
}  // namespace
}  // namespace trx::test
