// CSolidProperties Drucker-Prager without return mapping (model 10: an
// elastic part, equal plastic sub-increments integrated forward and a
// scaling back onto the cone) and with a tension cutoff (model 11: a
// perfectly plastic cone cut at the mean stress T, with returns to the cone,
// to the cutoff or to their corner), with the tangents of each.
//
// The gradients of the yield function and the potential act on stress
// increments and are mapped by the elastic matrix, so they are strain-like
// vectors: their shear entries are those of the tensor gradient doubled
// (engineering shears), which makes a . dsigma the change of F and a return
// along D b land on the cone.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "mechanics/deformation_globals.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"

namespace
{
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Model 10 integrates at most this many sub-increments.
constexpr int kMostSubIncrements = 100;

int DimensionOf(int n)
{
    return n == 6 ? 3 : 2;
}

// |s| with doubled shear products.
double Norm(const double* s, int n)
{
    return std::sqrt(TensorInnerProduct(s, s, DimensionOf(n)));
}

double Trace(const double* v)
{
    return v[0] + v[1] + v[2];
}

double Dot(const double* a, const double* b, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

// The strain-like gradient (u + c m) / sqrt(2) of a unit deviator u (tensor
// components): shear entries doubled.
void ConeGradient(const double* u, double c, int n, double* g)
{
    for (int i = 0; i < n; ++i)
        g[i] = (i < 3 ? u[i] + c : 2.0 * u[i]) / std::sqrt(2.0);
}

// D b and a^T D of the gradients a and b (n entries each).
void GradientProducts(const Math_Group::Matrix& D, const double* a, const double* b, int n,
                      double* aD, double* Db)
{
    for (int i = 0; i < n; ++i)
    {
        Db[i] = 0.0;
        aD[i] = 0.0;
        for (int j = 0; j < n; ++j)
        {
            Db[i] += D(i, j) * b[j];
            aD[i] += a[j] * D(j, i);
        }
    }
}

// The smaller root of a x^2 + b x + c = 0 when it is not negative, else the
// larger when it is at most 1, else `beyond`; `none` without a real root or
// for a = 0.
double FractionRoot(double a, double b, double c, double none, double beyond)
{
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0 || a == 0.0)
        return none;
    const double smaller = (-b - std::sqrt(discriminant)) / (2.0 * a);
    if (smaller >= 0.0)
        return smaller;
    const double larger = (-b + std::sqrt(discriminant)) / (2.0 * a);
    return larger <= 1.0 ? larger : beyond;
}
}  // namespace

// ---------------------------------------------------------------------------
// Model 10.

