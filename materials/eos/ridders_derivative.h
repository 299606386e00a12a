#pragma once
// Numerical first derivatives by Ridders' method: central differences with
// a step that shrinks by 1.4 from 0.001, extrapolated to step 0 by Neville's
// scheme, taking the estimate whose error estimate is smallest. Each
// derivative costs at most 20 evaluations of the function.
//
// The step is absolute: the arguments are expected in units where 0.001 is
// small against their size (MPa, K, kg/m3 in the IF97 functions). Below
// |x| = 0.002 the first step is |x| / 2, so that x - h keeps the sign of x
// (a Gibbs function of ln p is not defined at p <= 0).

#include <cmath>
#include <limits>

constexpr double kRiddersFirstStep = 0.001;
constexpr double kRiddersStepFactor = 1.4;
constexpr int kRiddersTableSize = 10;

// dg/dx at x for a callable double(double).
template <typename G>
double RiddersDerivative(G&& g, double x)
{
    constexpr double kFactor2 = kRiddersStepFactor * kRiddersStepFactor;
    double h = kRiddersFirstStep;
    if (x != 0.0 && std::fabs(x) < 2.0 * h)
        h = 0.5 * std::fabs(x);
    double a[kRiddersTableSize][kRiddersTableSize];
    a[0][0] = (g(x + h) - g(x - h)) / (2.0 * h);
    double answer = a[0][0];
    double err = std::numeric_limits<double>::max();
    for (int i = 1; i < kRiddersTableSize; ++i)
    {
        h /= kRiddersStepFactor;
        a[0][i] = (g(x + h) - g(x - h)) / (2.0 * h);
        double fac = kFactor2;
        for (int j = 1; j <= i; ++j)
        {
            a[j][i] = (a[j - 1][i] * fac - a[j - 1][i - 1]) / (fac - 1.0);
            fac *= kFactor2;
            const double errt = std::fmax(std::fabs(a[j][i] - a[j - 1][i]),
                                          std::fabs(a[j][i] - a[j - 1][i - 1]));
            if (errt <= err)
            {
                err = errt;
                answer = a[j][i];
            }
        }
        if (std::fabs(a[i][i] - a[i - 1][i - 1]) >= 2.0 * err)
            break;
    }
    return answer;
}

// df/dx and df/dy at (x, y) for a callable double(double, double).
template <typename F>
double DerivativeFirstArgument(F&& f, double x, double y)
{
    return RiddersDerivative([&](double s) { return f(s, y); }, x);
}

template <typename F>
double DerivativeSecondArgument(F&& f, double x, double y)
{
    return RiddersDerivative([&](double s) { return f(x, s); }, y);
}
