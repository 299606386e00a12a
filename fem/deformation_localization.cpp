// Strain localisation in the x-y plane: the Drucker-Prager bifurcation test
// of an element with its in-plane principal stresses, and the geometry of a
// strong discontinuity, where the line through an entry point with the
// element's discontinuity normal leaves the element.

#include <cfloat>
#include <cmath>

#include "fem/deformation_element.h"
#include "math/dense_matrix.h"
#include "math/vector3_helpers.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"

namespace FiniteElement
{
namespace
{
// Below this a face counts as parallel to the discontinuity, a direction
// component as zero, and two areas as equal.
constexpr double kGeometryTolerance = 1e-12;
// Below this the localisation indicator counts as zero.
constexpr double kIndicatorTolerance = 1e-5;

// The two end points of face `face` of a 2-D element.
void FaceEnds(const MeshLib::CElem& element, int face, double* a, double* b)
{
    int local[8];
    element.GetElementFaceNodes(face, local);
    for (int end = 0; end < 2; ++end)
    {
        const MeshLib::CNode& node = *element.nodes[static_cast<std::size_t>(local[end])];
        double* point = end == 0 ? a : b;
        point[0] = node.x;
        point[1] = node.y;
        point[2] = node.z;
    }
}
}  // namespace

InPlanePrincipal InPlanePrincipalStresses(double sxx, double syy, double szz, double sxy)
{
    InPlanePrincipal p;
    p.s3 = szz;
    const double mean = 0.5 * (sxx + syy);
    if (std::fabs(sxx - syy) < DBL_EPSILON)
    {
        // The values are the mean +- |sxy|; the larger acts along the
        // diagonal of the shear's sign (any direction without shear: 0).
        p.s1 = mean + std::fabs(sxy);
        p.s2 = mean - std::fabs(sxy);
        p.angle = sxy > 0.0 ? 0.25 * M_PI : sxy < 0.0 ? -0.25 * M_PI : 0.0;
        return p;
    }
    const double a = std::atan(2.0 * sxy / (sxx - syy));
    const double r = 0.5 * (sxx - syy) * std::cos(a) + sxy * std::sin(a);
    p.s1 = mean + r;
    p.s2 = mean - r;
    p.angle = 0.5 * a;
    if (p.s2 >= p.s1)
    {
        std::swap(p.s1, p.s2);
        p.angle += 0.5 * M_PI;
    }
    return p;
}

bool CFiniteElementVec::CheckLocalization(MeshLib::CElem& element, bool discontinuity_seeded)
{
    record = gauss_stress_registry[static_cast<std::size_t>(element.index)];
    CElementGaussStress& r = *record;
    if (r.localized || !r.plastic_strain)
        return false;
    const int points = r.GaussPointCount();
    double plastic = 0.0;
    for (int g = 0; g < points; ++g)
        plastic += (*r.plastic_strain)(g);
    if (plastic / points <= 0.0)
        return false;

    solid = MSPGetForGroup(element.patch_index);
    CSolidProperties& s = *solid;
    s.CalcLameConstants();
    s.DruckerPragerParameters();
    const double G = s.shear_modulus;
    const double K = s.bulk_modulus;
    const double nu = s.poisson_ratio;
    const double alpha = s.friction_coefficient;
    const double beta = s.dilatancy_coefficient;

    // The element-average stress (xx, yy, zz, xy) and its principal values.
    double mean[4] = {};
    for (int c = 0; c < 4; ++c)
    {
        for (int g = 0; g < points; ++g)
            mean[c] += r.Stress(c, g);
        mean[c] /= points;
    }
    const InPlanePrincipal p = InPlanePrincipalStresses(mean[0], mean[1], mean[2], mean[3]);
    double principal[4] = {p.s1, p.s2, p.s3, 0.0};
    DeviatoricStress3(principal);
    const double norm = std::sqrt(TensorInnerProduct(principal, principal, 2));
    if (!(norm > 0.0))
        return false;  // a hydrostatic state has no band direction

    const double c = 0.5 * (alpha + beta) * (1.0 + nu) * norm;
    const double A = principal[0] + nu * principal[2] + c;
    const double B = principal[1] + nu * principal[2] + c;
    const double band = B >= 0.0 || A <= 0.0 ? -1.0 : std::atan(std::sqrt(-A / B));
    const double indicator = 0.5 * (alpha + beta) + principal[2] / norm -
                             std::sqrt(2.0 / (1.0 - nu)) * 0.5 * (alpha - beta);
    double theta[2] = {p.angle - band + 0.5 * M_PI, p.angle + band + 0.5 * M_PI};

    // The deviator of the average stress, of unit norm (its norm is that of
    // the principal deviator).
    double dev[4] = {mean[0], mean[1], mean[2], mean[3]};
    DeviatoricStress3(dev);
    for (double& v : dev)
        v /= norm;

    bool localizes = std::fabs(indicator) < kIndicatorTolerance;
    if (band > 0.0)
    {
        const double D = G + 4.5 * alpha * beta * K;
        for (int k = 0; k < 2 && !localizes; ++k)
        {
            const double n[2] = {std::cos(theta[k]), std::sin(theta[k])};
            const double m[2] = {dev[0] * n[0] + dev[3] * n[1], dev[3] * n[0] + dev[1] * n[1]};
            double Q[2][2];
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    Q[i][j] =
                        (i == j ? G : 0.0) + (K + G / 3.0) * n[i] * n[j] -
                        (3.0 * G * K * (alpha * m[i] * n[j] + beta * n[i] * m[j]) +
                         4.5 * alpha * beta * K * K * n[i] * n[j] + 2.0 * G * G * m[i] * m[j]) /
                            D;
            localizes = Q[0][0] * Q[1][1] - Q[0][1] * Q[1][0] <= 0.0;
        }
    }
    if (!localizes)
        return false;

    // Before the first seeding the candidate whose band direction takes a
    // tensile deviatoric normal stress goes first.
    if (!discontinuity_seeded &&
        std::cos(theta[1] + 0.5 * M_PI) * dev[0] + std::sin(theta[1] + 0.5 * M_PI) * dev[1] > 0.0)
        std::swap(theta[0], theta[1]);
    r.discontinuity_angles = {theta[0], theta[1]};
    r.localized = true;
    return true;
}

int CFiniteElementVec::DiscontinuityCrossingFace(int entry_face, const double* entry,
                                                 double* exit) const
{
    const MeshLib::CElem& element = *mesh_element;
    const double theta = record->discontinuity_angles.at(0);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const int faces = element.face_count;
    int last_candidate = -1;
    double last_point[3] = {};
    for (int i = 0; i < faces; ++i)
    {
        if (i == entry_face)
            continue;
        double a[3], b[3];
        FaceEnds(element, i, a, b);
        if (std::fabs((b[0] - a[0]) * c + (b[1] - a[1]) * s) < kGeometryTolerance)
            continue;  // parallel to the discontinuity
        double x[3] = {0.0, 0.0, entry[2]};
        if (std::fabs(s) < kGeometryTolerance)
        {
            x[0] = entry[0];
            x[1] = (entry[0] - a[0]) * (b[1] - a[1]) / (b[0] - a[0]) + a[1];
        }
        else if (std::fabs(b[0] - a[0]) < kGeometryTolerance)
        {
            x[0] = a[0];
            x[1] = entry[1] - (a[0] - entry[0]) * c / s;
        }
        else
        {
            const double e = (b[1] - a[1]) / (b[0] - a[0]);
            const double m = -c / s;
            x[0] = (entry[1] - a[1] + a[0] * e - entry[0] * m) / (e - m);
            x[1] = (x[0] - a[0]) * e + a[1];
        }
        // On the face segment when the triangles of x with every other face
        // fill the element.
        double area = 0.0;
        for (int k = 0; k < faces; ++k)
        {
            if (k == i)
                continue;
            double p[3], q[3];
            FaceEnds(element, k, p, q);
            area += MTriangleArea(x, p, q);
        }
        last_candidate = i;
        for (int k = 0; k < 3; ++k)
            last_point[k] = x[k];
        if (std::fabs(area - element.volume) < kGeometryTolerance)
        {
            for (int k = 0; k < 3; ++k)
                exit[k] = x[k];
            return i;
        }
    }
    // The last face, when it was a candidate.
    if (last_candidate == faces - 1)
    {
        for (int k = 0; k < 3; ++k)
            exit[k] = last_point[k];
        return last_candidate;
    }
    return -1;
}
}  // namespace FiniteElement
