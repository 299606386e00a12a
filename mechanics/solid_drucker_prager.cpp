// CSolidProperties Drucker-Prager plasticity, model 1: the coefficients of
// the cone shared with models 10 and 11 and the strong-discontinuity
// element, the return mapping to the cone or its apex with linear isotropic
// hardening and a non-associated potential, its consistent tangent, and the
// copies of a stored tangent that other models leave.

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
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kRoutine = "StressIntegrationDruckerPrager";

// Apex iteration: at most this many updates, until the residual is below
// 1000 tol.
constexpr int kApexUpdates = 11;
// Cone iteration: at most this many updates, while F is at least 10 tol.
constexpr int kConeUpdates = 10;

// The cone coefficient of an angle in degrees, 2 sqrt(2/3) sin / (3 + sin);
// a negative entry is the coefficient itself.
double ConeCoefficient(double entry)
{
    if (entry < 0.0)
        return -entry;
    const double sine = std::sin(entry * kPi / 180.0);
    return 2.0 * std::sqrt(2.0 / 3.0) * sine / (3.0 + sine);
}
}  // namespace

void CSolidProperties::DruckerPragerParameters()
{
    if (!plasticity_parameters)
        return;
    const Math_Group::Matrix& p = *plasticity_parameters;
    const int count = p.Rows();
    const auto entry = [&](int k) { return k < count ? p(k) : 0.0; };
    initial_yield_stress = entry(0);
    hardening_modulus = entry(1);
    friction_coefficient = ConeCoefficient(entry(2));
    dilatancy_coefficient = ConeCoefficient(entry(3));
    softening_parameter = entry(4);
    tension_cutoff = count > 5 ? entry(5) : 0.0;
    cohesion_factor = std::sqrt(2.0 / 3.0);
    if (entry(2) >= kEpsilon)
    {
        const double phi = entry(2) * kPi / 180.0;
        cohesion_factor = std::sqrt(2.0 / 3.0) * 6.0 * std::cos(phi) / (3.0 + std::sin(phi));
    }
    if (std::fabs(friction_coefficient) < kEpsilon && std::fabs(dilatancy_coefficient) < kEpsilon)
        cohesion_factor = std::sqrt(2.0 / 3.0);
}

bool CSolidProperties::StressIntegrationDruckerPrager(int gauss_point, CElementGaussStress& record,
                                                      double* stress, double& multiplier,
                                                      int update)
{
    const int n = record.ComponentCount();
    const int dimension = n == 6 ? 3 : 2;
    const Math_Group::Matrix& stored = *record.current_stress;
    double& kappa_stored = (*record.plastic_strain)(gauss_point);
    double& yield_measure_stored = (*record.yield_measure)(gauss_point);
    const double kappa = kappa_stored;
    const double alpha = friction_coefficient;
    const double beta = dilatancy_coefficient;
    const double d = cohesion_factor;
    const double Y0 = initial_yield_stress;
    const double H = hardening_modulus;
    const double G = shear_modulus;
    const double K = bulk_modulus;
    const double tol = plasticity_tolerance;

    // Trial stress, its deviator (kept in stress_work) and invariants.
    double* s = stress_work.data();
    for (int i = 0; i < n; ++i)
    {
        stress[i] += stored(i, gauss_point);
        s[i] = stress[i];
    }
    apex_multiplier = 0.0;
    const double I1 = DeviatoricStress3(s);
    const double p = I1 / 3.0;
    const double norm = std::sqrt(TensorInnerProduct(s, s, dimension));
    double lambda = 0.0;
    double w = alpha * I1 + norm;
    double F = w - d * (Y0 + H * kappa);

    if (w <= yield_measure_stored || F <= 0.0 || excavation_assembly_mode != 0)
    {
        multiplier = 0.0;
        if (update > 0)
            yield_measure_stored = w;
        return false;
    }
    if (!(G > 0.0) || !(K > 0.0))
        RefuseGaussPointState(kRoutine, "the elastic moduli are not positive", record, gauss_point);

    const double E = std::sqrt(3.0 * beta * beta + 1.0);
    const bool beyond_apex =
        alpha > 0.0 &&
        I1 > d * (Y0 + H * kappa + 0.5 * H * E * norm / G) / alpha + 4.5 * beta * K * norm / G;
    double kappa_new = kappa;
    if (beyond_apex)
    {
        if (!(beta > 0.0))
            RefuseGaussPointState(kRoutine,
                                  "the trial stress lies beyond the apex of the cone, which a "
                                  "potential without dilatancy cannot return to",
                                  record, gauss_point);
        // Removes the whole deviator; X adds the volumetric part.
        lambda = norm / (2.0 * G);
        double X = 0.0;
        for (int updates = 1; updates <= kApexUpdates; ++updates)
        {
            const double R = lambda + X;
            const double S = std::sqrt(3.0 * beta * beta * R * R + lambda * lambda);
            kappa_new = kappa + S;
            const double L = d * (Y0 + H * kappa_new) / alpha + 9.0 * beta * K * R - I1;
            // dS/dR, at R = 0 (a hydrostatic trial stress, lambda 0) its
            // limit sqrt(3) beta.
            const double dS = S > 0.0 ? 3.0 * beta * beta * R / S : std::sqrt(3.0) * beta;
            X -= L / (d * H * dS / alpha + 9.0 * beta * K);
            if (std::fabs(L) < 1000.0 * tol)
                break;
        }
        const double mean = p - 3.0 * K * beta * (lambda + X);
        for (int i = 0; i < n; ++i)
            stress[i] = i < 3 ? mean : 0.0;
        apex_multiplier = X;
    }
    else
    {
        if (!(norm > 0.0))
            RefuseGaussPointState(kRoutine, "the trial stress has no deviator to return along",
                                  record, gauss_point);
        const double slope = -2.0 * G - 9.0 * K * alpha * beta - d * H * E;
        for (int updates = 0; updates < kConeUpdates && F >= 0.0 && std::fabs(F) >= 10.0 * tol;
             ++updates)
        {
            lambda -= F / slope;
            w = alpha * (I1 - 9.0 * K * beta * lambda) + norm - 2.0 * G * lambda;
            kappa_new = kappa + E * lambda;
            F = w - d * (Y0 + H * kappa_new);
        }
        const double scale = 1.0 - 2.0 * G * lambda / norm;
        const double mean = p - 3.0 * K * beta * lambda;
        for (int i = 0; i < n; ++i)
            stress[i] = s[i] * scale + (i < 3 ? mean : 0.0);
    }
    multiplier = lambda;
    if (update > 0)
    {
        // An apex return of a purely hydrostatic trial stress has lambda 0
        // and its whole flow in the apex multiplier.
        if (lambda > 0.0 || apex_multiplier > 0.0)
            kappa_stored = kappa_new;
        yield_measure_stored = w;
    }
    return true;
}

