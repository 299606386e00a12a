// Drucker-Prager without return mapping (model 10: drift scaling onto the
// surface) and with a tension cutoff (model 11: the regions of the return,
// the clamped cutoff, hydrostatic tension stopping at it, the region
// tangents), and the stored-tangent copies.

#include <gtest/gtest.h>

#include <cmath>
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

const std::string kElastic = " $ELASTICITY\n  POISSION 0.25\n  YOUNGS_MODULUS\n  1 1e9\n";
constexpr double kBulkModulus = 1e9 / 1.5;

double Norm(const std::vector<double>& s, int dimension)
{
    return std::sqrt(TensorInnerProduct(s.data(), s.data(), dimension));
}

double Mean(const std::vector<double>& stress)
{
    return (stress[0] + stress[1] + stress[2]) / 3.0;
}

std::vector<double> Deviator(std::vector<double> stress)
{
    DeviatoricStress3(stress.data());
    return stress;
}

// After the drift scaling the stress lies on or inside the cone of its new
// kappa, for any trial stress beyond it.
TEST(DruckerPragerDirect, DriftScalingEndsOnOrInsideTheCone)
{
    PlasticitySettings settings(1e-6);
    const std::vector<std::vector<double>> strains = {{2e-3, -1e-3, 5e-4, 3e-3, -1e-3, 2e-3},
                                                      {-8e-3, 2e-3, 2e-3, 0, 0, 4e-3},
                                                      {3e-4, 2e-4, 1e-4, 5e-3, 5e-3, 5e-3}};
    for (const std::vector<double>& strain : strains)
    {
        SolidPoint point(kElastic +
                         " $PLASTICITY\n  DRUCKER-PRAGER_NORETURNMAPPING\n  1e6\n  5e7\n  30\n"
                         "  10\n  0\n");
        point.SetStress({-1e6, -1e6, -1e6, 0, 0, 0});
        std::vector<double> stress = point.ElasticIncrement(strain);
        ASSERT_TRUE(
            point.solid.StressIntegrationDruckerPragerDirect(0, *point.record, stress.data(), 1));
        const CSolidProperties& s = point.solid;
        const double kappa = (*point.record->plastic_strain)(0);
        EXPECT_GT(kappa, 0.0);
        const double w = s.friction_coefficient * 3 * Mean(stress) + Norm(Deviator(stress), 3);
        const double R = s.cohesion_factor * (s.initial_yield_stress + s.hardening_modulus * kappa);
        EXPECT_LE(w - R, 1e-9 * R);
        EXPECT_DOUBLE_EQ((*point.record->yield_measure)(0), w);
    }
}

// Model 11: Y0 = 1e6, phi = 30, psi = 10, cutoff T. The trial stress is the
// stored stress plus the increment.
class TensionCutoff : public testing::Test
{
protected:
    SolidPoint Point(double T, MshElemType::type type = MshElemType::HEXAHEDRON)
    {
        return SolidPoint(kElastic +
                              " $PLASTICITY\n  DRUCKER-PRAGER:NORETURNMAPPING:TENSIONCUTOFF\n"
                              "  1e6\n  3e7\n  30\n  10\n  0\n  " +
                              std::to_string(T) + "\n",
                          type);
    }
    // Region and stress of an increment D strain from `stored`.
    int Integrate(SolidPoint& point, const std::vector<double>& stored,
                  const std::vector<double>& increment, std::vector<double>& stress, int update = 1)
    {
        point.SetStress(stored);
        stress = increment;
        return point.solid.StressIntegrationDruckerPragerTension(0, point.D, *point.record,
                                                                 stress.data(), update, fraction_);
    }
    double Radius(const SolidPoint& point) const
    {
        return point.solid.cohesion_factor * point.solid.initial_yield_stress;
    }
    double fraction_ = 0.0;
    PlasticitySettings settings_{1e-6};
};

