/*
 * Offers stateless geometry calculations that build on each other. Flattening a polygon takes its
 * normal from getNewellPlane, turns the points with rotatePointsToXY and then clears their
 * heights; the orientation of a ring comes down to one getOrientation call at a chosen corner. The
 * triangle and segment tests each set up two equations in two unknowns and answer no when the
 * solver finds the matrix singular. The rotating functions change the caller's points in place.
 */
#include "geo/geometric_helpers.h"

#include <algorithm>
#include <cmath>

#include "math/gauss_algorithm.h"
#include "math/mathlib_matrix.h"

namespace MathLib
{
namespace
{
constexpr double kSqrtDblMin = 1.4916681462400413e-154;
constexpr double kFloatEpsilon = 1.1920928955078125e-7;
constexpr double kOnePlusFloatEpsilon = 1.0000001192092896;

// Solves the 2 x 2 system m (x0, x1) = (r0, r1) with the LU solver; false for
// a singular matrix.
bool Solve2x2(double m00, double m01, double m10, double m11, double r[2])
{
    Matrix<double> m(2, 2);
    m(0, 0) = m00;
    m(0, 1) = m01;
    m(1, 0) = m10;
    m(1, 1) = m11;
    const GaussAlgorithm<double> lu(m);
    // r holds the right-hand side on entry and the solution on return.
    return lu.solve(r);
}
}  // namespace

double squaredDistance(const GEOLIB::Point& p, const GEOLIB::Point& q)
{
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return dx * dx + dy * dy + dz * dz;
}

double calcProjectionOnLine(const GEOLIB::Point& p, const GEOLIB::Point& a, const GEOLIB::Point& b,
                            double& lambda, double& d0)
{
    const Vector ab(a, b);
    const Vector ap(a, p);
    const double sqr_length = ab.getSqrLength();
    // lambda is not limited to 0..1, so the foot may lie outside the segment. For a = (0,0,0), b =
    // (2,0,0), p = (3,4,0) it is 6 / 4 = 1.5, the foot is (3,0,0), d0 is 3 and the result is 4.
    lambda = sqr_length > 0.0 ? scalarProduct(ap, ab) / sqr_length : 0.0;
    const GEOLIB::Point q(a[0] + lambda * ab[0], a[1] + lambda * ab[1], a[2] + lambda * ab[2]);
    d0 = std::sqrt(squaredDistance(a, q));
    return std::sqrt(squaredDistance(p, q));
}

void getNewellPlane(const std::vector<GEOLIB::Point*>& points, Vector& normal, double& d)
{
    const std::size_t m = points.size();
    if (m == 0)
    {
        d = 0.0;
        return;
    }
    GEOLIB::Point centroid;
    for (std::size_t i = 0; i < m; ++i)
    {
        const GEOLIB::Point& pi = *points[i];
        // The first point is paired with the last, which brings in the closing edge.
        const GEOLIB::Point& pk = *points[i == 0 ? m - 1 : i - 1];
        // Summed over all edges this gives a vector of twice the polygon's area. The unit square
        // run counter-clockwise in x-y gives (0,0,2), so the normal points towards the side from
        // which the ring looks counter-clockwise.
        normal[0] += (pi[2] + pk[2]) * (pk[1] - pi[1]);
        normal[1] += (pi[0] + pk[0]) * (pk[2] - pi[2]);
        normal[2] += (pi[1] + pk[1]) * (pk[0] - pi[0]);
        for (std::size_t c = 0; c < 3; ++c)
            centroid[c] += pi[c];
    }
    const double length = normal.getLength();
    // Collinear points leave a zero sum; skipping the division keeps NaN out of the normal and of
    // d.
    if (length > 0.0)
        for (std::size_t c = 0; c < 3; ++c)
            normal[c] /= length;
    d = 0.0;
    for (std::size_t c = 0; c < 3; ++c)
        d += normal[c] * (centroid[c] / static_cast<double>(m));
}

Orientation getOrientation(const GEOLIB::Point& p1, const GEOLIB::Point& p2,
                           const GEOLIB::Point& p3)
{
    // a - b is the z component of (p2 - p1) x (p3 - p1). For (0,0), (1,0), (0,1) it is 1 - 0,
    // hence CCW.
    const double a = (p3[1] - p1[1]) * (p2[0] - p1[0]);
    const double b = (p2[1] - p1[1]) * (p3[0] - p1[0]);
    // The "<=" matters when both products are zero, as with coinciding points: 0 <= 0 makes them
    // collinear.
    if (std::fabs(a - b) <= std::max(std::fabs(a), std::fabs(b)) * kSqrtDblMin)
        return COLLINEAR;
    return a - b > 0.0 ? CCW : CW;
}

void rotatePointsToXY(Vector& normal, std::vector<GEOLIB::Point*>& points)
{
    // With the normal along z, h below would be zero and the matrix would divide by it.
    if (std::fabs(normal[0]) < kSqrtDblMin && std::fabs(normal[1]) < kSqrtDblMin)
        return;
    const double h = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1]);
    const double g = std::sqrt(normal[2] * normal[2] + h * h);
    // The rows are perpendicular unit vectors, the last one being the normal's direction. A normal
    // of (0,3,4) has h = 3 and g = 5 and is turned into (0,0,5).
    const double r[3][3] = {
        {normal[0] * normal[2] / (g * h), normal[1] * normal[2] / (g * h), -h / g},
        {-normal[1] / h, normal[0] / h, 0.0},
        {normal[0] / g, normal[1] / g, normal[2] / g},
    };
    auto rotate = [&r](GEOLIB::Point& p)
    {
        // The old coordinates are copied because p is overwritten while the rows are still being
        // applied.
        const double x[3] = {p[0], p[1], p[2]};
        for (std::size_t i = 0; i < 3; ++i)
            p[i] = r[i][0] * x[0] + r[i][1] * x[1] + r[i][2] * x[2];
    };
    // A point listed twice would be turned twice, so each pointer may occur only once.
    for (GEOLIB::Point* p : points)
        rotate(*p);
    rotate(normal);
}

