/*
 * Checks the cubic solver, the extreme-value searches, the sign function, the integer power and
 * the flux limiters against values worked out by hand. The cases concentrate on branch changes and
 * on edge results: empty lists, lists without a qualifying value, NaN, and arguments of opposite
 * sign.
 */
#include "math/numeric_helpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// One cubic x^3 + a x^2 + b x + c with its real roots. For (x-1)(x-2)(x-3) this gives a = -6, b =
// 11, c = -6.
struct CubicCase
{
    const char* name;
    double a, b, c;
    std::vector<double> roots;  // expected, in the order appended
    double tolerance;
};

TEST(CubicRoots, RootsOfFactorisedCubicsInFormulaOrder)
{
    const CubicCase cases[] = {
        // (x-1)(x-2)(x-3): three distinct roots
        {"three roots", -6.0, 11.0, -6.0, {3.0, 2.0, 1.0}, 1e-12},
        // x(x-1)(x+1): the stored third of pi leaves the middle root near 3.6e-14
        {"x^3 - x", 0.0, -1.0, 0.0, {1.0, 3.6e-14, -1.0}, 5e-14},
        // (x+2)(x-1)^2: double root
        {"double root", 0.0, -3.0, 2.0, {-2.0, 1.0, 1.0}, 1e-12},
        // x^3 + x + 1: one real root (sinh branch)
        {"one root, e > 0", 0.0, 1.0, 1.0, {-0.6823278038280193}, 1e-12},
        // (x-1)(x^2+x+2): sinh branch with h < 0
        {"one root, h < 0", 0.0, 1.0, -2.0, {1.0}, 1e-12},
        // x^3 - 8: e is zero, cube-root branch
        {"one root, e = 0", 0.0, 0.0, -8.0, {2.0}, 1e-12},
        // (x-2)(x^2+2x+2): cosh branch
        {"one root, e < 0", 0.0, -2.0, -4.0, {2.0}, 1e-12},
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        std::vector<double> roots = {99.0};  // roots are appended
        CubicRoots(tc.a, tc.b, tc.c, roots);
        // One more than expected because of the leading 99. It is an ASSERT since the loop below
        // indexes by the expected count.
        ASSERT_EQ(roots.size(), tc.roots.size() + 1);
        EXPECT_EQ(roots[0], 99.0);
        for (std::size_t i = 0; i < tc.roots.size(); ++i)
            EXPECT_NEAR(roots[i + 1], tc.roots[i], tc.tolerance) << "root " << i;
    }
    // The table's tolerance of 5e-14 around 3.6e-14 would also accept a middle root of exactly 0,
    // so the lower side is checked separately.
    std::vector<double> roots;
    CubicRoots(0.0, -1.0, 0.0, roots);
    EXPECT_GT(roots[1], 1e-14);  // not exactly 0
}

TEST(CubicRoots, NearDoubleRootGivesNoNaN)
{
    // Roots 46, 46.000001 and 0: rounding pushes h / s^3 just above 1.
    std::vector<double> roots;
    // The coefficients are -(46 + 46.000001) and 46 * 46.000001. Roots this close react strongly
    // to rounding, hence the wide 1e-3 below; a NaN would fail at any tolerance.
    CubicRoots(-92.000000999999997, 2116.0000460000001, 0.0, roots);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_NEAR(roots[0], 46.0, 1e-3);
    EXPECT_NEAR(roots[1], 46.0, 1e-3);
    EXPECT_NEAR(roots[2], 0.0, 1e-9);
}

TEST(ExtremeValues, MaxOfVectorAndMinNonNegative)
{
    // With no element above it, the result is DBL_MIN, the smallest positive normal double, and
    // not the largest negative element.
    EXPECT_EQ(MaxOfVector({-3.0, -1.0}), 2.2250738585072014e-308);
    EXPECT_EQ(MaxOfVector({}), DBL_MIN);
    EXPECT_EQ(MaxOfVector({-3.0, 4.0, 2.0}), 4.0);
    // Negative elements are skipped; if none remain, the result is DBL_MAX. Zero counts as
    // non-negative, as the next line shows.
    EXPECT_EQ(MinNonNegativeOfVector({-3.0, -1.0}), 1.7976931348623157e308);
    EXPECT_EQ(MinNonNegativeOfVector({-1.0, 0.0, 2.0}), 0.0);
    EXPECT_EQ(MinNonNegativeOfVector({5.0, -1.0, 2.0}), 2.0);
}

TEST(Signum, ToleranceOnlyBelowZero)
{
    // Any positive value gives 1, however small, while a negative one has to reach -DBL_EPSILON to
    // give -1. NaN gives 0.
    const struct
    {
        double x;
        int sign;
    } cases[] = {{1e-20, 1},
                 {-1e-20, 0},
                 {0.0, 0},
                 {-DBL_EPSILON, -1},
                 {-3.0, -1},
                 {2.0, 1},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& tc : cases)
        EXPECT_EQ(Signum(tc.x), tc.sign) << tc.x;
}

TEST(IntegerPower, RepeatedProduct)
{
    EXPECT_EQ(IntegerPower(3.0, 0), 1.0);
    EXPECT_EQ(IntegerPower(-2.0, 5), -32.0);
    EXPECT_EQ(IntegerPower(0.5, 3), 0.125);
}

TEST(Limiters, MinModSuperbeeAndDiffusion)
{
    // The larger of min(2*1, 3) = 2 and min(1, 2*3) = 1. Swapping the arguments gives the same 2,
    // and opposite signs give 0.
    EXPECT_EQ(SuperbeeLimiter(1.0, 3.0), 2.0);
    EXPECT_EQ(SuperbeeLimiter(-1.0, -3.0), -2.0);
    EXPECT_EQ(SuperbeeLimiter(3.0, 1.0), 2.0);
    EXPECT_EQ(SuperbeeLimiter(1.0, -3.0), 0.0);
    EXPECT_EQ(MinModLimiter(2.0, -2.0), 0.0);
    EXPECT_EQ(MinModLimiter(2.0, 2.0), 2.0);
    EXPECT_EQ(MinModLimiter(-1.0, -3.0), -1.0);
    EXPECT_EQ(MinModLimiter(-3.0, -1.0), -1.0);
    // Two positive arguments give the negated larger one, two negative ones give 0.
    EXPECT_EQ(FCTDiffusionCoefficient(2.0, 1.0), -2.0);
    EXPECT_EQ(FCTDiffusionCoefficient(-2.0, -1.0), 0.0);
}
}  // namespace
