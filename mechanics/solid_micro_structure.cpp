// CSolidProperties micro-structure plasticity (model 44): Mohr-Coulomb with
// a tension cut-off in the bedding frame, whose compressive and tensile
// strengths are polynomials of how the compressive and tensile parts of the
// stress load the bedding planes. The trial stress returns onto the tension
// surface and then onto the shear surface, each by a bounded search along a
// fixed line.
//
// The bedding frame turns a plane stress out of its plane for most bedding
// normals, so the model works on six components in every dimension
// (plasticity_vectors.h).

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "base/run_warnings.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/micro_structure.h"
#include "mechanics/plasticity_vectors.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"

namespace
{
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kSixthPi = 0.5235987755982988;
constexpr double kTwoThirdsPi = 2.0943951023931953;
constexpr double kMeridian = 0.999999;
// A return is elastic when its function is at most this.
constexpr double kYieldTolerance = 1e-5;
// The searches stop at |F| below this, or when the bracket of the
// multiplier is narrower than the tolerance of the return.
constexpr double kFunctionTolerance = 0.001;
constexpr double kTensionBracket = 1e-8;
constexpr double kShearBracket = 1e-12;
// Steps of each phase of a search (expansion, then regula falsi).
constexpr int kMaxSearchSteps = 1000;
constexpr const char* kRoutine = "StressIntegrationMicroStructure";

// Work matrices of mohr_coulomb_work by their use in this model.
enum MicroStructureWork
{
    kTangent,          // Dep in the bedding frame
    kCompliance,       // D^-1 (global, ns x ns)
    kScratch,          // products
    kElasticity6 = 4,  // D widened to six components
    kPrincipalRotation,
    kPrincipalRotationTransposed,
};

// The measure of one part and its traction sum: 1 when the tractions
// vanish.
double PartMeasure(const double* part, const double* tensor, double& tractions)
{
    const double m = MicroStructureMeasure(part, tensor, tractions);
    return std::sqrt(tractions) < kEpsilon ? 1.0 : m;
}

// Derivatives with respect to a stress in Voigt form count each shear
// component once, so their shear entries carry the factor 2 of the two
// tensor entries they stand for.
constexpr double kVoigtFactor[6] = {1.0, 1.0, 1.0, 2.0, 2.0, 2.0};

// d(measure)/d(part) of a part S with traction sum |t|^2, the part taken as
// the whole stress: 2 (X |t|^2 - S E) / |t|^4 with X the symmetric part of
// diag(M) S, in Voigt form, and E = measure |t|^2; zero when the measure is
// the constant 1.
void MeasureDerivative(const double* part, double tractions, double measure, const double* tensor,
                       double* derivative)
{
    if (std::sqrt(tractions) < kEpsilon)
    {
        std::fill(derivative, derivative + 6, 0.0);
        return;
    }
    const double X[6] = {tensor[0] * part[0],
                         tensor[1] * part[1],
                         tensor[2] * part[2],
                         0.5 * (tensor[0] + tensor[1]) * part[3],
                         0.5 * (tensor[0] + tensor[2]) * part[4],
                         0.5 * (tensor[1] + tensor[2]) * part[5]};
    const double E = measure * tractions;
    for (int i = 0; i < 6; ++i)
        derivative[i] =
            kVoigtFactor[i] * 2.0 * (X[i] * tractions - part[i] * E) / (tractions * tractions);
}

// J3 = tr(s^3)/3 of a six-component deviator.
double ThirdInvariant(const double* s)
{
    return (s[0] * s[0] * s[0] + s[1] * s[1] * s[1] + s[2] * s[2] * s[2] +
            3.0 * s[3] * s[3] * (s[0] + s[1]) + 3.0 * s[4] * s[4] * (s[0] + s[2]) +
            3.0 * s[5] * s[5] * (s[1] + s[2]) + 6.0 * s[3] * s[4] * s[5]) /
           3.0;
}

// One return of the integration: the tension or the shear surface.
struct ReturnSurface
{
    bool tension;
    const char* name;
    double bracket;
};
constexpr ReturnSurface kTensionReturn = {true, "tension", kTensionBracket};
constexpr ReturnSurface kShearReturn = {false, "shear", kShearBracket};

double SurfaceValue(const ReturnSurface& surface, const MicroStructureState& state)
{
    return surface.tension ? state.tension : state.shear;
}
}  // namespace

