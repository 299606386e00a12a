// Modified Cam-Clay at a material point: yielding on a constant-p
// triaxial path at q = M sqrt(p (pc - p)), the isotropic compression line,
// the elastic cases and the moduli, the return landing on the ellipse, the
// consistent tangent against finite differences, a return that does not
// converge, and the variant with its suction swelling index.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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

constexpr double kM = 1.2;
constexpr double kLambda = 0.2;
constexpr double kKappa = 0.04;

// M 1.2, lambda 0.2, kappa 0.04, pc parameter 4, e0 1, nu 0.3, p_min.
std::string CamClay(double pc = 2e5, double p_min = 1e3)
{
    return " $NAME\n  CLAY\n $ELASTICITY\n  POISSION 0.3\n $PLASTICITY\n  CAM-CLAY\n  1.2\n"
           "  0.2\n  0.04\n  " +
           std::to_string(pc) + "\n  1\n  1\n  0\n  0\n  0\n  " + std::to_string(p_min) + "\n";
}

// A Cam-Clay point with the isotropic stress -p, pc and void ratio e.
std::unique_ptr<SolidPoint> Point(double p, double pc, double e = 1.0,
                                  MshElemType::type type = MshElemType::HEXAHEDRON,
                                  double pc_parameter = 2e5)
{
    auto point = std::make_unique<SolidPoint>(CamClay(pc_parameter), type);
    std::vector<double> stress(static_cast<std::size_t>(point->n), 0.0);
    stress[0] = stress[1] = stress[2] = -p;
    point->SetStress(stress);
    (*point->record->preconsolidation_pressure)(0) = pc;
    (*point->record->void_ratio)(0) = e;
    return point;
}

enum class Integration
{
    kStandard,
    kVariant,
};

// The new stress of a strain increment; the tangent matrix receives what
// the integration leaves.
std::vector<double> Integrate(SolidPoint& point, const std::vector<double>& strain, int update,
                              Math_Group::Matrix& tangent,
                              Integration integration = Integration::kStandard,
                              int solution_code = 101)
{
    std::vector<double> result = strain;
    result.resize(static_cast<std::size_t>(point.n));
    if (integration == Integration::kStandard)
        point.solid.StressIntegrationCamClay(0, *point.record, result.data(), tangent, update,
                                             solution_code);
    else
        point.solid.StressIntegrationCamClayVariant(0, *point.record, result.data(), tangent,
                                                    update, solution_code);
    return result;
}

std::vector<double> Integrate(SolidPoint& point, const std::vector<double>& strain, int update,
                              Integration integration = Integration::kStandard,
                              int solution_code = 101)
{
    Math_Group::Matrix tangent(point.n, point.n);
    return Integrate(point, strain, update, tangent, integration, solution_code);
}

// p (compression positive) and q of a stress.
struct PQ
{
    double p;
    double q;
};

PQ InvariantsOf(std::vector<double> stress, int dimension)
{
    const double I1 = DeviatoricStress3(stress.data());
    return {-I1 / 3.0,
            std::sqrt(1.5 * TensorInnerProduct(stress.data(), stress.data(), dimension))};
}

double YieldFunction(const PQ& s, double pc)
{
    return (s.p - pc) * s.p + s.q * s.q / (kM * kM);
}

