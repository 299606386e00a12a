// Mohr-Coulomb plasticity at a material point: returns onto the planes,
// edges and corners of the criterion, triaxial compression and uniaxial
// tension paths against the closed-form strengths, the tangent of a plane
// return against the derivative of the return, and the strength parameters.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "control/time_curves.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"
#include "tests/mechanics/material_point.h"
#include "tests/mechanics/solid_point.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::MaterialPoint;
using trx::test::Rotation;
using trx::test::Tensor;
using trx::test::Turn;
using trx::test::TurnedPrincipal;

// E = 1e4, nu = 0.25 (G = lambda = 4000); c = 1, phi = 30 (N_phi = 3,
// sigma_c = 2 sqrt(3)), psi = 10 degrees; the cutoff T as given.
std::string Block(double cutoff, double friction_angle = 30.0)
{
    return " $ELASTICITY\n  POISSION 0.25\n YOUNGS_MODULUS\n  1 1e4\n"
           " $PLASTICITY\n  MOHR-COULOMB\n  1\n  " +
           std::to_string(friction_angle) + "\n  10\n  " + std::to_string(cutoff) + "\n  0\n  0\n";
}

const double kNphi = 3.0;
const double kSigmaC = 2.0 * std::sqrt(3.0);
const double kNpsi = (1.0 + std::sin(10.0 * M_PI / 180.0)) / (1.0 - std::sin(10.0 * M_PI / 180.0));
const double kG = 4000.0;
const double kLambda = 4000.0;

// The isotropic elasticity in principal axes applied to b.
std::array<double, 3> Elastic(const std::array<double, 3>& b)
{
    const double trace = b[0] + b[1] + b[2];
    return {2 * kG * b[0] + kLambda * trace, 2 * kG * b[1] + kLambda * trace,
            2 * kG * b[2] + kLambda * trace};
}

// Integrates the elastic increment at Gauss point 0; the record keeps the
// new stress when `commit`.
int Integrate(MaterialPoint& p, std::vector<double>& stress, bool commit, int newton = 1)
{
    const int result = p.solid->StressIntegrationMohrCoulomb(0, *p.record, stress.data(),
                                                             commit ? 1 : 0, p.elasticity, newton);
    if (commit)
        p.SetStress(stress);
    return result;
}

struct RegionCase
{
    const char* name;
    std::array<double, 3> returned;  // principal values the trial returns to
    // Potential gradients of the surfaces meeting there, with the
    // multipliers of the trial.
    std::vector<std::pair<std::array<double, 3>, double>> flows;
};

// Trials beyond each region of the criterion (T = 0.5): the returned
// principal values plus the elastic images of the potential gradients of the
// surfaces that meet there, each with its multiplier.
std::vector<RegionCase> Regions(double T)
{
    const double corner = kNphi * T - kSigmaC;
    const std::array<double, 3> bs = {kNpsi, 0.0, -1.0};
    const std::array<double, 3> bs_middle = {0.0, kNpsi, -1.0};  // s2 the largest
    const std::array<double, 3> bs_lowest = {kNpsi, -1.0, 0.0};  // s2 the smallest
    const std::array<double, 3> bt = {1.0, 0.0, 0.0};
    const std::array<double, 3> bt_middle = {0.0, 1.0, 0.0};
    const std::array<double, 3> bt_lowest = {0.0, 0.0, 1.0};
    return {
        {"shear plane", {-1.0, -3.0, -3.0 - kSigmaC}, {{bs, 1e-4}}},
        {"edge s1 = s2", {-1.0, -1.0, -3.0 - kSigmaC}, {{bs, 6e-5}, {bs_middle, 3e-5}}},
        {"edge s2 = s3", {-1.0, -3.0 - kSigmaC, -3.0 - kSigmaC}, {{bs, 6e-5}, {bs_lowest, 3e-5}}},
        {"tension plane", {T, -0.5, -1.0}, {{bt, 1e-4}}},
        {"edge of the two planes", {T, -1.0, corner}, {{bt, 5e-5}, {bs, 5e-5}}},
        {"edge s1 = s2 = T", {T, T, -1.0}, {{bt, 6e-5}, {bt_middle, 3e-5}}},
        {"apex corner", {T, T, T}, {{bt, 6e-5}, {bt_middle, 4e-5}, {bt_lowest, 2e-5}}},
        {"corner s1 = s2 = T",
         {T, T, corner},
         {{bt, 4e-5}, {bt_middle, 3e-5}, {bs, 2e-5}, {bs_middle, 1e-5}}},
        {"corner s2 = s3", {T, corner, corner}, {{bt, 4e-5}, {bs, 3e-5}, {bs_lowest, 2e-5}}},
    };
}

