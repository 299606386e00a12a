// Dispersion of a particle: the hydrodynamic dispersion tensor at the
// particle from the medium's dispersion lengths and the pore diffusion of
// component 0, the velocity derivatives along the axes, and the drift of the
// derivative of dispersion that the heterogeneous modes add to the move.

#include <cmath>

#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "particles/random_walk.h"

namespace
{
// A speed at or below this is rest.
constexpr double kAtRest = 1e-18;
// The rays of the axis-line intersections.
constexpr double kAxisRay = 10000.0;

double Length3(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
}  // namespace

// Works on a copy in `v`: the particle keeps its velocity in model coordinates, while the tensor
// and the drift are computed in the element's coordinates.
void RandomWalk::PlaneVelocity(const Particle& p, double* v) const
{
    v[0] = p.Vx;
    v[1] = p.Vy;
    v[2] = p.Vz;
    RotateToLocal(p.elementIndex, v);
}

// Fills p.D row by row as a symmetric 3x3 matrix in the element's coordinates. It needs p's
// velocity and elementIndex to be current, and leaves both alone.
void RandomWalk::DispersionTensor(Particle& p)
{
    const MeshLib::CElem& e = ElementOf(p);
    CMediumProperties& medium = MediumOf(e);
    const double n = medium.porosity > 4.0 ? medium.porosity : medium.porosity_model_values[0];
    // Stays zero when there is no component 0 or n is not positive, which also avoids the division
    // by n.
    double dm = 0.0;
    const auto component = component_registry.find(0);
    if (component != component_registry.end() && n > 0.0)
        dm = component->second->CalcDiffusionCoefficient(e.index, 1.0, velocityProcess) *
             medium.TortuosityFunction(e.index, 0.0, 1.0) / n;
    double v[3];
    PlaneVelocity(p, v);
    const double speed = Length3(v);
    for (double& d : p.D)
        d = 0.0;
    // At rest there is no flow direction and the formulas below would divide by zero; what remains
    // is equal diffusion on the diagonal entries 0, 4 and 8.
    if (speed <= kAtRest)
    {
        p.D[0] = p.D[4] = p.D[8] = dm;
        return;
    }
    const double al = medium.mass_dispersion_longitudinal;
    const double at = medium.mass_dispersion_transverse;
    // Example with v = (3, 4, 0), speed 5, al = 1, at = 0.1 and dm = 0: D[0] = (9 + 1.6) / 5 =
    // 2.12, D[4] = (16 + 0.9) / 5 = 3.38, D[8] = 0.5, and D[1] = D[3] = 0.9 * 12 / 5 = 2.16.
    for (int i = 0; i < 3; ++i)
    {
        p.D[4 * i] = (al * v[i] * v[i] + at * (speed * speed - v[i] * v[i])) / speed + dm;
        for (int j = i + 1; j < 3; ++j)
            p.D[3 * i + j] = p.D[3 * j + i] = (al - at) * v[i] * v[j] / speed;
    }
}

// X1 receives the hit in the positive axis direction, X2 the one in the negative, both in model
// coordinates. They are sure to be both filled only when the result is 2; otherwise one or both
// may be unset.
int RandomWalk::IntersectAxisLinesWithElement(const Particle& p, double* X1, double* X2,
                                              int axis) const
{
    const MeshLib::CElem& e = ElementOf(p);
    double s[3] = {p.x, p.y, p.z};
    RotateToLocal(p.elementIndex, s);
    // The axis belongs to the element's plane, not to the model: 0 is the local x, any other value
    // the local y.
    const double step[2] = {axis == 0 ? kAxisRay : 0.0, axis == 0 ? 0.0 : kAxisRay};
    int ahead = 0;
    int behind = 0;
    for (int k = 0; k < e.node_count; ++k)
    {
        double a[3], b[3];
        PlanePoint(p.elementIndex, *e.nodes[k], a);
        // The modulo closes the outline, joining the last node to the first.
        PlanePoint(p.elementIndex, *e.nodes[(k + 1) % e.node_count], b);
        for (const int side : {1, -1})
        {
            double x = 0.0, y = 0.0;
            if (IntersectSegments2D(a[0], a[1], b[0], b[1], s[0], s[1], s[0] + side * step[0],
                                    s[1] + side * step[1], x, y) != 1)
                continue;
            // The hit lies in the particle's plane.
            double* hit = side == 1 ? X1 : X2;
            hit[0] = x;
            hit[1] = y;
            hit[2] = s[2];
            RotateToGlobal(p.elementIndex, hit);
            ++(side == 1 ? ahead : behind);
        }
    }
    // Two hits in one direction make the end point ambiguous, so ahead = 2 with behind = 1 gives
    // -1. A single hit in total gives 1.
    if (ahead == 1 && behind == 1)
        return 2;
    return ahead + behind == 1 ? 1 : -1;
}

// Returns 1 on success, or when an element is left as it is, and -1 when an axis line does not
// meet the sides exactly once in each direction. In that case p's derivatives are unchanged,
// because they are stored after both axes have succeeded.
int RandomWalk::ComputeVelocityDerivatives(Particle& p)
{
    const MeshLib::CElem& e = ElementOf(p);
    if (e.dimension == 3)
        return 1;
    if (e.dimension == 2)
    {
        double* derivative[2] = {&p.dVxdx, &p.dVydy};
        double change[2][3];
        double distance[2];
        for (int axis = 0; axis < 2; ++axis)
        {
            double X1[3], X2[3];
            if (IntersectAxisLinesWithElement(p, X1, X2, axis) != 2)
                return -1;
            // Copies carry the end points, so interpolation there can overwrite velocity and
            // element index without touching p.
            Particle ends[2] = {p, p};
            for (int k = 0; k < 2; ++k)
            {
                const double* at = k == 0 ? X1 : X2;
                ends[k].x = at[0];
                ends[k].y = at[1];
                ends[k].z = at[2];
                if (velocitySource == 2)
                    InterpolateVelocityBilinear(0, ends[k]);
                else
                    InterpolateVelocityFromElement(ends[k]);
            }
            change[axis][0] = ends[0].Vx - ends[1].Vx;
            change[axis][1] = ends[0].Vy - ends[1].Vy;
            change[axis][2] = ends[0].Vz - ends[1].Vz;
            // Differences are formed in model coordinates and then rotated, so that entry [axis]
            // is the change along that same local axis.
            RotateToLocal(p.elementIndex, change[axis]);
            const double between[3] = {X1[0] - X2[0], X1[1] - X2[1], X1[2] - X2[2]};
            distance[axis] = Length3(between);
        }
        // A difference quotient across the whole element: with 3 at X1, 1 at X2 and the points 4
        // apart, the derivative is 0.5.
        for (int axis = 0; axis < 2; ++axis)
            *derivative[axis] = change[axis][axis] / distance[axis];
        p.dVzdz = 0.0;
        return 1;
    }
    // A line: the difference of its nodes' velocities over its length.
    const int axis = mesh->coordinate_system - 10;
    if (axis < 0 || axis > 2 || e.node_count < 2 || !(e.volume > 0.0))
        return 1;
    double u[2][3];
    for (int k = 0; k < 2; ++k)
        NodeVelocity(e, e.node_indices[k], 1.0, false, u[k]);
    p.dVxdx = p.dVydy = p.dVzdz = 0.0;
    double* derivative[3] = {&p.dVxdx, &p.dVydy, &p.dVzdz};
    *derivative[axis] = (u[1][axis] - u[0][axis]) / e.volume;
    return 1;
}

// Applies the chain rule to the tensor of DispersionTensor without dm, using one derivative per
// component, so ComputeVelocityDerivatives has to come first. A is in the element's coordinates,
// and the result is 1 at rest too, with A zero.
int RandomWalk::SolveForDisplacementByDerivativeOfDispersion(const Particle& p, double* A) const
{
    A[0] = A[1] = A[2] = 0.0;
    const MeshLib::CElem& e = ElementOf(p);
    const CMediumProperties& medium = MediumOf(e);
    double v[3];
    PlaneVelocity(p, v);
    const double t = Length3(v);
    if (t <= kAtRest)
        return 1;
    const double x = v[0], y = v[1], z = v[2];
    const double u = t * t * t;
    const double al = medium.mass_dispersion_longitudinal;
    const double at = medium.mass_dispersion_transverse;
    const double delta = al - at;
    const double l = p.dVxdx, m = p.dVydy, o = p.dVzdz;
    // With v = (3, 4, 0), al = 1, at = 0.1, l = 0.5 and m = o = 0: t = 5, u = 125, A[0] = (0.328 -
    // 0.0128) * 1.5 = 0.4728, and A[1] = (0.4 - 0.144) * 0.9 = 0.2304.
    A[0] = ((2.0 / t - x * x / u) * al - (y * y + z * z) * at / u) * l * x +
           (m * x / t - x * y * y / u * m) * delta + (o * x / t - x * z * z / u * o) * delta;
    A[1] = ((2.0 / t - y * y / u) * al - (x * x + z * z) * at / u) * m * y +
           (l * y / t - y * x * x / u * l) * delta + (o * y / t - y * z * z / u * o) * delta;
    A[2] = ((2.0 / t - z * z / u) * al - (x * x + y * y) * at / u) * o * z +
           (l * z / t - z * x * x / u * l) * delta + (m * z / t - z * y * y / u * m) * delta;
    return 1;
}
