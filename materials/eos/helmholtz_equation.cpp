/*
 * Evaluates the residual and ideal parts of a reduced Helmholtz energy and derives pressure and
 * heat capacities from them. The property functions turn rho and T into delta and tau, sum the
 * term table of the equation, and combine the derivatives with the gas constant. One template does
 * the summing for both the full set of derivatives and the single one that pressure needs, so the
 * two cannot drift apart. The order of the term table matters, because the position of a term
 * decides its formula.
 */
#include "materials/eos/helmholtz_equation.h"

#include <cmath>

namespace
{
// Sums the residual terms; with kAll false only phi_r_delta.
template <bool kAll>
ResidualDerivatives SumResidualTerms(const FundamentalEquation& eq, double delta, double tau)
{
    // The members start at zero and accumulate over the terms. With kAll false all but delta stay
    // zero, so that result must not be used for heat capacities.
    ResidualDerivatives r;
    // Taking the logarithms once turns each delta^d tau^t into a single exp call. Both arguments
    // must be positive.
    const double ln_delta = std::log(delta);
    const double ln_tau = std::log(tau);
    for (int i = 0; i < eq.total; ++i)
    {
        const ResidualTerm& k = eq.terms[i];
        if (i < eq.last_gaussian)
        {
            // n delta^d tau^t times an exponential factor whose logarithmic
            // derivatives are gd (in delta) and gt (in tau).
            double value = k.n * std::exp(k.d * ln_delta + k.t * ln_tau);
            // Working with derivatives of ln(term) lets the exponential factors simply add to
            // them. The first derivative is then value * fd and the second value * (fd^2 + fdd).
            // For delta^2 this gives 4 / delta^2 - 2 / delta^2, times delta^2, which is 2.
            double fd = k.d / delta;        // d ln(term) / d delta
            double fdd = -k.d / (delta * delta);  // d fd / d delta
            double ft = k.t / tau;
            double ftt = -k.t / (tau * tau);
            if (i >= eq.last_polynomial && i < eq.last_exponential)
            {
                const double dc = std::exp(k.c * ln_delta);
                value *= std::exp(-dc);
                // The derivative of -delta^c is -c delta^c / delta. For c = 2 that takes 2 delta
                // from fd and 2 from fdd. This factor has no tau, so ft and ftt stay as they are.
                fd -= k.c * dc / delta;
                fdd -= k.c * (k.c - 1.0) * dc / (delta * delta);
            }
            else if (i >= eq.last_exponential)
            {
                const double de = delta - k.epsilon;
                const double tg = tau - k.gamma;
                value *= std::exp(-k.alpha * de * de - k.beta * tg * tg);
                // The exponent is a sum of one part in delta and one in tau, so it adds no cross
                // term and the mixed derivative remains value * fd * ft.
                fd -= 2.0 * k.alpha * de;
                fdd -= 2.0 * k.alpha;
                ft -= 2.0 * k.beta * tg;
                ftt -= 2.0 * k.beta;
            }
            r.delta += value * fd;
            if (kAll)
            {
                r.phi += value;
                r.delta_delta += value * (fd * fd + fdd);
                r.tau += value * ft;
                r.tau_tau += value * (ft * ft + ftt);
                r.delta_tau += value * fd * ft;
            }
            continue;
        }
        // Non-analytic term n Delta^b delta psi.
        const double dm1 = delta - 1.0;
        const double tm1 = tau - 1.0;
        const double sq = dm1 * dm1;
        // theta falls by one for each unit of tau, which is where the factors of -2 theta in the
        // tau derivatives below come from.
        const double theta = (1.0 - tau) + k.A * std::pow(sq, 1.0 / (2.0 * k.beta));
        const double Delta = theta * theta + k.B * std::pow(sq, k.a);
        const double psi = std::exp(-k.C * sq - k.D * tm1 * tm1);
        const double psi_d = -2.0 * k.C * dm1 * psi;
        const double Delta_d =
            dm1 * (k.A * theta * (2.0 / k.beta) * std::pow(sq, 1.0 / (2.0 * k.beta) - 1.0) +
                   2.0 * k.B * k.a * std::pow(sq, k.a - 1.0));
        const double Db = std::pow(Delta, k.b);
        const double Db1 = std::pow(Delta, k.b - 1.0);
        // Chain rule on Delta^b. The names below follow the same pattern: the suffix gives the
        // variables of differentiation, d for delta and t for tau.
        const double Db_d = k.b * Db1 * Delta_d;
        r.delta += k.n * (Db * (psi + delta * psi_d) + Db_d * delta * psi);
        // The pressure path leaves here and skips the second derivatives, including the call to
        // NonAnalyticDeltaDelta.
        if (!kAll)
            continue;
        const double Db2 = std::pow(Delta, k.b - 2.0);
        const double Delta_dd = NonAnalyticDeltaDelta(delta, tau, k);
        const double Db_dd = k.b * (Db1 * Delta_dd + (k.b - 1.0) * Db2 * Delta_d * Delta_d);
        const double Db_t = -2.0 * theta * k.b * Db1;
        const double Db_tt = 2.0 * k.b * Db1 + 4.0 * theta * theta * k.b * (k.b - 1.0) * Db2;
        // theta depends on delta as well, so differentiating Db_t gives two parts: one from theta
        // itself and one from Delta^(b - 1).
        const double Db_dt = -k.A * k.b * (2.0 / k.beta) * Db1 * dm1 *
                                 std::pow(sq, 1.0 / (2.0 * k.beta) - 1.0) -
                             2.0 * theta * k.b * (k.b - 1.0) * Db2 * Delta_d;
        const double psi_dd = (2.0 * k.C * sq - 1.0) * 2.0 * k.C * psi;
        const double psi_t = -2.0 * k.D * tm1 * psi;
        const double psi_tt = (2.0 * k.D * tm1 * tm1 - 1.0) * 2.0 * k.D * psi;
        const double psi_dt = 4.0 * k.C * k.D * dm1 * tm1 * psi;
        r.phi += k.n * Db * delta * psi;
        // Product rule for Delta^b times (delta psi), whose second derivative in delta is 2 psi_d
        // + delta psi_dd.
        r.delta_delta += k.n * (Db * (2.0 * psi_d + delta * psi_dd) +
                                2.0 * Db_d * (psi + delta * psi_d) + Db_dd * delta * psi);
        r.tau += k.n * delta * (Db_t * psi + Db * psi_t);
        r.tau_tau += k.n * delta * (Db_tt * psi + 2.0 * Db_t * psi_t + Db * psi_tt);
        r.delta_tau += k.n * (Db * (psi_t + delta * psi_dt) + delta * Db_d * psi_t +
                              Db_t * (psi + delta * psi_d) + Db_dt * delta * psi);
    }
    return r;
}
}  // namespace

