/*
 * Checks the small geometry and vector routines on cases that can be worked out by hand. Most
 * inputs are small integers, so many results are compared exactly, and tolerance is left to those
 * that pass through a rounded division or root.
 */
#include "math/vector3_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
TEST(Vector3Helpers, CrossDotAndDistance)
{
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    double z[3];
    MCrossProduct(x, y, z);
    EXPECT_EQ(std::vector<double>(z, z + 3), (std::vector<double>{0, 0, 1}));
    // Exchanging the factors turns the product round, to (0, 0, -1).
    EXPECT_EQ(MVecCrossProduct(y, x, z), 1);
    EXPECT_EQ(z[2], -1.0);
    const double a[3] = {1, 2, 3}, b[3] = {4, -5, 6};
    // 1*4 - 2*5 + 3*6 = 12.
    EXPECT_EQ(MDot3(a, b), 12.0);
    EXPECT_EQ(MCalcDistance(a, b), std::sqrt(9.0 + 49.0 + 9.0));
}

TEST(Vector3Helpers, ScalarProductMatchesPlainSumForEveryTailLength)
{
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> dist(-20, 20);  // integers: sums are exact
    // Lengths 0 to 9 cover the empty product and every remainder of a loop unrolled by up to
    // eight.
    for (long n = 0; n <= 9; ++n)
    {
        std::vector<double> a(n), b(n);
        double expected = 0.0;
        for (long i = 0; i < n; ++i)
        {
            a[i] = dist(gen);
            b[i] = dist(gen);
            expected += a[i] * b[i];
        }
        EXPECT_EQ(MScalarProduct(a.data(), b.data(), n), expected) << n;
    }
}

TEST(Vector3Helpers, NormalizeKeepsZeroVector)
{
    double v[2] = {3, 4};
    EXPECT_EQ(MNormalizeVec(v, 2), 5.0);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[1], 0.8);
    double zero[3] = {0, 0, 0};
    // A vector of length 0 cannot be divided by its length; it stays as it is and 0 is returned.
    EXPECT_EQ(MNormalizeVec(zero, 3), 0.0);
    EXPECT_EQ(zero[0], 0.0);  // no NaN
}

TEST(Vector3Helpers, DeterminantAreaAndVolume)
{
    const double m[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};  // 2*12 - 0 + 1*1 = 25
    EXPECT_EQ(MDeterminant3x3(m), 25.0);
    const double p1[3] = {0, 0, 0}, p2[3] = {2, 0, 0}, p3[3] = {0, 3, 0}, p4[3] = {0, 0, 4};
    EXPECT_EQ(MTriangleArea(p1, p2, p3), 3.0);
    // A sixth of the box 2 * 3 * 4; exchanging two corners flips the triple product's sign but not
    // the volume.
    EXPECT_DOUBLE_EQ(MTetraVolume(p1, p2, p3, p4), 4.0);
    EXPECT_DOUBLE_EQ(MTetraVolume(p2, p1, p3, p4), 4.0);  // no sign
    const double q4[3] = {1, 1, 0};                       // coplanar
    EXPECT_EQ(MTetraVolume(p1, p2, p3, q4), 0.0);
}
}  // namespace
