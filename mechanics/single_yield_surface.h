#pragma once
// The local problem of the single-yield-surface model (plasticity model 2):
// one sub-increment of CSolidProperties::MatCalcStressWM, and one evaluated
// iterate of its local Newton iteration.
//
// Stress-like vectors have n = 4 (xx, yy, zz, xy) or n = 6 (and xz, yz)
// components; contractions count the shear components twice (weight c_i = 2
// for i >= 3). The back tensor a has no trace: a2 = -(a0 + a1), and only its
// components 0, 1, 3, ..., n - 1 are unknowns. The local variables, 2n + 7
// of them, are the stress (n), those back-tensor components (n - 1), the
// seven surface parameters and the multiplier increment.
//
// Yield function, with the relative deviator xi = sigma - I1/3 delta - I1/3 a:
//   II = xi : xi / 2, III = tr(xi^3) / 3, theta = III / II^1.5,
//   F = sqrt((1 + gamma theta)^m II + alpha/2 I1^2 + delta^2 I1^4)
//       + beta I1 + epsilon I1^2 - kappa;
// plastic potential G = sqrt(II / psi1 + alpha/2 I1^2 + delta^2 I1^4)
//       + (1 + psi2) beta I1 + epsilon I1^2.

#include "math/dense_matrix.h"

// 1 when i equals j, else 0.
constexpr double KroneckerDelta(int i, int j)
{
    return i == j ? 1.0 : 0.0;
}

namespace yield_surface
{
// The seven surface parameters in their order in the record and in the
// solid's plasticity_parameters (initial values in rows 0-6, final values in
// rows 7-13).
enum Parameter
{
    kAlpha,
    kBeta,
    kDelta,
    kEpsilon,
    kKappa,
    kGamma,
    kExponent,
};
constexpr int kParameters = 7;

// Positions in the local variables.
constexpr int BackOffset(int n)
{
    return n;
}
constexpr int ParameterOffset(int n)
{
    return 2 * n - 1;
}
constexpr int MultiplierIndex(int n)
{
    return 2 * n + 6;
}
constexpr int LocalVariables(int n)
{
    return 2 * n + 7;
}
// The tensor component of back-tensor unknown k (0, 1, 3, 4, 5).
constexpr int BackComponent(int k)
{
    return k < 2 ? k : k + 1;
}
// Contraction weight of component i.
constexpr double Weight(int i)
{
    return i < 3 ? 1.0 : 2.0;
}
}  // namespace yield_surface

// One sub-increment: the state at its start (sigma_n, a_n, k_n), the final
// parameter values k*, the part of the trial increment it takes (b times the
// increment), the elasticity matrix and the model constants of
// plasticity_parameters (rows 14 to 19).
struct SingleYieldSurfaceStep
{
    int n = 4;
    double stress[6] = {};
    double back[6] = {};  // all n components
    double parameters[7] = {};
    double final_parameters[7] = {};
    double increment[6] = {};
    const Math_Group::Matrix* elasticity = nullptr;
    double psi1 = 1.0;
    double psi2 = 0.0;
    double hardening_rate = 0.0;        // alpha, beta, delta, epsilon, kappa
    double shape_hardening_rate = 0.0;  // gamma, m
    double rotation_rate = 0.0;         // of the back tensor; 0 keeps it
    double target_factor = 0.0;
};

// One iterate unpacked and evaluated: the invariants, F, g = dG/dsigma in
// tensor form (shear entries not doubled), and the partial derivatives of F
// and g with xi (its n entries as independent variables) and I1 held apart;
// the derivatives by the stress and the back tensor follow by the chain of
// xi = sigma - I1/3 (delta + a).
struct YieldSurfacePoint
{
    const SingleYieldSurfaceStep* step = nullptr;  // the sub-increment evaluated
    int n = 4;
    double stress[6] = {};
    double back[6] = {};
    double parameters[7] = {};
    double multiplier = 0.0;
    double xi[6] = {};
    double I1 = 0.0;
    double II = 0.0;
    double III = 0.0;
    double theta = 0.0;
    double rootF = 0.0;
    double rootG = 0.0;
    double rootG3 = 0.0;
    double F = 0.0;
    double g[6] = {};
    double dF_dxi[6] = {};
    double dF_dI1 = 0.0;
    double dg_dxi[6][6] = {};
    double dg_dI1[6] = {};
};

// The number of sub-increments of a step from old_stress to trial with the
// back tensor (all n components): 1 + floor(100 x the angle between their
// relative deviators), at least 4 (also when a deviator vanishes) and at
// most 1000.
int SingleYieldSurfaceSubIncrements(const double* old_stress, const double* trial,
                                    const double* back, int n);
