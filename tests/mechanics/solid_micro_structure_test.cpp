// Micro-structure plasticity at a material point: with an isotropic tensor
// and constant strengths it is Mohr-Coulomb with a tension cutoff, with the
// same stress and plastic strain for every bedding normal; the measures of
// the compressive and tensile parts, the Lode angle on the meridians, the
// elastic and tension-only paths, and the refused search.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mechanics/micro_structure.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"
#include "tests/mechanics/material_point.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::MaterialPoint;
using trx::test::Rotation;
using trx::test::Tensor;
using trx::test::TurnedPrincipal;

// E = 10 GPa, nu = 0.25; c = 1 MPa, phi = 30 (N_phi = 3), psi = 10
// degrees; the strengths of the polynomials (degree 0) are sigma_c =
// 2 c sqrt(N_phi) and T = 0.5 MPa.
const double kSigmaC = 2e6 * std::sqrt(3.0);
const double kCutoff = 0.5e6;

std::string Block(const std::array<double, 3>& normal, const std::array<double, 3>& tensor,
                  const std::string& compression_curve, const std::string& tension_curve)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  " $ELASTICITY\n  POISSION 0.25\n YOUNGS_MODULUS\n  1 10e9\n"
                  " $PLASTICITY\n  MOHR-COULOMB\n  1e6\n  30\n  10\n  0.5e6\n  0\n  0\n"
                  " $MICRO_STRUCTURE_PLAS NORETURNMAPPING\n"
                  "  MICRO_STRUCTURE_TENSOR %.17g %.17g %.17g\n  BEDDING_NORM %.17g %.17g %.17g\n"
                  "  UNIAXI_COMP_CURVE %s\n  TENSION_CURVE %s\n",
                  tensor[0], tensor[1], tensor[2], normal[0], normal[1], normal[2],
                  compression_curve.c_str(), tension_curve.c_str());
    return text;
}

std::string ConstantStrengths(const std::array<double, 3>& normal, double m = 1.7)
{
    char compression[64];
    std::snprintf(compression, sizeof compression, "0 %.17g", kSigmaC);
    return Block(normal, {m, m, m}, compression, "0 0.5e6");
}

int Integrate(MaterialPoint& p, std::vector<double>& stress, int update = 0)
{
    return p.solid->StressIntegrationMicroStructure(0, *p.record, stress.data(), update,
                                                    p.elasticity);
}

// The principal stresses of a stress vector.
std::array<double, 3> Principal(const std::vector<double>& stress, int dimension)
{
    std::array<double, 3> s;
    double directions[9];
    PrincipalStresses(stress.data(), s.data(), directions, dimension);
    return s;
}

