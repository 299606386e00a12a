// Drucker-Prager plasticity at a material point: the coefficients, the cone
// and apex returns of model 1 with its consistent tangent against finite
// differences, and the paths that models 1 and 10 share: triaxial
// compression holding at the closed-form deviatoric stress, and simple
// shear with hardening at the closed-form slope.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"
#include "tests/mechanics/solid_point.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::PlasticitySettings;
using trx::test::SolidPoint;

const double kRoot23 = std::sqrt(2.0 / 3.0);
constexpr double kPi = 3.14159265358979323846;

// E = 1e9 and nu = 0.25: G = 4e8, K = 1e9 / 1.5.
const std::string kElastic = " $ELASTICITY\n  POISSION 0.25\n  YOUNGS_MODULUS\n  1 1e9\n";

std::string DruckerPrager(const std::string& word, double Y0, double H, double friction,
                          double dilatancy, const std::string& more = "")
{
    return kElastic + " $PLASTICITY\n  " + word + "\n  " + std::to_string(Y0) + "\n  " +
           std::to_string(H) + "\n  " + std::to_string(friction) + "\n  " +
           std::to_string(dilatancy) + "\n  0\n" + more;
}

double Norm(const std::vector<double>& s, int dimension)
{
    return std::sqrt(TensorInnerProduct(s.data(), s.data(), dimension));
}

// alpha I1 + |s| - d (Y0 + H kappa) of a stress.
double YieldFunction(const CSolidProperties& solid, std::vector<double> stress, double kappa,
                     int dimension)
{
    const double I1 = DeviatoricStress3(stress.data());
    return solid.friction_coefficient * I1 + Norm(stress, dimension) -
           solid.cohesion_factor * (solid.initial_yield_stress + solid.hardening_modulus * kappa);
}

// One integration of model 1 or 10 at Gauss point g with the elastic trial
// increment of `strain`: the new stress.
std::vector<double> Integrate(SolidPoint& point, const std::vector<double>& strain, int update,
                              int g = 0)
{
    std::vector<double> stress = point.ElasticIncrement(strain);
    if (point.solid.plasticity_model == 10)
        point.solid.StressIntegrationDruckerPragerDirect(g, *point.record, stress.data(), update);
    else
    {
        double multiplier = 0.0;
        point.solid.StressIntegrationDruckerPrager(g, *point.record, stress.data(), multiplier,
                                                   update);
    }
    return stress;
}

TEST(DruckerPrager, CoefficientsFromTheAngles)
{
    const double s30 = std::sin(30.0 * kPi / 180.0);
    const double s10 = std::sin(10.0 * kPi / 180.0);
    const struct
    {
        double friction, dilatancy;
        double alpha, beta, d;
    } cases[] = {
        {30, 10, 2 * kRoot23 * s30 / (3 + s30), 2 * kRoot23 * s10 / (3 + s10),
         kRoot23 * 6 * std::cos(30.0 * kPi / 180.0) / (3 + s30)},
        {-0.2, 10, 0.2, 2 * kRoot23 * s10 / (3 + s10), kRoot23},
        {0, 0, 0, 0, kRoot23},
        {-0.3, -0.1, 0.3, 0.1, kRoot23},
    };
    for (const auto& c : cases)
    {
        SolidPoint point(DruckerPrager("DRUCKER-PRAGER", 2e6, 3e7, c.friction, c.dilatancy));
        const CSolidProperties& s = point.solid;
        EXPECT_DOUBLE_EQ(s.friction_coefficient, c.alpha) << c.friction;
        EXPECT_DOUBLE_EQ(s.dilatancy_coefficient, c.beta) << c.friction;
        EXPECT_DOUBLE_EQ(s.cohesion_factor, c.d) << c.friction;
        EXPECT_EQ(s.initial_yield_stress, 2e6);
        EXPECT_EQ(s.hardening_modulus, 3e7);
    }
    SolidPoint tension(kElastic +
                       " $PLASTICITY\n  DRUCKER-PRAGER:NORETURNMAPPING:TENSIONCUTOFF\n"
                       "  1e6\n  0\n  30\n  10\n  0.5\n  2e5\n");
    EXPECT_EQ(tension.solid.softening_parameter, 0.5);
    EXPECT_EQ(tension.solid.tension_cutoff, 2e5);
}

