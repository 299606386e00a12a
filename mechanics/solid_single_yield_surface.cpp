// CSolidProperties single-yield-surface plasticity (model 2): one smooth
// surface in the invariants of the stress deviator relative to a back
// tensor, a non-associated potential, exponential hardening of the seven
// surface parameters towards their final values and a rotating back
// tensor. MatCalcStressWM integrates the stress in sub-increments, each
// solved by a local Newton iteration on all local variables at once, and
// chains the consistent tangent through them (single_yield_surface.h holds
// the yield function, the potential and the layout of the local variables).
//
// The invariants, the sub-increment angle and the equivalent plastic strain
// take all n components, so that the surface does not depend on the axes in
// three dimensions; on the hydrostatic axis (II = 0) the deviatoric term
// vanishes and F keeps its value there.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/run_warnings.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/deformation_globals.h"
#include "mechanics/plasticity_vectors.h"
#include "mechanics/single_yield_surface.h"
#include "mechanics/solid_properties.h"

using namespace yield_surface;

namespace
{
constexpr const char* kRoutine = "MatCalcStressWM";
// Cap on the Newton passes of one sub-increment. Pass 1000 is the first to use the smallest
// damping, and the loop gives up after the correction of pass 1001.
constexpr int kMaxLocalIterations = 1000;
// A plasticity tolerance at or above this skips the local iteration.
constexpr double kNoLocalIteration = 1e8;
// Lower bound on the split, also used where no angle can be formed because a relative deviator is
// zero.
constexpr int kMinSubIncrements = 4;
constexpr int kMaxSubIncrements = 1000;

// delta_i: 1 for the normal components, 0 for the shear components.
double Normal(int i)
{
    // Multiplying by this factor leaves the shear rows without a volumetric part and saves a
    // branch in the loops below.
    return i < 3 ? 1.0 : 0.0;
}

// xi = sigma - I1/3 (delta + a); returns I1.
double RelativeDeviator(const double* stress, const double* back, int n, double* xi)
{
    // The normal entries of xi sum to I1 - I1/3 (3 + a0 + a1 + a2), which is zero only while the
    // back tensor is traceless. UnpackBack and the set-up in MatCalcStressWM keep it so by
    // deriving back[2] from the other two.
    const double I1 = stress[0] + stress[1] + stress[2];
    for (int i = 0; i < n; ++i)
        xi[i] = stress[i] - I1 / 3.0 * (Normal(i) + back[i]);
    return I1;
}

// II and III of xi with their derivatives by its n entries.
void Invariants(const double* x, int n, double& II, double& III, double* dII, double* dIII)
{
    // With four components the entries 4 and 5 are not read but taken as zero, so one formula
    // serves both sizes.
    const double x4 = n == 6 ? x[4] : 0.0;
    const double x5 = n == 6 ? x[5] : 0.0;
    // A shear entry stands for two equal off-diagonal entries of the tensor, hence no factor 0.5
    // on its square. For xi = (2, -1, -1) without shear, II = 0.5 * 6 = 3.
    II = 0.5 * (x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) + x[3] * x[3] + x4 * x4 + x5 * x5;
    // A third of the trace of xi cubed. For xi = (2, -1, -1) without shear this is (8 - 1 - 1) / 3
    // = 2, so the shape variable theta = III / II^1.5 is about 0.385.
    III = (x[0] * x[0] * x[0] + x[1] * x[1] * x[1] + x[2] * x[2] * x[2] +
           3.0 * x[3] * x[3] * (x[0] + x[1]) + 3.0 * x4 * x4 * (x[0] + x[2]) +
           3.0 * x5 * x5 * (x[1] + x[2]) + 6.0 * x[3] * x4 * x5) /
          3.0;
    // The derivative treats each of the n entries as one independent variable, so the shear
    // entries already carry their factor 2. Weighting them again in a caller would count them
    // twice.
    const double d[6] = {x[0] * x[0] + x[3] * x[3] + x4 * x4,
                         x[1] * x[1] + x[3] * x[3] + x5 * x5,
                         x[2] * x[2] + x4 * x4 + x5 * x5,
                         2.0 * x[3] * (x[0] + x[1]) + 2.0 * x4 * x5,
                         2.0 * x4 * (x[0] + x[2]) + 2.0 * x[3] * x5,
                         2.0 * x5 * (x[1] + x[2]) + 2.0 * x[3] * x4};
    for (int l = 0; l < n; ++l)
    {
        dII[l] = Weight(l) * x[l];
        dIII[l] = d[l];
    }
}

// The full back tensor from its n - 1 unknowns.
void UnpackBack(const double* unknowns, int n, double* back)
{
    // The unknowns leave out component 2, which follows from the zero trace. The loop has to run
    // first, as the last line reads back[0] and back[1].
    for (int k = 0; k < n - 1; ++k)
        back[BackComponent(k)] = unknowns[k];
    back[2] = -(back[0] + back[1]);
}

// df/dsigma_j of a function of xi and I1, from its partials f_xi and f_I1.
void StressChain(const YieldSurfacePoint& p, const double* f_xi, double f_I1, double* f_sigma)
{
    // From xi = sigma - I1/3 (delta + a), a normal stress j moves every entry l of xi by -(delta_l
    // + a_l)/3 besides its own direct change. The trace collects that shared part; a shear stress
    // leaves I1 alone and keeps only f_xi[j].
    double trace = 0.0;
    for (int l = 0; l < p.n; ++l)
        trace += f_xi[l] * (Normal(l) + p.back[l]);
    for (int j = 0; j < p.n; ++j)
        f_sigma[j] = f_xi[j] + Normal(j) * (f_I1 - trace / 3.0);
}

// df/da_k for the n - 1 back-tensor unknowns, through xi.
void BackChain(const YieldSurfacePoint& p, const double* f_xi, double* f_back)
{
    // An unknown a_c changes xi_c by -I1/3. For c = 0 or 1 it also changes a_2 by the opposite
    // amount, which is why f_xi[2] is subtracted; the shear unknowns have no such partner. Terms
    // in which the back tensor appears outside xi are left to the caller.
    for (int k = 0; k < p.n - 1; ++k)
    {
        const int c = BackComponent(k);
        f_back[k] = -p.I1 / 3.0 * (f_xi[c] - (c < 2 ? f_xi[2] : 0.0));
    }
}

// The rotation of the back tensor: W = sqrt(II/3) / (psi1 rootG I1).
double RotationScale(const YieldSurfacePoint& p, double psi1)
{
    // Needs II and rootG of an evaluated point and I1 other than zero. EvaluatePoint reports I1 =
    // 0 as a failure when the rotation rate is positive, and the callers use this function only in
    // that case.
    return std::sqrt(p.II / 3.0) / (psi1 * p.rootG * p.I1);
}

// Unpacks x and evaluates the point; the reason when it cannot be.
const char* EvaluatePoint(const SingleYieldSurfaceStep& step, const double* x, YieldSurfacePoint& p)
{
    // Everything is computed from x alone, with the step supplying the constants psi1, psi2 and
    // the rotation rate. On a failure the function returns early and leaves the later fields of p
    // unset, so p may be used only after a null return.
    const int n = step.n;
    p.n = n;
    p.step = &step;
    std::copy(x, x + n, p.stress);
    UnpackBack(x + BackOffset(n), n, p.back);
    std::copy(x + ParameterOffset(n), x + ParameterOffset(n) + kParameters, p.parameters);
    p.multiplier = x[MultiplierIndex(n)];
    // The back tensor must be unpacked before this, because xi depends on it.
    p.I1 = RelativeDeviator(p.stress, p.back, n, p.xi);
    double dII[6];
    double dIII[6];
    Invariants(p.xi, n, p.II, p.III, dII, dIII);

    const double* k = p.parameters;
    const double alpha = k[kAlpha];
    const double beta = k[kBeta];
    const double delta = k[kDelta];
    const double epsilon = k[kEpsilon];
    const double gamma = k[kGamma];
    const double m = k[kExponent];
    const double I1 = p.I1;
    const double II = p.II;
    // At II = 0 the ratio would be 0/0; zero is used instead, and the phi II term drops out there
    // anyway.
    p.theta = II > 0.0 ? p.III / std::pow(II, 1.5) : 0.0;
    const double base = 1.0 + gamma * p.theta;
    // The base is raised to a real power and its logarithm is taken in JacobianAt, so it must be
    // positive. The negated comparison also catches NaN.
    if (!(base > 0.0))
        return "1 + gamma theta of the yield function is not positive";
    const double phi = std::pow(base, m);
    const double dphi = m * gamma * std::pow(base, m - 1.0);
    // P is the derivative of the volumetric term by I1. That term is common to the yield function
    // and the potential, so P serves both roots.
    const double P = alpha * I1 + 4.0 * delta * delta * I1 * I1 * I1;
    const double volumetric = 0.5 * alpha * I1 * I1 + delta * delta * I1 * I1 * I1 * I1;
    const double F2 = phi * II + volumetric;
    // rootF is a divisor in all the gradients of F, so a zero root is refused along with a
    // negative or infinite radicand.
    if (!(F2 > 0.0) || !std::isfinite(F2))
        return "the root of the yield function vanishes";
    p.rootF = std::sqrt(F2);
    p.F = p.rootF + beta * I1 + epsilon * I1 * I1 - k[kKappa];
    for (int l = 0; l < n; ++l)
    {
        // Shape is the part of d(phi II) that comes through theta: II dphi times the quotient rule
        // for III / II^1.5. It is skipped at II = 0, where the negative powers of II would divide
        // by zero.
        double shape = 0.0;
        if (II > 0.0)
            shape = II * dphi *
                    (dIII[l] / std::pow(II, 1.5) - 1.5 * p.III * dII[l] / std::pow(II, 2.5));
        p.dF_dxi[l] = (phi * dII[l] + shape) / (2.0 * p.rootF);
    }
    p.dF_dI1 = P / (2.0 * p.rootF) + beta + 2.0 * epsilon * I1;

    const double psi1 = step.psi1;
    // The potential differs from F in two ways: 1/psi1 replaces phi, so theta does not enter, and
    // beta is scaled by 1 + psi2. Kappa, gamma and the exponent are therefore absent from g and
    // from its derivatives.
    const double G2 = II / psi1 + volumetric;
    if (!(G2 > 0.0) || !std::isfinite(G2))
        return "the root of the plastic potential vanishes";
    const double R = std::sqrt(G2);
    p.rootG = R;
    p.rootG3 = R * R * R;
    const double H = P / (2.0 * R) + (1.0 + step.psi2) * beta + 2.0 * epsilon * I1;
    const double dR_dI1 = P / (2.0 * R);
    for (int i = 0; i < n; ++i)
    {
        // g holds tensor components, so a shear entry has no factor 2. Products that sum over the
        // tensor, such as the elastic flow and the plastic work, have to bring in Weight
        // themselves.
        p.g[i] = p.xi[i] / (2.0 * psi1 * R) + Normal(i) * H;
        for (int l = 0; l < n; ++l)
        {
            const double dR_dxi = dII[l] / (2.0 * psi1 * R);
            // Both terms of g contain 1/R, and R depends on xi, so even the normal rows, whose H
            // has no direct xi, get a contribution from each xi_l.
            p.dg_dxi[i][l] = KroneckerDelta(i, l) / (2.0 * psi1 * R) -
                             p.xi[i] * dR_dxi / (2.0 * psi1 * R * R) -
                             Normal(i) * P * dR_dxi / (2.0 * R * R);
        }
        // Taken at fixed xi. The dependence of xi on I1 is added later by the chain rule in the
        // two Hessian functions.
        p.dg_dI1[i] = -p.xi[i] * dR_dI1 / (2.0 * psi1 * R * R) +
                      Normal(i) * ((alpha + 12.0 * delta * delta * I1 * I1) / (2.0 * R) -
                                   P * dR_dI1 / (2.0 * R * R) + 2.0 * epsilon);
    }
    // Only the rotation divides by I1, so a point with zero mean stress stays admissible when the
    // back tensor is fixed.
    if (step.rotation_rate > 0.0 && I1 == 0.0)
        return "the rotation of the back tensor divides by I1 = 0";
    return nullptr;
}

// E = sum c_i sigma_i g_i, the plastic work per unit multiplier.
double PlasticWork(const YieldSurfacePoint& p)
{
    // Weight counts each shear product twice, which makes this the full double contraction of
    // stress and g.
    double E = 0.0;
    for (int i = 0; i < p.n; ++i)
        E += Weight(i) * p.stress[i] * p.g[i];
    return E;
}

double HardeningRate(const SingleYieldSurfaceStep& step, int parameter)
{
    // Gamma and the exponent shape the deviatoric section and use their own rate; the parameters
    // ordered before kGamma share the other one. The test depends on that order of the parameter
    // indices.
    return parameter < kGamma ? step.hardening_rate : step.shape_hardening_rate;
}

// The scheme is implicit: g, the back tensor, the parameters and E are all taken at the end of the
// sub-increment, while the step holds the start. Any change here needs the matching change in
// JacobianAt, which also supplies the inverse for the consistent tangent.
void Residuals(const SingleYieldSurfaceStep& step, const YieldSurfacePoint& p, double* r)
{
    const int n = step.n;
    const Math_Group::Matrix& D = *step.elasticity;
    const double dlambda = p.multiplier;
    for (int i = 0; i < n; ++i)
    {
        double flow = 0.0;
        for (int l = 0; l < n; ++l)
            flow += D(i, l) * Weight(l) * p.g[l];
        // At the solution the stress is the start plus the elastic increment less dlambda D g.
        // With dlambda = 0 the elastic guess makes this row zero, so the first residual comes
        // mainly from F.
        r[i] = p.stress[i] - step.stress[i] - step.increment[i] + dlambda * flow;
    }
    // The scale is skipped without rotation, since it would divide by I1, which may then be zero.
    // The rows below then reduce to holding the back tensor at its start value.
    const double W = step.rotation_rate > 0.0 ? RotationScale(p, step.psi1) : 0.0;
    for (int k = 0; k < n - 1; ++k)
    {
        const int c = BackComponent(k);
        r[BackOffset(n) + k] =
            p.back[c] - step.back[c] -
            step.rotation_rate * dlambda * W * (p.back[c] * p.I1 - step.target_factor * p.xi[c]);
    }
    const double E = PlasticWork(p);
    // The distance to the final value is taken at the end of the step, so the solution approaches
    // that value without passing it while rate * dlambda * E is not negative. If that product is
    // 1, the parameter covers half of its remaining distance.
    for (int q = 0; q < kParameters; ++q)
        r[ParameterOffset(n) + q] =
            p.parameters[q] - step.parameters[q] -
            HardeningRate(step, q) * dlambda * (step.final_parameters[q] - p.parameters[q]) * E;
    // The last row demands that the end point lies on the surface, and so fixes the multiplier.
    r[MultiplierIndex(n)] = p.F;
}

double Norm(const double* v, int m)
{
    double sum = 0.0;
    for (int i = 0; i < m; ++i)
        sum += v[i] * v[i];
    return std::sqrt(sum);
}

// The yield function at a stress with a back tensor and parameters.
double YieldValue(const double* stress, const double* back, const double* k, int n)
{
    // Repeats the F of EvaluatePoint without derivatives or checks. A negative base or radicand
    // can give NaN here, which the caller tests for.
    double xi[6];
    const double I1 = RelativeDeviator(stress, back, n, xi);
    double II;
    double III;
    double dII[6];
    double dIII[6];
    Invariants(xi, n, II, III, dII, dIII);
    const double theta = II > 0.0 ? III / std::pow(II, 1.5) : 0.0;
    const double phi = std::pow(1.0 + k[kGamma] * theta, k[kExponent]);
    return std::sqrt(phi * II + 0.5 * k[kAlpha] * I1 * I1 +
                     k[kDelta] * k[kDelta] * I1 * I1 * I1 * I1) +
           k[kBeta] * I1 + k[kEpsilon] * I1 * I1 - k[kKappa];
}

}  // namespace

