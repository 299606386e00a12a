// The geometry of a strong discontinuity: the exit face and point of the
// discontinuity line through an element (points computed by hand), and the
// in-plane principal stresses of the localisation test, also for equal
// normal stresses.

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(DeformationLocalization, InPlanePrincipal,
                         testing::Values(
                             // Equal normal stresses: the angle is 0, the values the mean +- |sxy|.
                             PrincipalCase{"equal_normals", 2, 2, 1, 3, 1, 0},
                             PrincipalCase{"equal_normals_negative_shear", 2, 2, -1, 3, 1, 0},
                             PrincipalCase{"equal_normals_no_shear", -4, -4, 0, -4, -4, 0},
                             PrincipalCase{"axes", 3, 1, 0, 3, 1, 0},
                             // The larger along y: exchanged, the angle grows by pi/2.
                             PrincipalCase{"axes_exchanged", 1, 3, 0, 3, 1, M_PI / 2},
                             // Mohr's circle: centre 1, radius sqrt 2, tan 2 phi = 1.
                             PrincipalCase{"sheared", 2, 0, 1, 1 + std::sqrt(2.0),
                                           1 - std::sqrt(2.0), M_PI / 8}),
                         [](const testing::TestParamInfo<PrincipalCase>& info)
                         { return info.param.name; });
}  // namespace
}  // namespace trx::test