// phi = psi = 0 is von Mises: one cone update is exact, lambda = (|s_tr| -
// d (Y0 + H kappa)) / (2G + d H), and the new stress lies on the surface of
// the new kappa.
TEST(DruckerPrager, VonMisesConeReturnIsExact)
{
    PlasticitySettings settings(1e-6);
    SolidPoint point(DruckerPrager("DRUCKER-PRAGER", 1e6, 1e8, 0, 0));
    (*point.record->plastic_strain)(0) = 0.01;
    point.SetStress({-1e6, -2e6, -1.5e6, 1e5, 0, 2e5});
    const std::vector<double> strain = {2e-3, -1e-3, -5e-4, 1e-3, 5e-4, 0};
    std::vector<double> trial = point.Stress();
    const std::vector<double> increment = point.ElasticIncrement(strain);
    for (int i = 0; i < 6; ++i)
        trial[i] += increment[i];
    std::vector<double> s_trial = trial;
    const double I1 = DeviatoricStress3(s_trial.data());
    const double d = kRoot23;
    const double G = 4e8;
    const double lambda = (Norm(s_trial, 3) - d * (1e6 + 1e8 * 0.01)) / (2 * G + d * 1e8);

    std::vector<double> stress = increment;
    double multiplier = 0.0;
    EXPECT_TRUE(
        point.solid.StressIntegrationDruckerPrager(0, *point.record, stress.data(), multiplier, 1));
    EXPECT_NEAR(multiplier, lambda, 1e-12 * lambda);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(stress[i],
                    s_trial[i] * (1 - 2 * G * lambda / Norm(s_trial, 3)) + (i < 3 ? I1 / 3 : 0.0),
                    1e-6)
            << i;
    EXPECT_NEAR((*point.record->plastic_strain)(0), 0.01 + lambda, 1e-15);
    EXPECT_NEAR(YieldFunction(point.solid, stress, 0.01 + lambda, 3), 0.0, 1e-6);
}

// A trial stress whose yield measure is not above the stored one stays
// elastic although F > 0; so does every point while excavation release
// forces are assembled, which stores the trial measure and keeps kappa.
TEST(DruckerPrager, ElasticDespiteAPositiveYieldFunction)
{
    const std::vector<double> strain = {3e-3, -3e-3, 0, 2e-3, 0, 0};
    for (int excavation_mode : {0, 1, 11})
    {
        PlasticitySettings settings(1e-6, excavation_mode);
        SolidPoint point(DruckerPrager("DRUCKER-PRAGER", 1e6, 0, 20, 5));
        (*point.record->plastic_strain)(0) = 0.02;
        if (excavation_mode == 0)
            (*point.record->yield_measure)(0) = 1e12;
        const std::vector<double> trial = point.ElasticIncrement(strain);
        ASSERT_GT(YieldFunction(point.solid, trial, 0.02, 3), 0.0);
        std::vector<double> stress = trial;
        double multiplier = -1.0;
        EXPECT_FALSE(point.solid.StressIntegrationDruckerPrager(0, *point.record, stress.data(),
                                                                multiplier, 1));
        EXPECT_EQ(stress, trial);
        EXPECT_EQ(multiplier, 0.0);
        EXPECT_EQ((*point.record->plastic_strain)(0), 0.02);
        if (excavation_mode != 0)
        {
            std::vector<double> s = trial;
            const double I1 = DeviatoricStress3(s.data());
            EXPECT_DOUBLE_EQ((*point.record->yield_measure)(0),
                             point.solid.friction_coefficient * I1 + Norm(s, 3));
        }
    }
}

