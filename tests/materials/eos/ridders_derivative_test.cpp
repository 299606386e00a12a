// Ridders' numerical derivative against analytic derivatives.

#include <gtest/gtest.h>

#include <cmath>

#include "materials/eos/ridders_derivative.h"

namespace
{
double Product(double x, double y)
{
    return x * x * y * y * y;
}

TEST(RiddersDerivative, MatchesAnalyticDerivatives)
{
    EXPECT_NEAR(RiddersDerivative([](double x) { return std::sin(x); }, 1.0), std::cos(1.0), 1e-12);
    EXPECT_NEAR(RiddersDerivative([](double x) { return std::exp(3.0 * x); }, 2.0),
                3.0 * std::exp(6.0), 1e-10 * std::exp(6.0));
    // d/dx and d/dy of x^2 y^3 at (1.5, 2): 2 x y^3 = 24, 3 x^2 y^2 = 27.
    EXPECT_NEAR(DerivativeFirstArgument(Product, 1.5, 2.0), 24.0, 1e-10);
    EXPECT_NEAR(DerivativeSecondArgument(Product, 1.5, 2.0), 27.0, 1e-10);
}

TEST(RiddersDerivative, StaysOnTheSideOfZeroOfItsArgument)
{
    // ln x has no value at x - 0.001 < 0: the first step shrinks to x / 2.
    const auto ln = [](double x) { return std::log(x); };
    EXPECT_NEAR(RiddersDerivative(ln, 5e-4), 2000.0, 2000.0 * 1e-9);
    EXPECT_NEAR(RiddersDerivative(ln, 1.5e-3), 1.0 / 1.5e-3, 1e-9 / 1.5e-3);
}
}  // namespace
