// Elastic moduli and elasticity matrices of a solid, checked against their
// closed forms and against compliances written out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_element.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

using Square = std::vector<std::vector<double>>;

Square Zeros(int n)
{
    return Square(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
}

Square Entries(const Math_Group::Matrix& m)
{
    Square s = Zeros(m.Rows());
    for (int i = 0; i < m.Rows(); ++i)
        for (int j = 0; j < m.Cols(); ++j)
            s[i][j] = m(i, j);
    return s;
}

// Expects |a - b| <= tolerance * (largest |b|) entry by entry.
void ExpectClose(const Square& a, const Square& b, double tolerance, const std::string& what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    double scale = 0.0;
    for (const auto& row : b)
        for (double v : row)
            scale = std::max(scale, std::fabs(v));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a.size(); ++j)
            EXPECT_NEAR(a[i][j], b[i][j], tolerance * scale)
                << what << " (" << i << ", " << j << ")";
}

void ExpectIdentityProduct(const Square& D, const Square& S, const std::string& what)
{
    Square product = Zeros(static_cast<int>(D.size()));
    for (std::size_t i = 0; i < D.size(); ++i)
        for (std::size_t j = 0; j < D.size(); ++j)
            for (std::size_t k = 0; k < D.size(); ++k)
                product[i][j] += D[i][k] * S[k][j];
    Square identity = Zeros(static_cast<int>(D.size()));
    for (std::size_t i = 0; i < D.size(); ++i)
        identity[i][i] = 1.0;
    ExpectClose(product, identity, 1e-12, what);
}

// The compliance (n x n, n = 4 or 6) of a transversely isotropic solid with
// symmetry axis `axis` (0 x, 1 y, 2 z), written from the engineering
// constants: normal strains 1/E, -nu/E_p in the plane, -nu_pt/E_p between
// plane and axis; shear 1/G_t on planes holding the axis, 1/G_p else.
Square TransverseCompliance(int n, int axis, double Ep, double Et, double nu, double nu_pt,
                            double Gt)
{
    const double Gp = Ep / (2.0 * (1.0 + nu));
    Square S = Zeros(n);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            if (i == j)
                S[i][j] = i == axis ? 1.0 / Et : 1.0 / Ep;
            else if (i == axis || j == axis)
                S[i][j] = -nu_pt / Ep;
            else
                S[i][j] = -nu / Ep;
        }
    const int planes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int k = 0; k + 3 < n; ++k)
        S[3 + k][3 + k] = planes[k][0] == axis || planes[k][1] == axis ? 1.0 / Gt : 1.0 / Gp;
    return S;
}

CSolidProperties& Elastic(CSolidProperties& s, double E, double nu)
{
    s.youngs_modulus_type = 1;
    s.youngs_modulus_data = std::make_unique<Math_Group::Matrix>(1, 1);
    (*s.youngs_modulus_data)(0) = E;
    s.poisson_ratio = nu;
    return s;
}

// Constants of a transversely isotropic solid and, for type 10, its axis.
struct Transverse
{
    double Ep = 20e9, Et = 8e9, nu = 0.2, nu_pt = 0.3, Gt = 3e9;
};

CSolidProperties& MakeTransverse(CSolidProperties& s, int type, const Transverse& c,
                                 double o1 = 0.0, double o2 = 0.0, double o3 = 0.0)
{
    s.youngs_modulus_type = type;
    s.youngs_modulus_data = std::make_unique<Math_Group::Matrix>(7, 1);
    const double data[7] = {c.Ep, c.Et, c.nu_pt, c.Gt, o1, o2, o3};
    for (int k = 0; k < 7; ++k)
        (*s.youngs_modulus_data)(k) = data[k];
    s.poisson_ratio = c.nu;
    return s;
}

Square Anisotropic(int type, int dimension, const Transverse& c, double o1 = 0.0, double o2 = 0.0,
                   double o3 = 0.0)
{
    CSolidProperties s;
    MakeTransverse(s, type, c, o1, o2, o3).AnisotropicElasticityMatrix(dimension);
    return Entries(*s.anisotropic_elasticity);
}