// From p = 1e5 < pc = 2e5, deviatoric strain steps keep p: the point stays
// elastic (q rising by 3 G per unit strain) while q is below M sqrt(p (pc -
// p)) and yields in the first step that passes it.
TEST(CamClay, ConstantPTriaxialPathYieldsOnTheEllipse)
{
    PlasticitySettings settings(1e-12);
    const double p = 1e5;
    const double pc = 2e5;
    const double q_yield = kM * std::sqrt(p * (pc - p));
    const double K = p * 2.0 / kKappa;
    const double G = 1.5 * K * (1 - 2 * 0.3) / 1.3;
    const double step = 1e-4;
    const int first_plastic = static_cast<int>(std::floor(q_yield / (3 * G * step))) + 1;
    for (Integration integration : {Integration::kStandard, Integration::kVariant})
    {
        const auto point_holder = Point(p, pc);
        SolidPoint& point = *point_holder;
        for (int k = 1; k <= first_plastic; ++k)
        {
            const std::vector<double> stress =
                Integrate(point, {-step, step / 2, step / 2, 0, 0, 0}, 1, integration);
            point.SetStress(stress);
            const PQ now = InvariantsOf(stress, 3);
            const double kappa = (*point.record->plastic_strain)(0);
            if (k < first_plastic)
            {
                ASSERT_EQ(kappa, 0.0) << k;
                EXPECT_NEAR(now.p, p, 1e-9 * p) << k;
                EXPECT_NEAR(now.q, 3 * G * step * k, 1e-9 * q_yield) << k;
            }
            else
            {
                EXPECT_GT(kappa, 0.0);
                const double pc_new = (*point.record->preconsolidation_pressure)(0);
                EXPECT_NEAR(YieldFunction(now, pc_new), 0.0, 1e-6 * p * p);
                EXPECT_NEAR(now.q, q_yield, 1e-2 * q_yield);
            }
        }
    }
}

// Isotropic compression beyond pc follows the normal compression line:
// lambda dp / p = v d eps_v with v = 1 + e shrinking as v' = -v, so that
// lambda ln(p / pc) = v0 (1 - exp(-eps_v)), close to eps_v = (lambda / v0)
// ln(p / pc), converging at first order in the step.
TEST(CamClay, IsotropicCompressionFollowsTheNormalCompressionLine)
{
    PlasticitySettings settings(1e-12);
    const double pc = 2e5;
    const double v0 = 2.0;
    const double strain_end = 0.04;
    const double p_end = pc * std::exp(v0 / kLambda * (1 - std::exp(-strain_end)));
    const auto pressure_after = [&](int steps)
    {
        const auto point_holder = Point(pc, pc);
        SolidPoint& point = *point_holder;
        const double d = strain_end / steps;
        for (int k = 0; k < steps; ++k)
        {
            point.SetStress(Integrate(point, {-d / 3, -d / 3, -d / 3, 0, 0, 0}, 1));
            if (k == 0)
            {
                EXPECT_DOUBLE_EQ((*point.record->void_ratio)(0), 1.0 - v0 * d);
            }
        }
        return InvariantsOf(point.Stress(), 3).p;
    };
    const double coarse = pressure_after(200) - p_end;
    const double fine = pressure_after(400) - p_end;
    EXPECT_LT(std::fabs(fine), 1e-2 * (p_end - pc));
    EXPECT_NEAR(coarse / fine, 2.0, 0.1);
    EXPECT_NEAR(strain_end, kLambda / v0 * std::log(p_end / pc), 0.03 * strain_end);
}

// Cases that stay elastic: a linear deformation solution, a trial stress in
// tension, the excavation start-up, and no initial preconsolidation
// pressure, whose update puts pc on the ellipse through the stress. An
// elastic step keeps the void ratio.
TEST(CamClay, ElasticCases)
{
    PlasticitySettings settings(1e-12);
    const std::vector<double> loading = {-2e-2, 1e-3, 1e-3, 5e-3, 0, 0};
    const struct
    {
        const char* name;
        int solution_code;
        double p;
        std::vector<double> strain;
        int excavation_mode;
    } cases[] = {
        {"linear solution", 1, 1e5, loading, 0},
        {"tension", 101, 1e3, {5e-2, 5e-2, 5e-2, 0, 0, 0}, 0},
        {"excavation", 101, 1e5, loading, 1},
    };
    for (const auto& c : cases)
    {
        PlasticitySettings excavation(1e-12, c.excavation_mode);
        const auto point_holder = Point(c.p, 2e5);
        SolidPoint& point = *point_holder;
        const std::vector<double> stress =
            Integrate(point, c.strain, 1, Integration::kStandard, c.solution_code);
        // The elastic matrix of K = p v / kappa.
        EXPECT_DOUBLE_EQ(point.solid.bulk_modulus, c.p * 2.0 / kKappa) << c.name;
        point.solid.IsotropicElasticityMatrix(3, point.D);
        std::vector<double> expected = point.Stress();
        point.D.AddVectorProduct(c.strain.data(), expected.data());
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(stress[i], expected[i], 1e-9 * c.p) << c.name;
        EXPECT_EQ((*point.record->plastic_strain)(0), 0.0) << c.name;
        EXPECT_EQ((*point.record->void_ratio)(0), 1.0) << c.name;
        EXPECT_EQ((*point.record->preconsolidation_pressure)(0), 2e5) << c.name;
    }
    const auto point_holder = Point(1e5, 0.0, 1.0, MshElemType::HEXAHEDRON, 0.0);
    SolidPoint& point = *point_holder;
    const PQ now = InvariantsOf(Integrate(point, loading, 1), 3);
    EXPECT_EQ((*point.record->plastic_strain)(0), 0.0);
    EXPECT_DOUBLE_EQ((*point.record->preconsolidation_pressure)(0),
                     now.q * now.q / (now.p * kM * kM) + now.p);
}

