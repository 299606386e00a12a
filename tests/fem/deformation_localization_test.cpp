// Strain localisation on the element: the exit face and point of the
// discontinuity line through an element (points computed by hand), the
// in-plane principal stresses of the localisation test, also for equal
// normal stresses, the localisation test on stress states decided by hand,
// and the enhanced-strain element: its matrices on a unit square, the
// sliding iteration, and the traction an integration leaves on the
// discontinuity.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "fem/deformation_element.h"
#include "tests/fem/deformation_model.h"

namespace trx::test
{
namespace
{

struct CrossingCase
{
    const char* name;
    std::vector<Xyz> corners;
    double theta;  // normal angle of the discontinuity
    int entry_face;
    Xyz entry;
    int exit_face;
    Xyz exit;
};

class DiscontinuityCrossing : public DeformationModel,
                              public testing::WithParamInterface<CrossingCase>
{
protected:
    void SetUp() override
    {
        AddElasticSolid(1e7, 0.25);
        AddMedium();
    }
};

TEST_P(DiscontinuityCrossing, LeavesThroughTheFaceOfTheHandComputedPoint)
{
    const CrossingCase& c = GetParam();
    Build(BuildMesh(c.corners, {{MshElemType::QUAD, {0, 1, 2, 3}}}));
    FiniteElement::CFiniteElementVec& e = Bind(0);
    e.record = gauss_stress_registry[0];
    e.record->discontinuity_angles = {c.theta, c.theta};
    double exit[3] = {-1.0, -1.0, -1.0};
    EXPECT_EQ(e.DiscontinuityCrossingFace(c.entry_face, c.entry.data(), exit), c.exit_face);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(exit[k], c.exit[k], 1e-12) << "coordinate " << k;
}

// Faces of a quadrilateral: 0 (n0, n1), 1 (n1, n2), 2 (n2, n3), 3 (n3, n0).
const std::vector<Xyz> kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Xyz> kTrapezoid = {{0, 0, 0}, {2, 0, 0}, {1.5, 1, 0}, {0.5, 1, 0}};

INSTANTIATE_TEST_SUITE_P(
    DeformationLocalization, DiscontinuityCrossing,
    testing::Values(
        // Normal along x: the line is vertical, the two vertical faces are
        // parallel to it and skipped.
        CrossingCase{"unit_square_vertical", kUnitSquare, 0.0, 0, {0.5, 0, 0}, 2, {0.5, 1, 0}},
        // Normal (1, 1)/sqrt 2: the line x + y = 1/4 leaves through the
        // vertical face x = 0 at y = 1/4.
        CrossingCase{
            "unit_square_diagonal", kUnitSquare, M_PI / 4, 0, {0.25, 0, 0}, 3, {0, 0.25, 0}},
        // The vertical line through x = 1 meets the sloping sides' lines at
        // y = 2, beyond the element: the exit is the top face at (1, 1).
        CrossingCase{"trapezoid_vertical", kTrapezoid, 0.0, 0, {1, 0, 0}, 2, {1, 1, 0}},
        // The line x + y = 1 meets the left side y = 2x at (1/3, 2/3).
        CrossingCase{"trapezoid_sloping_side",
                     kTrapezoid,
                     M_PI / 4,
                     0,
                     {1, 0, 0},
                     3,
                     {1.0 / 3, 2.0 / 3, 0}}),
    [](const testing::TestParamInfo<CrossingCase>& info) { return info.param.name; });

struct PrincipalCase
{
    const char* name;
    double sxx, syy, sxy;
    double s1, s2, angle;
};

class InPlanePrincipal : public testing::TestWithParam<PrincipalCase>
{
};

TEST_P(InPlanePrincipal, GivesTheOrderedValuesAndTheAngleOfTheLargest)
{
    const PrincipalCase& c = GetParam();
    const FiniteElement::InPlanePrincipal p =
        FiniteElement::InPlanePrincipalStresses(c.sxx, c.syy, -7.0, c.sxy);
    EXPECT_NEAR(p.s1, c.s1, 1e-12);
    EXPECT_NEAR(p.s2, c.s2, 1e-12);
    EXPECT_EQ(p.s3, -7.0);
    EXPECT_NEAR(p.angle, c.angle, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    DeformationLocalization, InPlanePrincipal,
    testing::Values(
        // Equal normal stresses: the values the mean +- |sxy|, the
        // larger along the diagonal of the shear's sign (the limit
        // of the general case from either side).
        PrincipalCase{"equal_normals", 2, 2, 1, 3, 1, M_PI / 4},
        PrincipalCase{"equal_normals_negative_shear", 2, 2, -1, 3, 1, -M_PI / 4},
        PrincipalCase{"equal_normals_no_shear", -4, -4, 0, -4, -4, 0},
        PrincipalCase{"axes", 3, 1, 0, 3, 1, 0},
        // The larger along y: exchanged, the angle grows by pi/2.
        PrincipalCase{"axes_exchanged", 1, 3, 0, 3, 1, M_PI / 2},
        // Mohr's circle: centre 1, radius sqrt 2, tan 2 phi = 1.
        PrincipalCase{"sheared", 2, 0, 1, 1 + std::sqrt(2.0), 1 - std::sqrt(2.0), M_PI / 8}),
    [](const testing::TestParamInfo<PrincipalCase>& info) { return info.param.name; });

// ---- The localisation test ----------------------------------------------------

struct LocalizationCase
{
    const char* name;
    double friction;               // angle in degrees; no dilatancy
    std::array<double, 4> stress;  // element average, in units of 1e5 Pa
    double plastic_strain;
    bool seeded;
    bool localizes;
    double theta0, theta1;
};

class LocalizationTest : public DeformationModel,
                         public testing::WithParamInterface<LocalizationCase>
{
};

// The Gauss points differ in xx about the average the test reads.
TEST_P(LocalizationTest, DecidesTheBifurcationOfTheAverageStress)
{
    const LocalizationCase& c = GetParam();
    AddDruckerPragerSolid(1e7, 0.25, 1e3, 0.0, c.friction, 0.0, 0.0);
    AddMedium();
    Build(BuildMesh(kUnitSquare, {{MshElemType::QUAD, {0, 1, 2, 3}}}));
    CElementGaussStress& r = *gauss_stress_registry[0];
    const int points = r.GaussPointCount();
    for (int g = 0; g < points; ++g)
    {
        for (int k = 0; k < 4; ++k)
            (*r.current_stress)(k, g) = 1e5 * c.stress[static_cast<std::size_t>(k)];
        (*r.current_stress)(0, g) += 1e4 * (g - (points - 1) / 2.0);
        (*r.plastic_strain)(g) = c.plastic_strain;
    }
    MeshLib::CElem& element = *Mesh().elements[0];
    EXPECT_EQ(Element().CheckLocalization(element, c.seeded), c.localizes);
    EXPECT_EQ(r.localized, c.localizes);
    if (!c.localizes)
    {
        EXPECT_TRUE(r.discontinuity_angles.empty());
        return;
    }
    ASSERT_EQ(r.discontinuity_angles.size(), 2u);
    EXPECT_NEAR(r.discontinuity_angles[0], c.theta0, 1e-12);
    EXPECT_NEAR(r.discontinuity_angles[1], c.theta1, 1e-12);
    // A localised element is not tested again.
    EXPECT_FALSE(Element().CheckLocalization(element, c.seeded));
}

// Friction angle 30 degrees: alpha = 2 sqrt(2/3) sin 30 / (3 + sin 30). The
// stress (0, -3, -2, 0): s1 = 0 along x (angle 0), s2 = -3, s3 = -2; the
// deviator (5/3, -4/3, -1/3) of norm sqrt(42)/3; c = alpha (1 + nu)/2 |s|,
// A = 5/3 - nu/3 + c > 0 and B = -4/3 - nu/3 + c < 0 give the band angle
// o = atan sqrt(-A/B) and the normals pi/2 -+ o. The acoustic tensor of the
// perfectly plastic cone is singular there (det Q < 0 for both normals).
// Before the first seeding the second normal goes first: the band
// direction of pi/2 + o sees the tensile deviatoric normal stress
// -(5/3 cos o - 4/3 sin o)/|s| > 0. With szz = -1 the same cone keeps a
// regular acoustic tensor; with szz = -3 and equal in-plane stresses
// (A, B > 0) there is no band direction. Without friction the plane shear
// (-1, 1, 0, 0) has s3 = 0 on the deviator: the indicator is 0, and with s1
// along y (angle pi/2) and o = pi/4 the normals are 3 pi/4 and 5 pi/4.
const double kAlpha30 = 2.0 * std::sqrt(2.0 / 3.0) * 0.5 / 3.5;
const double kC30 = kAlpha30 * 1.25 / 2.0 * std::sqrt(42.0) / 3.0;
const double kBand30 =
    std::atan(std::sqrt((5.0 / 3 - 0.25 / 3 + kC30) / (4.0 / 3 + 0.25 / 3 - kC30)));

INSTANTIATE_TEST_SUITE_P(
    DeformationLocalization, LocalizationTest,
    testing::Values(
        LocalizationCase{"no_plastic_strain", 30, {0, -3, -2, 0}, 0.0, false, false, 0, 0},
        LocalizationCase{"friction_band_before_seeding",
                         30,
                         {0, -3, -2, 0},
                         1e-3,
                         false,
                         true,
                         M_PI / 2 + kBand30,
                         M_PI / 2 - kBand30},
        LocalizationCase{"friction_band_after_seeding",
                         30,
                         {0, -3, -2, 0},
                         1e-3,
                         true,
                         true,
                         M_PI / 2 - kBand30,
                         M_PI / 2 + kBand30},
        LocalizationCase{"regular_acoustic_tensor", 30, {0, -3, -1, 0}, 1e-3, false, false, 0, 0},
        LocalizationCase{"no_band_direction", 30, {-1, -1, -3, 0}, 1e-3, false, false, 0, 0},
        LocalizationCase{"plane_shear_without_friction",
                         0,
                         {-1, 1, 0, 0},
                         1e-3,
                         false,
                         true,
                         3 * M_PI / 4,
                         5 * M_PI / 4}),
    [](const testing::TestParamInfo<LocalizationCase>& info) { return info.param.name; });

// ---- The enhanced-strain element ------------------------------------------------

// The 9-node unit square crossed by the diagonal x + y = 1 with normal
// (1, 1)/sqrt 2: the nodes (1, 1), (1, 1/2) and (1/2, 1) lie on the positive
// side. At the centre the gradient sum of their functions L2(x) L2(y) +
// L2(x) L1(y) + L1(x) L2(y) (L1 = 4x(1 - x), L2 = x(2x - 1)) is (1, 1), so Ge
// = (1, 1, 0, 2)/sqrt 2 for the opening and (-1, 1, 0, 0)/sqrt 2 for the
// sliding; P has the rows (1/2, 1/2, 0, 1) and (-1/2, 1/2, 0, 0).
TEST_F(DiscontinuityCrossing, EnhancedStrainAndTractionMatricesOfTheUnitSquare)
{
    Build(BuildMesh(kUnitSquare, {{MshElemType::QUAD, {0, 1, 2, 3}}}));
    FiniteElement::CFiniteElementVec& e = Bind(0);
    e.record = gauss_stress_registry[0];
    e.record->discontinuity_points = std::make_unique<Math_Group::Matrix>(3, 2);
    (*e.record->discontinuity_points)(0, 0) = 1.0;  // (1, 0) to (0, 1)
    (*e.record->discontinuity_points)(1, 1) = 1.0;
    e.discontinuity_normal[0] = e.discontinuity_normal[1] = 1.0 / std::sqrt(2.0);
    e.DiscontinuitySide();
    ASSERT_EQ(e.node_count_hq, 9);
    int positive = 0;
    for (int a = 0; a < e.node_count_hq; ++a)
        if (e.positive_side[a])
        {
            ++positive;
            EXPECT_GT(e.node_x[a] + e.node_y[a], 1.0 + 1e-12) << "node " << a;
        }
    EXPECT_EQ(positive, 3);

    e.SetCenterPoint();
    e.EvaluateJacobian(2);
    e.GlobalShapeGradients(2);
    e.EnhancedStrainMatrix();
    const double r = 1.0 / std::sqrt(2.0);
    const double Ge[4][2] = {{r, -r}, {r, r}, {0, 0}, {2 * r, 0}};
    e.TractionMatrix();
    const double P[2][4] = {{0.5, 0.5, 0, 1}, {-0.5, 0.5, 0, 0}};
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 2; ++j)
        {
            EXPECT_NEAR(e.enhanced_strain[c][j], Ge[c][j], 1e-12) << c << ", " << j;
            EXPECT_NEAR(e.traction_matrix[j][c], P[j][c], 1e-15) << j << ", " << c;
        }
}

struct SlidingCase
{
    const char* name;
    std::array<double, 2> traction;  // trial (normal, shear) times the area 2
    double h;
    bool sliding;
    bool converged;
    double delta;  // the sliding of the step
};

class SlidingIteration : public testing::TestWithParam<SlidingCase>
{
};

// g = 1/2, q = 200, Hd = diag(2000, 1000) on an area of 2, stored sliding
// 0.3. Sliding by delta along u = (g sign, 1) changes the traction on the
// discontinuity by -u^T Hd u delta / A = -750 delta and its limit by h
// |delta|: with the trial traction (-200, +-1000) (|t| + g t_n - q = 700 >
// 0) delta = +-700/(750 + h). A shear of 200 stays within the limit
// (|t| + g t_n - q = -100). A
// softening of h = -750 leaves no stiffness (the step is not finite), one of
// -1000 drives the sliding away (the bound is reached).
TEST_P(SlidingIteration, FindsTheSlidingOnTheLimitOrStops)
{
    const SlidingCase& c = GetParam();
    const double hd[2][2] = {{2000, 0}, {0, 1000}};
    const double t[2] = {2 * c.traction[0], 2 * c.traction[1]};
    const FiniteElement::SlidingResult r =
        FiniteElement::SlidingIteration(t, hd, 2.0, 0.5, c.h, 200.0, 0.3);
    EXPECT_EQ(r.sliding, c.sliding);
    EXPECT_EQ(r.converged, c.converged);
    if (!c.converged)
    {
        EXPECT_LE(r.iterations, FiniteElement::kMaxSlidingIterations);
        return;
    }
    EXPECT_NEAR(r.jump, 0.3 + c.delta, 1e-12);
    EXPECT_NEAR(r.strength, 200.0 + c.h * std::fabs(c.delta), 1e-9);
    if (c.sliding)
    {
        EXPECT_LT(std::fabs(r.residual), FiniteElement::kSlidingTolerance);
    }
    else
    {
        EXPECT_LT(r.residual, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DeformationLocalization, SlidingIteration,
    testing::Values(SlidingCase{"stuck", {-200, 200}, -50, false, true, 0.0},
                    SlidingCase{"forward", {-200, 1000}, -50, true, true, 1.0},
                    SlidingCase{"backward", {-200, -1000}, -50, true, true, -1.0},
                    SlidingCase{"hardening", {-200, 1000}, 650, true, true, 0.5},
                    SlidingCase{"no_stiffness", {-200, 1000}, -750, true, false, 0},
                    SlidingCase{"snap_back", {-200, 1000}, -1000, true, false, 0}),
    [](const testing::TestParamInfo<SlidingCase>& info) { return info.param.name; });

// A unit square of a Drucker-Prager solid (friction 30 degrees, no
// dilatancy, softening k_s) crossed by the vertical discontinuity x = 1/2
// (normal along x), with the stored stress sigma0 everywhere; the step's
// displacement increment is the simple shear u_y = gamma x.
class EnhancedStrainElement : public DeformationModel
{
protected:
    static constexpr double kE = 1e7;
    static constexpr double kNu = 0.25;
    FiniteElement::CFiniteElementVec& Crossed(double softening, double gamma)
    {
        AddDruckerPragerSolid(kE, kNu, 1e9, 0.0, 30.0, 0.0, softening);
        AddMedium();
        strong_discontinuity = true;
        Build(BuildMesh(kUnitSquare, {{MshElemType::QUAD, {0, 1, 2, 3}}}));
        CElementGaussStress& r = *gauss_stress_registry[0];
        for (int g = 0; g < r.GaussPointCount(); ++g)
            for (int k = 0; k < 4; ++k)
                (*r.current_stress)(k, g) = kSigma0[k];
        r.localized = true;
        r.discontinuity_angles = {0.0, M_PI / 2};
        r.discontinuity_points = std::make_unique<Math_Group::Matrix>(3, 2);
        (*r.discontinuity_points)(0, 0) = (*r.discontinuity_points)(0, 1) = 0.5;
        (*r.discontinuity_points)(1, 1) = 1.0;
        SetIncrements(
            [gamma](double x, double, double) {
                return std::array<double, 3>{0, gamma * x, 0};
            });
        return Bind(0);
    }
    // The traction (normal, shear) of the element's area mean stress on the
    // vertical discontinuity: (sxx, sxy).
    std::array<double, 2> MeanTraction(FiniteElement::CFiniteElementVec& e)
    {
        const CElementGaussStress& r = *gauss_stress_registry[0];
        std::array<double, 2> t = {0, 0};
        double area = 0.0;
        for (int g = 0; g < r.GaussPointCount(); ++g)
        {
            int i = 0, j = 0, k = 0;
            const double w = e.GetGaussData(g, i, j, k);
            area += w;
            t[0] += w * r.Stress(0, g);
            t[1] += w * r.Stress(3, g);
        }
        return {t[0] / area, t[1] / area};
    }
    const double kSigma0[4] = {-2e5, -2e5, -2e5, 1e5};
};

// The first integration takes the limit q = |t_s| + g t_n of sigma0 (g =
// alpha sqrt(2/(1 - 3 alpha^2))); the shear of the step loads the
// discontinuity beyond it, so it slides until the area mean traction lies
// on the softened limit q + h delta, h = k_s/(2 (1 - 3 alpha^2)); the
// sliding, the limit and the plastic strain are kept.
TEST_F(EnhancedStrainElement, SlidingLeavesTheMeanTractionOnTheSoftenedLimit)
{
    const double ks = -2e6;
    FiniteElement::CFiniteElementVec& e = Crossed(ks, 1e-3);
    const CallResult run = Capture([&] { e.AssembleElement(1); });
    ASSERT_FALSE(run.exit_code) << run.out;
    const CElementGaussStress& r = *gauss_stress_registry[0];
    const double w = 1.0 - 3.0 * kAlpha30 * kAlpha30;
    const double g = kAlpha30 * std::sqrt(2.0 / w);
    const double q = 1e5 + g * -2e5;
    EXPECT_GT(r.discontinuity_jump, 0.0);
    EXPECT_NEAR(r.discontinuity_strength, q + ks / (2 * w) * r.discontinuity_jump, 1e-6);
    const std::array<double, 2> t = MeanTraction(e);
    EXPECT_NEAR(std::fabs(t[1]) + g * t[0], r.discontinuity_strength, 1e-3);
    // The shear alone, elastic, would be tau0 + G gamma.
    EXPECT_LT(t[1], 1e5 + kE / (2 * (1 + kNu)) * 1e-3);
    EXPECT_GT((*r.plastic_strain)(0), 0.0);
}

// Unloading (a shear against the stored one) leaves the discontinuity stuck:
// the element is the elastic continuum.
TEST_F(EnhancedStrainElement, StuckDiscontinuityLeavesTheElasticStiffness)
{
    FiniteElement::CFiniteElementVec& e = Crossed(-2e6, -1e-3);
    ASSERT_FALSE(Capture([&] { e.AssembleElement(0); }).exit_code);
    const int dn = 2 * e.node_count_hq;
    const std::vector<double> enhanced(e.stiffness->EntryAddress(0),
                                       e.stiffness->EntryAddress(0) + dn * dn);
    gauss_stress_registry[0]->localized = false;
    ASSERT_FALSE(Capture([&] { e.AssembleElement(0); }).exit_code);
    for (int k = 0; k < dn * dn; ++k)
        ASSERT_NEAR(enhanced[static_cast<std::size_t>(k)], e.stiffness->EntryAddress(0)[k], 1e-6)
            << "entry " << k;
    EXPECT_EQ(gauss_stress_registry[0]->discontinuity_jump, 0.0);
}

// A softening that outruns the element's stiffness gives no sliding on the
// limit: the run ends naming the element and the iterations.
TEST_F(EnhancedStrainElement, SlidingThatDoesNotConvergeEndsTheRun)
{
    FiniteElement::CFiniteElementVec& e = Crossed(-1e12, 1e-3);
    const CallResult run = Capture([&] { e.AssembleElement(0); });
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.out.find("the sliding of the strong discontinuity in element 0 did not "
                           "converge in "),
              std::string::npos)
        << run.out;
}
}  // namespace
}  // namespace trx::test