// The matrix with its rows and columns renamed by `p` (entry (i, j) of the
// result is entry (p[i], p[j]) of `D`).
Square Permuted(const Square& D, const std::vector<int>& p)
{
    Square out = Zeros(static_cast<int>(D.size()));
    for (std::size_t i = 0; i < D.size(); ++i)
        for (std::size_t j = 0; j < D.size(); ++j)
            out[i][j] = D[p[i]][p[j]];
    return out;
}

TEST(LameConstants, FromTheConstantModulusAndTheTimeCurves)
{
    CSolidProperties s;
    s.youngs_modulus_type = 1;
    s.youngs_modulus_data = std::make_unique<Math_Group::Matrix>(1, 1);
    (*s.youngs_modulus_data)(0) = 30e9;
    s.poisson_ratio = 0.25;
    s.CalcLameConstants();
    EXPECT_DOUBLE_EQ(s.youngs_modulus, 30e9);
    EXPECT_DOUBLE_EQ(s.shear_modulus, 12e9);
    EXPECT_DOUBLE_EQ(s.lame_lambda, 12e9);
    EXPECT_DOUBLE_EQ(s.bulk_modulus, 20e9);

    // Mode 1: E times curve 1, nu times curve 2 at the current time.
    curve_table.push_back(CurveRecord{{{0.0, 1.0}, {10.0, 3.0}}});
    curve_table.push_back(CurveRecord{{{0.0, 1.0}, {10.0, 0.2}}});
    s.time_dependent_mode = 1;
    s.time_dependent_curves[0] = 1;
    s.time_dependent_curves[1] = 2;
    current_time = 5.0;
    s.CalcLameConstants();
    const double E = 60e9;
    const double nu = 0.25 * 0.6;
    EXPECT_DOUBLE_EQ(s.youngs_modulus, E);
    EXPECT_DOUBLE_EQ(s.shear_modulus, 0.5 * E / (1 + nu));
    EXPECT_DOUBLE_EQ(s.lame_lambda, E * nu / ((1 - 2 * nu) * (1 + nu)));
    EXPECT_EQ(s.poisson_ratio, 0.25);
    current_time = 0.0;
    CURDelete();

    s.time_dependent_mode = 2;
    const auto r = Capture([&] { s.CalcLameConstants(); });
    EXPECT_EQ(
        r.out,
        "WARNING: for isotropic elasticity, please use TIME_DEPENDENT_YOUNG_POISSON mode=1\n");
    EXPECT_DOUBLE_EQ(s.youngs_modulus, 30e9);
    // A table modulus is taken at argument 0; other types give 0.
    s.time_dependent_mode = -1;
    s.youngs_modulus_type = 2;
    s.CalcLameConstants();
    EXPECT_EQ(s.youngs_modulus, 0.0);
}

TEST(StressDependentYoungsModulus, FallsWithTheEquivalentStrain)
{
    struct Case
    {
        double E0, a, b, x, E;
    };
    const Case cases[] = {{10e9, 0.0, 3.0, 0.7, 10e9},  // a = 0: E0 at any strain
                          {10e9, 5.0, 2.0, 0.0, 10e9},
                          {8.0, 2.0, 2.0, 0.5, 16.0 / 3.0},
                          {6.0, 1.0, 0.5, 4.0, 2.0}};
    for (const Case& c : cases)
    {
        CSolidProperties s;
        s.youngs_modulus_type = 2;
        s.youngs_modulus_data = std::make_unique<Math_Group::Matrix>(3, 1);
        (*s.youngs_modulus_data)(0) = c.E0;
        (*s.youngs_modulus_data)(1) = c.a;
        (*s.youngs_modulus_data)(2) = c.b;
        s.poisson_ratio = 0.25;
        s.StressDependentYoungsModulus(c.x);
        EXPECT_DOUBLE_EQ(s.youngs_modulus, c.E) << c.x;
        EXPECT_DOUBLE_EQ(s.shear_modulus, c.E / 2.5) << c.x;
        EXPECT_DOUBLE_EQ(s.lame_lambda, c.E * 0.4) << c.x;
        EXPECT_DOUBLE_EQ(s.bulk_modulus, c.E * 2.0 / 3.0) << c.x;
    }
}