TEST_F(TensionCutoff, Regions)
{
    const std::vector<double> inside = {3e5, 3e5, 3e5, 1e4, 0, 2e4};
    std::vector<double> stress;
    {
        // No increment: the stored stress, region 0.
        SolidPoint point = Point(2e5);
        const std::vector<double> stored = {1e5, -2e5, 3e4, 1e4, 0, 0};
        EXPECT_EQ(Integrate(point, stored, std::vector<double>(6, 0.0), stress), 0);
        EXPECT_EQ(stress, stored);
    }
    // Inside the cone but beyond the cutoff: the mean stress goes to T, the
    // deviator stays; a negative T acts as 0 and a T beyond the apex as the
    // apex.
    for (const auto& [T, mean] : {std::pair<double, double>{2e5, 2e5}, {-5e4, 0.0}})
    {
        SolidPoint point = Point(T);
        EXPECT_EQ(Integrate(point, std::vector<double>(6, 0.0), inside, stress), 2) << T;
        EXPECT_NEAR(Mean(stress), mean, 1e-9) << T;
        EXPECT_EQ(Deviator(stress), Deviator(inside)) << T;
    }
    {
        SolidPoint point = Point(1e9);
        const double apex = Radius(point) / (3 * point.solid.friction_coefficient);
        EXPECT_EQ(Integrate(point, std::vector<double>(6, 0.0), {3e6, 3e6, 3e6, 0, 0, 0}, stress),
                  2);
        EXPECT_NEAR(Mean(stress), apex, 1e-9 * apex);
        EXPECT_DOUBLE_EQ(point.solid.tension_cutoff, apex);
    }
    // Outside the cone below the cutoff: back onto the cone, also with
    // shear stresses only.
    for (const std::vector<double>& trial :
         {std::vector<double>{-2e6, 1e6, -1e6, 2e6, -1e6, 5e5},
          std::vector<double>{0, 0, 0, 3e6, 0, 0}, std::vector<double>{0, 0, 0, 0, 2e6, 2e6}})
    {
        SolidPoint point = Point(2e5);
        EXPECT_EQ(Integrate(point, std::vector<double>(6, 0.0), trial, stress), 1);
        const double w =
            point.solid.friction_coefficient * 3 * Mean(stress) + Norm(Deviator(stress), 3);
        EXPECT_NEAR(w, Radius(point), 1e-9 * Radius(point));
        EXPECT_GT((*point.record->plastic_strain)(0), 0.0);
    }
    {
        // Beyond both: onto the corner circle, mean stress T and |s| the
        // radius of the cone there.
        SolidPoint point = Point(2e5);
        EXPECT_EQ(Integrate(point, std::vector<double>(6, 0.0), {3e6, 0, 0, 1e6, 0, 0}, stress), 3);
        EXPECT_NEAR(Mean(stress), 2e5, 1e-6);
        const double radius = Radius(point) - 3 * point.solid.friction_coefficient * 2e5;
        EXPECT_NEAR(Norm(Deviator(stress), 3), radius, 1e-9 * radius);
    }
}

// While excavation release forces are assembled the cone is not checked: a
// mean stress beyond T still goes to the cutoff, otherwise the trial stays.
TEST_F(TensionCutoff, ExcavationReturnsToTheCutoffOnly)
{
    PlasticitySettings excavation(1e-6, 11);
    SolidPoint point = Point(2e5);
    std::vector<double> stress;
    const std::vector<double> beyond = {3e5, 3e5, 3e5, 5e6, 0, 0};
    EXPECT_EQ(Integrate(point, std::vector<double>(6, 0.0), beyond, stress), 2);
    EXPECT_NEAR(Mean(stress), 2e5, 1e-9);
    EXPECT_EQ(stress[3], 5e6);
    const std::vector<double> below = {-3e5, -3e5, -3e5, 5e6, 0, 0};
    EXPECT_EQ(Integrate(point, std::vector<double>(6, 0.0), below, stress), 0);
    EXPECT_EQ(stress, below);
}

// Hydrostatic tension in strain steps stops at the mean stress T, also with
// steps that jump beyond the apex of the cone.
TEST_F(TensionCutoff, HydrostaticTensionStopsAtTheCutoff)
{
    for (double step : {1e-5, 2e-3})
    {
        SolidPoint point = Point(2e5);
        for (int k = 0; k < 20; ++k)
        {
            std::vector<double> stress = point.ElasticIncrement({step, step, step, 0, 0, 0});
            point.solid.StressIntegrationDruckerPragerTension(0, point.D, *point.record,
                                                              stress.data(), 1, fraction_);
            point.SetStress(stress);
            EXPECT_LE(Mean(stress), 2e5 * (1 + 1e-12)) << step;
        }
        EXPECT_NEAR(Mean(point.Stress()), 2e5, 1e-9) << step;
        EXPECT_NEAR(Norm(Deviator(point.Stress()), 3), 0.0, 1e-9) << step;
    }
}

