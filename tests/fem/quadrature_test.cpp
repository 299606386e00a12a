/*
 * Checks the integration rules entry by entry for lines, triangles, tetrahedra and pyramids, and
 * what the lookups do outside their tables. Two calling styles are covered: functions that return
 * a number answer 0 for a count or index they do not have, while the SamplePoint functions fill
 * the caller's array and leave it alone for a bad index. Tabulated values are mostly compared
 * exactly, so retyping a constant with more or fewer digits fails here; computed ones get a
 * tolerance.
 */
#include "fem/quadrature.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace FiniteElement;

TEST(Quadrature, GaussLegendreTableAndOutOfRange)
{
    struct Row
    {
        int n, i;
        double abscissa, weight;
    };
    // Points run from the largest abscissa to the smallest, and the weights of each n add up to 2,
    // the length of [-1, 1].
    const Row rows[] = {{1, 0, 0, 2},
                        {2, 0, 0.577350269189626, 1},
                        {2, 1, -0.577350269189626, 1},
                        {3, 0, 0.774596669241483, 0.555555555555556},
                        {3, 1, 0, 0.888888888888889},
                        {3, 2, -0.774596669241483, 0.555555555555556},
                        {4, 0, 0.861136311594053, 0.347854845137454},
                        {4, 1, 0.339981043584856, 0.652145154862546},
                        {4, 2, -0.339981043584856, 0.652145154862546},
                        {4, 3, -0.861136311594053, 0.347854845137454}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(GaussLegendrePoint(r.n, r.i), r.abscissa) << r.n << " " << r.i;
        EXPECT_EQ(GaussLegendreWeight(r.n, r.i), r.weight) << r.n << " " << r.i;
    }
    // Too many points, an index equal to n, no points, a negative index. A point of 0 is also a
    // real abscissa (n = 1), so only a zero weight marks a missing entry.
    EXPECT_EQ(GaussLegendreWeight(5, 0), 0.0);
    EXPECT_EQ(GaussLegendrePoint(3, 3), 0.0);
    EXPECT_EQ(GaussLegendreWeight(0, 0), 0.0);
    EXPECT_EQ(GaussLegendrePoint(2, -1), 0.0);
}

TEST(Quadrature, TriangleRules)
{
    // The weights must add up to the area of the reference triangle, 1/2. With four points the
    // first weight is -0.28125, so the other three have to give 0.78125.
    for (const int n : {1, 3, 4})
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += TriangleGaussWeight(n, i);
        EXPECT_NEAR(sum, 0.5, 1e-14) << n;
    }
    EXPECT_EQ(TriangleGaussWeight(4, 0), -0.28125);
    EXPECT_EQ(TriangleGaussPoint(4, 1, 0), 0.6);
    EXPECT_EQ(TriangleGaussPoint(4, 1, 1), 0.2);
    // 14 significant digits, unlike the triangle elements' rule.
    EXPECT_EQ(TriangleGaussPoint(3, 0, 0), 0.66666666666666);
    EXPECT_EQ(TriangleGaussPoint(3, 0, 1), 0.16666666666666);
    EXPECT_EQ(TriangleGaussPoint(1, 0, 0), 0.3333333333333333);
    EXPECT_EQ(TriangleGaussPoint(1, 0, 2), 0.3333333333333333);
    EXPECT_EQ(TriangleGaussWeight(2, 0), 0.0);
    EXPECT_EQ(TriangleGaussPoint(3, 3, 0), 0.0);

    // This routine numbers its points differently: r = 2/3 belongs to index 1 here but to index 0
    // in TriangleGaussPoint(3, ...), so indices of the two cannot be mixed. The weight, 1/6,
    // follows the two coordinates.
    double p[3] = {9, 9, 9};
    SamplePointTri3(1, p);
    EXPECT_EQ(p[0], 0.666666666666667);
    EXPECT_EQ(p[1], 0.166666666666667);
    EXPECT_EQ(p[2], 0.1666666666667);
}

TEST(Quadrature, SolidRulesAndOutOfRangeWritesNothing)
{
    // Three coordinates, then the weight in p[3].
    double p[4];
    SamplePointTet5(0, p);
    EXPECT_EQ(p[0], 0.25);
    EXPECT_EQ(p[3], -0.133333333333333);
    SamplePointPyramid5(4, p);
    EXPECT_EQ(p[2], 0.4);
    EXPECT_EQ(p[3], 4.62962962962963);
    SamplePointPyramid5(1, p);
    EXPECT_EQ(p[0], 0.5842373946721772);
    EXPECT_EQ(p[1], -0.5842373946721772);
    EXPECT_EQ(p[2], -0.6666666666666666);
    EXPECT_EQ(p[3], 0.81);

    // One array serves all four calls, so a failure shows that something was written, not by which
    // routine.
    double untouched[4] = {7, 7, 7, 7};
    SamplePointTri3(3, untouched);
    SamplePointTet5(5, untouched);
    SamplePointPyramid5(-1, untouched);
    SamplePointPyramid8(8, untouched);
    for (const double v : untouched)
        EXPECT_EQ(v, 7.0);
}

TEST(Quadrature, Pyramid8IsComputedOnceAndStable)
{
    double first[8][4];
    for (int i = 0; i < 8; ++i)
        SamplePointPyramid8(i, first[i]);
    for (int i = 0; i < 8; ++i)
    {
        double again[4];
        SamplePointPyramid8(i, again);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(again[k], first[i][k]);
    }
    const double a = std::sqrt(1.0 / 3.0);
    EXPECT_NEAR(first[2][0], a, 1e-15);
    EXPECT_NEAR(first[2][1], a, 1e-15);
    // Point 0 lies on the level t = 0.0883 and point 7 on t = -0.7550. The two roots add up to
    // -2/3, which is how the second is derived from the first.
    EXPECT_NEAR(first[0][2], (2.0 * std::sqrt(10.0) - 5.0) / 15.0, 1e-15);
    EXPECT_NEAR(first[7][2], -2.0 / 3.0 - (2.0 * std::sqrt(10.0) - 5.0) / 15.0, 1e-15);
    // Levels at the two roots of the degree-2 orthogonal polynomial of the
    // weight (1 - t)^2 on [-1, 1]: t^2 + 2t/3 - 1/15.
    for (const int i : {0, 4})
    {
        const double t = first[i][2];
        EXPECT_NEAR(t * t + 2.0 * t / 3.0 - 1.0 / 15.0, 0.0, 1e-15);
    }
}

TEST(Quadrature, PointsPerAxis)
{
    // The argument is not itself the number of points: 2 gives 3, just as 7 does.
    EXPECT_EQ(GaussPointsPerAxis(1), 1);
    EXPECT_EQ(GaussPointsPerAxis(7), 3);
    EXPECT_EQ(GaussPointsPerAxis(2), 3);
}
}  // namespace
