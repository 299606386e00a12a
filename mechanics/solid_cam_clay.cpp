// CSolidProperties modified Cam-Clay, plasticity model 3: pressure-dependent
// elasticity, the implicit return to the ellipse F = (p - pc) p + q^2/M^2
// with hardening of pc by the plastic volume change, its consistent tangent,
// and the variant that integrates the elastic part in error-controlled
// sub-steps with the suction swelling strain of an unsaturated soil.
//
// Signs: stresses tension positive; p = -I1/3 and the volumetric strain
// compression positive; q = sqrt(3/2) |s| with doubled shear products.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/fatal_error.h"
#include "mechanics/deformation_globals.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"

namespace
{
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Inner and outer iterations of one return share this budget.
constexpr int kReturnBudget = 400;
// The variant's sub-steps, accepted and rejected together.
constexpr int kMostSubSteps = 100;
// The linear deformation solution: every Cam-Clay point stays elastic.
constexpr int kLinearSolution = 1;

int DimensionOf(int n)
{
    return n == 6 ? 3 : 2;
}

// Mean pressure, deviator s and q of a stress vector.
struct Invariants
{
    double p = 0.0;
    double q = 0.0;
    double s[6] = {};
};

Invariants InvariantsOf(const double* stress, int n)
{
    Invariants v;
    std::copy(stress, stress + n, v.s);
    v.p = -DeviatoricStress3(v.s) / 3.0;
    v.q = std::sqrt(1.5 * TensorInnerProduct(v.s, v.s, DimensionOf(n)));
    return v;
}

// The moduli and slopes of one return.
struct Ellipse
{
    double K = 0.0;
    double G = 0.0;
    double chi = 0.0;  // v / (lambda - kappa)
    double M2 = 0.0;
};

// The end of a return: multiplier f, p, pc and q; `failure` says why there
// is none.
struct Return
{
    double f = 0.0;
    double p = 0.0;
    double pc = 0.0;
    double q = 0.0;
    const char* failure = nullptr;
};

// Newton iteration on the plastic multiplier from the trial state (p_tr,
// q_tr) with the preconsolidation pressure pc0 and the trial yield value F0
// > 0, each step solving pc = pc0 exp((2 p_tr - pc) N) by an inner Newton
// iteration; converged when |F / F0| < tol.
Return ReturnToEllipse(const Ellipse& e, double p_tr, double q_tr, double pc0, double F0,
                       double tol)
{
    Return r;
    r.p = p_tr;
    r.pc = pc0;
    r.q = q_tr;
    double F = F0;
    int counter = 0;
    const auto fail = [&](const char* why)
    {
        r.failure = why;
        return r;
    };
    // pc, p, q and F at the multiplier f; false on a zero divisor.
    const auto evaluate = [&](double f)
    {
        const double volumetric = 2.0 * f * e.K + 1.0;
        const double deviatoric = 6.0 * e.G * f / e.M2 + 1.0;
        if (volumetric == 0.0 || deviatoric == 0.0)
            return false;
        const double N = f * e.chi / volumetric;
        double pc = 0.0;
        while (counter < kReturnBudget)
        {
            const double P = pc0 * std::exp((2.0 * p_tr - pc) * N);
            const double slope = -P * N - 1.0;
            if (slope == 0.0)
                return false;
            const double residual = P - pc;
            pc -= residual / slope;
            ++counter;
            if (std::fabs(residual) < tol || pc < 0.0)
                break;
        }
        r.pc = pc;
        r.p = (e.K * f * pc + p_tr) / volumetric;
        r.q = q_tr / deviatoric;
        F = (r.p - pc) * r.p + r.q * r.q / e.M2;
        return true;
    };
    double L = 0.0;
    for (;;)
    {
        const double a = (2.0 * r.p - r.pc) / ((2.0 * e.K + r.pc * e.chi) * L + 1.0);
        const double Fd = -(r.q / (e.M2 / (6.0 * e.G) + L)) * (2.0 * r.q / e.M2) -
                          e.K * a * (2.0 * r.p - r.pc) - r.pc * e.chi * a * r.p;
        if (Fd == 0.0 || !std::isfinite(Fd))
            return fail("the derivative of the yield function by the plastic multiplier is zero");
        double f = L - F / Fd;
        if (!evaluate(f))
            return fail("the return divides by zero");
        if (F <= 0.0 && std::fabs(F / F0) >= tol)
        {
            f = L - 0.8 * F / Fd;
            if (!evaluate(f))
                return fail("the return divides by zero");
        }
        if (!std::isfinite(F))
            return fail("the return diverged");
        if (std::fabs(F / F0) < tol)
        {
            r.f = f;
            return r;
        }
        L = f;
        if (++counter >= kReturnBudget)
            return fail("the return did not converge in 400 iterations");
    }
}

// The returned stress s_tr / (6 G f / M^2 + 1) - p m.
void ReturnedStress(const Invariants& trial, const Ellipse& e, const Return& r, int n,
                    double* stress)
{
    const double scale = 1.0 / (6.0 * e.G * r.f / e.M2 + 1.0);
    for (int i = 0; i < n; ++i)
        stress[i] = trial.s[i] * scale - (i < 3 ? r.p : 0.0);
}

// The consistent tangent of a return into D (n x n). Shear strains are
// engineering shears, so the deviatoric diagonal Q halves on the shear
// entries as G does in the elastic matrix.
bool ConsistentTangent(const Invariants& trial, const Ellipse& e, const Return& r, int n,
                       Math_Group::Matrix& D)
{
    const double K = e.K;
    const double G = e.G;
    const double chi = e.chi;
    const double M2 = e.M2;
    const double f = r.f;
    const double p = r.p;
    const double pc = r.pc;
    const double q = r.q;
    const double root = std::sqrt(1.5);
    const double Mf = 1.0 + 6.0 * G * f / M2;
    const double A = -3.0 * q / (Mf * M2);
    const double O = 1.0 + 2.0 * K * f + pc * chi * f;
    if (O == 0.0)
        return false;
    const double P = -(2.0 * p - pc) / O;
    const double B =
        -4.0 * G * q * A / M2 - ((2.0 * P - pc * chi * (2.0 * p - pc) / (K * O)) * p - P * pc) * K;
    if (B == 0.0)
        return false;
    const double C = 4.0 * G * (root / Mf) * q / (B * M2);
    // 2 G q / q_tr, q being q_tr / Mf.
    const double Q = 2.0 * G / Mf;
    const double R = (C * A + root / Mf) * 2.0 * G * std::sqrt(2.0 / 3.0) - Q;
    const double E = (pc * chi * f + 1.0) / O;
    const double H = -((2.0 * pc * chi * f / O - 2.0 * E) * p + E * pc) * K / B;
    const double S = -2.0 * std::sqrt(2.0 / 3.0) * G * A * H;
    const double W = -K * P * C;
    const double U = (H * P + E) * K - Q / 3.0;
    // The unit deviator of the trial stress (none for a trial without one).
    const double norm = trial.q / root;
    double unit[6] = {};
    if (norm > 0.0)
        for (int i = 0; i < n; ++i)
            unit[i] = trial.s[i] / norm;
    for (int i = 0; i < n; ++i)
    {
        const double mi = i < 3 ? 1.0 : 0.0;
        for (int j = 0; j < n; ++j)
        {
            const double mj = j < 3 ? 1.0 : 0.0;
            const double diagonal = i == j ? (i < 3 ? Q : 0.5 * Q) : 0.0;
            D(i, j) = diagonal + (S * unit[i] + U * mi) * mj + (R * unit[i] + W * mi) * unit[j];
        }
    }
    return true;
}

// The parameters and stored state of one Cam-Clay Gauss point.
struct CamClayPoint
{
    int n = 4;
    double M2 = 0.0;
    double compression_slope = 0.0;  // lambda
    double swelling_slope = 0.0;     // kappa
    double p_min = 0.0;
    bool without_preconsolidation = false;
    double pc0 = 0.0;
    double v = 0.0;  // 1 + e
    double stress[6] = {};
};

CamClayPoint ReadPoint(const CSolidProperties& solid, const CElementGaussStress& record,
                       int gauss_point, const Math_Group::Matrix& tangent, const char* routine)
{
    CamClayPoint point;
    point.n = tangent.Cols() > 4 ? 6 : 4;
    const Math_Group::Matrix& parameters = *solid.plasticity_parameters;
    const double M = parameters(0);
    point.M2 = M * M;
    point.compression_slope = parameters(1);
    point.swelling_slope = parameters(2);
    point.without_preconsolidation = parameters(3) < kEpsilon;
    point.p_min = parameters(9);
    if (point.swelling_slope == 0.0 || point.compression_slope == point.swelling_slope ||
        point.M2 == 0.0)
        solid.RefuseGaussPointState(routine,
                                    "the slopes of the compression and unloading lines and of "
                                    "the critical-state line must differ from 0 and from each "
                                    "other",
                                    record, gauss_point);
    point.pc0 = (*record.preconsolidation_pressure)(gauss_point);
    point.v = 1.0 + (*record.void_ratio)(gauss_point);
    for (int i = 0; i < point.n; ++i)
        point.stress[i] = (*record.current_stress)(i, gauss_point);
    return point;
}

// The mean pressure of the elastic moduli: p of `stress`, at least p_min in
// magnitude.
double ModulusPressure(const double* stress, const CamClayPoint& point)
{
    const double p = -(stress[0] + stress[1] + stress[2]) / 3.0;
    return point.p_min > std::fabs(p) ? point.p_min : p;
}

// The solid's K (at least `least_bulk_modulus`), G and Lame lambda at the
// pressure p with the unloading slope, and D of them into `tangent`.
Ellipse SetModuli(CSolidProperties& solid, const CamClayPoint& point, double p,
                  double swelling_slope, double least_bulk_modulus, Math_Group::Matrix& tangent)
{
    Ellipse e;
    e.M2 = point.M2;
    e.chi = point.v / (point.compression_slope - swelling_slope);
    solid.bulk_modulus = std::max(std::fabs(p) * point.v / swelling_slope, least_bulk_modulus);
    solid.shear_modulus =
        1.5 * solid.bulk_modulus * (1.0 - 2.0 * solid.poisson_ratio) / (1.0 + solid.poisson_ratio);
    solid.lame_lambda = solid.bulk_modulus - 2.0 * solid.shear_modulus / 3.0;
    e.K = solid.bulk_modulus;
    e.G = solid.shear_modulus;
    solid.IsotropicElasticityMatrix(DimensionOf(point.n), tangent);
    return e;
}

// From the elastic trial stress: the return when F, taken as -1 for a
// linear solution, without preconsolidation and in tension, exceeds
// `threshold` (iterated to `tol`); the result into `result`, the consistent
// tangent in the assembly pass, and in the update pass the point's state.
void FinishPoint(CSolidProperties& solid, CElementGaussStress& record, int gauss_point,
                 const CamClayPoint& point, const Ellipse& e, const double* trial_stress,
                 double volumetric_strain, double threshold, double tol, int solution_code,
                 int update, Math_Group::Matrix& tangent, double* result, const char* routine)
{
    const int n = point.n;
    const Invariants trial = InvariantsOf(trial_stress, n);
    double F0 = (trial.p - point.pc0) * trial.p + trial.q * trial.q / e.M2;
    if (solution_code == kLinearSolution || point.without_preconsolidation || trial.p < 0.0)
        F0 = -1.0;
    double& kappa_stored = (*record.plastic_strain)(gauss_point);
    double kappa = kappa_stored;
    double pc = point.pc0;
    const bool yields = F0 > threshold && excavation_assembly_mode == 0;
    if (yields)
    {
        if (!(e.K > 0.0) || !(e.G > 0.0))
            solid.RefuseGaussPointState(routine,
                                        "the elastic moduli vanish at a mean pressure of 0 "
                                        "without a least mean pressure (parameter 10)",
                                        record, gauss_point);
        const Return r = ReturnToEllipse(e, trial.p, trial.q, point.pc0, F0, tol);
        if (r.failure)
            solid.RefuseGaussPointState(routine, r.failure, record, gauss_point);
        kappa += 3.0 * std::fabs(r.f) * r.q / e.M2;
        pc = r.pc;
        ReturnedStress(trial, e, r, n, result);
        if (update < 1 && !ConsistentTangent(trial, e, r, n, tangent))
            solid.RefuseGaussPointState(routine, "the consistent tangent divides by zero", record,
                                        gauss_point);
    }
    else
        std::copy(trial_stress, trial_stress + n, result);
    if (update < 1)
        return;
    double& pc_stored = (*record.preconsolidation_pressure)(gauss_point);
    if (point.without_preconsolidation)
    {
        // The ellipse through the stress point; none without compression.
        const Invariants now = InvariantsOf(result, n);
        pc_stored = now.p > 0.0 ? now.q * now.q / (now.p * e.M2) + now.p : 0.0;
    }
    // A point that has yielded keeps its state; an isotropic return, which
    // leaves kappa at 0, keeps its hardening too.
    if (kappa > 0.0 || yields)
    {
        kappa_stored = kappa;
        (*record.void_ratio)(gauss_point) -= point.v * volumetric_strain;
        pc_stored = pc;
    }
}
}  // namespace