TEST(MicroStructure, IsotropicTensorAndConstantStrengthsGiveMohrCoulombForEveryBeddingNormal)
{
    struct Trial
    {
        const char* name;
        std::array<double, 3> principal;
        bool shear;    // ends on the shear surface
        bool tension;  // ends on the cutoff
    };
    const Trial trials[] = {
        {"beyond the shear surface", {-1e6, -3e6, -12e6}, true, false},
        {"beyond both", {2e6, -0.5e6, -1e6}, false, true},
        {"beyond the cutoff", {1e6, 0.2e6, 0.0}, false, true},
        {"compression meridian", {-2e6, -2e6, -14e6}, true, false},
    };
    const double root3 = 1.0 / std::sqrt(3.0);
    struct Normal
    {
        int dimension;
        std::array<double, 3> n;
    };
    const Normal normals[] = {
        {3, {0, 0, 1}},     {3, {1, 0, 0}},         {3, {0, 1, 0}}, {3, {root3, root3, root3}},
        {3, {0.6, 0, 0.8}}, {3, {0.36, 0.48, 0.8}}, {2, {1, 0, 0}}, {2, {0.6, 0.8, 0}},
        {2, {0, 0, 1}}};
    // The stress and the equivalent plastic strain of the first normal of
    // each dimension, by trial: every other normal must give the same.
    std::map<std::pair<int, std::string>, std::pair<std::vector<double>, double>> first;
    for (const Normal& normal : normals)
        for (const Trial& t : trials)
        {
            SCOPED_TRACE(std::string(t.name) + ", normal " + std::to_string(normal.n[0]) + " " +
                         std::to_string(normal.n[1]) + " " + std::to_string(normal.n[2]) + " in " +
                         std::to_string(normal.dimension) + "-D");
            MaterialPoint p(ConstantStrengths(normal.n), normal.dimension);
            const Tensor R = normal.dimension == 3 ? Rotation(0.9, 0.5, 0.3) : Rotation(0.4, 0, 0);
            const std::array<double, 3> placed =
                normal.dimension == 3
                    ? t.principal
                    : std::array<double, 3>{t.principal[0], t.principal[2], t.principal[1]};
            std::vector<double> stress = TurnedPrincipal(R, placed, p.n);
            ASSERT_EQ(Integrate(p, stress, 1), 1);
            const double kappa = (*p.record->plastic_strain)(0);
            EXPECT_GT(kappa, 0.0);
            const auto [known, inserted] =
                first.insert({{normal.dimension, t.name}, {stress, kappa}});
            if (!inserted)
            {
                for (int i = 0; i < p.n; ++i)
                    EXPECT_NEAR(stress[i], known->second.first[i], 1e-9 * kSigmaC)
                        << "component " << i;
                EXPECT_NEAR(kappa, known->second.second, 1e-9 * kappa);
            }
            const std::array<double, 3> s = Principal(stress, normal.dimension);
            const double fs = 3.0 * s[0] - s[2] - kSigmaC;
            const double ft = s[0] - kCutoff;
            EXPECT_LE(fs, 1e-3);
            EXPECT_LE(ft, 1e-3);
            if (t.shear)
            {
                EXPECT_NEAR(fs, 0.0, 1e-3);
            }
            if (t.tension)
            {
                EXPECT_NEAR(ft, 0.0, 1e-3);
            }
        }
}