TEST(IsotropicElasticity, ClosedFormAndInverseOfTheCompliance)
{
    CSolidProperties s;
    Elastic(s, 30e9, 0.25).CalcLameConstants();
    for (const int dimension : {2, 3})
    {
        const int n = dimension == 3 ? 6 : 4;
        Math_Group::Matrix D(n, n);
        D = -1.0;  // overwritten everywhere
        s.IsotropicElasticityMatrix(dimension, D);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                const double expected = i < 3 && j < 3 ? (i == j ? 36e9 : 12e9)
                                        : i == j       ? 12e9
                                                       : 0.0;
                EXPECT_EQ(D(i, j), expected) << dimension << " (" << i << ", " << j << ")";
            }
        // Isotropic compliance: 1/E, -nu/E, 1/G with G = E/(2(1 + nu)).
        Square S = TransverseCompliance(n, 0, 30e9, 30e9, 0.25, 0.25, 12e9);
        ExpectIdentityProduct(Entries(D), S, "isotropic " + std::to_string(dimension) + "-D");
    }
}

TEST(TransverseIsotropicElasticity, InverseOfTheCompliancePerAxis)
{
    const Transverse c;
    for (const int dimension : {2, 3})
        for (const int type : {11, 12, 13})
        {
            const int n = dimension == 3 ? 6 : 4;
            const std::string what =
                "type " + std::to_string(type) + ", " + std::to_string(dimension) + "-D";
            const Square D = Anisotropic(type, dimension, c);
            ExpectIdentityProduct(
                D, TransverseCompliance(n, type - 11, c.Ep, c.Et, c.nu, c.nu_pt, c.Gt), what);
        }
    // The axes are permuted as the entries are: x <-> z and y <-> z of the
    // type-13 matrix (shear xy <-> yz, and xy <-> xz).
    const Square z = Anisotropic(13, 3, c);
    ExpectClose(Anisotropic(11, 3, c), Permuted(z, {2, 1, 0, 5, 4, 3}), 1e-15, "x from z");
    ExpectClose(Anisotropic(12, 3, c), Permuted(z, {0, 2, 1, 4, 3, 5}), 1e-15, "y from z");
}

TEST(TransverseIsotropicElasticity, EqualConstantsGiveTheIsotropicMatrix)
{
    const double E = 30e9, nu = 0.25;
    const Transverse isotropic{E, E, nu, nu, E / (2.0 * (1.0 + nu))};
    CSolidProperties s;
    Elastic(s, E, nu).CalcLameConstants();
    for (const int dimension : {2, 3})
    {
        const int n = dimension == 3 ? 6 : 4;
        Math_Group::Matrix D(n, n);
        s.IsotropicElasticityMatrix(dimension, D);
        for (const int type : {11, 12, 13})
            ExpectClose(Anisotropic(type, dimension, isotropic), Entries(D), 1e-12,
                        "type " + std::to_string(type));
    }
}