void CSolidProperties::StressIntegrationCamClay(int gauss_point, CElementGaussStress& record,
                                                double* strain, Math_Group::Matrix& tangent,
                                                int update, int solution_code)
{
    constexpr const char* kRoutine = "StressIntegrationCamClay";
    const CamClayPoint point = ReadPoint(*this, record, gauss_point, tangent, kRoutine);
    const Ellipse e = SetModuli(*this, point, ModulusPressure(point.stress, point),
                                point.swelling_slope, 0.0, tangent);
    double trial[6];
    std::copy(point.stress, point.stress + point.n, trial);
    tangent.AddVectorProduct(strain, trial);
    const double volumetric_strain = -(strain[0] + strain[1] + strain[2]);
    FinishPoint(*this, record, gauss_point, point, e, trial, volumetric_strain, 0.0,
                1e4 * plasticity_tolerance, solution_code, update, tangent, strain, kRoutine);
}

void CSolidProperties::StressIntegrationCamClayVariant(int gauss_point, CElementGaussStress& record,
                                                       double* strain, Math_Group::Matrix& tangent,
                                                       int update, int solution_code)
{
    constexpr const char* kRoutine = "StressIntegrationCamClayVariant";
    const CamClayPoint point = ReadPoint(*this, record, gauss_point, tangent, kRoutine);
    const int n = point.n;
    const int dimension = DimensionOf(n);
    const bool swelling = swelling_pressure_type == 3;
    const double suction = swelling ? DataEntry(youngs_modulus_data, 7) : 0.0;
    const double suction_change = swelling ? DataEntry(youngs_modulus_data, 8) : 0.0;
    const double strain_tolerance = stress_integration_tolerance_2;  // STOL
    if (swelling && suction + 1e5 == 0.0)
        RefuseGaussPointState(kRoutine, "the suction is -1e5, which the swelling strain divides by",
                              record, gauss_point);

    Ellipse e;
    double h = 0.5;
    // h D (strain + g m) with D at the pressure of `at`.
    const auto elastic_increment = [&](const double* at, double* out)
    {
        const double p = ModulusPressure(at, point);
        double g = 0.0;
        double slope = point.swelling_slope;
        double least_bulk_modulus = 0.0;
        if (swelling)
        {
            g = suction_change * SuctionSwellingIndex(p) / (suction + 1e5);
            slope = DataEntry(youngs_modulus_data, 6);
            least_bulk_modulus = 1e7;
            if (slope == 0.0 || slope == point.compression_slope)
                RefuseGaussPointState(kRoutine,
                                      "the suction-dependent unloading slope is 0 or that of "
                                      "the compression line",
                                      record, gauss_point);
        }
        e = SetModuli(*this, point, p, slope, least_bulk_modulus, tangent);
        double total[6];
        for (int i = 0; i < n; ++i)
        {
            total[i] = strain[i] + (i < 3 ? g : 0.0);
            out[i] = 0.0;
        }
        tangent.AddVectorProduct(total, out, h);
    };
    double sigma[6];
    std::copy(point.stress, point.stress + n, sigma);
    double T = 0.0;
    for (int sub_steps = 1;; ++sub_steps)
    {
        double first[6];
        double second[6];
        double end[6];
        elastic_increment(sigma, first);
        for (int i = 0; i < n; ++i)
            end[i] = sigma[i] + first[i];
        elastic_increment(end, second);
        double difference[6];
        for (int i = 0; i < n; ++i)
        {
            end[i] = sigma[i] + 0.5 * (first[i] + second[i]);
            difference[i] = first[i] - second[i];
        }
        double deviator[6];
        std::copy(end, end + n, deviator);
        DeviatoricStress3(deviator);
        DeviatoricStress3(difference);
        const double size = TensorInnerProduct(deviator, deviator, dimension);
        const double error =
            size > kEpsilon ? 0.5 * TensorInnerProduct(difference, difference, dimension) / size
                            : 0.0;
        const double factor =
            error <= kEpsilon
                ? 1.0
                : std::min(1.2, std::max(0.2, 0.95 * std::sqrt(strain_tolerance / error)));
        if (error < strain_tolerance)
        {
            T += h;
            std::copy(end, end + n, sigma);
        }
        h = std::min(factor * h, 1.0 - T);
        if (std::fabs(T - 1.0) < kEpsilon)
            break;
        if (sub_steps >= kMostSubSteps)
            RefuseGaussPointState(kRoutine,
                                  "the elastic sub-steps did not reach the end of the increment "
                                  "in 100 sub-steps",
                                  record, gauss_point);
    }
    const double volumetric_strain = -(strain[0] + strain[1] + strain[2]);
    FinishPoint(*this, record, gauss_point, point, e, sigma, volumetric_strain,
                stress_integration_tolerance, strain_tolerance, solution_code, update, tangent,
                strain, kRoutine);
}

