#pragma once
// Brent's root finder of the equations of state: inverse quadratic or secant
// interpolation where it is acceptable, bisection otherwise, inside a bracket
// that the caller supplies.
//
// A failure leaves as RootFindingError (a std::runtime_error whose text is
// the finder's message); main catches it, prints the message and ends the
// run with exit code 1.

#include <cmath>
#include <stdexcept>
#include <string>

class RootFindingError : public std::runtime_error
{
public:
    explicit RootFindingError(const std::string& message) : std::runtime_error(message) {}
};

constexpr int kBrentMaxIterations = 100;
constexpr double kBrentPrecision = 4.440892098500626e-16;  // 2 DBL_EPSILON

namespace root_finding_detail
{
[[noreturn]] void ThrowNotBracketed();
[[noreturn]] void ThrowIterationLimit();
}  // namespace root_finding_detail

// A root of f (a callable double(double)) between x1 and x2, to within
// 2 kBrentPrecision |x| + tol / 2. Throws RootFindingError with
// "Root must be bracketed in zbrent" when f(x1) and f(x2) have the same sign
// (before any further evaluation), and with "Maximum number of iterations
// exceeded in zbrent" after kBrentMaxIterations iterations.
template <typename F>
double zbrent(F&& f, double x1, double x2, double tol)
{
    double a = x1;
    double b = x2;
    double c = x2;
    double fa = f(a);
    double fb = f(b);
    if ((fa > 0.0 && fb > 0.0) || (fa < 0.0 && fb < 0.0))
        root_finding_detail::ThrowNotBracketed();
    double fc = fb;
    double d = 0.0;
    double e = 0.0;
    for (int iter = 0; iter < kBrentMaxIterations; ++iter)
    {
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0))
        {
            c = a;
            fc = fa;
            e = d = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb))
        {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 2.0 * kBrentPrecision * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0)
            return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb))
        {
            const double s = fb / fa;
            double p;
            double q;
            if (a == c)
            {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            }
            else
            {
                const double qa = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * xm * qa * (qa - r) - (b - a) * (r - 1.0));
                q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0)
                q = -q;
            p = std::fabs(p);
            const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
            const double min2 = std::fabs(e * q);
            if (2.0 * p < (min1 < min2 ? min1 : min2))
            {
                e = d;
                d = p / q;
            }
            else
            {
                d = xm;
                e = d;
            }
        }
        else
        {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol1 ? d : (xm >= 0.0 ? tol1 : -tol1);
        fb = f(b);
    }
    root_finding_detail::ThrowIterationLimit();
}
