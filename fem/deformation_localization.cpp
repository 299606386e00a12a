// The geometry of a strong discontinuity in the x-y plane: where the line
// through an entry point with the element's discontinuity normal leaves the
// element, and the in-plane principal stresses of the localisation test.

#include <cfloat>
#include <cmath>

#include "fem/deformation_element.h"
#include "math/vector3_helpers.h"
#include "mechanics/gauss_stress.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"

namespace FiniteElement
{
namespace
{
// Below this a face counts as parallel to the discontinuity, a direction
// component as zero, and two areas as equal.
constexpr double kGeometryTolerance = 1e-12;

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
        // The principal directions are the diagonals (or any, without
        // shear): the angle stays 0, the values are the mean +- |sxy|.
        p.s1 = mean + std::fabs(sxy);
        p.s2 = mean - std::fabs(sxy);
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