// Beyond the apex the return leaves a hydrostatic stress at the apex of the
// cone of the new kappa; without dilatancy there is no such return.
TEST(DruckerPrager, ApexReturn)
{
    PlasticitySettings settings(1e-6);
    SolidPoint point(DruckerPrager("DRUCKER-PRAGER", 1e6, 1e7, 30, 10));
    const std::vector<double> strain = {4e-3, 5e-3, 6e-3, 1e-4, 0, -2e-4};
    const std::vector<double> stress = Integrate(point, strain, 1);
    EXPECT_GT(point.solid.apex_multiplier, 0.0);
    EXPECT_DOUBLE_EQ(stress[1], stress[0]);
    EXPECT_DOUBLE_EQ(stress[2], stress[0]);
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(stress[i], 0.0);
    const double kappa = (*point.record->plastic_strain)(0);
    EXPECT_GT(kappa, 0.0);
    EXPECT_NEAR(YieldFunction(point.solid, stress, kappa, 3), 0.0, 1e-3);

    // A hydrostatic trial stress has all its flow in the apex multiplier.
    SolidPoint hydrostatic(DruckerPrager("DRUCKER-PRAGER", 1e6, 1e7, 30, 10));
    Integrate(hydrostatic, {5e-3, 5e-3, 5e-3, 0, 0, 0}, 1);
    EXPECT_NEAR((*hydrostatic.record->plastic_strain)(0),
                std::sqrt(3.0) * hydrostatic.solid.dilatancy_coefficient *
                    hydrostatic.solid.apex_multiplier,
                1e-9 * hydrostatic.solid.apex_multiplier);
    EXPECT_GT(hydrostatic.solid.apex_multiplier, 0.0);

    SolidPoint rigid(" $NAME\n  ROCK\n" + DruckerPrager("DRUCKER-PRAGER", 1e6, 1e7, 30, 0));
    const auto r = trx::test::Capture([&] { Integrate(rigid, strain, 0, 2); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error in CSolidProperties::StressIntegrationDruckerPrager: the trial stress lies "
              "beyond the apex of the cone, which a potential without dilatancy cannot return "
              "to at Gauss point 2 of the solid being read (\"ROCK\")\n");
}

// The consistent tangent is the derivative of the stress update by the
// strain increment: cone and apex, three-dimensional, plane and
// axisymmetric. In plane problems row and column 2 (zz) are zero.
TEST(DruckerPrager, ConsistentTangentEqualsFiniteDifferences)
{
    PlasticitySettings settings(1e-3);
    const struct
    {
        const char* name;
        MshElemType::type type;
        bool axisymmetric;
        std::vector<double> stored;
        std::vector<double> strain;
        bool apex;
    } cases[] = {
        {"cone 3-D",
         MshElemType::HEXAHEDRON,
         false,
         {-2e5, -1e5, -3e5, 4e4, -2e4, 1e4},
         {1e-3, -2e-3, 5e-4, 1.5e-3, -1e-3, 8e-4},
         false},
        {"cone plane",
         MshElemType::QUAD,
         false,
         {-2e5, -1e5, -1.5e5, 4e4},
         {1e-3, -2e-3, 0, 1.5e-3},
         false},
        {"cone axisymmetric",
         MshElemType::QUAD,
         true,
         {-2e5, -1e5, -1.5e5, 4e4},
         {1e-3, -2e-3, 5e-4, 1.5e-3},
         false},
        {"apex 3-D",
         MshElemType::HEXAHEDRON,
         false,
         {0, 0, 0, 0, 0, 0},
         {4e-3, 5e-3, 6e-3, 1e-4, 0, -2e-4},
         true},
        {"apex axisymmetric",
         MshElemType::QUAD,
         true,
         {0, 0, 0, 0},
         {4e-3, 5e-3, 6e-3, 1e-4},
         true},
    };
    for (const auto& c : cases)
    {
        SolidPoint point(DruckerPrager("DRUCKER-PRAGER", 1e6, 1e8, 30, 10), c.type);
        point.solid.axisymmetric = c.axisymmetric;
        point.SetStress(c.stored);
        // An apex return at another point first: the cone form must not
        // depend on it.
        Integrate(point, {4e-3, 5e-3, 6e-3, 0, 0, 0}, 0, 1);
        const auto update = [&](const std::vector<double>& strain)
        { return Integrate(point, strain, 0); };
        std::vector<double> stress = point.ElasticIncrement(c.strain);
        double multiplier = 0.0;
        ASSERT_TRUE(point.solid.StressIntegrationDruckerPrager(0, *point.record, stress.data(),
                                                               multiplier, 0))
            << c.name;
        EXPECT_EQ(point.solid.apex_multiplier > 0.0, c.apex) << c.name;
        Math_Group::Matrix tangent(point.n, point.n);
        point.solid.DruckerPragerTangent(tangent, multiplier, point.dimension);
        Math_Group::Matrix expected = trx::test::DifferenceQuotients(update, c.strain, 1e-8);
        const bool plane = point.dimension == 2 && !c.axisymmetric;
        for (int k = 0; k < point.n; ++k)
        {
            if (plane)
            {
                EXPECT_EQ(tangent(2, k), 0.0) << c.name;
                EXPECT_EQ(tangent(k, 2), 0.0) << c.name;
                expected(2, k) = expected(k, 2) = 0.0;
            }
            else if (!c.apex)
            {
                EXPECT_NE(tangent(2, k), 0.0) << c.name;
            }
        }
        EXPECT_LT(trx::test::RelativeDifference(tangent, expected), 1e-5) << c.name;
    }
}

// Triaxial compression at the confining pressure p_c (lateral stresses held
// at -p_c, axial strain increments, H = 0): q rises at E per unit axial
// strain and holds at (d Y0 + 3 alpha p_c) / (sqrt(2/3) - alpha).
TEST(DruckerPrager, TriaxialCompressionHoldsAtTheClosedForm)
{
    PlasticitySettings settings(1e-6);
    const double pc = 2e6;
    const double Y0 = 1e6;
    for (const char* word : {"DRUCKER-PRAGER", "DRUCKER-PRAGER_NORETURNMAPPING"})
    {
        SolidPoint point(DruckerPrager(word, Y0, 0, 25, 8));
        const double alpha = point.solid.friction_coefficient;
        const double q_limit =
            (point.solid.cohesion_factor * Y0 + 3 * alpha * pc) / (kRoot23 - alpha);
        point.SetStress({-pc, -pc, -pc, 0, 0, 0});
        const double step = -1e-4;
        double lateral = 0.0;
        for (int k = 1; k <= 120; ++k)
        {
            // The lateral strain that keeps the lateral stress at -p_c.
            const auto residual = [&](double e) {
                return Integrate(point, {e, e, step, 0, 0, 0}, 0)[0] + pc;
            };
            for (int it = 0; it < 50 && std::fabs(residual(lateral)) > 1e-6 * pc; ++it)
            {
                const double h = 1e-9;
                lateral -=
                    residual(lateral) * 2 * h / (residual(lateral + h) - residual(lateral - h));
            }
            const std::vector<double> stress =
                Integrate(point, {lateral, lateral, step, 0, 0, 0}, 1);
            point.SetStress(stress);
            const double q = stress[0] - stress[2];
            if (k * -step * 1e9 < 0.9 * q_limit)
            {
                EXPECT_NEAR(q, -k * step * 1e9, 1e-6 * q_limit) << word << " step " << k;
            }
            if (k > 100)
            {
                EXPECT_NEAR(q, q_limit, 1e-6 * q_limit) << word << " step " << k;
            }
        }
    }
}

// Simple shear of a von Mises solid with hardening H (plane strain): tau =
// G gamma up to tau_y = d Y0 / sqrt(2), then the slope G d H / (2G + d H),
// whatever the steps: one step across the yield point or many.
TEST(DruckerPrager, SimpleShearWithHardeningFollowsTheClosedForm)
{
    PlasticitySettings settings(1e-6);
    const double G = 4e8;
    const double Y0 = 1e6;
    const double H = 2e8;
    const double d = kRoot23;
    const double tau_y = d * Y0 / std::sqrt(2.0);
    const double gamma_end = 0.02;
    const double tau_end = tau_y + G * d * H / (2 * G + d * H) * (gamma_end - tau_y / G);
    for (const char* word : {"DRUCKER-PRAGER", "DRUCKER-PRAGER_NORETURNMAPPING"})
        for (int steps : {1, 7, 40})
        {
            SolidPoint point(DruckerPrager(word, Y0, H, 0, 0), MshElemType::QUAD);
            for (int k = 0; k < steps; ++k)
                point.SetStress(Integrate(point, {0, 0, 0, gamma_end / steps}, 1));
            const std::vector<double> stress = point.Stress();
            EXPECT_NEAR(stress[3], tau_end, 1e-9 * tau_end) << word << " in " << steps;
            EXPECT_NEAR(stress[0], 0.0, 1e-6) << word << " in " << steps;
        }
}
}  // namespace