int SingleYieldSurfaceSubIncrements(const double* old_stress, const double* trial,
                                    const double* back, int n)
{
    // Both deviators use the same start back tensor, so the angle measures the turn of the stress
    // alone.
    double xi_old[6];
    double xi_trial[6];
    RelativeDeviator(old_stress, back, n, xi_old);
    RelativeDeviator(trial, back, n, xi_trial);
    double old_squares = 0.0;
    double trial_squares = 0.0;
    double product = 0.0;
    for (int i = 0; i < n; ++i)
    {
        old_squares += Weight(i) * xi_old[i] * xi_old[i];
        trial_squares += Weight(i) * xi_trial[i] * xi_trial[i];
        product += Weight(i) * xi_old[i] * xi_trial[i];
    }
    const double P = std::sqrt(old_squares * trial_squares);
    // A zero product means that one of the two stresses has no relative deviator and hence no
    // direction to compare.
    if (!(P > 0.0))
        return kMinSubIncrements;
    // Rounding can push the cosine of parallel deviators slightly past 1, and acos would then
    // return NaN.
    const double cosine = std::clamp(product / P, -1.0, 1.0);
    // One sub-increment per 0.01 rad of turn. An angle of 0.5 rad gives 1 + 50 = 51, 0.02 rad
    // gives about 3 and is raised to 4, and a full reversal gives 1 + 314 = 315.
    const int count = 1 + static_cast<int>(std::floor(100.0 * std::acos(cosine)));
    return std::clamp(count, kMinSubIncrements, kMaxSubIncrements);
}
void CSolidProperties::YieldGradient(const YieldSurfacePoint& p, double* gradient) const
{
    // The point holds partials by xi and I1; the chain turns them into the total derivative by
    // stress, including the effect of the back tensor.
    StressChain(p, p.dF_dxi, p.dF_dI1, gradient);
}

