/*
 * Checks the vector and matrix loops, the scalar choices, the Langevin function and the distances
 * to lines and planes. Two kinds of bad input are told apart: null vectors and sizes that do not
 * match are reported and the call returns, while geometry without length or area ends the program
 * with exit code 1. Capture collects the printed text and the exit code, so both can be compared
 * with the exact messages.
 */
#include "math/vector_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/message_log.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

TEST(MVecCombine, LinearCombinationsIncludingAliasing)
{
    const std::vector<double> x = {1, 2, 3, 4, 5};
    const std::vector<double> y = {10, 20, 30, 40, 50};
    const struct
    {
        // Expected is z = a x + b y, element by element: a = 2 and b = 0.5 give 2*1 + 0.5*10 = 7
        // first.
        double a, b;
        std::vector<double> z;
    } cases[] = {
        {-1.0, 1.0, {9, 18, 27, 36, 45}},  // residual form y - x
        {1.0, 1.0, {11, 22, 33, 44, 55}},     {2.0, 1.0, {12, 24, 36, 48, 60}},
        {1.0, -0.5, {-4, -8, -12, -16, -20}}, {2.0, 0.5, {7, 14, 21, 28, 35}},
    };
    for (const auto& tc : cases)
    {
        // The -1 is in none of the expected results, so an element left unwritten shows up.
        std::vector<double> z(5, -1.0);
        EXPECT_EQ(MVecCombine(x.data(), tc.a, y.data(), tc.b, z.data(), 5), 1);
        EXPECT_EQ(z, tc.z) << "a=" << tc.a << " b=" << tc.b;
        std::vector<double> in_place = x;  // z may be the same array as x
        // This works only if each x[i] is read before z[i] is written.
        MVecCombine(in_place.data(), tc.a, y.data(), tc.b, in_place.data(), 5);
        EXPECT_EQ(in_place, tc.z);
    }
}

TEST(VectorLoops, NormStridedProductAxpyAndZeroing)
{
    const double v[2] = {3, 4};
    EXPECT_EQ(MVecNorm(v, 2), 5.0);
    const double a[6] = {1, 100, 2, 100, 3, 100};
    const double b[3] = {4, 5, 6};
    // Stride 2 picks 1, 2, 3 out of a: 4 + 10 + 18 = 32. The 100s between them would spoil the sum
    // if the stride were ignored.
    EXPECT_EQ(MStridedScalarProduct(a, 2, b, 3), 32.0);

    double x[5] = {1, 1, 1, 1, 1};
    const double y[5] = {1, 2, 3, 4, 5};
    MVecAxpy(x, 2.0, y, 5);
    EXPECT_EQ(std::vector<double>(x, x + 5), (std::vector<double>{3, 5, 7, 9, 11}));

    // Lengths of zero or less must leave x alone; x[0] is still 3 afterwards.
    MZeroVec(x, 0);
    MZeroVec(x, -3);
    MZeroMat(x, -1, -2);  // positive product, negative sizes: nothing
    EXPECT_EQ(x[0], 3.0);
    // Two by two clears the first four elements, and the fifth keeps its 11.
    MZeroMat(x, 2, 2);
    EXPECT_EQ(std::vector<double>(x, x + 5), (std::vector<double>{0, 0, 0, 0, 11}));
}

TEST(MCopyVec, CopiesAndReportsNullVectors)
{
    StopMsgLog();
    const double source[3] = {1, 2, 3};
    double destination[3] = {0, 0, 0};
    MCopyVec(source, destination, 3);
    EXPECT_EQ(destination[2], 3.0);
    const auto r = Capture(
        [&]
        {
            MCopyVec(nullptr, destination, 3);
            MCopyVec(source, nullptr, 3);
        });
    // No exit code means that the program went on: each null vector costs one message and the call
    // returns.
    EXPECT_FALSE(r.exit_code.has_value());
    EXPECT_EQ(r.out,
              "\n!!!!!!!!  Fehler in MLoeschVec\n\n            "
              "\n!!!!!!!!  Fehler in MLoeschVec\n\n            ");
}

TEST(ScalarChoices, MaxMinClamp)
{
    EXPECT_EQ(MMax(1.0, 2.0), 2.0);
    EXPECT_EQ(MMin(1.0, 2.0), 1.0);
    const struct
    {
        // The last two cases put x on a bound, which belongs to the range and comes back
        // unchanged.
        double low, x, high, result;
    } cases[] = {{0, -3, 1, 0}, {0, 3, 1, 1}, {0, 0.5, 1, 0.5}, {0, 0, 1, 0}, {0, 1, 1, 1}};
    for (const auto& tc : cases)
        EXPECT_EQ(MClamp(tc.low, tc.x, tc.high), tc.result) << tc.x;
}

