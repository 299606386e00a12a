// Principal stresses by Jacobi rotations, the deviator and the inner product
// of stress vectors.

#include "mechanics/stress_invariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
TEST(PrincipalStresses, DiagonalStressIsSortedWithUnitDirections)
{
    const double stress[6] = {-2.0, 5.0, 1.0, 0.0, 0.0, 0.0};
    double p[3], d[9];
    PrincipalStresses(stress, p, d, 3);
    EXPECT_EQ(p[0], 5.0);
    EXPECT_EQ(p[1], 1.0);
    EXPECT_EQ(p[2], -2.0);
    // Column j is the direction of value j: y, z, x.
    const double expected[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d[i], expected[i]) << i;
}

TEST(PrincipalStresses, PlaneShearTurnsByFortyFiveDegrees)
{
    const double tau = 3.0;
    const double stress[4] = {0.0, 0.0, 0.0, tau};
    double p[3], d[9];
    PrincipalStresses(stress, p, d, 2);
    EXPECT_NEAR(p[0], tau, 1e-14);
    EXPECT_NEAR(p[1], 0.0, 1e-14);
    EXPECT_NEAR(p[2], -tau, 1e-14);
    const double h = std::sqrt(0.5);
    EXPECT_NEAR(std::fabs(d[0]), h, 1e-14);  // (x, y) of the largest value's direction
    EXPECT_NEAR(d[0], d[3], 1e-14);
    EXPECT_NEAR(std::fabs(d[7]), 1.0, 1e-14);  // zz stays the middle value's direction
}

TEST(PrincipalStresses, GeneralTensorKeepsTraceAndEigenEquation)
{
    const double s[6] = {4.0, -1.0, 2.0, 1.5, -0.5, 0.75};
    double p[3], d[9];
    PrincipalStresses(s, p, d, 3);
    EXPECT_NEAR(p[0] + p[1] + p[2], 5.0, 1e-12);
    const double a[3][3] = {{s[0], s[3], s[4]}, {s[3], s[1], s[5]}, {s[4], s[5], s[2]}};
    for (int j = 0; j < 3; ++j)
        for (int r = 0; r < 3; ++r)
        {
            double av = 0.0;
            for (int c = 0; c < 3; ++c)
                av += a[r][c] * d[3 * c + j];
            EXPECT_NEAR(av, p[j] * d[3 * r + j], 1e-10);
        }
    EXPECT_GE(p[0], p[1]);
    EXPECT_GE(p[1], p[2]);
}