void CSolidProperties::PotentialGradient(const YieldSurfacePoint& p, double* g) const
{
    std::copy(p.g, p.g + p.n, g);
}

void CSolidProperties::PotentialHessian(const YieldSurfacePoint& p)
{
    // Fills the matrix with the chain rule for a zero back tensor. PotentialHessianBackTensorTerm
    // must follow to complete dg/dsigma, as JacobianAt does.
    Math_Group::Matrix& H = *potential_hessian;
    for (int i = 0; i < p.n; ++i)
    {
        double trace = 0.0;
        for (int l = 0; l < p.n; ++l)
            trace += p.dg_dxi[i][l] * Normal(l);
        for (int j = 0; j < p.n; ++j)
            H(i, j) = p.dg_dxi[i][j] + Normal(j) * (p.dg_dI1[i] - trace / 3.0);
    }
}

void CSolidProperties::PotentialHessianBackTensorTerm(const YieldSurfacePoint& p)
{
    // Subtracts the a_l part of the trace from the matrix in place, so it has to run exactly once
    // after PotentialHessian. Only the three normal columns change, because a shear stress does
    // not alter I1.
    Math_Group::Matrix& H = *potential_hessian;
    for (int i = 0; i < p.n; ++i)
    {
        double trace = 0.0;
        for (int l = 0; l < p.n; ++l)
            trace += p.dg_dxi[i][l] * p.back[l];
        for (int j = 0; j < 3; ++j)
            H(i, j) -= trace / 3.0;
    }
}