bool CSolidProperties::StressIntegrationDruckerPragerDirect(int gauss_point,
                                                            CElementGaussStress& record,
                                                            double* stress, int update)
{
    constexpr const char* kRoutine = "StressIntegrationDruckerPragerDirect";
    const int n = record.ComponentCount();
    const Math_Group::Matrix& stored = *record.current_stress;
    double& kappa_stored = (*record.plastic_strain)(gauss_point);
    double& yield_measure_stored = (*record.yield_measure)(gauss_point);
    double kappa = kappa_stored;
    const double alpha = friction_coefficient;
    const double beta = dilatancy_coefficient;
    const double d = cohesion_factor;
    const double Y0 = initial_yield_stress;
    const double H = hardening_modulus;
    const double G = shear_modulus;
    const double K = bulk_modulus;
    const double E = std::sqrt(3.0 * beta * beta + 1.0);

    double increment[6];
    double* s = stress_work.data();
    for (int i = 0; i < n; ++i)
    {
        increment[i] = stress[i];
        stress[i] = stored(i, gauss_point);
        s[i] = stress[i] + increment[i];
    }
    const double I1 = DeviatoricStress3(s);
    const double w = Norm(s, n) + alpha * I1;
    const double R = d * (Y0 + H * kappa);
    const double F = w - R;
    const auto store = [&](double measure)
    {
        if (update > 0)
        {
            kappa_stored = kappa;
            yield_measure_stored = measure;
        }
    };
    if (!(w > yield_measure_stored && F > 0.0 && excavation_assembly_mode == 0))
    {
        for (int i = 0; i < n; ++i)
            stress[i] += increment[i];
        store(w);
        return false;
    }

    // The part of the increment beyond the surface at a first yield, in
    // equal sub-increments, more of them the further the trial lies out.
    const double r = kappa < kEpsilon ? F / (w - yield_measure_stored) : 1.0;
    const double count = R == 0.0 ? kMostSubIncrements : 1.0 - std::trunc(-8.0 * F / R);
    const int sub_increments =
        static_cast<int>(std::max(0.0, std::min(count, static_cast<double>(kMostSubIncrements))));
    double step[6];
    for (int i = 0; i < n; ++i)
    {
        stress[i] += (1.0 - r) * increment[i];
        step[i] = r * increment[i] / std::max(sub_increments, 1);
    }
    const double denominator = 9.0 * alpha * beta * K + 2.0 * G + E * d * H;
    if (!(denominator > 0.0))
        RefuseGaussPointState(kRoutine, "the elasto-plastic modulus is not positive", record,
                              gauss_point);
    const double step_trace = Trace(step);
    for (int k = 0; k < sub_increments; ++k)
    {
        std::copy(stress, stress + n, s);
        DeviatoricStress3(s);
        const double norm = Norm(s, n);
        if (!(norm > 0.0))
            RefuseGaussPointState(kRoutine, "the stress has no deviator to flow along", record,
                                  gauss_point);
        for (int i = 0; i < n; ++i)
            s[i] /= norm;
        const double lambda = std::max(
            0.0, (TensorInnerProduct(s, step, DimensionOf(n)) + alpha * step_trace) / denominator);
        kappa += E * lambda;
        for (int i = 0; i < n; ++i)
            stress[i] +=
                step[i] - 2.0 * G * lambda * s[i] - (i < 3 ? 3.0 * K * beta * lambda : 0.0);
    }

    // Drift scaling back onto the surface of the new kappa.
    std::copy(stress, stress + n, s);
    const double I1_new = DeviatoricStress3(s);
    const double norm = Norm(s, n);
    const double w_new = alpha * I1_new + norm;
    const double R_new = d * (Y0 + H * kappa);
    if (!(norm > 0.0) || w_new == 0.0)
        RefuseGaussPointState(kRoutine, "the stress has no deviator to flow along", record,
                              gauss_point);
    const double c = w_new > R_new ? R_new / w_new : 1.0;
    for (int i = 0; i < n; ++i)
    {
        stress[i] *= c;
        s[i] *= c / norm;
    }
    store(c * w_new);
    return true;
}

void CSolidProperties::TangentDruckerPragerDirect(Math_Group::Matrix& tangent) const
{
    const int n = tangent.Rows();
    const double* q = stress_work.data();
    const double alpha = friction_coefficient;
    const double beta = dilatancy_coefficient;
    const double G = shear_modulus;
    const double K = bulk_modulus;
    const double e = 9.0 * alpha * beta * K + 2.0 * G +
                     std::sqrt(3.0 * beta * beta + 1.0) * hardening_modulus * cohesion_factor;
    for (int j = 0; j < n; ++j)
    {
        const double v = 2.0 * G * q[j] + (j < 3 ? 3.0 * K * beta : 0.0);
        for (int k = 0; k < n; ++k)
        {
            const double u = 2.0 * G * q[k] + (k < 3 ? 3.0 * K * alpha : 0.0);
            tangent(j, k) -= v * u / e;
        }
    }
}

// ---------------------------------------------------------------------------
// Model 11.

