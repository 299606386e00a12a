/*
 * Checks the geometric primitives in MathLib against values worked out by hand and against
 * independent reference formulas. Hand-picked cases cover exact, distant and degenerate input,
 * while the random tests compare orientation and triangle membership with a cross product computed
 * in the test. Several functions return results through reference arguments or change the given
 * points in place, so the tests keep copies or start values where they need to compare. The
 * generators use fixed seeds, which makes a failing case repeatable.
 */
#include "geo/geometric_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using GEOLIB::Point;
using MathLib::Vector;

TEST(GeometricHelpers, DistanceAndProjection)
{
    // The differences are 1, 2 and 3, so the sum of squares is 1 + 4 + 9 = 14.
    EXPECT_EQ(MathLib::squaredDistance(Point(1, 2, 3), Point(2, 4, 6)), 14.0);
    double lambda = -1, d0 = -1;
    const Point a(0, 0, 0), b(4, 0, 0);
    // The foot of the perpendicular is (1, 0, 0). The distance to it is sqrt(9 + 16) = 5, lambda
    // is the fraction 1/4 of the way from a to b, and d0 is the length 1 from a to the foot.
    EXPECT_DOUBLE_EQ(MathLib::calcProjectionOnLine(Point(1, 3, 4), a, b, lambda, d0), 5.0);
    EXPECT_DOUBLE_EQ(lambda, 0.25);
    EXPECT_DOUBLE_EQ(d0, 1.0);
    // Beyond b: lambda > 1.
    MathLib::calcProjectionOnLine(Point(6, 0, 0), a, b, lambda, d0);
    EXPECT_DOUBLE_EQ(lambda, 1.5);
    // A zero-length line projects onto its point.
    EXPECT_DOUBLE_EQ(MathLib::calcProjectionOnLine(Point(3, 4, 0), a, a, lambda, d0), 5.0);
    // With a equal to b there is no length to divide by, so both outputs are set to 0 instead of
    // becoming NaN. They held other values from the call before.
    EXPECT_EQ(lambda, 0.0);
    EXPECT_EQ(d0, 0.0);
}

TEST(GeometricHelpers, NewellPlaneOfPolygons)
{
    // Counter-clockwise square at z = 2 seen from above: normal +z.
    std::vector<Point> square = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
    // These pointers refer to the elements of the vector, which must not grow while the ring is in
    // use.
    std::vector<Point*> ring = {&square[0], &square[1], &square[2], &square[3]};
    Vector n(0, 0, 0);
    double d = 0;
    MathLib::getNewellPlane(ring, n, d);
    EXPECT_EQ(n[0], 0.0);
    EXPECT_EQ(n[1], 0.0);
    EXPECT_DOUBLE_EQ(n[2], 1.0);
    // d is the dot product of the unit normal with a point of the plane, here 1 * 2.
    EXPECT_DOUBLE_EQ(d, 2.0);

    // Plane x + y + z = 1 (a triangle through the unit points).
    std::vector<Point> tri = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<Point*> tri_ring = {&tri[0], &tri[1], &tri[2]};
    Vector m(0, 0, 0);
    MathLib::getNewellPlane(tri_ring, m, d);
    // The normal is (1, 1, 1) scaled to length 1, and its dot product with (1, 0, 0) gives the
    // same 1 / sqrt(3) for d.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(m[i], 1.0 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(d, 1.0 / std::sqrt(3.0), 1e-15);

    // Collinear points have no plane: the normal stays zero (no NaN).
    std::vector<Point> line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    std::vector<Point*> line_ring = {&line[0], &line[1], &line[2]};
    Vector z(0, 0, 0);
    MathLib::getNewellPlane(line_ring, z, d);
    EXPECT_EQ(z.getLength(), 0.0);
    // d still held 1 / sqrt(3) from the triangle, so this shows that it is written even when there
    // is no plane.
    EXPECT_EQ(d, 0.0);
}

TEST(GetOrientation, ExactAndLargeCoordinates)
{
    // The far collinear rows use offsets that doubles hold exactly, such as (1, 2) and (3, 6) with
    // 1 * 6 - 2 * 3 = 0. In the last row the offset 1e-9 survives next to 1e6, where neighbouring
    // doubles are about 1.2e-10 apart, and makes the cross product about -3e-9. A fixed tolerance
    // around zero could swallow that sign, or the -2e-12 of the row before.
    const struct
    {
        Point p1, p2, p3;
        MathLib::Orientation expected;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, MathLib::CCW},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, MathLib::CW},
        {{0, 0, 0}, {1, 1, 0}, {2, 2, 5}, MathLib::COLLINEAR},  // z is ignored
        {{1e6, 1e6, 0}, {1e6 + 1, 1e6 + 2, 0}, {1e6 + 3, 1e6 + 6, 0}, MathLib::COLLINEAR},
        {{1e6, 2e6, 0}, {1e6 + 0.25, 2e6 + 0.5, 0}, {1e6 + 0.75, 2e6 + 1.5, 0}, MathLib::COLLINEAR},
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, MathLib::COLLINEAR},  // repeated point
        // A hair off the line still has an orientation.
        {{0, 0, 0}, {1, 1e-12, 0}, {2, 0, 0}, MathLib::CW},
        {{1e6, 1e6, 0}, {1e6 + 1, 1e6 + 2 + 1e-9, 0}, {1e6 + 3, 1e6 + 6, 0}, MathLib::CW},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(MathLib::getOrientation(tc.p1, tc.p2, tc.p3), tc.expected)
            << tc.p2[0] << " " << tc.p2[1];
}