void CSolidProperties::PotentialParameterDerivatives(const YieldSurfacePoint& p)
{
    // Columns 0 to 3 are alpha, beta, delta and epsilon, matching the first four parameter columns
    // of the local Jacobian. Alpha and delta act both through P and through the root R; beta and
    // epsilon enter H only linearly.
    Math_Group::Matrix& M = *potential_mixed_derivatives;
    const double psi1 = p.step->psi1;
    const double psi2 = p.step->psi2;
    const double alpha = p.parameters[kAlpha];
    const double delta = p.parameters[kDelta];
    const double I1 = p.I1;
    const double R = p.rootG;
    const double P = alpha * I1 + 4.0 * delta * delta * I1 * I1 * I1;
    const double dR_dalpha = I1 * I1 / (4.0 * R);
    const double dR_ddelta = delta * I1 * I1 * I1 * I1 / R;
    for (int i = 0; i < p.n; ++i)
    {
        // Shared factors of -dR: the first comes from xi / (2 psi1 R), the second from P / (2 R).
        const double shear_part = -p.xi[i] / (2.0 * psi1 * R * R);
        const double normal_part = Normal(i) * P / (2.0 * R * R);
        M(i, 0) = shear_part * dR_dalpha + Normal(i) * I1 / (2.0 * R) - normal_part * dR_dalpha;
        M(i, 1) = Normal(i) * (1.0 + psi2);
        M(i, 2) = shear_part * dR_ddelta + Normal(i) * 8.0 * delta * I1 * I1 * I1 / (2.0 * R) -
                  normal_part * dR_ddelta;
        M(i, 3) = Normal(i) * 2.0 * I1;
    }
}