// Below the least mean pressure the moduli take p_min.
TEST(CamClay, LeastMeanPressureOfTheModuli)
{
    for (const auto& [p, K] : {std::pair<double, double>{0.0, 1e3 * 2 / kKappa},
                               {5e2, 1e3 * 2 / kKappa},
                               {3e3, 3e3 * 2 / kKappa}})
    {
        const auto point_holder = Point(p, 2e5);
        SolidPoint& point = *point_holder;
        Integrate(point, {1e-6, 0, 0, 0, 0, 0}, 0);
        EXPECT_DOUBLE_EQ(point.solid.bulk_modulus, K) << p;
        EXPECT_DOUBLE_EQ(point.solid.shear_modulus, 1.5 * K * 0.4 / 1.3) << p;
    }
}

// A plastic return lands on the ellipse of the new pc within 1e4 tol of the
// trial value F0, and its consistent tangent is the derivative of the stress
// update, in three dimensions and in plane strain.
TEST(CamClay, ReturnAndConsistentTangent)
{
    const double tol = 1e-13;
    PlasticitySettings settings(tol);
    for (MshElemType::type type : {MshElemType::HEXAHEDRON, MshElemType::QUAD})
    {
        const auto point_holder = Point(1.5e5, 2e5, 0.9, type);
        SolidPoint& point = *point_holder;
        const int n = point.n;
        std::vector<double> strain = {-1.2e-2, 4e-3, -2e-3, 6e-3, -4e-3, 2e-3};
        strain.resize(static_cast<std::size_t>(n));
        std::vector<double> trial = point.Stress();
        Math_Group::Matrix tangent(n, n);
        Integrate(point, std::vector<double>(static_cast<std::size_t>(n), 0.0), 0, tangent);
        tangent.AddVectorProduct(strain.data(), trial.data());
        const double F0 = YieldFunction(InvariantsOf(trial, point.dimension), 2e5);
        ASSERT_GT(F0, 0.0);

        const std::vector<double> stress = Integrate(point, strain, 0, tangent);
        const auto update = [&](const std::vector<double>& e) { return Integrate(point, e, 0); };
        const Math_Group::Matrix expected = trx::test::DifferenceQuotients(update, strain, 1e-7);
        EXPECT_LT(trx::test::RelativeDifference(tangent, expected), 1e-5) << n;

        Integrate(point, strain, 1);
        const double pc = (*point.record->preconsolidation_pressure)(0);
        EXPECT_GT(pc, 2e5);
        EXPECT_LT(std::fabs(YieldFunction(InvariantsOf(stress, point.dimension), pc) / F0),
                  1e4 * tol);
    }
}