int CSolidProperties::StressIntegrationDruckerPragerTension(
    int gauss_point, const Math_Group::Matrix& elastic_matrix, CElementGaussStress& record,
    double* stress, int update, double& fraction)
{
    constexpr const char* kRoutine = "StressIntegrationDruckerPragerTension";
    const int n = record.ComponentCount();
    const Math_Group::Matrix& stored = *record.current_stress;
    double& kappa_stored = (*record.plastic_strain)(gauss_point);
    double& yield_measure_stored = (*record.yield_measure)(gauss_point);
    double kappa = kappa_stored;
    const double alpha = friction_coefficient;
    const double beta = dilatancy_coefficient;

    // The increment, the stored stress and the trial stress with its
    // deviator (in stress_work).
    double* increment = tension_cutoff_vectors[0].data();
    double* s = stress_work.data();
    double trial[6];
    double absolute_sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        increment[i] = stress[i];
        stress[i] = stored(i, gauss_point);
        trial[i] = stress[i] + increment[i];
        s[i] = trial[i];
        absolute_sum += std::fabs(increment[i]);
    }
    const double trace_trial = DeviatoricStress3(s);
    const double p_trial = trace_trial / 3.0;
    const double norm_trial = Norm(s, n);
    hardening_modulus = 0.0;
    const double R = cohesion_factor * initial_yield_stress;
    const double w_trial = alpha * trace_trial + norm_trial;
    const double F = w_trial - R;

    // The cutoff lies between 0 and the mean stress of the apex.
    double& T = tension_cutoff;
    if (T < 0.0)
        T = 0.0;
    if (alpha > 0.0 && T > R / (3.0 * alpha))
        T = R / (3.0 * alpha);
    const double radius_at_cutoff = R - 3.0 * alpha * T;
    const double trace_increment = Trace(increment);
    const double trace_old = Trace(stress);
    const auto cutoff_fraction = [&]
    { return trace_increment == 0.0 ? 1.0 : (3.0 * T - trace_old) / trace_increment; };
    // The trial stress with its mean stress at the cutoff.
    const auto tension_return = [&]
    {
        for (int i = 0; i < n; ++i)
            stress[i] = trial[i] - (i < 3 ? p_trial - T : 0.0);
    };

    int region = 0;
    fraction = 0.0;
    double* a = gradient_vectors[0].data();
    double* b = gradient_vectors[1].data();
    double* aD = gradient_vectors[2].data();
    double* Db = gradient_vectors[3].data();
    double* corrector = tension_cutoff_vectors[1].data();
    double h = 0.0;
    double corner_factor = 1.0;
    double corner[6];
    if (absolute_sum == 0.0)
        region = 0;
    // A trial stress without deviator lies on the axis of the cone and
    // reaches the cutoff (at or before the apex) first.
    else if (F > 0.0 && excavation_assembly_mode == 0 && norm_trial > 0.0)
    {
        double u[6];
        for (int i = 0; i < n; ++i)
            u[i] = s[i] / norm_trial;
        ConeGradient(u, alpha, n, a);
        ConeGradient(u, beta, n, b);
        GradientProducts(elastic_matrix, a, b, n, aD, Db);
        h = Dot(a, Db, n);
        if (!(std::fabs(h) > 0.0))
            RefuseGaussPointState(kRoutine,
                                  "the elastic matrix maps the flow direction onto no change "
                                  "of the yield function",
                                  record, gauss_point);
        // a . (trial - apex), with a . apex = R / sqrt(2) for any alpha.
        const double distance = Dot(a, trial, n) - R / std::sqrt(2.0);
        for (int i = 0; i < n; ++i)
            corrector[i] = Db[i] * distance / h;
        double mean_returned = 0.0;
        for (int i = 0; i < 3; ++i)
            mean_returned += (trial[i] - corrector[i]) / 3.0;
        if (mean_returned - T < kEpsilon)
        {
            region = 1;
            for (int i = 0; i < n; ++i)
                stress[i] = trial[i] - corrector[i];
        }
        else if (radius_at_cutoff >= norm_trial)
        {
            region = 2;
            tension_return();
            fraction = cutoff_fraction();
        }
        else
        {
            // The part f of the corrector that brings the deviator onto the
            // radius of the cone at the cutoff.
            region = 3;
            double ds[6];
            std::copy(corrector, corrector + n, ds);
            DeviatoricStress3(ds);
            const int dimension = DimensionOf(n);
            const double A = TensorInnerProduct(ds, ds, dimension);
            const double B = -2.0 * TensorInnerProduct(s, ds, dimension);
            const double C = norm_trial * norm_trial - radius_at_cutoff * radius_at_cutoff;
            corner_factor = FractionRoot(A, B, C, 1.0, 1.0);
            for (int i = 0; i < n; ++i)
                corner[i] = trial[i] - corner_factor * corrector[i];
            std::copy(corner, corner + n, stress);
            DeviatoricStress3(stress);
            for (int i = 0; i < 3; ++i)
                stress[i] += T;
        }
    }
    else if (p_trial - T > 0.0)
    {
        region = 2;
        tension_return();
        fraction = cutoff_fraction();
    }
    else
        std::copy(trial, trial + n, stress);

    if (region > 0)
    {
        // The plastic strain D^-1 (trial - result) adds to kappa.
        if (elastic_compliance.Size() == 0)
            elastic_compliance.Resize(6, 6);
        InvertMatrix(n, elastic_matrix, elastic_compliance);
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            double strain = 0.0;
            for (int j = 0; j < n; ++j)
                strain += elastic_compliance(i, j) * (trial[j] - stress[j]);
            sum += (i < 3 ? 1.0 : 2.0) * strain * strain;
        }
        kappa += std::sqrt(2.0 / 3.0) * std::sqrt(sum);
    }
    if (region == 3 && update < 1)
    {
        // Elastic fraction to the cutoff, share of the corner beyond it, and
        // the fraction at which the elastic path meets the cone.
        const double cutoff_share =
            trace_increment == 0.0 ? 1.0 : std::max(0.0, (3.0 * T - trace_old) / trace_increment);
        const double trace_corner = Trace(corner);
        double beyond_cutoff = 0.0;
        if (trace_corner > 3.0 * T)
        {
            if (trace_trial == 3.0 * T)
                RefuseGaussPointState(kRoutine, "the trial stress lies on the cutoff", record,
                                      gauss_point);
            beyond_cutoff = (trace_corner - 3.0 * T) / (trace_trial - 3.0 * T);
        }
        double s_old[6];
        double ds_elastic[6];
        for (int i = 0; i < n; ++i)
        {
            s_old[i] = stored(i, gauss_point);
            ds_elastic[i] = increment[i];
        }
        DeviatoricStress3(s_old);
        DeviatoricStress3(ds_elastic);
        const int dimension = DimensionOf(n);
        const double reach = alpha * trace_old - R;
        const double P2 = alpha * alpha * trace_increment * trace_increment -
                          TensorInnerProduct(ds_elastic, ds_elastic, dimension);
        const double P1 = 2.0 * alpha * reach * trace_increment -
                          2.0 * TensorInnerProduct(s_old, ds_elastic, dimension);
        const double P0 = reach * reach - TensorInnerProduct(s_old, s_old, dimension);
        const double cone_share = FractionRoot(P2, P1, P0, 1.0, 0.0);
        if (!stored_tangent)
            stored_tangent = std::make_unique<Math_Group::Matrix>(6, 6);
        Math_Group::Matrix& Dc = *stored_tangent;
        Dc.LimitSize(n, n);
        const double shear_part = (1.0 - cone_share) * corner_factor / h;
        const double cutoff_part = (1.0 - cutoff_share) * beyond_cutoff * bulk_modulus;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                Dc(i, j) = elastic_matrix(i, j) - shear_part * Db[i] * aD[j] -
                           (i < 3 && j < 3 ? cutoff_part : 0.0);
    }
    if (update > 0)
    {
        kappa_stored = kappa;
        yield_measure_stored = w_trial;
    }
    return region;
}

void CSolidProperties::TangentDruckerPragerShear(Math_Group::Matrix& tangent) const
{
    const int n = tangent.Rows();
    const double* a = gradient_vectors[0].data();
    const double* b = gradient_vectors[1].data();
    double Db[6];
    double aD[6];
    GradientProducts(tangent, a, b, n, aD, Db);
    const double h = Dot(a, Db, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            tangent(i, j) -= Db[i] * aD[j] / h;
}

void CSolidProperties::TangentTensionCutoff(Math_Group::Matrix& tangent, double fraction) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            tangent(i, j) -= (1.0 - fraction) * bulk_modulus;
}
