/*
 * Drives a chosen stepper from x1 to x2, working on a copy of the state that is written back only
 * on success. Each pass evaluates the derivatives, builds the error scale, trims the step to the
 * end point and lets the stepper advance x and y. The size the stepper proposes becomes the next
 * trial step.
 */
#include "math/ode_driver.h"

#include <cmath>
#include <cstdio>

#include "math/ode_arrays.h"

namespace
{
constexpr const char* kStepTooSmall = "Step size too small in odeint";
constexpr const char* kTooManySteps = "Too many steps in routine odeint";
constexpr double kTiny = 1.0e-30;
}  // namespace

bool odeint(double* ystart, int n, double x1, double x2, double eps, double h1, double hmin,
            double* next_step, int* good_steps, int* bad_steps, OdeRightHandSide derivs,
            OdeStepper stiff_stepper, OdeStepper runge_kutta_stepper, long node, int kind)
{
    *good_steps = 0;
    *bad_steps = 0;
    // h carries the direction of integration, so the tests below work on signed products and serve
    // both directions.
    double h = x2 - x1 >= 0.0 ? std::fabs(h1) : -std::fabs(h1);
    if (x2 == x1)
    {
        *next_step = h;
        return true;
    }
    OdeStepper stepper = nullptr;
    if (kind == kOdeStiffStepper)
        stepper = stiff_stepper;
    else if (kind == kOdeRungeKuttaStepper)
        stepper = runge_kutta_stepper;
    if (stepper == nullptr)
    {
        std::printf("%s\n", kStepTooSmall);
        return false;
    }

    OdeVector scale(n), y(n), dydx(n);
    double x = x1;
    double hdid = 0.0;
    double hnext = 0.0;
    for (int i = 1; i <= n; ++i)
        y[i] = ystart[i];
    for (int step = 1; step <= kOdeMaxSteps; ++step)
    {
        derivs(x, y.get(), dydx.get(), n, node);
        for (int i = 1; i <= n; ++i)
        {
            // The stiff scale is max(1, |y|): errors count as absolute for small components and
            // relative for large ones. The other scale adds kTiny so that it stays above 0 when y
            // and its derivative are both 0.
            if (kind == kOdeStiffStepper)
                scale[i] = std::fabs(y[i]) < 1.0 ? 1.0 : std::fabs(y[i]);
            else
                scale[i] = std::fabs(y[i]) + std::fabs(dydx[i] * h) + kTiny;
        }
        // The product is positive only when x + h lies outside the interval. From 0 to 1 with x =
        // 0.9 and h = 0.3 it is 0.2 * 1.2, so h becomes 0.1.
        if ((x + h - x2) * (x + h - x1) > 0.0)
            h = x2 - x;
        if (!stepper(y.get(), dydx.get(), n, &x, h, eps, scale.get(), &hdid, &hnext, derivs, node))
            return false;
        if (hdid == h)
            ++*good_steps;
        else
            ++*bad_steps;
        // Arrival is tested before the minimum step, so a tiny proposal from the final step does
        // not turn a finished integration into a failure.
        if ((x - x2) * (x2 - x1) >= 0.0)
        {
            for (int i = 1; i <= n; ++i)
                ystart[i] = y[i];
            *next_step = hnext;
            return true;
        }
        if (std::fabs(hnext) <= hmin)
        {
            std::printf("%s\n", kStepTooSmall);
            return false;
        }
        h = hnext;
    }
    std::printf("%s\n", kTooManySteps);
    return false;
}
