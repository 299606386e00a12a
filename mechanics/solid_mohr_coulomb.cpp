// CSolidProperties Mohr-Coulomb plasticity (model 4): the strengths with
// their curves and micro-structure polynomials, the return mapping in
// principal stress space onto the shear and tension planes, their edges and
// corners, with its tangent (the derivative of the return that was taken);
// and the Hoek-Brown parameters (model 5).
//
// Principal space: s1 >= s2 >= s3, tension positive. The shear plane is
// fs = N_phi s1 - s3 - sigma_c, the tension plane ft = s1 - T. The trial
// stress is turned into its principal axes with Q (the strain rotation of
// its principal directions), returned there and turned back with Q^T. The
// work is done on six components in every dimension (plasticity_vectors.h):
// the four-component rotation of a plane stress is singular whenever zz is
// not the smallest principal stress.

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "base/fatal_error.h"
#include "control/time_curves.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/plasticity_vectors.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"

namespace
{
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr const char* kRoutine = "StressIntegrationMohrCoulomb";

// The ten 6 x 6 and two 3 x 3 matrices of mohr_coulomb_work by their use.
enum MohrCoulombWork
{
    kRotation,                   // Q
    kRotationTransposed,         // Q^T
    kRotationInverse,            // Q^-1
    kRotationInverseTransposed,  // Q^-T
    kPrincipalElasticity,        // E* = Q^-T D Q^-1
    kPrincipalCompliance,        // C* = E*^-1
    kPrincipalTangent,           // E*ep
    kElasticity6,                // D widened to six components
    kEdgeDirectionTerm = 10,     // (r x g)/(r . C* g), 3 x 3
    kEdgeNormalTerm = 11,        // (k x k)/(k . C* k), 3 x 3
};

// The share of the elastic stiffness an edge or a corner keeps in the
// directions of plastic flow that its return leaves open: there the
// derivative of the return vanishes, and a homogeneous state (a triaxial
// specimen, whose lateral flow no stress divides) would leave the equation
// system singular. Small enough that the tangent is the derivative to this
// share.
constexpr double kOpenFlowStiffness = 1e-6;

// Principal stresses closer than this (relative to the stresses and the
// strength) count as equal for the turn of the principal axes.
constexpr double kEqualPrincipal = 1e-8;
// The shear components 3, 4, 5 couple the principal axes (0, 1), (0, 2)
// and (1, 2).
constexpr int kShearPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};

double CurveValue(double number, double x)
{
    int valid = 0;
    return GetCurveValue(static_cast<int>(number), 0, x, valid);
}

bool IsCurveNumber(double number)
{
    return number > 0.0 && number < 100.0;
}

// (1 + sin a)/(1 - sin a) of an angle in degrees.
double AngleFactor(double degrees)
{
    const double s = std::sin(degrees * kRadiansPerDegree);
    return (1.0 + s) / (1.0 - s);
}

void Cross(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

// (a x b) . (x - y) over three entries.
double RegionIndicator(const double* a, const double* b, const double* x, const double* y)
{
    double c[3];
    Cross(a, b, c);
    return c[0] * (x[0] - y[0]) + c[1] * (x[1] - y[1]) + c[2] * (x[2] - y[2]);
}

// E*ep = E* - R (a^T E*): the tangent of a return onto one plane along R.
void PlaneTangent(const Math_Group::Matrix& E, const double* R, const double* a,
                  Math_Group::Matrix& tangent)
{
    for (int j = 0; j < 6; ++j)
    {
        double aE = 0.0;
        for (int k = 0; k < 6; ++k)
            aE += a[k] * E(k, j);
        for (int i = 0; i < 6; ++i)
            tangent(i, j) = E(i, j) - R[i] * aE;
    }
}

// The parts of the principal vector of non-positive entries (compressive)
// and of positive entries, turned back with Q^T and into the bedding frame
// with `to_bedding`.
void BeddingParts(const double* principal, const Math_Group::Matrix& rotation_transposed,
                  const Math_Group::Matrix& to_bedding, double* compressive, double* tensile)
{
    double part[2][6] = {};
    for (int k = 0; k < 3; ++k)
        part[principal[k] <= 0.0 ? 0 : 1][k] = principal[k];
    for (int p = 0; p < 2; ++p)
    {
        double global[6];
        MatrixVector6(rotation_transposed, part[p], global);
        MatrixVector6(to_bedding, global, p == 0 ? compressive : tensile);
    }
}
}  // namespace

