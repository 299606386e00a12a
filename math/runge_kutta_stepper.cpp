/*
 * Advances a system of ordinary differential equations by one explicit step, shrinking the step
 * until its estimated error meets the tolerance. rkqs starts every trial from the same x and y and
 * keeps the result in local vectors, so the caller's state changes only on acceptance. dydx must
 * already hold the derivative at the starting point: it serves as the first stage of every trial,
 * which leaves five derivs calls per attempt. Vectors are indexed from 1 to n.
 */
#include "math/runge_kutta_stepper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "math/ode_arrays.h"

namespace
{
// The published Cash-Karp coefficients: nodes c, stage weights a, the
// fifth-order weights b5 and the fourth-order weights b4.
constexpr double kC2 = 0.2, kC3 = 0.3, kC4 = 0.6, kC5 = 1.0, kC6 = 0.875;
constexpr double kA21 = 0.2;
constexpr double kA31 = 3.0 / 40.0, kA32 = 9.0 / 40.0;
constexpr double kA41 = 0.3, kA42 = -0.9, kA43 = 1.2;
constexpr double kA51 = -11.0 / 54.0, kA52 = 2.5, kA53 = -70.0 / 27.0, kA54 = 35.0 / 27.0;
constexpr double kA61 = 1631.0 / 55296.0, kA62 = 175.0 / 512.0, kA63 = 575.0 / 13824.0,
                 kA64 = 44275.0 / 110592.0, kA65 = 253.0 / 4096.0;
constexpr double kB51 = 37.0 / 378.0, kB53 = 250.0 / 621.0, kB54 = 125.0 / 594.0,
                 kB56 = 512.0 / 1771.0;
constexpr double kB41 = 2825.0 / 27648.0, kB43 = 18575.0 / 48384.0, kB44 = 13525.0 / 55296.0,
                 kB45 = 277.0 / 14336.0, kB46 = 0.25;

constexpr double kSafety = 0.9;
constexpr double kShrinkExponent = -0.25;
constexpr double kGrowExponent = -0.2;
// Below this ratio the power law would propose more than 5 h, and at ratio zero an infinite step,
// so rkqs takes the fixed factor instead. A ratio of 1/32 stays on the law: 0.9 h * 2 = 1.8 h.
constexpr double kGrowLimit = 1.89e-4;  // (5 / 0.9)^(1 / -0.2)
constexpr double kLargestGrowth = 5.0;
constexpr double kSmallestShrink = 0.1;
}  // namespace

void CashKarpStep(const double* y, const double* dydx, int n, double x, double h, double* yout,
                  double* yerr, OdeRightHandSide derivs, long node)
{
    OdeVector k2(n), k3(n), k4(n), k5(n), k6(n), stage(n);
    double* t = stage.get();
    for (int i = 1; i <= n; ++i)
        t[i] = y[i] + h * kA21 * dydx[i];
    derivs(x + kC2 * h, t, k2.get(), n, node);
    for (int i = 1; i <= n; ++i)
        t[i] = y[i] + h * (kA31 * dydx[i] + kA32 * k2[i]);
    derivs(x + kC3 * h, t, k3.get(), n, node);
    for (int i = 1; i <= n; ++i)
        t[i] = y[i] + h * (kA41 * dydx[i] + kA42 * k2[i] + kA43 * k3[i]);
    derivs(x + kC4 * h, t, k4.get(), n, node);
    for (int i = 1; i <= n; ++i)
        t[i] = y[i] + h * (kA51 * dydx[i] + kA52 * k2[i] + kA53 * k3[i] + kA54 * k4[i]);
    derivs(x + kC5 * h, t, k5.get(), n, node);
    for (int i = 1; i <= n; ++i)
        t[i] =
            y[i] + h * (kA61 * dydx[i] + kA62 * k2[i] + kA63 * k3[i] + kA64 * k4[i] + kA65 * k5[i]);
    derivs(x + kC6 * h, t, k6.get(), n, node);
    for (int i = 1; i <= n; ++i)
    {
        yout[i] = y[i] + h * (kB51 * dydx[i] + kB53 * k3[i] + kB54 * k4[i] + kB56 * k6[i]);
        // k5 has no weight in the fifth-order sum, so it enters the error with its fourth-order
        // weight alone; k2 counts in neither.
        yerr[i] = h * ((kB51 - kB41) * dydx[i] + (kB53 - kB43) * k3[i] + (kB54 - kB44) * k4[i] -
                       kB45 * k5[i] + (kB56 - kB46) * k6[i]);
    }
}

bool rkqs(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal,
          double* hdid, double* hnext, OdeRightHandSide derivs, long node)
{
    OdeVector error(n), trial(n);
    double h = htry;
    double ratio = 0.0;
    for (;;)
    {
        CashKarpStep(y, dydx, n, *x, h, trial.get(), error.get(), derivs, node);
        ratio = 0.0;
        for (int i = 1; i <= n; ++i)
        {
            // Written so that a NaN estimate makes the ratio NaN (a rejection).
            const double e = std::fabs(error[i] / yscal[i]);
            if (!(e <= ratio))
                ratio = e;
        }
        ratio /= eps;
        if (ratio <= 1.0)
            break;
        // A ratio of 16 gives 0.9 * 0.5 = 0.45 h; 160000 would give 0.045 h and is held at 0.1 h.
        // For negative h both candidates are negative, so the minimum has the larger magnitude.
        const double shrunk = kSafety * h * std::pow(ratio, kShrinkExponent);
        // A NaN ratio gives a NaN proposal; the tenth of h is then taken.
        h = h >= 0.0 ? std::fmax(shrunk, kSmallestShrink * h)
                     : std::fmin(shrunk, kSmallestShrink * h);
        // Without this test a step too small to move x could be retried endlessly. On failure x,
        // y, hdid and hnext are still unwritten.
        const double xnew = *x + h;
        if (xnew == *x || !std::isfinite(xnew))
        {
            std::printf("step size underflow in rkqs\n");
            return false;
        }
    }
    *hnext = ratio > kGrowLimit ? kSafety * h * std::pow(ratio, kGrowExponent) : kLargestGrowth * h;
    *hdid = h;
    *x += h;
    // dydx still belongs to the old point, so it must be evaluated again before the next step.
    for (int i = 1; i <= n; ++i)
        y[i] = trial[i];
    return true;
}