void CSolidProperties::BackTensorDerivatives(const YieldSurfacePoint& p, double* derivatives) const
{
    // Rows of the back-tensor residuals, 2n columns: the stress, the back
    // tensor's unknowns, the multiplier.
    const int n = p.n;
    const double psi1 = p.step->psi1;
    const double rho = p.step->rotation_rate;
    const double target = p.step->target_factor;
    const int columns = 2 * n;
    // The residual contains the back tensor itself, so each row starts with a one at its own
    // unknown. Without rotation that identity is the whole result.
    std::fill(derivatives, derivatives + (n - 1) * columns, 0.0);
    for (int k = 0; k < n - 1; ++k)
        derivatives[k * columns + n + k] = 1.0;
    if (!(rho > 0.0))
        return;
    const double W = RotationScale(p, psi1);
    const double root_II = std::sqrt(p.II);
    const double R = p.rootG;
    const double dR_dI1 = (p.parameters[kAlpha] * p.I1 +
                           4.0 * p.parameters[kDelta] * p.parameters[kDelta] * p.I1 * p.I1 * p.I1) /
                          (2.0 * R);
    double dW_dxi[6];
    for (int l = 0; l < n; ++l)
    {
        const double dII = Weight(l) * p.xi[l];
        // The root of II has no derivative at II = 0, so its slope is set to zero there instead of
        // dividing by zero.
        const double d_root_II = root_II > 0.0 ? dII / (2.0 * root_II) : 0.0;
        // W varies with xi through the root of II in its numerator and through rootG in its
        // denominator.
        dW_dxi[l] = d_root_II / (std::sqrt(3.0) * psi1 * R * p.I1) - W * dII / (2.0 * psi1 * R) / R;
    }
    const double dW_dI1 = -W * dR_dI1 / R - W / p.I1;
    const double scale = rho * p.multiplier;
    for (int k = 0; k < n - 1; ++k)
    {
        const int comp = BackComponent(k);
        // V is the direction of the rotation and W its size. The loop differentiates the product W
        // V by xi and I1 and then converts to stress and back-tensor unknowns.
        const double V = p.back[comp] * p.I1 - target * p.xi[comp];
        double f_xi[6];
        for (int l = 0; l < n; ++l)
            f_xi[l] = dW_dxi[l] * V - W * target * KroneckerDelta(comp, l);
        const double f_I1 = dW_dI1 * V + W * p.back[comp];
        double f_sigma[6];
        double f_back[5];
        StressChain(p, f_xi, f_I1, f_sigma);
        BackChain(p, f_xi, f_back);
        // V also contains the back tensor directly, as a I1. BackChain covers only the path
        // through xi, so this term is added by hand.
        f_back[k] += W * p.I1;
        double* row = derivatives + k * columns;
        for (int j = 0; j < n; ++j)
            row[j] = -scale * f_sigma[j];
        // Subtracts instead of assigning, to keep the one already stored on the diagonal.
        for (int j = 0; j < n - 1; ++j)
            row[n + j] -= scale * f_back[j];
        row[2 * n - 1] = -rho * W * V;
    }
}

const char* CSolidProperties::SingleYieldSurfaceResiduals(const SingleYieldSurfaceStep& step,
                                                          const double* x, double* residuals)
{
    // On a failure the residuals are left as they were and the reason is returned; null means
    // success.
    YieldSurfacePoint p;
    if (const char* reason = EvaluatePoint(step, x, p))
        return reason;
    Residuals(step, p, residuals);
    return nullptr;
}

const char* CSolidProperties::SingleYieldSurfaceJacobian(const SingleYieldSurfaceStep& step,
                                                         const double* x)
{
    // Leaves the result in the member local_jacobian, so the plasticity matrices must have been
    // sized beforehand.
    YieldSurfacePoint p;
    if (const char* reason = EvaluatePoint(step, x, p))
        return reason;
    JacobianAt(step, p);
    return nullptr;
}