void rotatePolygonToXY(std::vector<GEOLIB::Point*>& ring)
{
    Vector normal(0.0, 0.0, 0.0);
    double d = 0.0;
    getNewellPlane(ring, normal, d);
    if (std::fabs(normal[0]) > kSqrtDblMin || std::fabs(normal[1]) > kSqrtDblMin)
        rotatePointsToXY(normal, ring);
    // After the turn a flat ring has one common height, its plane's distance from the origin, and
    // that offset is dropped here. Collinear rings are not turned, only flattened.
    for (GEOLIB::Point* p : ring)
        (*p)[2] = 0.0;
}

Orientation getRingOrientation(const std::vector<GEOLIB::Point*>& ring)
{
    const std::size_t k = ring.size();
    std::size_t e = 0;
    for (std::size_t i = 1; i < k; ++i)
    {
        const GEOLIB::Point& p = *ring[i];
        const GEOLIB::Point& best = *ring[e];
        // The ring cannot bend inwards at its leftmost vertex, so the turn there is that of the
        // whole ring. Among equal x the largest y picks the end of a vertical edge, not a point in
        // its middle, where the turn would look collinear.
        if (p[0] < best[0] || (p[0] == best[0] && p[1] > best[1]))
            e = i;
    }
    const std::size_t prev = e == 0 ? k - 1 : e - 1;
    const std::size_t next = e + 1 == k ? 0 : e + 1;
    return getOrientation(*ring[prev], *ring[e], *ring[next]);
}