// Diagonal tensors need no rotation: the values are sorted, strictly
// smaller earlier values only, so equal values keep their diagonal order.
TEST(PrincipalStresses, DiagonalValuesSortedAndTiesKeepTheirOrder)
{
    struct Case
    {
        double stress[6];
        int dimension;
        double values[3];
        int axes[3];  // the unit direction of each value
    };
    const Case cases[] = {
        {{3.0, 1.0, 2.0, 0.0}, 2, {3.0, 2.0, 1.0}, {0, 2, 1}},
        {{2.0, 2.0, 1.0, 0.0, 0.0, 0.0}, 3, {2.0, 2.0, 1.0}, {0, 1, 2}},
        {{1.0, 2.0, 2.0, 0.0, 0.0, 0.0}, 3, {2.0, 2.0, 1.0}, {1, 2, 0}},
        {{-4.0, -4.0, -4.0, 0.0, 0.0, 0.0}, 3, {-4.0, -4.0, -4.0}, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        double p[3], d[9];
        PrincipalStresses(c.stress, p, d, c.dimension);
        for (int j = 0; j < 3; ++j)
        {
            EXPECT_EQ(p[j], c.values[j]) << j;
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(d[3 * r + j], r == c.axes[j] ? 1.0 : 0.0) << j << r;
        }
    }
}

// Invariants of the tensor of a stress vector, written out component by
// component.
struct Invariants
{
    double I1, I2, I3;
};

Invariants InvariantsOf(const double* s)
{
    const double xx = s[0], yy = s[1], zz = s[2], xy = s[3], xz = s[4], yz = s[5];
    return {xx + yy + zz, xx * yy + yy * zz + zz * xx - xy * xy - xz * xz - yz * yz,
            xx * (yy * zz - yz * yz) - xy * (xy * zz - yz * xz) + xz * (xy * yz - yy * xz)};
}

// Roots of l^3 - I1 l^2 + I2 l - I3 (three real ones for a symmetric
// tensor), largest first: the trigonometric form, each root then polished
// by Newton steps on the polynomial.
void CubicRoots(const Invariants& v, double* roots)
{
    const double m = v.I1 / 3.0;
    const double J2 = (v.I1 * v.I1 - 3.0 * v.I2) / 3.0;
    const double J3 = 2.0 * v.I1 * v.I1 * v.I1 / 27.0 - v.I1 * v.I2 / 3.0 + v.I3;
    const double r = 2.0 * std::sqrt(J2 / 3.0);
    const double c = J2 > 0.0 ? std::clamp(1.5 * std::sqrt(3.0) * J3 / std::pow(J2, 1.5), -1.0,
                                           1.0)
                              : 0.0;
    const double theta = std::acos(c) / 3.0;
    const double pi = std::acos(-1.0);
    for (int k = 0; k < 3; ++k)
    {
        double l = m + r * std::cos(theta - 2.0 * pi * k / 3.0);
        for (int step = 0; step < 3; ++step)
        {
            const double f = ((l - v.I1) * l + v.I2) * l - v.I3;
            const double df = (3.0 * l - 2.0 * v.I1) * l + v.I2;
            if (std::fabs(df) > 1e-9 * (1.0 + std::fabs(l) * std::fabs(l)))
                l -= f / df;
        }
        roots[k] = l;
    }
    std::sort(roots, roots + 3, [](double a, double b) { return a > b; });
}

TEST(PrincipalStresses, RandomTensorsGiveTheRootsOfTheirCharacteristicPolynomial)
{
    std::mt19937 random(52);
    std::uniform_real_distribution<double> component(-10.0, 10.0);
    for (int sample = 0; sample < 400; ++sample)
    {
        const int dimension = sample % 2 == 0 ? 3 : 2;
        double s[6] = {};
        for (int k = 0; k < (dimension == 3 ? 6 : 4); ++k)
            s[k] = component(random);
        double p[3], d[9], roots[3];
        PrincipalStresses(s, p, d, dimension);
        CubicRoots(InvariantsOf(s), roots);
        const double scale = std::max({std::fabs(roots[0]), std::fabs(roots[2]), 1.0});
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(p[j], roots[j], 1e-12 * scale) << "sample " << sample << " value " << j;
    }
}

TEST(StressDeviator, TraceReturnedAndNormalComponentsMadeDeviatoric)
{
    double s[6] = {4.0, -1.0, 6.0, 2.0, -3.0, 0.5};
    EXPECT_EQ(DeviatoricStress3(s), 9.0);
    const double expected[6] = {1.0, -4.0, 3.0, 2.0, -3.0, 0.5};
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(s[k], expected[k]) << k;
}

// The deviator's squared norm with doubled shear products is 2 J2, with J2
// from the component form 1/6 ((xx-yy)^2 + (yy-zz)^2 + (zz-xx)^2) + shears^2.
TEST(TensorInnerProduct, DeviatorWithItselfIsTwiceJ2)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> component(-5.0, 5.0);
    for (int sample = 0; sample < 50; ++sample)
    {
        for (const int dimension : {2, 3})
        {
            double s[6] = {};
            for (int k = 0; k < (dimension == 3 ? 6 : 4); ++k)
                s[k] = component(random);
            const double J2 = ((s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) +
                               (s[2] - s[0]) * (s[2] - s[0])) /
                                  6.0 +
                              s[3] * s[3] + s[4] * s[4] + s[5] * s[5];
            double deviator[6];
            std::copy(s, s + 6, deviator);
            DeviatoricStress3(deviator);
            EXPECT_NEAR(TensorInnerProduct(deviator, deviator, dimension), 2.0 * J2,
                        1e-12 * (1.0 + J2));
        }
    }
    // Two dimensions read four components: the entries 4 and 5 do not count.
    const double a[6] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    const double b[6] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    EXPECT_EQ(TensorInnerProduct(a, b, 2), 14.0);
    EXPECT_EQ(TensorInnerProduct(a, b, 3), 36.0);
    EXPECT_EQ(TensorInnerProduct(a, b, 1), 0.0);
}
}  // namespace