void CSolidProperties::JacobianAt(const SingleYieldSurfaceStep& step, const YieldSurfacePoint& p)
{
    const int n = step.n;
    const int m = LocalVariables(n);
    const int back0 = BackOffset(n);
    const int parameter0 = ParameterOffset(n);
    const int multiplier = MultiplierIndex(n);
    // Without rotation the back-tensor unknowns stay at their start values, so their columns in
    // the other rows can remain zero without changing the Newton step.
    const bool rotating = step.rotation_rate > 0.0;
    const bool hardening = step.hardening_rate > 0.0 && step.shape_hardening_rate > 0.0;
    const Math_Group::Matrix& D = *step.elasticity;
    const double dlambda = p.multiplier;
    // The matrix is addressed as m consecutive rows of m entries. It is cleared first because many
    // terms below are accumulated and the previous factorization was stored in the same place.
    double* J = local_jacobian->EntryAddress(0);
    std::fill(J, J + m * m, 0.0);

    // Derivatives of g: by the stress (potential_hessian), the back tensor
    // and alpha, beta, delta, epsilon (potential_mixed_derivatives).
    PotentialHessian(p);
    PotentialHessianBackTensorTerm(p);
    PotentialParameterDerivatives(p);
    const Math_Group::Matrix& Hs = *potential_hessian;
    const Math_Group::Matrix& Hk = *potential_mixed_derivatives;
    double Hb[6][5];
    for (int i = 0; i < n; ++i)
        BackChain(p, p.dg_dxi[i], Hb[i]);

    // Stress rows.
    for (int i = 0; i < n; ++i)
    {
        double* row = J + i * m;
        double flow = 0.0;
        for (int l = 0; l < n; ++l)
        {
            // The same weighted stiffness as in Residuals. Every derivative of the flow is this
            // factor times a derivative of g, times dlambda.
            const double Dc = D(i, l) * Weight(l);
            flow += Dc * p.g[l];
            for (int j = 0; j < n; ++j)
                row[j] += dlambda * Dc * Hs(l, j);
            if (rotating)
                for (int k = 0; k < n - 1; ++k)
                    row[back0 + k] += dlambda * Dc * Hb[l][k];
            if (hardening)
                for (int q = 0; q < 4; ++q)
                    row[parameter0 + q] += dlambda * Dc * Hk(l, q);
        }
        // The identity from the stress itself. With dlambda = 0 on the first pass, the stress
        // block is exactly this identity.
        row[i] += 1.0;
        row[multiplier] = flow;
    }

    // Back-tensor rows.
    double back_rows[5 * 12];
    BackTensorDerivatives(p, back_rows);
    for (int k = 0; k < n - 1; ++k)
    {
        double* row = J + (back0 + k) * m;
        const double* d = back_rows + k * 2 * n;
        // The compact rows have the multiplier directly after the back tensor, while the Jacobian
        // has the parameters in between, so the last column is moved separately.
        std::copy(d, d + 2 * n - 1, row);
        row[multiplier] = d[2 * n - 1];
        if (rotating)
        {
            // Through rootG, by alpha and delta.
            const int comp = BackComponent(k);
            const double W = RotationScale(p, step.psi1);
            const double V = p.back[comp] * p.I1 - step.target_factor * p.xi[comp];
            const double R = p.rootG;
            const double I1 = p.I1;
            const double dR_dalpha = I1 * I1 / (4.0 * R);
            const double dR_ddelta = p.parameters[kDelta] * I1 * I1 * I1 * I1 / R;
            // W is proportional to 1/rootG and enters the residual with a minus sign, so the two
            // signs cancel and these entries are positive multiples of V.
            const double scale = step.rotation_rate * dlambda * V;
            row[parameter0 + kAlpha] = scale * W * dR_dalpha / R;
            row[parameter0 + kDelta] = scale * W * dR_ddelta / R;
        }
    }

    // Parameter rows, with the plastic work E and its derivatives.
    const double E = PlasticWork(p);
    double dE_dsigma[6];
    double dE_dback[5] = {};
    double dE_dk[4] = {};
    for (int j = 0; j < n; ++j)
    {
        // The stress occurs in E directly and again inside g, hence the weighted g plus the
        // Hessian sum.
        dE_dsigma[j] = Weight(j) * p.g[j];
        for (int i = 0; i < n; ++i)
            dE_dsigma[j] += Weight(i) * p.stress[i] * Hs(i, j);
    }
    for (int i = 0; i < n; ++i)
    {
        const double w = Weight(i) * p.stress[i];
        for (int k = 0; k < n - 1; ++k)
            dE_dback[k] += w * Hb[i][k];
        for (int q = 0; q < 4; ++q)
            dE_dk[q] += w * Hk(i, q);
    }
    for (int q = 0; q < kParameters; ++q)
    {
        double* row = J + (parameter0 + q) * m;
        const double h = HardeningRate(step, q);
        const double distance = step.final_parameters[q] - p.parameters[q];
        const double f = -h * dlambda * distance;
        for (int j = 0; j < n; ++j)
            row[j] = f * dE_dsigma[j];
        if (rotating)
            for (int k = 0; k < n - 1; ++k)
                row[back0 + k] = f * dE_dback[k];
        // E depends on only the four parameters that appear in g. This loop assigns, so it must
        // come before the diagonal term, which is added to it.
        for (int r = 0; r < 4; ++r)
            row[parameter0 + r] = f * dE_dk[r];
        // The own parameter also appears in the distance to its final value, which gives h dlambda
        // E on top of the identity.
        row[parameter0 + q] += 1.0 + h * dlambda * E;
        row[multiplier] = -h * distance * E;
    }

    // Yield row.
    double* row = J + multiplier * m;
    // F does not contain the multiplier, so the last diagonal entry stays zero at this stage; its
    // pivot arises only from the elimination.
    YieldGradient(p, row);
    if (rotating)
        BackChain(p, p.dF_dxi, row + back0);
    if (hardening)
    {
        const double* k = p.parameters;
        const double I1 = p.I1;
        // EvaluatePoint has accepted the point only with a positive base, so the logarithm below
        // is defined.
        const double base = 1.0 + k[kGamma] * p.theta;
        const double S = p.rootF;
        const double dF_dk[kParameters] = {
            I1 * I1 / (4.0 * S),
            I1,
            k[kDelta] * I1 * I1 * I1 * I1 / S,
            I1 * I1,
            -1.0,
            k[kExponent] * std::pow(base, k[kExponent] - 1.0) * p.theta * p.II / (2.0 * S),
            std::pow(base, k[kExponent]) * std::log(base) * p.II / (2.0 * S)};
        std::copy(dF_dk, dF_dk + kParameters, row + parameter0);
    }
}

bool CSolidProperties::LUDecompose(int n, Math_Group::Matrix& A, int* index, double* scale)
{
    // Scaled partial pivoting: the rows stay in place and index records their order, so LUSolve
    // needs the same index. The largest entry of each original row is its scale, which matters
    // because stress, parameter and yield rows differ widely in size. A row of zeros is singular
    // at once.
    for (int i = 0; i < n; ++i)
    {
        index[i] = i;
        scale[i] = 0.0;
        for (int j = 0; j < n; ++j)
            scale[i] = std::max(scale[i], std::fabs(A(i, j)));
        if (!(scale[i] > 0.0))
            return false;
    }
    // A pivot counts as zero when it is lost in rounding relative to its row. The negated
    // comparison makes a NaN pivot count as zero too.
    const auto vanishes = [&](int k) {
        return !(std::fabs(A(index[k], k)) >
                 std::numeric_limits<double>::epsilon() * scale[index[k]]);
    };
    for (int i = 0; i < n - 1; ++i)
    {
        int best = i;
        // Compares ratios, not sizes. Of the rows (1, 1000) and (0.5, 0.5) the second is chosen,
        // since 0.5 / 0.5 = 1 exceeds 1 / 1000.
        double largest = std::fabs(A(index[i], i)) / scale[index[i]];
        for (int r = i + 1; r < n; ++r)
        {
            const double ratio = std::fabs(A(index[r], i)) / scale[index[r]];
            if (ratio > largest)
            {
                largest = ratio;
                best = r;
            }
        }
        std::swap(index[i], index[best]);
        if (vanishes(i))
            return false;
        const int pivot = index[i];
        for (int r = i + 1; r < n; ++r)
        {
            const int row = index[r];
            const double factor = A(row, i) / A(pivot, i);
            // The multiplier replaces the eliminated entry, so A ends up holding both factors and
            // can be reused for many right-hand sides.
            A(row, i) = factor;
            for (int j = i + 1; j < n; ++j)
                A(row, j) -= factor * A(pivot, j);
        }
    }
    // The loop does not reach the last pivot, which still has to be tested because the back
    // substitution divides by it.
    return n == 0 || !vanishes(n - 1);
}