TEST(GetOrientation, MatchesExactIntegerCrossProduct)
{
    std::mt19937 gen(8);
    std::uniform_int_distribution<int> dist(-50, 50);
    for (int n = 0; n < 20000; ++n)
    {
        const long x1 = dist(gen), y1 = dist(gen), x2 = dist(gen), y2 = dist(gen), x3 = dist(gen),
                   y3 = dist(gen);
        // Coordinates lie within 50 of zero, so differences stay within 100 and the result within
        // 20000. The integer arithmetic is exact and its sign can serve as the reference.
        const long cross = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
        const auto expected = cross == 0  ? MathLib::COLLINEAR
                              : cross > 0 ? MathLib::CCW
                                          : MathLib::CW;
        ASSERT_EQ(MathLib::getOrientation(Point(x1, y1, 0), Point(x2, y2, 0), Point(x3, y3, 0)),
                  expected);
    }
}

TEST(RotatePointsToXY, VerticalNormalChangesNothing)
{
    Point p(1, 2, 3);
    std::vector<Point*> points = {&p};
    // The normal is already vertical, so there is no tilt and no rotation axis to derive from it.
    // The coordinates must come back exactly, hence the comparisons without tolerance.
    Vector n(0, 0, 1);
    MathLib::rotatePointsToXY(n, points);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 2.0);
    EXPECT_EQ(p[2], 3.0);
}

TEST(RotatePointsToXY, TiltedPlaneBecomesHorizontal)
{
    // Points of the plane 0.6 x + 0.8 z = 2.
    std::vector<Point> pts = {{0, 0, 2.5}, {2, 1, 1}, {-1, 3, 3.25}, {4, -2, -0.5}};
    // The rotation changes the points in place, so the distances between them must be taken from a
    // copy made beforehand.
    std::vector<Point> original = pts;
    std::vector<Point*> points;
    // Iterates by reference; otherwise the stored addresses would be those of a loop copy.
    for (auto& p : pts)
        points.push_back(&p);
    Vector n(0.6, 0, 0.8);
    // The normal is input and output: it is turned together with the points and ends up vertical.
    MathLib::rotatePointsToXY(n, points);
    EXPECT_NEAR(n[0], 0.0, 1e-15);
    EXPECT_NEAR(n[1], 0.0, 1e-15);
    EXPECT_NEAR(n[2], 1.0, 1e-15);
    for (std::size_t i = 0; i < pts.size(); ++i)
    {
        EXPECT_NEAR(pts[i][2], 2.0, 1e-14);  // the plane's distance from 0
        // Equal distances between all pairs show that the points were turned as a rigid body and
        // not just flattened or scaled.
        for (std::size_t j = 0; j < pts.size(); ++j)
            EXPECT_NEAR(MathLib::squaredDistance(pts[i], pts[j]),
                        MathLib::squaredDistance(original[i], original[j]), 1e-12);
    }
    // A normal of length 5 becomes (0, 0, 5).
    Vector m(0, 3, 4);
    // An empty list is allowed; then only the normal is turned.
    std::vector<Point*> none;
    MathLib::rotatePointsToXY(m, none);
    EXPECT_NEAR(m[1], 0.0, 1e-15);
    EXPECT_NEAR(m[2], 5.0, 1e-15);
}