TEST(MatrixVectorProducts, MatchingSizes)
{
    const double A[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3
    const double v3[3] = {1, 0, -1};
    double r2[2];
    EXPECT_EQ(MMultMatVec(A, 2, 3, v3, 3, r2, 2), 1);
    // The matrix is stored row by row: 1*1 + 2*0 - 3*1 = -2, and 4 - 6 = -2 for the second row.
    EXPECT_EQ(r2[0], -2.0);
    EXPECT_EQ(r2[1], -2.0);
    const double v2[2] = {1, 2};
    // The sevens must be overwritten, not added to: the first column gives 1*1 + 2*4 = 9.
    double r3[3] = {7, 7, 7};
    EXPECT_EQ(MMultVecMat(v2, 2, A, 2, 3, r3, 3), 1);
    EXPECT_EQ(std::vector<double>(r3, r3 + 3), (std::vector<double>{9, 12, 15}));
}

TEST(MatrixVectorProducts, MismatchedSizesAreReportedAndStayInBounds)
{
    StopMsgLog();
    const double A[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3
    // v shorter than the columns and r longer than the rows: A is cut and
    // padded with zeros (AddressSanitizer guards the bounds).
    std::vector<double> v(2, 1.0), r(3, 9.0);
    auto out = Capture([&] { MMultMatVec(A, 2, 3, v.data(), 2, r.data(), 3); });
    EXPECT_EQ(out.out,
              "\n!!!!!!!!  MMultMatVec: Groesse von Matrix und Vektor passen nicht\n\n            "
              "\n!!!!!!!!  MMultMatVec: Groesse von Ergebnis-Vektor stimmt nicht\n\n            ");
    // Only the first two columns meet an element of v: 1 + 2 = 3 and 4 + 5 = 9. The third result
    // has no row in A and becomes 0.
    EXPECT_EQ(r, (std::vector<double>{3, 9, 0}));

    std::vector<double> w(1, 2.0), s(2, 9.0);
    out = Capture([&] { MMultVecMat(w.data(), 1, A, 2, 3, s.data(), 2); });
    EXPECT_EQ(out.out,
              "\n!!!!!!!!  MMultVecMat: Groesse von Matrix und Vektor passen nicht\n\n            "
              "\n!!!!!!!!  MMultVecMat: Groesse von Ergebnis-Vektor stimmt nicht\n\n            ");
    // w reaches row 0 only, giving 2*1 and 2*2; the third column has no place in s and is dropped.
    EXPECT_EQ(s, (std::vector<double>{2, 4}));
}

// coth(x) - 1/x from its Taylor series, accurate far below double precision
// for |x| <= 0.01.
long double LangevinSeries(long double x)
{
    // The first term left out is 2x^9/93555, about 2e-23 at x = 0.01.
    const long double x2 = x * x;
    return x / 3 - x * x2 / 45 + 2 * x * x2 * x2 / 945 - x * x2 * x2 * x2 / 4725;
}

TEST(MLangevin, BranchesAgainstIndependentValues)
{
    // Near 0 only the series is exact; the exponential form loses ~1e-14 there.
    EXPECT_NEAR(MLangevin(0.005), static_cast<double>(LangevinSeries(0.005L)), 1e-18);
    // The bound is wider than at 0.005 because coth(x) and 1/x are both near 100 here, and their
    // difference of about 0.003 loses digits.
    EXPECT_NEAR(MLangevin(0.01), static_cast<double>(LangevinSeries(0.01L)), 1e-12);
    for (const double x : {0.5, 1.0, 5.0, 19.99})
        EXPECT_NEAR(MLangevin(x), 1.0 / std::tanh(x) - 1.0 / x, 1e-13) << x;
    EXPECT_EQ(MLangevin(20.0), 1.0);
    EXPECT_EQ(MLangevin(1e6), 1.0);
    // NaN gives 0 and is not passed on to the caller.
    EXPECT_EQ(MLangevin(std::numeric_limits<double>::quiet_NaN()), 0.0);
    // The function is odd: negative arguments mirror the positive ones.
    for (const double x : {-0.005, -0.5, -5.0, -30.0})
        EXPECT_EQ(MLangevin(x), -MLangevin(-x)) << x;
    // Subtracting 1/x for x = -5 adds 0.2.
    EXPECT_NEAR(MLangevin(-5.0), 1.0 / std::tanh(-5.0) + 0.2, 1e-13);
}

TEST(PointLineAndPlane, Distances)
{
    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 2, 0};
    const double p[3] = {1, 3, 4};
    // The line is the x axis, so only the offsets 3 and 4 of p count: sqrt(9 + 16) = 5.
    EXPECT_NEAR(CalcDistancePointToLine(p, a, b), 5.0, 1e-14);
    EXPECT_NEAR(CalcDistancePointToPlane(p, a, b, c), 4.0, 1e-14);
    // Exchanging two corners reverses the plane's normal; the sign tells on which side p lies.
    EXPECT_NEAR(CalcDistancePointToPlane(p, a, c, b), -4.0, 1e-14);
    double q[3];
    EXPECT_NEAR(MCalcProjectionOfPointOnLine(p, a, b, q), 5.0, 1e-14);
    // q receives the foot of the perpendicular, (1, 0, 0), while the return value is the distance
    // to it.
    EXPECT_NEAR(q[0], 1.0, 1e-14);
    EXPECT_EQ(q[1], 0.0);
    EXPECT_EQ(q[2], 0.0);
}

TEST(PointLineAndPlane, DegenerateGeometryEndsTheProgram)
{
    // A line through the same point twice has no length, and a triangle with a repeated corner has
    // no area, so neither gives a direction to measure along.
    const double a[3] = {1, 1, 1}, b[3] = {2, 2, 2}, p[3] = {0, 5, 0};
    double q[3];
    const struct
    {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { CalcDistancePointToLine(p, a, a); },
         "\n FEHLER IN CalcDistancePointToLine: Laenge ist Null !!!"},
        {[&] { CalcDistancePointToPlane(p, a, b, b); },  // collinear corners
         "\n FEHLER IN CalcDistancePointToPlane: Flaeche ist Null !!!"},
        {[&] { MCalcProjectionOfPointOnLine(p, b, b, q); },
         "\n Fehler in MCalcProjectionOfPointOnLine: Laenge ist Null !!!"},
    };
    for (const auto& tc : cases)
    {
        const auto r = Capture(tc.call);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, tc.message);
    }
}
}  // namespace
