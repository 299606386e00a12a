#pragma once
// Geometric helpers on points of the geometry library: distances and
// projections, the plane and orientation of polygons, the rotation of a
// polygon into the x-y plane, point-in-triangle and segment intersection.
//
// The predicates take their tolerances from the caller or from fixed
// constants (sqrt(DBL_MIN) for orientation, single-precision epsilon for the
// triangle parameters); degenerate input (zero-area triangles, zero-length or
// parallel segments, collinear polygons) gives a defined "no" answer, never
// NaN.

#include <vector>

#include "geo/point.h"
#include "geo/template_vector.h"

namespace MathLib
{
enum Orientation
{
    CW = 1,
    CCW = 2,
    COLLINEAR = 3
};

double squaredDistance(const GEOLIB::Point& p, const GEOLIB::Point& q);

// Projects p onto the line through a and b: lambda = ((p - a) . (b - a)) /
// |b - a|^2, d0 = distance from a to the foot q = a + lambda (b - a); returns
// |p - q|. A zero-length line gives lambda = 0 and q = a.
double calcProjectionOnLine(const GEOLIB::Point& p, const GEOLIB::Point& a, const GEOLIB::Point& b,
                            double& lambda, double& d0);

// Newell's plane of the polygon p0 .. p(m-1): the normal is accumulated into
// `normal` (pass zeros) and scaled to length 1; d = normal . (mean of the
// points). A collinear polygon keeps its zero normal and gets d = 0.
void getNewellPlane(const std::vector<GEOLIB::Point*>& points, Vector& normal, double& d);

// Orientation of p1, p2, p3 in the x-y plane (z is ignored). Products that
// agree within a relative sqrt(DBL_MIN) count as collinear.
Orientation getOrientation(const GEOLIB::Point& p1, const GEOLIB::Point& p2,
                           const GEOLIB::Point& p3);

// Rotates the points so that the normal becomes the z axis; the normal
// becomes (0, 0, |normal|). A normal along z changes nothing.
void rotatePointsToXY(Vector& normal, std::vector<GEOLIB::Point*>& points);

// Rotates a ring of points into the x-y plane of its Newell plane (when that
// plane is not horizontal already) and sets every z to 0.
void rotatePolygonToXY(std::vector<GEOLIB::Point*>& ring);

// Orientation of a ring in the x-y plane, judged at its extreme vertex (the
// smallest x, then the largest y, the first on ties) with its two cyclic
// neighbours. `ring` holds each vertex once (no closing point), at least 3.
Orientation getRingOrientation(const std::vector<GEOLIB::Point*>& ring);

// Whether p lies in the triangle a, b, c: its parameters along b - a and
// c - a lie in [0, 1] within single-precision epsilon, and its squared
// distance to the triangle's plane is below eps. A degenerate triangle
// contains nothing.
bool isPointInTriangle(const GEOLIB::Point& p, const GEOLIB::Point& a, const GEOLIB::Point& b,
                       const GEOLIB::Point& c, double eps);

// Whether the segments a-b and c-d cross (in x-y, at the same height); the
// crossing point goes to s. Parallel, collinear and degenerate segments do
// not intersect.
bool lineSegmentsIntersect(const GEOLIB::Point& a, const GEOLIB::Point& b, const GEOLIB::Point& c,
                           const GEOLIB::Point& d, GEOLIB::Point& s);
}  // namespace MathLib
