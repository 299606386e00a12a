// The plane through three points: unit normal, constant, and the test that
// says whether the plane is defined.

#include "math/plane_equation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(PlaneEquation, ThroughThreePointsHasTheUnitNormalAndConstant)
{
    const struct
    {
        double q[3][3];
        double normal[3];
        double constant;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}, 0.0},
        // Reversed order turns the normal.
        {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 0, -1}, 0.0},
        // x + y/2 + z/3 = 1: the normal (1, 1/2, 1/3) has length 7/6.
        {{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}, {6.0 / 7, 3.0 / 7, 2.0 / 7}, 6.0 / 7},
        // The plane z = 5 through points away from the origin.
        {{{2, 3, 5}, {4, 3, 5}, {2, 7, 5}}, {0, 0, 1}, 5.0},
    };
    for (const auto& c : cases)
    {
        CPlaneEquation plane;
        plane.SetFromPoints(c.q[0], c.q[1], c.q[2]);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(plane.normal[k], c.normal[k], 1e-15);
            EXPECT_EQ(plane.origin[k], c.q[0][k]);
            EXPECT_EQ(plane.span1[k], c.q[1][k] - c.q[0][k]);
            EXPECT_EQ(plane.span2[k], c.q[2][k] - c.q[0][k]);
        }
        EXPECT_NEAR(plane.constant, c.constant, 1e-15);
        const double far[3] = {100.0, -3.0, 42.0};
        EXPECT_TRUE(plane.ContainsPoint(c.q[0]));
        // The point is not consulted: any point passes on a defined plane.
        EXPECT_TRUE(plane.ContainsPoint(far));
    }
}

TEST(PlaneEquation, PointsOnOneLineGiveNoPlane)
{
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, c[3] = {3, 3, 3};
    CPlaneEquation plane;
    plane.SetFromPoints(a, b, c);
    EXPECT_TRUE(std::isnan(plane.normal[0]));
    EXPECT_FALSE(plane.ContainsPoint(a));
    plane.SetFromPoints(a, a, b);
    EXPECT_FALSE(plane.ContainsPoint(a));
    // A plane that was never set contains nothing.
    EXPECT_FALSE(CPlaneEquation().ContainsPoint(a));
}
}  // namespace