double LineParameter(const double* r, const double* g, const Math_Group::Matrix& M, const double* x,
                     const double* y, int n)
{
    double numerator = 0.0;
    double denominator = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            numerator += g[i] * M(i, j) * (x[j] - y[j]);
            denominator += g[i] * M(i, j) * r[j];
        }
    return numerator / denominator;
}

void CSolidProperties::ScaledOuterProduct(const double* p, const double* q,
                                          const Math_Group::Matrix& M, Math_Group::Matrix& out)
{
    double scalar = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            scalar += p[i] * M(i, j) * q[j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out(i, j) = p[i] * q[j] / scalar;
}

void CSolidProperties::MohrCoulombParameters(double x, double mc, double mt)
{
    const Math_Group::Matrix& p = *plasticity_parameters;
    cohesion = p(0);
    double friction_angle = p(1);
    tension_cutoff = p(3);
    if (IsCurveNumber(p(5)))
        friction_angle = CurveValue(p(5), x);
    if (IsCurveNumber(p(4)))
        cohesion = CurveValue(p(4), x);
    friction_factor = AngleFactor(friction_angle);
    dilatancy_factor = AngleFactor(p(2));
    if (micro_structure && (mc != 0.0 || mt != 0.0))
    {
        compressive_strength = Polynomial(uniaxial_compression_curve, mc);
        tension_cutoff = Polynomial(tension_curve, mt);
    }
    else
        compressive_strength = 2.0 * cohesion * std::sqrt(friction_factor);
    const double apex = cohesion / std::tan(friction_angle * kRadiansPerDegree);
    if (tension_cutoff < 0.0 || tension_cutoff > apex)
        tension_cutoff = apex;
}

void CSolidProperties::HoekBrownParameters()
{
    const Math_Group::Matrix& p = *plasticity_parameters;
    double* h = hoek_brown_coefficients;
    for (int k = 0; k < 4; ++k)
        h[k] = p(k);
    h[4] = h[1] * h[3] / h[2];
    h[5] = std::pow(h[1], h[0]) * h[3];
}

int CSolidProperties::StressIntegrationMohrCoulomb(int gauss_point, CElementGaussStress& record,
                                                   double* stress, int update,
                                                   const Math_Group::Matrix& elastic_matrix,
                                                   int newton_iteration)
{
    const int ns = record.ComponentCount();
    const int gp = gauss_point;
    std::vector<Math_Group::Matrix>& work = mohr_coulomb_work;
    for (Math_Group::Matrix& m : work)
        m = 0.0;
    Math_Group::Matrix& stored = *stored_tangent;
    stored = 0.0;

    // Trial stress sigma_old + increment in stress_work (six components).
    double kappa = (*record.plastic_strain)(gp);
    const Math_Group::Matrix& current = *record.current_stress;
    double old_stress[6] = {};
    double* trial = stress_work.data();
    std::fill(trial, trial + 6, 0.0);
    double increment_squares = 0.0;
    for (int i = 0; i < ns; ++i)
    {
        const double increment = stress[i];
        old_stress[i] = current(i, gp);
        trial[i] = old_stress[i] + increment;
        increment_squares += increment * increment;
    }

    // Principal axes of the trial, the elasticity in them, and the old
    // principal stresses.
    double principal[6] = {};
    double directions[9];
    PrincipalStresses(trial, principal, directions, 3);
    Math_Group::Matrix& Q = work[kRotation];
    TensorTransformationMatrix(directions, Q, 6);
    Q.GetTranspose(work[kRotationTransposed]);
    InvertMatrix(6, Q, work[kRotationInverse]);
    work[kRotationInverse].GetTranspose(work[kRotationInverseTransposed]);
    const Math_Group::Matrix& D6 = work[kElasticity6];
    WidenElasticityMatrix(elastic_matrix, ns, work[kElasticity6]);
    const Math_Group::Matrix& E = work[kPrincipalElasticity];
    work[kRotationInverseTransposed].AddTripleProduct(D6, work[kRotationInverse],
                                                      work[kPrincipalElasticity]);

    // Strengths, with the micro-structure measures of the principal stress.
    double mc = 0.0;
    double mt = 0.0;
    if (micro_structure)
    {
        if (newton_iteration == 2 || update > 0)
        {
            double u[6];
            double v[6];
            BeddingParts(principal, work[kRotationTransposed], micro_structure_matrices[2], u, v);
            double sum = 0.0;
            mc = MicroStructureMeasure(u, micro_structure_tensor, sum);
            mt = MicroStructureMeasure(v, micro_structure_tensor, sum);
            if (sum == 0.0 || mt < kEpsilon)
                mt = 1.0;
            (*record.compression_measure)(gp) = mc;
            (*record.tension_measure)(gp) = mt;
        }
        else
        {
            mc = (*record.compression_measure)(gp);
            mt = (*record.tension_measure)(gp);
        }
    }
    MohrCoulombParameters(kappa, mc, mt);
    const double Nphi = friction_factor;
    const double Npsi = dilatancy_factor;
    const double sc = compressive_strength;
    const double T = tension_cutoff;
    if (!std::isfinite(Nphi) || !std::isfinite(Npsi) || !std::isfinite(sc) || !std::isfinite(T))
    {
        std::ostringstream reason;
        reason << "the strengths are not finite (N_phi " << Nphi << ", N_psi " << Npsi
               << ", compressive strength " << sc << ", tension cutoff " << T << ")";
        RefuseGaussPointState(kRoutine, reason.str(), record, gp);
    }
    const auto shear = [&](const double* s) { return Nphi * s[0] - s[2] - sc; };

    if (increment_squares == 0.0 || (shear(principal) <= 0.0 && principal[0] - T <= 0.0))
    {
        std::copy(trial, trial + ns, stress);
        if (update > 0)
            (*record.plastic_strain)(gp) = kappa;
        return 0;
    }

    // Corrector directions of the two planes.
    const double as[6] = {Nphi, 0.0, -1.0, 0.0, 0.0, 0.0};
    const double bs[6] = {Npsi, 0.0, -1.0, 0.0, 0.0, 0.0};
    const double at[6] = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    double Rs[6];
    double Rt[6];
    MatrixVector6(E, bs, Rs);
    MatrixVector6(E, at, Rt);
    const double shear_scale = Dot(as, Rs, 6);
    const double tension_scale = Dot(at, Rt, 6);
    if (!std::isfinite(shear_scale) || shear_scale == 0.0 || !std::isfinite(tension_scale) ||
        tension_scale == 0.0)
        RefuseGaussPointState(kRoutine, "the elasticity in principal axes has no corrector", record,
                              gp);
    for (int i = 0; i < 6; ++i)
    {
        Rs[i] /= shear_scale;
        Rt[i] /= tension_scale;
    }

    // Lines, points and region indicators.
    Math_Group::Matrix& C = work[kPrincipalCompliance];
    InvertMatrix(6, E, C);
    const double corner = Nphi * T - sc;
    const double P0[6] = {T, T, T, 0.0, 0.0, 0.0};
    const double P1[6] = {T, T, corner, 0.0, 0.0, 0.0};
    const double P2[6] = {T, corner, corner, 0.0, 0.0, 0.0};
    const double r1[6] = {1.0, 1.0, Nphi, 0.0, 0.0, 0.0};
    const double g1[6] = {1.0, 1.0, Npsi, 0.0, 0.0, 0.0};
    const double r2[6] = {1.0, Nphi, Nphi, 0.0, 0.0, 0.0};
    const double g2[6] = {1.0, Npsi, Npsi, 0.0, 0.0, 0.0};
    const double r3[6] = {0.0, 0.0, 1.0, 0.0, 0.0, 0.0};
    const double r4[6] = {0.0, 1.0, 0.0, 0.0, 0.0, 0.0};
    const double r5[3] = {0.0, 1.0, 1.0};
    const double p1 = RegionIndicator(Rs, r1, principal, P1);
    const double p2 = RegionIndicator(Rs, r2, principal, P2);
    const double p3 = RegionIndicator(Rs, r4, principal, P1);
    const double p4 = RegionIndicator(Rs, Rt, principal, P1);
    const double p5 = RegionIndicator(Rs, Rt, principal, P2);
    const double p6 = RegionIndicator(Rt, r4, principal, P1);
    const double p7 = RegionIndicator(Rt, r3, principal, P1);
    const double p8 = RegionIndicator(Rt, r5, principal, P2);

    // The return: plane, edge (a line through a point along r, potential
    // direction g) or corner.
    enum class Kind
    {
        kPlane,
        kEdge,
        kCorner,
    };
    // An edge y + t r with potential direction g ends at its corners: a
    // return past an end goes to the corner there, which keeps the largest
    // principal stress at or below T.
    struct Edge
    {
        const double* point;
        const double* r;
        const double* g;
        double low;
        double high;
        const double* low_corner;
        const double* high_corner;
    };
    constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    const double height = T - corner;
    const Edge edge_compression = {P1, r1, g1, -kUnbounded, 0.0, nullptr, P1};  // s1 = s2
    const Edge edge_extension = {P2, r2, g2, -kUnbounded, 0.0, nullptr, P2};    // s2 = s3
    const Edge edge_tension = {P1, r3, r3, 0.0, height, P1, P0};                // s1 = s2 = T
    const Edge edge_planes = {P1, r4, r4, -height, 0.0, P2, P1};                // both planes
    Kind kind = Kind::kPlane;
    double returned[6] = {};
    const Edge* edge = nullptr;
    const double* corner_point = nullptr;
    Math_Group::Matrix& Eep = work[kPrincipalTangent];
    if (p1 >= 0.0 && p2 <= 0.0 && p3 <= 0.0)
    {
        const double f = shear(principal);
        for (int i = 0; i < 6; ++i)
            returned[i] = principal[i] - f * Rs[i];
        PlaneTangent(E, Rs, as, Eep);
    }
    else if (p1 < 0.0 && p3 < 0.0)
        edge = &edge_compression;
    else if (p2 > 0.0 && p3 < 0.0)
        edge = &edge_extension;
    else if (p3 > 0.0 && p4 > 0.0 && p5 < 0.0 && p6 < 0.0)
        edge = &edge_planes;
    else if (p6 >= 0.0 && p7 >= 0.0)
    {
        const double f = principal[0] - T;
        for (int i = 0; i < 6; ++i)
            returned[i] = principal[i] - f * Rt[i];
        PlaneTangent(E, Rt, at, Eep);
    }
    else if (p6 >= 0.0 && p7 < 0.0 && p8 <= 0.0)
        edge = &edge_tension;
    else if (p8 >= 0.0)
        corner_point = P0;
    else if (p3 >= 0.0 && p4 <= 0.0 && p6 <= 0.0)
        corner_point = P1;
    else if (p3 >= 0.0 && p5 >= 0.0)
        corner_point = P2;
    else
    {
        std::ostringstream lines;
        lines << "error" << principal[0] << "||" << principal[1] << "||" << principal[2] << "\n"
              << "error"
              << "csn=" << sc << "||"
              << "Ntheta=" << Nphi << "||"
              << "tension=" << T << "\n";
        trx::FatalError(lines.str());
    }
    if (edge)
    {
        const double t = LineParameter(edge->r, edge->g, C, principal, edge->point, 6);
        if (!std::isfinite(t))
            RefuseGaussPointState(kRoutine, "the return line lies in its own potential plane",
                                  record, gp);
        if (t > edge->high)
            corner_point = edge->high_corner;
        else if (t < edge->low)
            corner_point = edge->low_corner;
        else
        {
            kind = Kind::kEdge;
            for (int i = 0; i < 3; ++i)
                returned[i] = edge->point[i] + t * edge->r[i];
        }
    }
    if (corner_point)
    {
        kind = Kind::kCorner;
        std::copy(corner_point, corner_point + 6, returned);
    }

    // Plastic strain e = C* (returned - trial) and the tangent of edges and
    // corners: the derivative of the returned principal stresses with
    // respect to the principal strains. An edge return P + t r, t = g C*
    // (trial - P) / (g C* r), moves along r alone: r g^T / (g C* r); the
    // flow k = e x g, across the flow e of the return within the edge's
    // flow plane, keeps the open-flow share of its stiffness. A corner does
    // not move; it keeps that share of the elasticity.
    double difference[6];
    for (int i = 0; i < 6; ++i)
        difference[i] = returned[i] - principal[i];
    double e[6];
    MatrixVector6(C, difference, e);
    if (kind == Kind::kEdge)
    {
        Eep = 0.0;
        Math_Group::Matrix& direction_term = work[kEdgeDirectionTerm];
        Math_Group::Matrix& normal_term = work[kEdgeNormalTerm];
        ScaledOuterProduct(edge->r, edge->g, C, direction_term);
        double k[3];
        Cross(e, edge->g, k);
        normal_term = 0.0;
        if (k[0] != 0.0 || k[1] != 0.0 || k[2] != 0.0)
            ScaledOuterProduct(k, k, C, normal_term);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                Eep(i, j) = direction_term(i, j) + kOpenFlowStiffness * normal_term(i, j);
    }
    else if (kind == Kind::kCorner)
    {
        Eep = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                Eep(i, j) = kOpenFlowStiffness * E(i, j);
    }

    // The turn of the principal axes: a principal shear of the pair (a, b)
    // scales by (s_a - s_b) / (s_a^tr - s_b^tr) of the returned and the
    // trial principal stresses; for equal trial stresses by its limit
    // d s_a / d s_a^tr - d s_a / d s_b^tr. A pair that the return makes
    // equal keeps the open-flow share.
    const double scale =
        std::max({std::fabs(principal[0]), std::fabs(principal[2]), std::fabs(sc), std::fabs(T)});
    for (int k = 0; k < 3; ++k)
    {
        const int a = kShearPairs[k][0];
        const int b = kShearPairs[k][1];
        const int row = 3 + k;
        const double trial_gap = principal[a] - principal[b];
        double turn = 0.0;
        if (trial_gap > kEqualPrincipal * scale)
            turn = (returned[a] - returned[b]) / trial_gap;
        else
            for (int j = 0; j < 6; ++j)
                turn += Eep(a, j) * (C(j, a) - C(j, b));
        turn = std::max(turn, kOpenFlowStiffness);
        for (int j = 0; j < 6; ++j)
            Eep(row, j) = (kind == Kind::kPlane ? Eep(row, j) - E(row, j) : 0.0) + turn * E(row, j);
    }

    // Back to the global axes: the stress Q^T sigma, the tangent Q^T E*ep Q.
    double global[6];
    MatrixVector6(work[kRotationTransposed], returned, global);
    std::copy(global, global + ns, stress);
    work[kRotationTransposed].AddTripleProduct(Eep, Q, stored);

    // The equivalent plastic strain takes gamma^2 / 2 of the engineering
    // shears.
    kappa += std::sqrt(2.0 / 3.0 *
                       (e[0] * e[0] + e[1] * e[1] + e[2] * e[2] +
                        0.5 * (e[3] * e[3] + e[4] * e[4] + e[5] * e[5])));
    if (update > 0)
        (*record.plastic_strain)(gp) = kappa;
    return 1;
}