void CSolidProperties::DruckerPragerTangent(Math_Group::Matrix& tangent, double multiplier,
                                            int dimension) const
{
    const int n = dimension == 3 ? 6 : 4;
    const double* s = stress_work.data();
    const double alpha = friction_coefficient;
    const double beta = dilatancy_coefficient;
    const double d = cohesion_factor;
    const double H = hardening_modulus;
    const double G = shear_modulus;
    const double K = bulk_modulus;
    const double x = multiplier;
    const double E = std::sqrt(3.0 * beta * beta + 1.0);
    const bool out_of_plane = dimension == 3 || axisymmetric;
    const auto normal = [](int i) { return i < 3; };

    if (!(apex_multiplier > 0.0))
    {
        const double A = std::sqrt(TensorInnerProduct(s, s, dimension));
        const double B = E * H * d + 9.0 * K * alpha * beta + 2.0 * G;
        const double C = -6.0 * G * K / (B * A);
        const double Q = -4.0 * G * G * (1.0 / B - x / A) / (A * A);
        const double Kep = K * (1.0 - 9.0 * alpha * beta * K / B);
        const double Fd = 2.0 * G * (1.0 - 2.0 * G * x / A);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                double& t = tangent(i, j);
                if (!out_of_plane && (i == 2 || j == 2))
                {
                    t = 0.0;
                    continue;
                }
                const double delta = i == j ? 1.0 : 0.0;
                t = Q * s[i] * s[j];
                if (normal(i) && normal(j))
                    t += Kep - Fd / 3.0 + Fd * delta + C * (alpha * s[i] + beta * s[j]);
                else if (normal(i))
                    t += C * beta * s[j];
                else if (normal(j))
                    t += C * alpha * s[i];
                else
                    t += 0.5 * Fd * delta;
            }
        return;
    }
    const double R = apex_multiplier + x;
    const double S = std::sqrt(3.0 * beta * beta * R * R + x * x);
    const double M = d * beta * H * R;
    const double W = K * M / (3.0 * alpha * K * S + M);
    const double A = W / (2.0 * G * beta * R);
    tangent = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < n; ++j)
            if (out_of_plane || j != 2)
                tangent(i, j) = W * (normal(j) ? 1.0 : 0.0) + A * s[j];
}

void CSolidProperties::UseStoredTangentTension(Math_Group::Matrix& tangent, double) const
{
    UseStoredTangent(tangent);
}

void CSolidProperties::UseStoredTangent(Math_Group::Matrix& tangent) const
{
    if (!stored_tangent)
        trx::FatalError("Error in CSolidProperties::UseStoredTangent: the solid ", Describe(),
                        " keeps no stored tangent for its plasticity model ", plasticity_model,
                        "\n");
    const Math_Group::Matrix& stored = *stored_tangent;
    const int rows = std::min(tangent.Rows(), stored.Rows());
    const int columns = std::min(tangent.Cols(), stored.Cols());
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            tangent(i, j) = stored(i, j);
}