MicroStructureState CSolidProperties::EvaluateMicroStructure(const double* stress, double kappa)
{
    MicroStructureState s{};
    if (micro_structure)
    {
        double principal[3];
        double directions[9];
        PrincipalStresses(stress, principal, directions, 3);
        Math_Group::Matrix& R = mohr_coulomb_work[kPrincipalRotation];
        Math_Group::Matrix& Rt = mohr_coulomb_work[kPrincipalRotationTransposed];
        TensorTransformationMatrix(directions, R, 6);
        R.GetTranspose(Rt);
        double positive[6] = {};
        double negative[6] = {};
        for (int k = 0; k < 3; ++k)
            (principal[k] >= kEpsilon ? positive : negative)[k] = principal[k];
        MatrixVector6(Rt, negative, s.compressive);
        MatrixVector6(Rt, positive, s.tensile);
        s.compression_measure =
            PartMeasure(s.compressive, micro_structure_tensor, s.compressive_tractions);
        s.tension_measure = PartMeasure(s.tensile, micro_structure_tensor, s.tensile_tractions);
    }
    MohrCoulombParameters(kappa, s.compression_measure, s.tension_measure);

    std::copy(stress, stress + 6, s.deviator);
    s.mean = DeviatoricStress3(s.deviator) / 3.0;
    const double* d = s.deviator;
    s.J2 =
        0.5 * (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + d[3] * d[3] + d[4] * d[4] + d[5] * d[5];
    s.J3 = ThirdInvariant(d);
    if (s.J2 > 0.0)
    {
        const double x = -1.5 * std::sqrt(3.0) * s.J3 / std::pow(s.J2, 1.5);
        s.lode_angle = x > kMeridian ? kSixthPi : x < -kMeridian ? -kSixthPi : std::asin(x) / 3.0;
    }
    const double radius = 2.0 / std::sqrt(3.0) * std::sqrt(s.J2);
    s.largest = s.mean + radius * std::sin(s.lode_angle + kTwoThirdsPi);
    s.smallest = s.mean + radius * std::sin(s.lode_angle - kTwoThirdsPi);
    s.shear = friction_factor * s.largest - s.smallest - compressive_strength;
    s.tension = s.largest - tension_cutoff;
    return s;
}

namespace
{
// The yield gradient a and the flow direction b of a return at the state
// of its start, the Lode angle held fixed.
void ReturnGradients(const CSolidProperties& solid, const ReturnSurface& surface,
                     const MicroStructureState& s, double* a, double* b)
{
    const double delta[6] = {1.0, 1.0, 1.0, 0.0, 0.0, 0.0};
    double root_gradient[6] = {};  // d sqrt(J2) / d sigma
    if (s.J2 > 0.0)
        for (int i = 0; i < 6; ++i)
            root_gradient[i] = kVoigtFactor[i] * s.deviator[i] / (2.0 * std::sqrt(s.J2));
    const double k = 2.0 / std::sqrt(3.0);
    const double up = std::sin(s.lode_angle + kTwoThirdsPi);
    const double down = std::sin(s.lode_angle - kTwoThirdsPi);
    double strength[6] = {};  // d(strength)/d sigma
    if (solid.micro_structure)
    {
        if (surface.tension)
        {
            if (solid.tension_cutoff == Polynomial(solid.tension_curve, s.tension_measure))
                MeasureDerivative(s.tensile, s.tensile_tractions, s.tension_measure,
                                  solid.micro_structure_tensor, strength);
            const double slope = PolynomialDerivative(solid.tension_curve, s.tension_measure);
            for (double& v : strength)
                v *= slope;
        }
        else
        {
            MeasureDerivative(s.compressive, s.compressive_tractions, s.compression_measure,
                              solid.micro_structure_tensor, strength);
            const double slope =
                PolynomialDerivative(solid.uniaxial_compression_curve, s.compression_measure);
            for (double& v : strength)
                v *= slope;
        }
    }
    for (int i = 0; i < 6; ++i)
    {
        if (surface.tension)
        {
            b[i] = delta[i] / 3.0 + k * up * root_gradient[i];
            a[i] = b[i] - strength[i];
        }
        else
        {
            const double Nphi = solid.friction_factor;
            const double Npsi = solid.dilatancy_factor;
            a[i] = (Nphi - 1.0) / 3.0 * delta[i] + k * (Nphi * up - down) * root_gradient[i] -
                   strength[i];
            b[i] = (Npsi - 1.0) / 3.0 * delta[i] + k * (Npsi * up - down) * root_gradient[i];
        }
    }
}
}  // namespace

int CSolidProperties::StressIntegrationMicroStructure(int gauss_point, CElementGaussStress& record,
                                                      double* stress, int update,
                                                      const Math_Group::Matrix& elastic_matrix)
{
    const int ns = record.ComponentCount();
    const int gp = gauss_point;
    double kappa = (*record.plastic_strain)(gp);
    const Math_Group::Matrix& current = *record.current_stress;
    double trial[6] = {};
    double increment_sum = 0.0;
    for (int i = 0; i < ns; ++i)
    {
        trial[i] = current(i, gp) + stress[i];
        increment_sum += std::fabs(stress[i]);
    }
    if (increment_sum < kEpsilon)
    {
        for (int i = 0; i < ns; ++i)
            stress[i] = current(i, gp);
        return 0;
    }

    std::vector<Math_Group::Matrix>& work = mohr_coulomb_work;
    Math_Group::Matrix& D6 = work[kElasticity6];
    WidenElasticityMatrix(elastic_matrix, ns, D6);
    double bedding[6];
    MatrixVector6(micro_structure_matrices[2], trial, bedding);
    MicroStructureState state = EvaluateMicroStructure(bedding, kappa);
    if (state.shear <= kYieldTolerance && state.tension <= kYieldTolerance)
    {
        std::copy(trial, trial + ns, stress);
        return 0;
    }

    Math_Group::Matrix& Dep = work[kTangent];
    Dep = D6;
    const auto run_return = [&](const ReturnSurface& surface)
    {
        double a[6];
        double b[6];
        ReturnGradients(*this, surface, state, a, b);
        double Db[6];
        MatrixVector6(D6, b, Db);
        const double q = Dot(a, Db, 6);
        if (!(q != 0.0) || !std::isfinite(q))
            RefuseGaussPointState(
                kRoutine,
                std::string("the ") + surface.name + " return direction does not leave the surface",
                record, gp);
        const double F0 = SurfaceValue(surface, state);
        double start[6];
        std::copy(bedding, bedding + 6, start);
        double lambda = 0.0;
        double F = F0;
        const auto evaluate = [&]
        {
            for (int i = 0; i < 6; ++i)
                bedding[i] = start[i] - lambda * Db[i];
            state = EvaluateMicroStructure(bedding, kappa);
            F = SurfaceValue(surface, state);
        };
        // Expansion until the function changes sign: a line that meets no
        // point of the surface has no return.
        double lambda_positive = 0.0;
        double F_positive = F0;
        int steps = 0;
        while (F > 0.0 && steps < kMaxSearchSteps)
        {
            lambda_positive = lambda;
            F_positive = F;
            lambda += surface.tension || steps == 0 ? F0 / q : F0 / (10.0 * q);
            evaluate();
            ++steps;
        }
        if (!(F <= 0.0))
        {
            std::ostringstream reason;
            reason << "the " << surface.name << " return met no point of the surface in "
                   << kMaxSearchSteps << " steps along its line (F = " << F << ")";
            RefuseGaussPointState(kRoutine, reason.str(), record, gp);
        }
        // Regula falsi inside the bracket.
        double lambda_negative = lambda;
        double F_negative = F;
        for (steps = 0; std::fabs(F) >= kFunctionTolerance; ++steps)
        {
            if (steps == kMaxSearchSteps)
            {
                // The bracket holds the surface: go on with the last
                // point, which lies between its ends.
                trx::Warning("Warning in CSolidProperties::", kRoutine, ": the ", surface.name,
                             " return stopped after ", kMaxSearchSteps,
                             " steps of its regula falsi with F = ", F, " at ",
                             GaussPointLocation(record, gp), " of the solid ", Describe(), "\n");
                break;
            }
            if (F < 0.0)
            {
                lambda_negative = lambda;
                F_negative = F;
            }
            else
            {
                lambda_positive = lambda;
                F_positive = F;
            }
            if (std::fabs(lambda_negative - lambda_positive) < surface.bracket)
                break;
            lambda = lambda_positive -
                     (lambda_negative - lambda_positive) * F_positive / (F_negative - F_positive);
            evaluate();
        }
        // Dep -= D b a^T D / (a . D b).
        double aD[6];
        for (int j = 0; j < 6; ++j)
        {
            aD[j] = 0.0;
            for (int k = 0; k < 6; ++k)
                aD[j] += a[k] * D6(k, j);
        }
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                Dep(i, j) -= Db[i] * aD[j] / q;
    };
    if (state.tension > kEpsilon)
        run_return(kTensionReturn);
    if (state.shear > kYieldTolerance)
        run_return(kShearReturn);

    // Back to the global frame.
    const Math_Group::Matrix& T = micro_structure_matrices[0];
    const Math_Group::Matrix& Tt = micro_structure_matrices[1];
    double global[6];
    MatrixVector6(Tt, bedding, global);
    std::copy(global, global + ns, stress);
    Math_Group::Matrix& stored = *stored_tangent;
    stored = 0.0;
    Tt.AddTripleProduct(Dep, T, stored);

    if (update > 0)
    {
        Math_Group::Matrix& compliance = work[kCompliance];
        compliance.LimitSize(ns, ns);
        InvertMatrix(ns, elastic_matrix, compliance);
        double difference[6] = {};
        for (int i = 0; i < ns; ++i)
            difference[i] = stress[i] - trial[i];
        double d[6] = {};
        compliance.AddVectorProduct(difference, d);
        compliance.LimitSize(6, 6);
        // The engineering shears gamma count gamma^2 / 2.
        double squares = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        for (int i = 3; i < ns; ++i)
            squares += 0.5 * d[i] * d[i];
        kappa += std::sqrt(2.0 / 3.0 * squares);
        (*record.plastic_strain)(gp) = kappa;
    }
    return 1;
}