// The region tangents as rates on the surface: after a return to the cone
// every stress rate keeps F (d F = u : d sigma + alpha tr d sigma = 0) and
// the plastic flow direction (u + beta m, shear doubled) gives no stress;
// on the cutoff a volumetric strain rate keeps the mean stress; a
// zero-trace increment onto the cutoff leaves the elastic matrix.
TEST_F(TensionCutoff, RegionTangents)
{
    for (MshElemType::type type : {MshElemType::HEXAHEDRON, MshElemType::QUAD})
    {
        SolidPoint point = Point(2e5, type);
        const int n = point.n;
        std::vector<double> stress;
        std::vector<double> trial = {-2e6, 1e6, -1e6, 2e6, -1e6, 5e5};
        trial.resize(static_cast<std::size_t>(n));
        ASSERT_EQ(Integrate(point, std::vector<double>(static_cast<std::size_t>(n), 0.0), trial,
                            stress, 0),
                  1);
        Math_Group::Matrix tangent = point.D;
        point.solid.TangentDruckerPragerShear(tangent);
        std::vector<double> u = Deviator(stress);
        const double norm = Norm(u, point.dimension);
        std::vector<double> flow(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            u[i] /= norm;
            flow[i] = i < 3 ? u[i] + point.solid.dilatancy_coefficient : 2 * u[i];
        }
        std::vector<double> flow_rate(static_cast<std::size_t>(n), 0.0);
        tangent.AddVectorProduct(flow.data(), flow_rate.data());
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(flow_rate[i], 0.0, 1e-6 * point.D(0, 0)) << n;
        for (int j = 0; j < n; ++j)
        {
            std::vector<double> column(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                column[i] = tangent(i, j);
            const double dF = TensorInnerProduct(u.data(), column.data(), point.dimension) +
                              point.solid.friction_coefficient * 3 * Mean(column);
            EXPECT_NEAR(dF, 0.0, 1e-6 * point.D(0, 0)) << n << " column " << j;
        }
    }
    SolidPoint point = Point(2e5);
    Math_Group::Matrix tangent = point.D;
    point.solid.TangentTensionCutoff(tangent, 0.0);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(tangent(i, 0) + tangent(i, 1) + tangent(i, 2), 0.0, 1e-6) << i;
    EXPECT_EQ(tangent(3, 3), point.D(3, 3));

    // Stored beyond the cutoff (T lowered), a zero-trace increment.
    std::vector<double> stress;
    EXPECT_EQ(Integrate(point, {3e5, 3e5, 3e5, 0, 0, 0}, {1e4, -1e4, 0, 2e4, 0, 0}, stress), 2);
    EXPECT_EQ(fraction_, 1.0);
    tangent = point.D;
    point.solid.TangentTensionCutoff(tangent, fraction_);
    EXPECT_EQ(trx::test::RelativeDifference(tangent, point.D), 0.0);
}

// Region 3 leaves its tangent in stored_tangent in the assembly pass; the
// copies take it over the shape of the element's matrix.
TEST_F(TensionCutoff, CornerTangentIsStoredAndCopied)
{
    SolidPoint point = Point(2e5);
    std::vector<double> stress;
    ASSERT_EQ(Integrate(point, std::vector<double>(6, 0.0), {3e6, 0, 0, 1e6, 0, 0}, stress, 0), 3);
    Math_Group::Matrix tangent(6, 6);
    point.solid.UseStoredTangentTension(tangent, 0.5);
    EXPECT_EQ(trx::test::RelativeDifference(tangent, *point.solid.stored_tangent), 0.0);
    EXPECT_GT(trx::test::RelativeDifference(tangent, point.D), 1e-3);
    Math_Group::Matrix small(4, 4);
    point.solid.UseStoredTangent(small);
    EXPECT_EQ(small(3, 3), tangent(3, 3));

    SolidPoint elastic(kElastic + " $NAME\n  SAND\n");
    const auto r = trx::test::Capture([&] { elastic.solid.UseStoredTangent(small); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error in CSolidProperties::UseStoredTangent: the solid being read (\"SAND\") keeps "
              "no stored tangent for its plasticity model -1\n");
}
}  // namespace