bool isPointInTriangle(const GEOLIB::Point& p, const GEOLIB::Point& a, const GEOLIB::Point& b,
                       const GEOLIB::Point& c, double eps)
{
    const Vector u(a, b);
    const Vector v(a, c);
    const Vector w(a, p);
    const double uv = scalarProduct(u, v);
    // Least-squares solution of p - a = s u + t v, which amounts to dropping p onto the plane.
    // With a = (0,0,0), b = (2,0,0), c = (0,2,0) and p = (1,0.5,0) the system is 4s = 2, 4t = 1,
    // so s = 0.5 and t = 0.25.
    double st[2] = {scalarProduct(w, u), scalarProduct(w, v)};
    if (!Solve2x2(scalarProduct(u, u), uv, uv, scalarProduct(v, v), st))
        return false;
    const double s = st[0], t = st[1];
    // Written as a negated condition so that NaN parameters are rejected too.
    if (!(-kFloatEpsilon <= s && s <= kOnePlusFloatEpsilon && -kFloatEpsilon <= t &&
          t <= kOnePlusFloatEpsilon && s + t <= kOnePlusFloatEpsilon))
        return false;
    const GEOLIB::Point q(a[0] + s * u[0] + t * v[0], a[1] + s * u[1] + t * v[1],
                          a[2] + s * u[2] + t * v[2]);
    return squaredDistance(p, q) < eps;
}

bool lineSegmentsIntersect(const GEOLIB::Point& a, const GEOLIB::Point& b, const GEOLIB::Point& c,
                           const GEOLIB::Point& d, GEOLIB::Point& s)
{
    // Scale the x-y bounding box of the four points to unit size.
    const GEOLIB::Point* all[4] = {&a, &b, &c, &d};
    double lo[2] = {a[0], a[1]}, hi[2] = {a[0], a[1]};
    for (const GEOLIB::Point* p : all)
        for (std::size_t i = 0; i < 2; ++i)
        {
            lo[i] = std::min(lo[i], (*p)[i]);
            hi[i] = std::max(hi[i], (*p)[i]);
        }
    double scale = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (!(scale > 0.0))
        scale = 1.0;  // all four points share x and y: nothing to cross
    double sc[4][2];
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t i = 0; i < 2; ++i)
            sc[k][i] = ((*all[k])[i] - lo[i]) / scale;

    // Columns b - a and c - d.
    const double m00 = sc[1][0] - sc[0][0], m10 = sc[1][1] - sc[0][1];
    // The unknowns p and q solve a + p (b - a) = c + q (d - c). For a = (0,0), b = (2,2), c =
    // (0,2), d = (2,0) the scaled equations are p - q = 0 and p + q = 1, so both are 0.5 and the
    // crossing is (1,1).
    const double m01 = sc[2][0] - sc[3][0], m11 = sc[2][1] - sc[3][1];
    constexpr double eps = kSqrtDblMin;
    const bool m11_small = std::fabs(m11) < eps;
    const bool m01_small = std::fabs(m01) < eps;
    // c and d coincide in x-y, so there is no second direction.
    if (m11_small && m01_small)
        return false;
    // Equal ratios mean parallel directions. The ratios need both divisors; the other cases are
    // left to the solver.
    if (!m11_small && !m01_small)
    {
        const double r1 = m00 / m01;
        const double r2 = m10 / m11;
        if (std::fabs(r1 - r2) < std::fabs(r1) * eps)
            return false;
    }
    double pq[2] = {sc[2][0] - sc[0][0], sc[2][1] - sc[0][1]};
    if (!Solve2x2(m00, m01, m10, m11, pq))
        return false;  // parallel or collinear
    const double p = pq[0], q = pq[1];
    if (!(0.0 <= p && p <= 1.0 && 0.0 <= q && q <= 1.0))
        return false;
    // Scaling does not change p and q, so they apply to the original coordinates. s is written
    // before the heights are compared and therefore has meaning only when the result is true.
    for (std::size_t i = 0; i < 3; ++i)
        s[i] = a[i] + p * (b[i] - a[i]);
    const double height_ab = a[2] + p * (b[2] - a[2]);
    const double height_cd = c[2] + q * (d[2] - c[2]);
    return std::fabs(height_ab - height_cd) < eps;
}
}  // namespace MathLib