// The principal trial stress of a region case.
std::array<double, 3> RegionTrial(const RegionCase& c)
{
    std::array<double, 3> trial = c.returned;
    for (const auto& [b, multiplier] : c.flows)
    {
        const std::array<double, 3> Eb = Elastic(b);
        for (int k = 0; k < 3; ++k)
            trial[k] += multiplier * Eb[k];
    }
    return trial;
}

// In 2-D the middle principal value is zz and the others turn in the plane;
// in 3-D all three axes turn.
Tensor RegionAxes(int dimension)
{
    return dimension == 3 ? Rotation(0.3, 0.7, -0.4) : Rotation(0.6, 0.0, 0.0);
}
std::array<double, 3> Placed(const std::array<double, 3>& v, int dimension)
{
    return dimension == 3 ? v : std::array<double, 3>{v[0], v[2], v[1]};
}

TEST(MohrCoulomb, EachRegionReturnsOntoItsPlaneEdgeOrCorner)
{
    const double T = 0.5;
    for (const int dimension : {3, 2})
        for (const RegionCase& c : Regions(T))
        {
            SCOPED_TRACE(std::string(c.name) + (dimension == 3 ? " in 3-D" : " in 2-D"));
            MaterialPoint p(Block(T), dimension);
            const Tensor R = RegionAxes(dimension);
            std::vector<double> stress = TurnedPrincipal(R, Placed(RegionTrial(c), dimension), p.n);
            EXPECT_EQ(Integrate(p, stress, true), 1);
            const std::vector<double> expected =
                TurnedPrincipal(R, Placed(c.returned, dimension), p.n);
            for (int i = 0; i < p.n; ++i)
                EXPECT_NEAR(stress[i], expected[i], 1e-10 * kSigmaC) << "component " << i;
            EXPECT_GT((*p.record->plastic_strain)(0), 0.0);
            if (dimension == 2)
            {
                EXPECT_EQ(p.solid->stress_work[4], 0.0);
                EXPECT_EQ(p.solid->stress_work[5], 0.0);
            }
        }
}