TEST(IsPointInTriangle, ExactNearAndDegenerateCases)
{
    const Point a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // eps limits the squared distance from the plane: a height of 1e-3 gives 1e-6, which fails
    // with 1e-7 and passes with 2e-6. The tolerance at the edges does not follow eps: with the
    // same 1e-12, a point 1e-8 outside the edge counts as inside and one 1e-6 outside does not.
    const struct
    {
        Point p;
        double eps;
        bool inside;
    } cases[] = {
        {{0.25, 0.25, 0}, 1e-12, true},    {{0, 0, 0}, 1e-12, true},  // corner
        {{0.5, 0, 0}, 1e-12, true},                                   // on an edge
        {{0.5, 0.5, 0}, 1e-12, true},                                 // on the hypotenuse
        {{0.5, -1e-8, 0}, 1e-12, true},  // within single-precision epsilon
        {{0.5, -1e-6, 0}, 1e-12, false},   {{0.6, 0.6, 0}, 1e-12, false},
        {{0.25, 0.25, 1e-3}, 1e-7, false},  // squared distance 1e-6 above the plane
        {{0.25, 0.25, 1e-3}, 2e-6, true},  {{2, 2, 0}, 1e-12, false},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(MathLib::isPointInTriangle(tc.p, a, b, c, tc.eps), tc.inside)
            << tc.p[0] << " " << tc.p[1] << " " << tc.p[2] << " eps " << tc.eps;
    // Degenerate triangles contain nothing, not even their own corners.
    EXPECT_FALSE(
        MathLib::isPointInTriangle(Point(0.5, 0.5, 0), a, Point(1, 1, 0), Point(2, 2, 0), 1.0));
    // The point and all three corners coincide and eps is as large as 1, yet the answer stays
    // false.
    EXPECT_FALSE(MathLib::isPointInTriangle(a, a, a, a, 1.0));
}

TEST(IsPointInTriangle, MatchesBarycentricSignsOnRandomTriangles)
{
    std::mt19937 gen(21);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    // Counts the comparisons really made, so that the skips below cannot quietly empty the test.
    int checked = 0;
    for (int n = 0; n < 20000; ++n)
    {
        const Point a(dist(gen), dist(gen), 0), b(dist(gen), dist(gen), 0),
            c(dist(gen), dist(gen), 0);
        const Point p(dist(gen), dist(gen), 0);
        // Twice the signed area of the triangle o, u, v in the x-y plane, positive when it runs
        // counter-clockwise.
        auto cross = [](const Point& o, const Point& u, const Point& v)
        { return (u[0] - o[0]) * (v[1] - o[1]) - (u[1] - o[1]) * (v[0] - o[0]); };
        const double area = cross(a, b, c);
        if (std::fabs(area) < 1e-3)
            continue;  // nearly degenerate: tolerance dominates
        // These are the weights of a, b and c at p. Dividing by the signed area cancels the
        // winding, so positive weights mean inside for either direction. For a = (0, 0), b = (1,
        // 0), c = (0, 1) and p = (0.25, 0.25) they are 0.5, 0.25 and 0.25.
        const double l0 = cross(b, c, p) / area, l1 = cross(c, a, p) / area,
                     l2 = cross(a, b, p) / area;
        if (std::min({std::fabs(l0), std::fabs(l1), std::fabs(l2)}) < 1e-5)
            continue;  // too close to an edge for the reference
        const bool inside = l0 > 0 && l1 > 0 && l2 > 0;
        ASSERT_EQ(MathLib::isPointInTriangle(p, a, b, c, 1e-12), inside) << n;
        ++checked;
    }
    // At least three quarters of the triangles must have been compared.
    EXPECT_GT(checked, 15000);
}

TEST(LineSegmentsIntersect, CrossingParallelAndHeights)
{
    Point s;
    // The two diagonals of a square with side 2 cross in its centre (1, 1), and both run at height
    // 1.
    EXPECT_TRUE(MathLib::lineSegmentsIntersect(Point(0, 0, 1), Point(2, 2, 1), Point(0, 2, 1),
                                               Point(2, 0, 1), s));
    EXPECT_DOUBLE_EQ(s[0], 1.0);
    EXPECT_DOUBLE_EQ(s[1], 1.0);
    EXPECT_DOUBLE_EQ(s[2], 1.0);
    // Same x-y crossing, different heights.
    EXPECT_FALSE(MathLib::lineSegmentsIntersect(Point(0, 0, 0), Point(2, 2, 0), Point(0, 2, 1),
                                                Point(2, 0, 1), s));
    // Sloped segments meeting at one height: z = x on both.
    EXPECT_TRUE(MathLib::lineSegmentsIntersect(Point(0, 0, 0), Point(2, 2, 2), Point(0, 2, 0),
                                               Point(2, 0, 2), s));
    EXPECT_DOUBLE_EQ(s[2], 1.0);

    // Touching at an end point counts as an intersection, but collinear overlap does not, since it
    // has no single crossing point. Vertical segments shrink to points in the x-y view and have no
    // crossing there either. The segments named as crossing beyond a segment would meet at x = 2,
    // while the first one ends at x = 1.
    const struct
    {
        Point a, b, c, d;
        bool expected;
        const char* name;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false, "parallel horizontal"},
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false, "collinear overlapping"},
        {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, false, "collinear apart"},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, false, "parallel vertical"},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true, "touching at an end point"},
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, true, "T junction"},
        {{0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, false, "lines cross beyond a segment"},
        {{0, 0, 0}, {1, 1, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}, false, "degenerate segment"},
        {{1, 1, 0}, {1, 1, 5}, {1, 1, 2}, {1, 1, 3}, false, "vertical segments"},
        {{1e6, 1e6, 0},
         {1e6 + 2, 1e6 + 2, 0},
         {1e6, 1e6 + 2, 0},
         {1e6 + 2, 1e6, 0},
         true,
         "far away"},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(MathLib::lineSegmentsIntersect(tc.a, tc.b, tc.c, tc.d, s), tc.expected)
            << tc.name;
}
}  // namespace