void CSolidProperties::LUSolve(int n, const Math_Group::Matrix& A, double* b, const int* index,
                               double* x)
{
    // Forward substitution overwrites b, so a caller that needs the right-hand side again must
    // keep a copy. Entries of b stay in original row order and x comes out in variable order; the
    // two must therefore be separate arrays.
    for (int i = 1; i < n; ++i)
        for (int k = 0; k < i; ++k)
            b[index[i]] -= A(index[i], k) * b[index[k]];
    for (int i = n - 1; i >= 0; --i)
    {
        double sum = b[index[i]];
        for (int j = i + 1; j < n; ++j)
            sum -= A(index[i], j) * x[j];
        x[i] = sum / A(index[i], i);
    }
}

// On entry stress holds the stress increment, on return the total stress. With update below 1 a
// plastic-path call builds the tangent and leaves the stored state alone; with update above 0 it
// stores the state instead. The result is 0 for an accepted elastic trial and 1 once the
// sub-increments have been run.
int CSolidProperties::MatCalcStressWM(int gauss_point, CElementGaussStress& record,
                                      const Math_Group::Matrix& elastic_matrix,
                                      Math_Group::Matrix& tangent, double* stress, int update,
                                      int solution_code)
{
    const int n = record.ComponentCount();
    const int gp = gauss_point;
    const int m = LocalVariables(n);
    const int chain = m - 1;  // the local variables but the multiplier
    const double tol = plasticity_tolerance;
    // Must precede every use of the member matrices and work arrays, whose references are taken
    // further down.
    SizePlasticityMatrices(StressDimension(n));

    // The point's state and the trial stress.
    const Math_Group::Matrix& c = *plasticity_parameters;
    // The step carries the start state of the current sub-increment and is moved forward by the
    // loop. The constants set here stay fixed throughout.
    SingleYieldSurfaceStep step;
    step.n = n;
    step.elasticity = &elastic_matrix;
    step.psi1 = c(14);
    step.psi2 = c(15);
    step.hardening_rate = c(16);
    step.shape_hardening_rate = c(17);
    step.rotation_rate = c(18);
    step.target_factor = c(19);
    const Math_Group::Matrix& current = *record.current_stress;
    Math_Group::Matrix& back_record = *record.back_stress;
    Math_Group::Matrix& parameter_record = *record.yield_surface_parameters;
    double increment[6] = {};
    double trial[6] = {};
    for (int i = 0; i < n; ++i)
    {
        step.stress[i] = current(i, gp);
        increment[i] = stress[i];
        trial[i] = step.stress[i] + increment[i];
    }
    // The record stores only the n - 1 independent back-tensor entries, and component 2 is rebuilt
    // from the zero trace.
    for (int k = 0; k < n - 1; ++k)
        step.back[BackComponent(k)] = back_record(k, gp);
    step.back[2] = -(step.back[0] + step.back[1]);
    for (int q = 0; q < kParameters; ++q)
    {
        step.parameters[q] = parameter_record(q, gp);
        // The final values follow the first seven entries of the parameter vector, at 7 to 13.
        step.final_parameters[q] = c(kParameters + q);
    }
    double plastic_strain = (*record.plastic_strain)(gp);

    // Captures by reference, so it stores whatever the step and the strain hold when it is called:
    // the start values on the elastic path, the end values after the loop.
    const auto write_back = [&]
    {
        (*record.plastic_strain)(gp) = plastic_strain;
        for (int k = 0; k < n - 1; ++k)
            back_record(k, gp) = step.back[BackComponent(k)];
        for (int q = 0; q < kParameters; ++q)
            parameter_record(q, gp) = step.parameters[q];
    };
    // Evaluated with the start back tensor and parameters, since it is called only before the loop
    // moves the step.
    const auto yield_value = [&](const double* s)
    {
        const double F = YieldValue(s, step.back, step.parameters, n);
        if (std::isnan(F))
            RefuseGaussPointState(kRoutine, "the yield function is not defined", record, gp);
        return F;
    };

    // Solution code 1 forces the elastic branch without evaluating the yield function at all.
    const double trial_F = solution_code == 1 ? -1.0 : yield_value(trial);
    if (trial_F <= tol || excavation_assembly_mode != 0)
    {
        // The tangent is not written on this path, so the caller must already hold the elastic
        // one.
        std::copy(trial, trial + n, stress);
        if (update > 0)
            write_back();
        return 0;
    }

    // Sub-increments, from the first whose end yields.
    const int N = SingleYieldSurfaceSubIncrements(step.stress, trial, step.back, n);
    // The last sub-increment is the fallback for the case that rounding keeps its end, summed from
    // fractions, just below the tolerance.
    int first = N - 1;
    for (int k = 0; k < N; ++k)
    {
        double s[6] = {};
        for (int i = 0; i < n; ++i)
            s[i] = step.stress[i] + (k + 1.0) / N * increment[i];
        if (yield_value(s) > tol)
        {
            first = k;
            break;
        }
    }

    Math_Group::Matrix& J = *local_jacobian;
    Math_Group::Matrix& B = *inverse_block;
    Math_Group::Matrix& T = *tangent_chain;
    double* r = local_residual.data();
    double* dx = local_solution.data();
    double* scale = local_scale.data();
    int* index = pivot_index.data();
    bool plastic = false;
    bool chain_started = false;
    double x[19];
    YieldSurfacePoint p;
    for (int j = first; j < N; ++j)
    {
        // The elastic sub-increments before the first yielding one are merged into it, so the
        // fractions still sum to 1. With N = 4 and first = 2 they are 0.75 and then 0.25.
        const double b = 1.0 / N + (j == first ? static_cast<double>(first) / N : 0.0);
        for (int i = 0; i < n; ++i)
        {
            // Newton starts from the elastic guess: the full stress increment, the old back tensor
            // and parameters, and no plastic flow.
            step.increment[i] = b * increment[i];
            x[i] = step.stress[i] + step.increment[i];
        }
        for (int k = 0; k < n - 1; ++k)
            x[BackOffset(n) + k] = step.back[BackComponent(k)];
        std::copy(step.parameters, step.parameters + kParameters, x + ParameterOffset(n));
        x[MultiplierIndex(n)] = 0.0;

        bool sub_plastic = false;
        if (tol < kNoLocalIteration)
        {
            double r0 = 0.0;
            double e_previous = 1e8;
            for (int i = 1;; ++i)
            {
                if (const char* reason = EvaluatePoint(step, x, p))
                    RefuseGaussPointState(kRoutine, reason, record, gp);
                // An elastic end point is accepted as it stands only while no earlier
                // sub-increment was plastic. After that each one makes at least one Newton
                // correction and joins the tangent chain.
                if (i == 1 && p.F <= tol && !plastic)
                    break;
                sub_plastic = plastic = true;
                Residuals(step, p, r);
                JacobianAt(step, p);
                // Taken before the solve, because LUSolve overwrites r.
                const double norm = Norm(r, m);
                if (i == 1)
                    r0 = norm;
                // The measure is relative to the first residual of this sub-increment. The
                // absolute tests below override it when the residual or F is already small or F is
                // negative; the correction of this pass is still applied before the loop ends.
                double e = r0 > 0.0 ? norm / r0 : 0.0;
                if (r0 < tol || std::fabs(p.F) < tol || p.F < 0.0 || norm * norm < tol)
                    e = tol / 100.0;
                double damping = 1.0;
                // A full step is kept only if the last one reduced the residual at least a
                // hundredfold. A drop of e from 1 to 0.2 halves the next step, a drop to 0.005
                // does not.
                if (i > 1 && e / e_previous > 0.01)
                    damping = 0.5;
                if (i > kMaxLocalIterations - 1)
                    damping = 0.2;
                if (!LUDecompose(m, J, index, scale))
                    RefuseGaussPointState(kRoutine, "the local Jacobian is singular", record, gp);
                LUSolve(m, J, r, index, dx);
                for (int v = 0; v < m; ++v)
                    x[v] -= damping * dx[v];
                // Giving up only prints a warning. The latest x is kept and the integration goes
                // on with it.
                if (i > kMaxLocalIterations)
                {
                    char value[64];
                    std::snprintf(value, sizeof value, "\n F = %g\n", p.F);
                    trx::Warning(
                        "\n ~O~ ~O~  Local Newton-Raphson has problem in convergence in "
                        "MatCalcStressWM().. \n",
                        value);
                    break;
                }
                if (e <= tol)
                    break;
                e_previous = e;
            }
        }

        if (sub_plastic)
        {
            // Equivalent plastic strain with g of the last iteration.
            double squares = 0.0;
            // Shear entries count twice, as in the plastic work. The multiplier is that of this
            // sub-increment alone, so the contributions add up.
            for (int i = 0; i < n; ++i)
                squares += Weight(i) * p.g[i] * p.g[i];
            plastic_strain += std::sqrt(2.0 / 3.0 * squares) * x[MultiplierIndex(n)];
            if (update < 1)
            {
                // B: the leading block of the inverse Jacobian, from the
                // factors of the last iteration.
                for (int col = 0; col < chain; ++col)
                {
                    // Rebuilt for each column, since LUSolve destroys its right-hand side.
                    double unit[19] = {};
                    double column[19];
                    unit[col] = 1.0;
                    LUSolve(m, J, unit, index, column);
                    for (int row = 0; row < chain; ++row)
                        B(row, col) = column[row];
                }
                if (!chain_started)
                {
                    chain_started = true;
                    // The state at the start is fixed, so only the elastic stress increment
                    // varies, and it is the fraction b of the whole. T is the derivative of the
                    // local variables by the full elastic stress increment.
                    for (int row = 0; row < chain; ++row)
                        for (int col = 0; col < n; ++col)
                            T(row, col) = b * B(row, col);
                }
                else
                {
                    double previous[18 * 6];
                    for (int row = 0; row < chain; ++row)
                        for (int col = 0; col < n; ++col)
                            previous[row * n + col] = T(row, col) + (row == col ? b : 0.0);
                    for (int row = 0; row < chain; ++row)
                        for (int col = 0; col < n; ++col)
                        {
                            double sum = 0.0;
                            for (int k = 0; k < chain; ++k)
                                sum += B(row, k) * previous[k * n + col];
                            T(row, col) = sum;
                        }
                }
            }
        }
        // The sub-increment's end is the next one's start.
        std::copy(x, x + n, step.stress);
        // Restores component 2 along with the unknowns, so that the traceless form holds for the
        // next start.
        UnpackBack(x + BackOffset(n), n, step.back);
        std::copy(x + ParameterOffset(n), x + ParameterOffset(n) + kParameters, step.parameters);
    }

    std::copy(step.stress, step.stress + n, stress);
    if (update < 1)
    {
        if (plastic)
            for (int i = 0; i < n; ++i)
                for (int jc = 0; jc < n; ++jc)
                {
                    double sum = 0.0;
                    // The stress rows of T give the change of the final stress per change of the
                    // elastic stress increment. Multiplying by the elastic matrix turns this into
                    // a derivative by strain.
                    for (int l = 0; l < n; ++l)
                        sum += T(i, l) * elastic_matrix(l, jc);
                    tangent(i, jc) = sum;
                }
        else
            for (int i = 0; i < n; ++i)
                for (int jc = 0; jc < n; ++jc)
                    tangent(i, jc) = elastic_matrix(i, jc);
    }
    if (update > 0)
        write_back();
    return 1;
}
