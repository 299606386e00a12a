#include "math/runge_kutta_stepper.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/ode_arrays.h"

namespace
{
int power = 0;  // right-hand side (power + 1) x^power

void PolynomialRhs(double x, double*, double* dydx, int, long)
{
    dydx[1] = (power + 1) * std::pow(x, power);
}

void GrowthRhs(double, double* y, double* dydx, int, long)
{
    dydx[1] = y[1];
}

void ZeroRhs(double, double*, double* dydx, int, long)
{
    dydx[1] = 0.0;
}

TEST(CashKarpStep, IntegratesPolynomialsOfDegreeFourExactly)
{
    const double x0 = 0.3;
    const double h = 0.2;
    for (power = 0; power <= 4; ++power)
    {
        double y[2] = {0, std::pow(x0, power + 1)};
        double dydx[2], yout[2], yerr[2];
        PolynomialRhs(x0, y, dydx, 1, 0);
        CashKarpStep(y, dydx, 1, x0, h, yout, yerr, PolynomialRhs, 0);
        EXPECT_NEAR(yout[1], std::pow(x0 + h, power + 1), 1e-15) << power;
        // The embedded fourth-order result is exact up to degree 3 only.
        if (power <= 3)
            EXPECT_NEAR(yerr[1], 0.0, 1e-16) << power;
        else
            EXPECT_GT(std::fabs(yerr[1]), 1e-9);
    }
}

TEST(CashKarpStep, LocalErrorIsOfSixthOrder)
{
    double errors[2];
    const double steps[2] = {0.2, 0.1};
    for (int s = 0; s < 2; ++s)
    {
        double y[2] = {0, 1.0}, dydx[2] = {0, 1.0}, yout[2], yerr[2];
        CashKarpStep(y, dydx, 1, 0.0, steps[s], yout, yerr, GrowthRhs, 0);
        errors[s] = std::fabs(yout[1] - std::exp(steps[s]));
    }
    const double ratio = errors[0] / errors[1];
    EXPECT_GT(ratio, 48.0);
    EXPECT_LT(ratio, 80.0);
}

// One rkqs call on y' = 5x^4 from 0, with the tolerance chosen so that the
// error ratio of the trial step is `ratio`. The error of this right-hand
// side is a fixed multiple of h^5.
double StepDoneAtErrorRatio(double htry, double ratio)
{
    power = 4;
    double y[2] = {0, 0}, dydx[2] = {0, 0}, yout[2], yerr[2];
    CashKarpStep(y, dydx, 1, 0.0, htry, yout, yerr, PolynomialRhs, 0);
    const double eps = std::fabs(yerr[1]) / ratio;
    double yscal[2] = {0, 1.0};
    double x = 0.0, hdid = 0.0, hnext = 0.0;
    EXPECT_TRUE(rkqs(y, dydx, 1, &x, htry, eps, yscal, &hdid, &hnext, PolynomialRhs, 0));
    EXPECT_DOUBLE_EQ(x, hdid);
    return hdid;
}

TEST(Rkqs, RejectedStepShrinksByErrorRatioButNotBelowATenth)
{
    struct Case
    {
        double htry, ratio, expected;
    };
    const Case cases[] = {
        {0.1, 16.0, 0.045},    // 0.9 * 16^-1/4 = 0.45
        {-0.1, 16.0, -0.045},  // backwards
        {0.1, 5e9, 0.001},     // 0.9 E^-1/4 < 0.1 twice: a tenth each time
        {0.1, 0.5, 0.1},       // accepted as tried
    };
    for (const auto& c : cases)
        EXPECT_NEAR(StepDoneAtErrorRatio(c.htry, c.ratio), c.expected, 1e-15)
            << c.htry << " " << c.ratio;
}

TEST(Rkqs, ExactStepGrowsFivefold)
{
    double y[2] = {0, 2.0}, dydx[2] = {0, 0.0}, yscal[2] = {0, 1.0};
    double x = 1.0, hdid = 0.0, hnext = 0.0;
    ASSERT_TRUE(rkqs(y, dydx, 1, &x, 0.25, 1e-6, yscal, &hdid, &hnext, ZeroRhs, 0));
    EXPECT_EQ(hdid, 0.25);
    EXPECT_EQ(hnext, 1.25);
    EXPECT_EQ(x, 1.25);
    EXPECT_EQ(y[1], 2.0);
}
}  // namespace
