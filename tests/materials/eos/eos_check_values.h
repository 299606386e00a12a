#pragma once
// Helpers of the equation-of-state tests. Published check values as they
// are printed: a value and half a unit of its last printed digit, read from
// the printed text ("1.1084" holds to 5e-5), so that a test compares to
// exactly the digits of the table. The speed of sound of a fundamental
// equation, which the tables list beside p, cv and cp.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "materials/eos/helmholtz_equation.h"

namespace trx::test
{
struct PrintedValue
{
    double value;
    double half_unit;
};

inline PrintedValue Printed(const char* text)
{
    const char* point = std::strchr(text, '.');
    const char* end = text + std::strlen(text);
    const char* exponent = std::strpbrk(text, "eE");
    const char* digits_end = exponent ? exponent : end;
    const int decimals = point ? static_cast<int>(digits_end - point - 1) : 0;
    const int power = exponent ? std::atoi(exponent + 1) : 0;
    return {std::strtod(text, nullptr), 0.5 * std::pow(10.0, power - decimals)};
}

// `computed` equals the printed value to its last digit, allowing in
// addition `allowance` (the effect of rounded table arguments) and a
// relative slack `relative` for how the table itself was computed.
inline ::testing::AssertionResult EqualsPrinted(double computed, const char* text,
                                                double allowance = 0.0,
                                                double relative = 0.0)
{
    const PrintedValue p = Printed(text);
    const double limit = p.half_unit + allowance + relative * std::fabs(p.value);
    if (std::fabs(computed - p.value) <= limit)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << computed << " is not " << text << " (off by "
                                         << std::fabs(computed - p.value) << ", limit " << limit
                                         << ")";
}

// Speed of sound, m/s, from the derivatives of phi at (rho, T).
inline double SpeedOfSound(const FundamentalEquation& eq, double rho, double T)
{
    const double delta = rho / eq.reducing_density;
    const double tau = eq.reducing_temperature / T;
    const ResidualDerivatives r = ResidualFreeEnergy(eq, delta, tau);
    const double a = 1.0 + delta * r.delta - delta * tau * r.delta_tau;
    const double w2 = eq.gas_constant * T *
                      (1.0 + 2.0 * delta * r.delta + delta * delta * r.delta_delta -
                       a * a / (tau * tau * (IdealFreeEnergyTauTau(eq, tau) + r.tau_tau)));
    return std::sqrt(w2);
}
}  // namespace trx::test