TEST(TransverseIsotropicElasticity, TurnedAxisOfTypeTen)
{
    const Transverse c;
    // Along z: no rotation at all.
    CSolidProperties along_z;
    MakeTransverse(along_z, 10, c, 0.0, 0.0, 1.0).AnisotropicElasticityMatrix(3);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ((*along_z.strain_rotation)(i, j), i == j ? 1.0 : 0.0);
    EXPECT_EQ(Entries(*along_z.anisotropic_elasticity), Anisotropic(13, 3, c));

    // Along x, given as a vector or by two angles in degrees: the type-13
    // matrix with x and z exchanged.
    struct Axis
    {
        const char* what;
        double o1, o2, o3;
    };
    const Square x_axis = Permuted(Anisotropic(13, 3, c), {2, 1, 0, 5, 4, 3});
    for (const Axis& a : {Axis{"vector", 1.0, 0.0, 0.0}, Axis{"angles, o3 > 1", 90.0, 90.0, 2.0},
                          Axis{"angles, o3 < -1", 90.0, 0.0, -2.0}})
        ExpectClose(Anisotropic(10, 3, c, a.o1, a.o2, a.o3), x_axis, 1e-9, a.what);

    // Two dimensions: the axis (o1, o2), or at o1 degrees from y when o2 > 1.
    ExpectClose(Anisotropic(10, 2, c, 0.0, 1.0), Anisotropic(12, 2, c), 1e-15, "2-D along y");
    ExpectClose(Anisotropic(10, 2, c, 90.0, 2.0), Anisotropic(11, 2, c), 1e-9, "2-D along x");
}

// Strain (xx, yy, zz, xy, xz, yz; engineering shears) of the symmetric
// tensor a n n^T + b (I - n n^T) + e m m^T.
std::vector<double> StrainVector(const double* n, double a, double b, const double* m, double e)
{
    double t[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i][j] = (a - b) * n[i] * n[j] + (i == j ? b : 0.0) + e * m[i] * m[j];
    return {t[0][0], t[1][1], t[2][2], 2.0 * t[0][1], 2.0 * t[0][2], 2.0 * t[1][2]};
}

// A uniaxial stress along the turned axis n strains the solid by 1/E_t
// along n and by -nu_pt/E_p across it; one along m in the plane of isotropy
// by 1/E_p along m, -nu/E_p across it in the plane and -nu_pt/E_p along n.
TEST(TransverseIsotropicElasticity, TiltedAxisStrainsAsTheEngineeringConstantsSay)
{
    const Transverse c;
    struct Case
    {
        int dimension;
        double o1, o2, o3;
        double n[3];  // the unit axis
        double m[3];  // a unit direction in the plane of isotropy
    };
    const double pi = std::acos(-1.0);
    const double t = 30.0 * pi / 180.0;
    const Case cases[] = {
        {3,
         1.0 / 3.0,
         2.0 / 3.0,
         2.0 / 3.0,
         {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0},
         {2.0 / 3.0, 1.0 / 3.0, -2.0 / 3.0}},
        {2, 0.6, 0.8, 0.0, {0.6, 0.8, 0.0}, {0.8, -0.6, 0.0}},
        {2, 30.0, 2.0, 0.0, {-std::sin(t), std::cos(t), 0.0}, {0.0, 0.0, 1.0}},
    };
    for (const Case& k : cases)
    {
        const Square D = Anisotropic(10, k.dimension, c, k.o1, k.o2, k.o3);
        const std::size_t n = D.size();
        const auto stress_of = [&](const std::vector<double>& strain)
        {
            std::vector<double> s(n, 0.0);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j)
                    s[i] += D[i][j] * strain[j];
            return s;
        };
        const auto uniaxial = [&](const double* d)
        {
            std::vector<double> s = {d[0] * d[0], d[1] * d[1], d[2] * d[2],
                                     d[0] * d[1], d[0] * d[2], d[1] * d[2]};
            s.resize(n);
            return s;
        };
        const double zero[3] = {0.0, 0.0, 0.0};
        std::vector<double> along_axis = StrainVector(k.n, 1.0 / c.Et, -c.nu_pt / c.Ep, zero, 0.0);
        along_axis.resize(n);
        std::vector<double> in_plane =
            StrainVector(k.n, -c.nu_pt / c.Ep, -c.nu / c.Ep, k.m, (1.0 + c.nu) / c.Ep);
        in_plane.resize(n);
        const std::vector<double> s1 = stress_of(along_axis), s2 = stress_of(in_plane);
        const std::vector<double> e1 = uniaxial(k.n), e2 = uniaxial(k.m);
        for (std::size_t i = 0; i < n; ++i)
        {
            EXPECT_NEAR(s1[i], e1[i], 1e-12) << k.dimension << "-D axis, component " << i;
            EXPECT_NEAR(s2[i], e2[i], 1e-12) << k.dimension << "-D plane, component " << i;
        }
    }
}