TEST(MicroStructure, MeasuresOfTheCompressiveAndTensileParts)
{
    MaterialPoint p(Block({0, 0, 1}, {1, 2, 3}, "1 10e6 1e6", "1 0.1e6 0.05e6"), 3);
    struct Case
    {
        const char* name;
        std::vector<double> stress;  // bedding frame
        double compression;
        double tension;
    };
    const Case cases[] = {
        {"compression along the second axis", {0, -5e6, 0, 0, 0, 0}, 2.0, 1.0},
        {"tension along the normal", {0, 0, 3e6, 0, 0, 0}, 1.0, 3.0},
        {"both", {0, -2e6, 3e6, 0, 0, 0}, 2.0, 3.0},
        {"shear in the first two axes", {0, 0, 0, 4e6, 0, 0}, 1.5, 1.5},
        {"no stress", {0, 0, 0, 0, 0, 0}, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MicroStructureState s = p.solid->EvaluateMicroStructure(c.stress.data(), 0.0);
        EXPECT_NEAR(s.compression_measure, c.compression, 1e-12);
        EXPECT_NEAR(s.tension_measure, c.tension, 1e-12);
        // The strengths are the polynomials at the measures.
        EXPECT_NEAR(p.solid->compressive_strength, 10e6 + 1e6 * c.compression, 1e-6);
        EXPECT_NEAR(p.solid->tension_cutoff, 0.1e6 + 0.05e6 * c.tension, 1e-6);
    }
}

TEST(MicroStructure, MeridiansTakeTheLodeAngleOfASixthOfPi)
{
    MaterialPoint p(ConstantStrengths({0, 0, 1}), 3);
    struct Case
    {
        std::vector<double> stress;
        double angle;
        double largest;
        double smallest;
    };
    const Case cases[] = {
        {{-1e6, -1e6, -7e6, 0, 0, 0}, 0.5235987755982988, -1e6, -7e6},   // compression
        {{-1e6, -7e6, -7e6, 0, 0, 0}, -0.5235987755982988, -1e6, -7e6},  // extension
    };
    for (const Case& c : cases)
    {
        const MicroStructureState s = p.solid->EvaluateMicroStructure(c.stress.data(), 0.0);
        EXPECT_EQ(s.lode_angle, c.angle);
        EXPECT_NEAR(s.largest, c.largest, 1e-6);
        EXPECT_NEAR(s.smallest, c.smallest, 1e-6);
        EXPECT_NEAR(s.shear, 3.0 * c.largest - c.smallest - kSigmaC, 1e-6);
    }
}

TEST(MicroStructure, ElasticPointsKeepTheirState)
{
    MaterialPoint p(ConstantStrengths({0.6, 0, 0.8}), 3);
    // A zero increment returns the stored stress, even one beyond the
    // surface.
    const std::vector<double> beyond = {4e6, 0, -9e6, 1e6, 0, 0};
    p.SetStress(beyond);
    std::vector<double> stress(6, 0.0);
    EXPECT_EQ(Integrate(p, stress, 1), 0);
    EXPECT_EQ(stress, beyond);
    // A trial inside returns itself; the update adds no plastic strain.
    p.SetStress({-1e6, -1e6, -1e6, 0, 0, 0});
    stress = {-0.5e6, 0.2e6, -0.1e6, 0.3e6, 0, 0};
    EXPECT_EQ(Integrate(p, stress, 1), 0);
    const std::vector<double> trial = {-1.5e6, -0.8e6, -1.1e6, 0.3e6, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(stress[i], trial[i]);
    EXPECT_EQ((*p.record->plastic_strain)(0), 0.0);
}

// The largest |2 x 2 minor| of the matrix, relative to its largest entry
// squared: 0 for a matrix of rank 1.
double RankTwoMeasure(const Math_Group::Matrix& A)
{
    double largest = 0.0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            largest = std::max(largest, std::fabs(A(i, j)));
    double minor = 0.0;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k)
            for (int j = 0; j < 6; ++j)
                for (int l = 0; l < 6; ++l)
                    minor = std::max(minor, std::fabs(A(i, j) * A(k, l) - A(i, l) * A(k, j)));
    return minor / (largest * largest);
}

TEST(MicroStructure, PureTensionRunsOnlyTheTensionReturn)
{
    // The tangent differs from the elasticity matrix by one dyad after the
    // tension return alone, by two after tension and shear; the update adds
    // the plastic strain of the return.
    MaterialPoint p(ConstantStrengths({0.36, 0.48, 0.8}), 3);
    Math_Group::Matrix difference(6, 6);
    const auto correction = [&](const std::array<double, 3>& principal)
    {
        std::vector<double> stress = TurnedPrincipal(Rotation(0.2, 0.3, 0.1), principal, 6);
        EXPECT_EQ(Integrate(p, stress, 1), 1);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                difference(i, j) = p.elasticity(i, j) - (*p.solid->stored_tangent)(i, j);
        return RankTwoMeasure(difference);
    };
    EXPECT_LT(correction({1e6, 0.2e6, 0.0}), 1e-12);
    EXPECT_GT((*p.record->plastic_strain)(0), 0.0);
    EXPECT_GT(correction({2e6, -0.5e6, -6e6}), 1e-3);
}

TEST(MicroStructure, AReturnThatCannotLeaveTheSurfaceEndsTheRun)
{
    // Without stiffness the return line does not move: the search would
    // never end.
    MaterialPoint p(ConstantStrengths({0, 0, 1}), 3);
    p.elasticity = 0.0;
    std::vector<double> stress = {2e6, 0, 0, 0, 0, 0};
    const auto r = Capture([&] { Integrate(p, stress); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error in CSolidProperties::StressIntegrationMicroStructure: the tension return "
              "direction does not leave the surface at Gauss point 0 of the solid of material "
              "group 0\n");
}

TEST(MicroStructure, AShearLineThatMeetsNoSurfaceEndsTheRun)
{
    // A compressive strength that falls steeply with the compression
    // measure turns the search away from the surface along its line.
    MaterialPoint p(Block({0.36, 0.48, 0.8}, {1, 4, 16}, "2 3e6 -12e6 0.9e6", "0 0.5e6"), 3);
    std::vector<double> stress = {-1e6, -1e6, -30e6, 0, 0, 0};
    const auto r = Capture([&] { Integrate(p, stress); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out.rfind("Error in CSolidProperties::StressIntegrationMicroStructure: the shear "
                          "return met no point of the surface in 1000 steps along its line (F = ",
                          0),
              0u)
        << r.out;
}
}  // namespace
