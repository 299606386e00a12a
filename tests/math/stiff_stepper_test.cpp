#include "math/stiff_stepper.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/ode_arrays.h"

namespace
{
void DecayRhs(double, double* y, double* dydx, int, long)
{
    dydx[1] = -y[1];
}

TEST(StiffPolyExtrapolation, QuadraticIsExtrapolatedToZeroExactly)
{
    // Estimates of 3 + 2z + 5z^2: three columns determine the value at z = 0.
    const double z[] = {1.0, 0.25, 1.0 / 16.0};
    double value[2], error[2];
    for (int k = 1; k <= 3; ++k)
    {
        const double estimate[2] = {0, 3.0 + 2.0 * z[k - 1] + 5.0 * z[k - 1] * z[k - 1]};
        StiffPolyExtrapolation(k, z[k - 1], estimate, value, error, 1);
    }
    EXPECT_NEAR(value[1], 3.0, 1e-13);
    // The error estimate is the last correction: the value less that of the
    // line through the two latest estimates, 3 - 2.921875.
    EXPECT_NEAR(error[1], 0.078125, 1e-13);
}

TEST(SemiImplicitMidpoint, ConvergesWithSecondOrder)
{
    // y' = -y over [0, 1]: doubling the substeps divides the error by 4.
    double y[2] = {0, 1.0}, dydx[2] = {0, -1.0}, dfdx[2] = {0, 0.0};
    OdeMatrix jacobian(1);
    jacobian[1][1] = -1.0;
    double errors[3];
    const int substeps[3] = {10, 20, 40};
    for (int s = 0; s < 3; ++s)
    {
        double yout[2];
        ASSERT_TRUE(SemiImplicitMidpoint(y, dydx, dfdx, jacobian.get(), 1, 0.0, 1.0, substeps[s],
                                         yout, DecayRhs, 0));
        errors[s] = std::fabs(yout[1] - std::exp(-1.0));
    }
    EXPECT_NEAR(errors[0] / errors[1], 4.0, 0.2);
    EXPECT_NEAR(errors[1] / errors[2], 4.0, 0.1);
}
}  // namespace