ResidualDerivatives ResidualFreeEnergy(const FundamentalEquation& eq, double delta, double tau)
{
    return SumResidualTerms<true>(eq, delta, tau);
}

double ResidualFreeEnergyDelta(const FundamentalEquation& eq, double delta, double tau)
{
    return SumResidualTerms<false>(eq, delta, tau).delta;
}

// The ln(delta) part of the ideal energy has no tau in it and so drops out of this derivative.
double IdealFreeEnergyTauTau(const FundamentalEquation& eq, double tau)
{
    double sum = 0.0;
    for (int i = 0; i < eq.ideal_count; ++i)
    {
        const IdealTerm& k = eq.ideal[i];
        switch (k.kind)
        {
        case IdealTermKind::kLogTau:
            sum -= k.a / (tau * tau);
            break;
        case IdealTermKind::kPower:
            sum += k.a * k.theta * (k.theta - 1.0) * std::pow(tau, k.theta - 2.0);
            break;
        case IdealTermKind::kPlanckEinstein:
        {
            const double e = std::exp(-k.theta * tau);
            // Second derivative of a ln(1 - exp(-theta tau)). The product theta tau must not be
            // zero, or the denominator vanishes.
            sum -= k.a * k.theta * k.theta * e / ((1.0 - e) * (1.0 - e));
            break;
        }
        // Terms constant or linear in tau vanish on differentiating twice. They are listed so that
        // the switch names every kind.
        case IdealTermKind::kConstant:
        case IdealTermKind::kTau:
            break;
        }
    }
    return sum;
}

double NonAnalyticDeltaDelta(double delta, double tau, const ResidualTerm& k)
{
    const double dm1 = delta - 1.0;
    const double sq = dm1 * dm1;
    const double e = 1.0 / (2.0 * k.beta);
    const double theta = (1.0 - tau) + k.A * std::pow(sq, e);
    const double Delta_d =
        dm1 * (k.A * theta * (2.0 / k.beta) * std::pow(sq, e - 1.0) +
               2.0 * k.B * k.a * std::pow(sq, k.a - 1.0));
    const double se1 = std::pow(sq, e - 1.0);
    // Delta_d is dm1 times a bracket. Dividing by dm1 recovers the bracket, and the sq part is dm1
    // times the derivative of that bracket, in which each piece carries another dm1.
    return Delta_d / dm1 +
           sq * (4.0 * k.B * k.a * (k.a - 1.0) * std::pow(sq, k.a - 2.0) +
                 2.0 * k.A * k.A * (1.0 / (k.beta * k.beta)) * se1 * se1 +
                 k.A * theta * (4.0 / k.beta) * (e - 1.0) * std::pow(sq, e - 2.0));
}

// When the residual part tends to zero, this reduces to the ideal-gas law rho R T.
double EquationPressure(const FundamentalEquation& eq, double rho, double T)
{
    const double delta = rho / eq.reducing_density;
    const double tau = eq.reducing_temperature / T;
    return rho * eq.gas_constant * T * (1.0 + delta * ResidualFreeEnergyDelta(eq, delta, tau));
}

double EquationIsochoricHeatCapacity(const FundamentalEquation& eq, double rho, double T)
{
    const double delta = rho / eq.reducing_density;
    const double tau = eq.reducing_temperature / T;
    const ResidualDerivatives r = ResidualFreeEnergy(eq, delta, tau);
    return -eq.gas_constant * tau * tau * (IdealFreeEnergyTauTau(eq, tau) + r.tau_tau);
}

double EquationIsobaricHeatCapacity(const FundamentalEquation& eq, double rho, double T)
{
    const double delta = rho / eq.reducing_density;
    const double tau = eq.reducing_temperature / T;
    const ResidualDerivatives r = ResidualFreeEnergy(eq, delta, tau);
    // Computed here from the derivatives already at hand; calling EquationIsochoricHeatCapacity
    // would sum all the terms a second time.
    const double cv = -eq.gas_constant * tau * tau * (IdealFreeEnergyTauTau(eq, tau) + r.tau_tau);
    const double num = 1.0 + delta * r.delta - delta * tau * r.delta_tau;
    // The denominator is dp/drho at constant T divided by R T. It tends to zero at the critical
    // point, where cp grows without bound. With no residual part the fraction is 1 and cp = cv +
    // R.
    return cv + eq.gas_constant * num * num /
                    (1.0 + 2.0 * delta * r.delta + delta * delta * r.delta_delta);
}