double CSolidProperties::SuctionSwellingIndex(double p)
{
    const auto entry = [&](int k) { return DataEntry(youngs_modulus_data, k); };
    const double kappa0 = entry(0);
    const double alpha_i = entry(1);
    const double kappa_s0 = entry(2);
    const double alpha_sp = entry(3);
    const double alpha_ss = entry(4);
    const double p_ref = entry(5);
    const double s = entry(7);
    const double factor = 1.0 + alpha_i * s;
    (*youngs_modulus_data)(6) = factor < 0.0 ? kappa0 * 0.001 : kappa0 * factor;
    const double e0 = DataEntry(plasticity_parameters, 4);
    if (!(p_ref > 0.0) || 1.0 + e0 == 0.0)
        trx::FatalError("Error in CSolidProperties::SuctionSwellingIndex: the solid ", Describe(),
                        " needs a positive reference pressure (", p_ref,
                        ") and an initial void ratio other than -1 (", e0, ")\n");
    const double threshold = alpha_sp != 0.0 ? p_ref * std::exp(-1.0 / alpha_sp) : 0.0;
    if (p >= threshold)
        return 0.0;
    const double r = p < 1e-20 ? 1e-20 / p_ref : p / p_ref;
    return kappa_s0 * (1.0 + alpha_sp * std::log(r)) * std::exp(alpha_ss * s) / (3.0 * (1.0 + e0));
}
