/*
 * Scalar helpers for cubic roots, list extremes, a tolerant sign and flux limiting. CubicRoots
 * substitutes x = y - a/3, which turns the equation into y^3 + 3ey + 2h = 0, then picks a
 * trigonometric, repeated-root, hyperbolic or cube-root formula from the signs of the discriminant
 * and e. It appends to the caller's list without clearing it. The other functions keep no state
 * and do not call one another.
 */
#include "math/numeric_helpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Closeness to zero of the discriminant and of e in CubicRoots.
constexpr double kCubicTolerance = 7e-15;
// The stored third of pi of the three-root formula (not exactly pi / 3).
constexpr double kThirdOfPi = 1.0471975511965665;
constexpr double kOneThird = 0.3333333333333333;

// acos and the square root of x^2 - 1 are only defined on [-1, 1] and for
// |x| >= 1; rounding may step over those borders by an ulp.
double ClampToUnit(double x)
{
    return std::min(1.0, std::max(-1.0, x));
}
}  // namespace

void CubicRoots(double a, double b, double c, std::vector<double>& roots)
{
    const double d = a / 3.0;
    const double e = b / 3.0 - d * d;
    const double h = (c - d * b) / 2.0 + d * d * a / 3.0;
    // s takes the sign of h, so h / s^3 is never negative in the branches below. Their logarithms
    // then get an argument of about 1 or more, without cancellation.
    double s = std::sqrt(std::fabs(e));
    if (h < 0.0)
        s = -s;
    const double discriminant = h * h + e * e * e;

    if (discriminant <= -kCubicTolerance)
    {
        // Three distinct roots. For x^3 - 7x + 6, e = -7/3, h = 3 and t is about 0.19, which gives
        // 2, 1 and -3 in that order.
        const double t = std::acos(ClampToUnit(h / (s * s * s))) / 3.0;
        roots.push_back(2.0 * s * std::cos(kThirdOfPi - t) - d);
        roots.push_back(2.0 * s * std::cos(t + kThirdOfPi) - d);
        roots.push_back(-2.0 * s * std::cos(t) - d);
        return;
    }
    if (discriminant < kCubicTolerance)
    {
        // x^3 - 3x + 2 has e = -1, h = 1 and s = 1, giving -2, 1, 1. When e and h are both 0, all
        // three entries are -d.
        roots.push_back(-2.0 * s - d);
        roots.push_back(s - d);
        roots.push_back(s - d);
        return;
    }
    if (e >= kCubicTolerance)
    {
        const double x = h / (s * s * s);
        roots.push_back(-2.0 * s * std::sinh(std::log(std::sqrt(x * x + 1.0) + x) / 3.0) - d);
    }
    else if (e > -kCubicTolerance)
    {
        // With e near 0 the equation is y^3 = -2h. std::pow gives no real result for a negative
        // base with a fractional exponent, so the sign is put back afterwards.
        double cube_root = std::pow(2.0 * std::fabs(h), kOneThird);
        if (h > 0.0)
            cube_root = -cube_root;
        roots.push_back(cube_root - d);
    }
    else
    {
        const double x = h / (s * s * s);
        roots.push_back(
            -2.0 * s * std::cosh(std::log(std::sqrt(std::max(0.0, x * x - 1.0)) + x) / 3.0) - d);
    }
}

double MaxOfVector(std::vector<double> values)
{
    double result = DBL_MIN;
    for (const double v : values)
        if (v > result)
            result = v;
    return result;
}

double MinNonNegativeOfVector(std::vector<double> values)
{
    double result = DBL_MAX;
    for (const double v : values)
        if (v >= 0.0 && v < result)
            result = v;
    return result;
}

int Signum(double x)
{
    if (x > 0.0)
        return 1;
    // The tolerance applies to the negative side only: -1e-20 gives 0, while 1e-20 has already
    // returned 1.
    if (x <= -DBL_EPSILON)
        return -1;
    return 0;
}

double IntegerPower(double x, unsigned n)
{
    double result = 1.0;
    for (unsigned i = 0; i < n; ++i)
        result *= x;
    return result;
}

double MinModLimiter(double a, double b)
{
    if (a * b < 0.0)
        return 0.0;
    return std::fabs(a) < std::fabs(b) ? a : b;
}

double SuperbeeLimiter(double a, double b)
{
    if (a * b < 0.0)
        return 0.0;
    const double abs_a = std::fabs(a);
    const double abs_b = std::fabs(b);
    // For a = 1, b = 3 this is max(min(3, 2), min(6, 1)) = 2. If either slope is 0, the value is
    // 0.
    const double value = std::max(std::min(abs_b, 2.0 * abs_a), std::min(2.0 * abs_b, abs_a));
    return a > 0.0 ? value : -value;
}

double FCTDiffusionCoefficient(double a, double b)
{
    return std::min({0.0, -a, -b});
}
