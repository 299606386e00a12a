// CSolidProperties elasticity: the elastic moduli (Lame constants, the
// stress-dependent Young's modulus), the isotropic and the transversely
// isotropic elasticity matrices with the strain rotation of a turned
// symmetry axis, and the factor of the stress-dependent modulus function.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/fatal_error.h"
#include "base/run_warnings.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"

namespace
{
constexpr double kRadiansPerDegree = 0.01745329252;

constexpr const char* kTimeModeError = "ERROR: not valid TIME_DEPENDENT_YOUNG_POISSON mode.\n";

// Value of time curve `curve` at the current time (linear interpolation).
double CurveFactor(int curve)
{
    int valid = 0;
    return GetCurveValue(curve, 0, current_time, valid);
}

// `matrix` as an n x n matrix: made when it is missing or of another shape,
// else reused (the element rebuilds the matrices of time-dependent solids
// for every element it selects).
Math_Group::Matrix& SquareMatrix(std::unique_ptr<Math_Group::Matrix>& matrix, int n)
{
    if (!matrix || matrix->Rows() != n || matrix->Cols() != n)
        matrix = std::make_unique<Math_Group::Matrix>(n, n);
    return *matrix;
}

// The strain rotation T (6 x 6) of the symmetry axis given by the entries
// o1, o2, o3: two angles in degrees when o3 < -1 or o3 > 1, else the axis
// itself. The rows of the rotation R are the local axes; the third is the
// symmetry axis N.
void StrainRotation3(double o1, double o2, double o3, Math_Group::Matrix& T)
{
    double N[3] = {o1, o2, o3};
    const double a = o1 * kRadiansPerDegree;
    const double b = o2 * kRadiansPerDegree;
    if (o3 < -1.0)
    {
        N[0] = std::sin(a) * std::cos(b);
        N[1] = -std::sin(b);
        N[2] = std::cos(a) * std::cos(b);
    }
    else if (o3 > 1.0)
    {
        N[0] = std::sin(a) * std::sin(b);
        N[1] = std::cos(a) * std::sin(b);
        N[2] = std::cos(b);
    }
    double R[3][3];
    if (N[0] == 0.0)
    {
        const double rows[3][3] = {{1.0, 0.0, 0.0}, {0.0, N[2], -N[1]}, {0.0, N[1], N[2]}};
        std::copy(&rows[0][0], &rows[0][0] + 9, &R[0][0]);
    }
    else
    {
        const double t = std::sqrt(N[2] * N[2] / (N[0] * N[0]) + 1.0);
        const double r1[3] = {N[2] / N[0] / t, 0.0, -1.0 / t};
        double r2[3] = {N[1] * r1[2] - N[2] * r1[1], N[2] * r1[0] - N[0] * r1[2],
                        N[0] * r1[1] - N[1] * r1[0]};
        const double length = std::sqrt(r2[0] * r2[0] + r2[1] * r2[1] + r2[2] * r2[2]);
        for (int k = 0; k < 3; ++k)
        {
            R[0][k] = r1[k];
            R[1][k] = r2[k] / length;
            R[2][k] = N[k];
        }
    }
    // TensorTransformationMatrix takes the axes as the columns of A.
    double A[9];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            A[3 * k + r] = R[r][k];
    CSolidProperties::TensorTransformationMatrix(A, T, 6);
}

// The strain rotation T (4 x 4) of the plane for the symmetry axis at o1
// degrees from y (counter-clockwise) when o2 > 1, else along (o1, o2).
void StrainRotation2(double o1, double o2, Math_Group::Matrix& T)
{
    double R[2][2] = {{o2, -o1}, {o1, o2}};
    if (o2 > 1.0)
    {
        const double theta = o1 * kRadiansPerDegree;
        R[0][0] = std::cos(theta);
        R[0][1] = std::sin(theta);
        R[1][0] = -std::sin(theta);
        R[1][1] = std::cos(theta);
    }
    const double rows[4][4] = {
        {R[0][0] * R[0][0], R[1][0] * R[1][0], 0.0, -R[0][0] * R[1][0]},
        {R[0][1] * R[0][1], R[1][1] * R[1][1], 0.0, -R[0][1] * R[1][1]},
        {0.0, 0.0, 1.0, 0.0},
        {-2.0 * R[0][0] * R[0][1], -2.0 * R[1][0] * R[1][1], 0.0,
         R[0][0] * R[1][1] + R[0][1] * R[1][0]}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            T(i, j) = rows[i][j];
}
}  // namespace

void CSolidProperties::SetElasticModuli(double E, double nu)
{
    youngs_modulus = E;
    shear_modulus = 0.5 * E / (1.0 + nu);
    lame_lambda = E * nu / ((1.0 - 2.0 * nu) * (1.0 + nu));
    bulk_modulus = (3.0 * lame_lambda + 2.0 * shear_modulus) / 3.0;
}

void CSolidProperties::CalcLameConstants()
{
    double E = 0.0;
    if (youngs_modulus_type == 0)
        E = TableInterpolate(youngs_modulus_data.get(), 0.0);
    else if (youngs_modulus_type == 1)
        E = DataEntry(youngs_modulus_data, 0);
    double nu = poisson_ratio;
    if (time_dependent_mode == 1)
    {
        nu *= CurveFactor(time_dependent_curves[1]);
        E *= CurveFactor(time_dependent_curves[0]);
    }
    else if (time_dependent_mode == 2)
        trx::Warning(
            "WARNING: for isotropic elasticity, please use TIME_DEPENDENT_YOUNG_POISSON "
            "mode=1\n");
    else if (time_dependent_mode > 0)
        trx::FatalError(kTimeModeError);
    SetElasticModuli(E, nu);
}

void CSolidProperties::StressDependentYoungsModulus(double x)
{
    const double E0 = DataEntry(youngs_modulus_data, 0);
    const double a = DataEntry(youngs_modulus_data, 1);
    const double b = DataEntry(youngs_modulus_data, 2);
    SetElasticModuli(E0 / (a * std::pow(x, b) + 1.0), poisson_ratio);
}

void CSolidProperties::IsotropicElasticityMatrix(int dimension, Math_Group::Matrix& D) const
{
    D = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            D(i, j) = i == j ? lame_lambda + 2.0 * shear_modulus : lame_lambda;
    const int shear_components = dimension == 3 ? 3 : 1;
    for (int k = 3; k < 3 + shear_components; ++k)
        D(k, k) = shear_modulus;
}

void CSolidProperties::AnisotropicElasticityMatrix(int dimension)
{
    if (youngs_modulus_type < 10 || youngs_modulus_type > 13)
        return;
    TransverseIsotropicElasticityMatrix(dimension);
    if (youngs_modulus_type != 10)
        return;
    // The local matrix C (axis along y in two dimensions, z in three) seen
    // in the global axes: D = T^T C T.
    const bool spatial = dimension == 3;
    const int n = spatial ? 6 : 4;
    Math_Group::Matrix& T = SquareMatrix(strain_rotation, n);
    if (spatial)
        StrainRotation3(DataEntry(youngs_modulus_data, 4), DataEntry(youngs_modulus_data, 5),
                        DataEntry(youngs_modulus_data, 6), T);
    else
        StrainRotation2(DataEntry(youngs_modulus_data, 4), DataEntry(youngs_modulus_data, 5), T);
    Math_Group::Matrix& C = *anisotropic_elasticity;
    double CT[6][6];
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
        {
            double sum = 0.0;
            for (int l = 0; l < n; ++l)
                sum += C(k, l) * T(l, j);
            CT[k][j] = sum;
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += T(k, i) * CT[k][j];
            C(i, j) = sum;
        }
}

void CSolidProperties::TransverseIsotropicElasticityMatrix(int dimension)
{
    double Ep = DataEntry(youngs_modulus_data, 0);
    double Et = DataEntry(youngs_modulus_data, 1);
    double nu = poisson_ratio;
    double nu_pt = DataEntry(youngs_modulus_data, 2);
    double Gt = DataEntry(youngs_modulus_data, 3);
    if (time_dependent_mode == 2)
    {
        double* scaled[5] = {&Ep, &Et, &nu, &nu_pt, &Gt};
        for (int k = 0; k < 5; ++k)
            *scaled[k] *= CurveFactor(time_dependent_curves[k]);
    }
    else if (time_dependent_mode == 1)
        trx::Warning(
            "WARNING: for transversely isotropic elasticity, please use "
            "TIME_DEPENDENT_YOUNG_POISSON mode=2\n");
    else if (time_dependent_mode > 0)
        trx::FatalError(kTimeModeError);

    const double o = Et / Ep * nu_pt * nu_pt;
    const double delta = (1.0 - nu - 2.0 * o) * (1.0 + nu) / (Ep * Ep * Et);
    const double axial = (1.0 - nu * nu) / (Ep * Ep * delta);
    const double in_plane = (1.0 - o) / (Et * Ep * delta);
    const double in_plane_coupling = (o + nu) / (Et * Ep * delta);
    const double axial_coupling = (1.0 + nu) * nu_pt / (Ep * Ep * delta);
    const double Gp = Ep / (2.0 * (1.0 + nu));

    // Symmetry axis: x, y, z for types 11, 12, 13; the local axis of type 10.
    const bool spatial = dimension == 3;
    const int axis = youngs_modulus_type == 10 ? (spatial ? 2 : 1) : youngs_modulus_type - 11;
    Math_Group::Matrix& D = SquareMatrix(anisotropic_elasticity, spatial ? 6 : 4);
    D = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            if (i == axis && j == axis)
                D(i, j) = axial;
            else if (i == axis || j == axis)
                D(i, j) = axial_coupling;
            else
                D(i, j) = i == j ? in_plane : in_plane_coupling;
        }
    // Shear components xy, xz, yz: G_t on the planes that hold the axis.
    constexpr int kShearPlanes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int k = 0; k < (spatial ? 3 : 1); ++k)
    {
        const bool holds_axis = kShearPlanes[k][0] == axis || kShearPlanes[k][1] == axis;
        D(3 + k, 3 + k) = holds_axis ? Gt : Gp;
    }
}

double CSolidProperties::YoungsModulusFunctionFactor(int dimension,
                                                     const CElementGaussStress& record,
                                                     int gauss_points) const
{
    if (e_function_type != 1 && e_function_type != 2)
        return 1.0;
    const int components = dimension == 3 ? 6 : 4;
    double mean[6] = {};
    for (int i = 0; i < components; ++i)
    {
        for (int g = 0; g < gauss_points; ++g)
            mean[i] += record.Stress(i, g);
        mean[i] /= gauss_points;
    }
    const int curve = static_cast<int>(e_function_curve);
    int valid = 0;
    if (e_function_type == 1)
        return GetCurveValue(curve, 0, (mean[0] + mean[1] + mean[2]) / 3.0, valid);
    double principal[3];
    double directions[9];
    PrincipalStresses(mean, principal, directions, dimension == 3 ? 3 : 2);
    return GetCurveValue(curve, 0, principal[0], valid);
}
