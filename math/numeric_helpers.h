#pragma once
// Small scalar helpers: real roots of a cubic, extreme values of a root list,
// a sign with tolerance, an integer power, and the flux limiters and the
// artificial-diffusion entry of the flux-corrected transport assembly.

#include <vector>

// Appends the real roots of x^3 + a x^2 + b x + c = 0 to `roots`: three roots
// (a double root appears twice) or one, in the order of the closed formulas.
void CubicRoots(double a, double b, double c, std::vector<double>& roots);

// The largest entry, starting from the smallest positive normal double, so a
// list without a positive entry yields 2.2250738585072014e-308.
double MaxOfVector(std::vector<double> values);

// The smallest entry that is at least 0; the largest double when none is.
double MinNonNegativeOfVector(std::vector<double> values);

// 1 for x > 0, 0 for |x| below DBL_EPSILON (and for NaN), else -1.
int Signum(double x);

// x multiplied n times; 1 for n = 0.
double IntegerPower(double x, unsigned n);

// 0 when a and b have opposite signs, else the one of smaller magnitude
// (b when the magnitudes are equal).
double MinModLimiter(double a, double b);

// 0 when a and b have opposite signs, else max(min(|b|, 2|a|), min(2|b|, |a|)),
// negative unless a > 0.
double SuperbeeLimiter(double a, double b);

// min(0, -a, -b): the artificial-diffusion entry for a pair of off-diagonal
// matrix entries a and b.
double FCTDiffusionCoefficient(double a, double b);