// A return that cannot meet its tolerance stops at its budget and ends the
// run naming the solid and the Gauss point.
TEST(CamClay, ReturnWithoutConvergenceIsReported)
{
    PlasticitySettings settings(0.0);
    const auto point_holder = Point(1.5e5, 2e5);
    SolidPoint& point = *point_holder;
    const auto r = trx::test::Capture(
        [&] {
            Integrate(point, {-1.2e-2, 4e-3, -2e-3, 6e-3, 0, 0}, 0);
        });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error in CSolidProperties::StressIntegrationCamClay: the return did not converge "
              "in 400 iterations at Gauss point 0 of the solid being read (\"CLAY\")\n");
}

// The suction swelling index: kappa(s) = kappa0 (1 + alpha_i s) (kappa0 /
// 1000 when that is negative) into entry 6, 0 at and above p_ref
// exp(-1 / alpha_sp), else kappa_s0 (1 + alpha_sp ln(p / p_ref)) exp(alpha_ss
// s) / (3 (1 + e0)).
TEST(CamClay, SuctionSwellingIndex)
{
    SolidPoint point(CamClay());
    CSolidProperties& solid = point.solid;
    solid.swelling_pressure_type = 3;
    solid.youngs_modulus_data = std::make_unique<Math_Group::Matrix>(9, 1);
    Math_Group::Matrix& data = *solid.youngs_modulus_data;
    const double entries[] = {0.04, -1e-7, 0.01, -0.2, 1e-7, 1e5, 0, 2e6};
    for (int k = 0; k < 8; ++k)
        data(k) = entries[k];
    // Threshold 1e5 exp(5).
    const double threshold = 1e5 * std::exp(5.0);
    const double scale = 0.01 * std::exp(1e-7 * 2e6) / (3 * 2.0);
    EXPECT_EQ(solid.SuctionSwellingIndex(threshold * 1.01), 0.0);
    EXPECT_DOUBLE_EQ(solid.SuctionSwellingIndex(2e5), scale * (1 - 0.2 * std::log(2.0)));
    EXPECT_DOUBLE_EQ(solid.SuctionSwellingIndex(-10.0), scale * (1 - 0.2 * std::log(1e-25)));
    EXPECT_DOUBLE_EQ(data(6), 0.04 * (1 - 0.2));
    data(7) = 2e7;  // 1 + alpha_i s < 0
    solid.SuctionSwellingIndex(2e5);
    EXPECT_DOUBLE_EQ(data(6), 0.04 * 0.001);
}

// The variant with swelling type 3: no suction change gives no swelling
// strain (the result of the variant without swelling when kappa(s) =
// kappa and K is above its floor), a suction change does; at small p the
// bulk modulus is held at 1e7.
TEST(CamClayVariant, SwellingStrainAndBulkModulusFloor)
{
    PlasticitySettings settings(1e-12);
    const std::vector<double> strain = {-1e-4, 2e-5, 3e-5, 1e-5, 0, 0};
    const auto swelling_point = [&](double p, double suction_change)
    {
        auto point = Point(p, 2e6);
        CSolidProperties& solid = point->solid;
        solid.swelling_pressure_type = 3;
        solid.youngs_modulus_data = std::make_unique<Math_Group::Matrix>(9, 1);
        const double entries[] = {kKappa, 0, 0.01, -0.2, 0, 1e5, 0, 1e6, suction_change};
        for (int k = 0; k < 9; ++k)
            (*solid.youngs_modulus_data)(k) = entries[k];
        return point;
    };
    const auto plain_holder = Point(1e6, 2e6);
    SolidPoint& plain = *plain_holder;
    const std::vector<double> expected = Integrate(plain, strain, 1, Integration::kVariant);
    const auto unchanged = swelling_point(1e6, 0.0);
    const std::vector<double> stress = Integrate(*unchanged, strain, 1, Integration::kVariant);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(stress[i], expected[i], 1e-9 * 1e6) << i;
    const auto drying = swelling_point(1e6, -1e5);
    EXPECT_GT(std::fabs(Integrate(*drying, strain, 1, Integration::kVariant)[0] - expected[0]),
              1.0);

    const auto soft = swelling_point(1e3, 0.0);
    Integrate(*soft, strain, 0, Integration::kVariant);
    EXPECT_EQ(soft->solid.bulk_modulus, 1e7);
}
}  // namespace