// The strain of a stress under the isotropic elasticity (E = 1e4, nu =
// 0.25), with engineering shears.
std::vector<double> Compliance(const std::vector<double>& s)
{
    const double E = 1e4;
    const double nu = 0.25;
    const double trace = s[0] + s[1] + s[2];
    std::vector<double> e(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        e[i] = i < 3 ? ((1 + nu) * s[i] - nu * trace) / E : s[i] / kG;
    return e;
}

// The tangent of every return, with the principal axes turned, is the
// derivative of the return by central differences: plane, edge and corner
// returns alike, and the shear entries follow the turn of the principal
// axes. Where the return leaves the plastic flow open (across the flow of
// an edge, every direction at a corner) the derivative vanishes; the tangent
// keeps a millionth of the elasticity there, within the tolerance.
TEST(MohrCoulomb, TangentIsTheDerivativeOfEveryReturn)
{
    const double T = 0.5;
    for (const int dimension : {3, 2})
        for (const RegionCase& c : Regions(T))
        {
            SCOPED_TRACE(std::string(c.name) + (dimension == 3 ? " in 3-D" : " in 2-D"));
            MaterialPoint p(Block(T), dimension);
            const std::vector<double> strain = Compliance(
                TurnedPrincipal(RegionAxes(dimension), Placed(RegionTrial(c), dimension), p.n));
            const auto update = [&](const std::vector<double>& e)
            {
                std::vector<double> stress = p.ElasticIncrement(e);
                EXPECT_EQ(Integrate(p, stress, false), 1);
                return stress;
            };
            update(strain);
            const Math_Group::Matrix tangent = *p.solid->stored_tangent;
            const Math_Group::Matrix expected =
                trx::test::DifferenceQuotients(update, strain, 1e-9);
            for (int i = 0; i < p.n; ++i)
                for (int j = 0; j < p.n; ++j)
                    EXPECT_NEAR(tangent(i, j), expected(i, j), 1e-5 * kG) << i << ", " << j;
        }
}

// The equivalent plastic strain is sqrt(2/3 e:e) of the plastic strain
// tensor, whatever the axes it is written in: under an anisotropic
// elasticity the principal axes of an edge return hold engineering shears
// of the plastic strain, which count half their square.
TEST(MohrCoulomb, EquivalentPlasticStrainCountsHalfTheSquaredEngineeringShears)
{
    MaterialPoint p(Block(0.5), 3);
    p.elasticity(0, 0) += 3000.0;
    p.elasticity(0, 1) += 1000.0;
    p.elasticity(1, 0) += 1000.0;
    p.elasticity(3, 3) += 1500.0;
    const std::vector<double> trial =
        TurnedPrincipal(Rotation(0.3, 0.7, -0.4), {-1.0, -1.0, -12.0}, 6);
    std::vector<double> stress = trial;
    ASSERT_EQ(Integrate(p, stress, true), 1);
    Math_Group::Matrix compliance(6, 6);
    p.solid->InvertMatrix(6, p.elasticity, compliance);
    std::vector<double> plastic(6, 0.0);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            plastic[i] += compliance(i, j) * (trial[j] - stress[j]);
    double squares = 0.0;
    for (int i = 0; i < 6; ++i)
        squares += (i < 3 ? 1.0 : 0.5) * plastic[i] * plastic[i];
    EXPECT_NEAR((*p.record->plastic_strain)(0), std::sqrt(2.0 / 3.0 * squares),
                1e-12 * std::sqrt(squares));
}

// Strains of the local axes (lateral, lateral, axial) turned by R into a
// global engineering strain vector.
std::vector<double> TurnedStrain(const Tensor& R, double lateral, double axial)
{
    Tensor e{};
    e[0][0] = e[1][1] = lateral;
    e[2][2] = axial;
    const Tensor g = Turn(R, e);
    return {g[0][0], g[1][1], g[2][2], 2 * g[0][1], 2 * g[0][2], 2 * g[1][2]};
}

// Drives the axial strain of a specimen whose axes R turns, with the
// lateral strain chosen (secant iteration) so that the lateral stress stays
// at `lateral_stress`. Returns the local stress after each step and whether
// the step yielded.
struct Step
{
    Tensor local;
    int result;
};
std::vector<Step> AxialPath(MaterialPoint& p, const Tensor& R, double lateral_stress,
                            double axial_step, int steps)
{
    std::vector<Step> path;
    const auto lateral_error =
        [&](double lateral, std::vector<double>& stress, int& result, bool commit)
    {
        stress = p.ElasticIncrement(TurnedStrain(R, lateral, axial_step));
        result = Integrate(p, stress, commit);
        return Turn(R, trx::test::TensorOf(stress), true)[0][0] - lateral_stress;
    };
    for (int k = 0; k < steps; ++k)
    {
        std::vector<double> stress;
        int result = 0;
        double x0 = -0.25 * axial_step;
        double x1 = -0.3 * axial_step;
        double f0 = lateral_error(x0, stress, result, false);
        double f1 = lateral_error(x1, stress, result, false);
        for (int i = 0; i < 60 && std::fabs(f1) > 1e-13 && f1 != f0; ++i)
        {
            const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
            x0 = x1;
            f0 = f1;
            x1 = x2;
            f1 = lateral_error(x1, stress, result, false);
        }
        lateral_error(x1, stress, result, true);
        path.push_back({Turn(R, trx::test::TensorOf(stress), true), result});
    }
    return path;
}

TEST(MohrCoulomb, TriaxialCompressionHoldsTheStrengthOfTheConfinement)
{
    const Tensor R = Rotation(0.4, 1.1, 0.2);
    for (const double confinement : {0.0, 1.0, 4.0, 10.0})
    {
        SCOPED_TRACE("confining stress " + std::to_string(confinement));
        MaterialPoint p(Block(0.5), 3);
        p.SetStress({-confinement, -confinement, -confinement, 0.0, 0.0, 0.0});
        const double strength = kNphi * confinement + kSigmaC;
        const std::vector<Step> path = AxialPath(p, R, -confinement, -4e-5, 120);
        int plastic = 0;
        for (const Step& s : path)
        {
            // The specimen's axes stay principal; the axial stress never
            // exceeds the strength and holds there once the point yields.
            EXPECT_NEAR(s.local[0][1], 0.0, 1e-10 * kSigmaC);
            EXPECT_NEAR(s.local[0][2], 0.0, 1e-10 * kSigmaC);
            EXPECT_NEAR(s.local[1][2], 0.0, 1e-10 * kSigmaC);
            EXPECT_NEAR(s.local[1][1], -confinement, 1e-9 * kSigmaC);
            EXPECT_GE(-s.local[2][2], 0.0);
            EXPECT_LE(-s.local[2][2], strength + 1e-10 * kSigmaC);
            if (s.result == 1)
            {
                ++plastic;
                const double fs = kNphi * s.local[0][0] - s.local[2][2] - kSigmaC;
                EXPECT_NEAR(fs, 0.0, 1e-10 * kSigmaC);
                EXPECT_NEAR(-s.local[2][2], strength, 1e-9 * kSigmaC);
            }
        }
        EXPECT_GT(plastic, 10);
        EXPECT_EQ(path.back().result, 1);
    }
}

TEST(MohrCoulomb, UniaxialTensionStopsAtTheCutoff)
{
    const Tensor R = Rotation(-0.5, 0.8, 1.3);
    for (const double cutoff : {0.5, 0.3})
    {
        MaterialPoint p(Block(cutoff), 3);
        const std::vector<Step> path = AxialPath(p, R, 0.0, 2e-5, 20);
        EXPECT_EQ(path.front().result, 0);
        EXPECT_EQ(path.back().result, 1);
        for (const Step& s : path)
        {
            EXPECT_LE(s.local[2][2], cutoff + 1e-12);
            if (s.result == 1)
            {
                EXPECT_NEAR(s.local[2][2], cutoff, 1e-12) << "cutoff " << cutoff;
            }
        }
    }
}

TEST(MohrCoulomb, ZeroIncrementIsElasticWhereTheStoredStressViolatesTheCriterion)
{
    MaterialPoint p(Block(0.5), 2);
    const std::vector<double> beyond = {5.0, -20.0, -1.0, 3.0};
    p.SetStress(beyond);
    std::vector<double> stress(4, 0.0);
    EXPECT_EQ(Integrate(p, stress, true), 0);
    EXPECT_EQ(stress, beyond);
    EXPECT_EQ((*p.record->plastic_strain)(0), 0.0);
}

TEST(MohrCoulomb, ShearPlaneTangentIsTheDerivativeOfTheReturn)
{
    // From a stress on the shear plane (w = 0) further loading in the same
    // sextant returns linearly, so the tangent's normal block is its exact
    // derivative, and it keeps the stress rate on the plane.
    MaterialPoint p(Block(0.5), 3);
    const std::vector<double> on_plane = {-1.0, -3.0, -3.0 - kSigmaC, 0.0, 0.0, 0.0};
    p.SetStress(on_plane);
    const std::vector<double> strain = {1e-5, 2e-6, -1e-5, 0.0, 0.0, 0.0};
    std::vector<double> base = p.ElasticIncrement(strain);
    ASSERT_EQ(Integrate(p, base, false), 1);
    const Math_Group::Matrix tangent = *p.solid->stored_tangent;
    const double h = 1e-7;
    for (int j = 0; j < 3; ++j)
    {
        std::vector<double> e = strain;
        e[j] += h;
        std::vector<double> moved = p.ElasticIncrement(e);
        ASSERT_EQ(Integrate(p, moved, false), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(tangent(i, j), (moved[i] - base[i]) / h, 1e-6 * kG) << i << ", " << j;
        EXPECT_NEAR(kNphi * tangent(0, j) - tangent(2, j), 0.0, 1e-9 * kG);
    }
}

TEST(MohrCoulomb, ParametersFromCurvesCutoffAndMicroStructurePolynomials)
{
    // Curve 1: cohesion 2 + x; curve 2: friction angle 30 + 100 x.
    curve_table.push_back(CurveRecord{{{0.0, 2.0}, {1.0, 3.0}}});
    curve_table.push_back(CurveRecord{{{0.0, 30.0}, {1.0, 130.0}}});
    struct Case
    {
        double cohesion_curve;
        double friction_curve;
        double cutoff;
        double x;
        double cohesion;
        double friction_angle;
    };
    const double apex = 1.0 / std::tan(M_PI / 6.0);
    const Case cases[] = {
        {0, 0, 0.5, 0.1, 1.0, 30.0},    {100, 100, 0.5, 0.1, 1.0, 30.0},
        {-1, 150, 0.5, 0.1, 1.0, 30.0}, {1, 0, 0.5, 0.25, 2.25, 30.0},
        {0, 2, 0.5, 0.1, 1.0, 40.0},    {1.0, 2.0, 0.5, 0.1, 2.1, 40.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("curves " + std::to_string(c.cohesion_curve) + ", " +
                     std::to_string(c.friction_curve));
        CSolidProperties s;
        s.plasticity_parameters = std::make_unique<Math_Group::Matrix>(6, 1);
        const double values[6] = {1.0, 30.0, 10.0, c.cutoff, c.cohesion_curve, c.friction_curve};
        for (int k = 0; k < 6; ++k)
            (*s.plasticity_parameters)(k) = values[k];
        s.MohrCoulombParameters(c.x, 0.0, 0.0);
        const double sine = std::sin(c.friction_angle * M_PI / 180.0);
        EXPECT_DOUBLE_EQ(s.cohesion, c.cohesion);
        EXPECT_DOUBLE_EQ(s.friction_factor, (1 + sine) / (1 - sine));
        EXPECT_DOUBLE_EQ(s.dilatancy_factor, kNpsi);
        EXPECT_DOUBLE_EQ(s.compressive_strength, 2 * c.cohesion * std::sqrt(s.friction_factor));
        EXPECT_DOUBLE_EQ(s.tension_cutoff, 0.5);
    }
    CURDelete();

    // The cutoff: negative or above the apex c/tan(phi) gives the apex.
    CSolidProperties s;
    s.plasticity_parameters = std::make_unique<Math_Group::Matrix>(6, 1);
    (*s.plasticity_parameters)(0) = 1.0;
    (*s.plasticity_parameters)(1) = 30.0;
    for (const double cutoff : {-1.0, 5.0, apex})
    {
        (*s.plasticity_parameters)(3) = cutoff;
        s.MohrCoulombParameters(0.0, 0.0, 0.0);
        EXPECT_NEAR(s.tension_cutoff, apex, 1e-15) << cutoff;
    }
    // Micro-structure strengths: the polynomials at the measures, unless
    // both measures are 0.
    s.micro_structure = true;
    s.uniaxial_compression_curve = {2.0, 3.0, 0.5};
    s.tension_curve = {0.25, 0.5};
    (*s.plasticity_parameters)(3) = 0.5;
    s.MohrCoulombParameters(0.0, 2.0, 1.0);
    EXPECT_DOUBLE_EQ(s.compressive_strength, 2.0 + 6.0 + 2.0);
    EXPECT_DOUBLE_EQ(s.tension_cutoff, 0.75);
    s.MohrCoulombParameters(0.0, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(s.compressive_strength, 2.0 * std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(s.tension_cutoff, 0.5);

    // Hoek-Brown: a, s, m_b, sigma_ci and the two strengths.
    CSolidProperties h;
    h.plasticity_parameters = std::make_unique<Math_Group::Matrix>(4, 1);
    const double hb[4] = {0.5, 0.04, 2.0, 100.0};
    for (int k = 0; k < 4; ++k)
        (*h.plasticity_parameters)(k) = hb[k];
    h.HoekBrownParameters();
    EXPECT_DOUBLE_EQ(h.hoek_brown_coefficients[4], 2.0);
    EXPECT_DOUBLE_EQ(h.hoek_brown_coefficients[5], 20.0);
}

TEST(MohrCoulomb, MicroStructureMeasuresOnNewtonIterationTwoAndInTheUpdate)
{
    // Bedding normal z, tensor (1, 2, 3): a compression along z loads the
    // third bedding plane (measure 3); no tensile part (measure 1).
    MaterialPoint p(Block(0.5) +
                        " $MICRO_STRUCTURE_PLAS\n  MICRO_STRUCTURE_TENSOR 1 2 3\n"
                        "  BEDDING_NORM 0 0 1\n  UNIAXI_COMP_CURVE 1 10 1\n  TENSION_CURVE 0 4\n",
                    3);
    ASSERT_EQ(p.solid->plasticity_model, 4);
    std::vector<double> stress = {0.0, 0.0, -1.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(Integrate(p, stress, false, 2), 0);
    EXPECT_EQ((*p.record->compression_measure)(0), 3.0);
    EXPECT_EQ((*p.record->tension_measure)(0), 1.0);
    EXPECT_DOUBLE_EQ(p.solid->compressive_strength, 13.0);
    // Other iterations of the assembly take the record's measures.
    (*p.record->compression_measure)(0) = 2.0;
    stress = {0.0, 0.0, -1.0, 0.0, 0.0, 0.0};
    Integrate(p, stress, false, 3);
    EXPECT_DOUBLE_EQ(p.solid->compressive_strength, 12.0);
    EXPECT_EQ((*p.record->compression_measure)(0), 2.0);
    // The update pass measures again.
    stress = {0.0, 0.0, -1.0, 0.0, 0.0, 0.0};
    Integrate(p, stress, true, 3);
    EXPECT_EQ((*p.record->compression_measure)(0), 3.0);
}

TEST(MohrCoulomb, StrengthsThatAreNotFiniteEndTheRun)
{
    // No friction and a negative cutoff: the apex c/tan(phi) is infinite.
    MaterialPoint p(Block(-1.0, 0.0), 3);
    std::vector<double> stress = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const auto r = Capture([&] { Integrate(p, stress, false); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out.rfind("Error in CSolidProperties::StressIntegrationMohrCoulomb: the "
                          "strengths are not finite (N_phi 1, N_psi ",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("tension cutoff inf) at Gauss point 0 of the solid of material group 0"),
              std::string::npos)
        << r.out;
}

TEST(MohrCoulomb, EveryTrialReturnsInsideTheCriterion)
{
    // Random trials all over principal space, in 3-D and in plane strain.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-12.0, 4.0);
    for (const int dimension : {3, 2})
    {
        MaterialPoint p(Block(0.5), dimension);
        int plastic = 0;
        for (int k = 0; k < 3000; ++k)
        {
            std::vector<double> stress(static_cast<std::size_t>(p.n));
            for (int i = 0; i < p.n; ++i)
                stress[i] = value(random) * (i < 3 ? 1.0 : 0.3);
            plastic += Integrate(p, stress, false);
            double s[3];
            double directions[9];
            PrincipalStresses(stress.data(), s, directions, dimension);
            EXPECT_LE(kNphi * s[0] - s[2] - kSigmaC, 1e-10 * kSigmaC)
                << k << ": " << s[0] << ", " << s[1] << ", " << s[2];
            EXPECT_LE(s[0], 0.5 + 1e-10 * kSigmaC) << k;
        }
        EXPECT_GT(plastic, 1000);
    }
}
}  // namespace