TEST(TransverseIsotropicElasticity, TimeCurvesScaleTheFiveConstantsInModeTwo)
{
    const double factors[5] = {2.0, 0.5, 1.5, 0.8, 3.0};
    for (const double f : factors)
        curve_table.push_back(CurveRecord{{{0.0, f}, {100.0, f}}});
    const Transverse c;
    CSolidProperties s;
    MakeTransverse(s, 13, c);
    s.time_dependent_mode = 2;
    for (int k = 0; k < 5; ++k)
        s.time_dependent_curves[k] = k + 1;
    s.AnisotropicElasticityMatrix(3);
    const Transverse scaled{c.Ep * 2.0, c.Et * 0.5, c.nu * 1.5, c.nu_pt * 0.8, c.Gt * 3.0};
    ExpectClose(Entries(*s.anisotropic_elasticity), Anisotropic(13, 3, scaled), 1e-15, "mode 2");

    // Mode 1 is the isotropic mode: a warning, and the constants unscaled.
    s.time_dependent_mode = 1;
    const auto r = Capture([&] { s.AnisotropicElasticityMatrix(3); });
    EXPECT_EQ(r.out,
              "WARNING: for transversely isotropic elasticity, please use "
              "TIME_DEPENDENT_YOUNG_POISSON mode=2\n");
    ExpectClose(Entries(*s.anisotropic_elasticity), Anisotropic(13, 3, c), 1e-15, "mode 1");
    s.time_dependent_mode = 4;
    EXPECT_EQ(Capture([&] { s.AnisotropicElasticityMatrix(3); }).out,
              "ERROR: not valid TIME_DEPENDENT_YOUNG_POISSON mode.\n");
    CURDelete();

    // Other types build nothing.
    CSolidProperties isotropic;
    Elastic(isotropic, 1e9, 0.3).AnisotropicElasticityMatrix(3);
    EXPECT_EQ(isotropic.anisotropic_elasticity, nullptr);
    EXPECT_EQ(isotropic.strain_rotation, nullptr);
}

TEST(YoungsModulusFunctionFactor, CurveAtTheMeanOrLargestPrincipalStress)
{
    // Curve 1 returns its argument, curve 2 the constant 99.
    curve_table.push_back(CurveRecord{{{-1e3, -1e3}, {1e3, 1e3}}});
    curve_table.push_back(CurveRecord{{{-1e3, 99.0}, {1e3, 99.0}}});
    MeshLib::CElem quad(0);
    quad.setElementProperties(MshElemType::QUAD);
    CElementGaussStress record(quad, 2, false);
    // Gauss points 0, 1 hold (1, 5, 3, 2), points 2, 3 hold (3, 1, 5, 0):
    // the average (2, 3, 4, 1) has mean 3 and the largest principal value 4.
    const double stresses[2][4] = {{1.0, 5.0, 3.0, 2.0}, {3.0, 1.0, 5.0, 0.0}};
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < 4; ++i)
            record.kept_stress(i, g) = stresses[g / 2][i];
    CSolidProperties s;
    s.e_function_curve = 1.9;  // truncated to curve 1
    struct Case
    {
        int type;
        double factor;
    };
    for (const Case& c : {Case{1, 3.0}, Case{2, 4.0}, Case{0, 1.0}, Case{-1, 1.0}, Case{3, 1.0}})
    {
        s.e_function_type = c.type;
        EXPECT_DOUBLE_EQ(s.YoungsModulusFunctionFactor(2, record, 4), c.factor) << c.type;
    }
    CURDelete();
}
}  // namespace
