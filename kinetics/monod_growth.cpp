// The Monod growth term of a biodegradation reaction.

#include <cmath>

#include "base/fatal_error.h"
#include "base/run_warnings.h"
#include "chemistry/reaction_interface.h"
#include "kinetics/kinetic_reactions.h"

namespace
{
// Values at or below these count as none.
constexpr double kNoCapacity = 1e-30;

// The growth rate of temperature model 1 at T (K) with the parameters
// (Tmin, Tmax, B, Cc): 0 outside [Tmin, Tmax].
double TemperatureModelRate(const std::vector<double>& p, double T)
{
    const double t_min = p[0];
    const double t_max = p[1];
    if (T < t_min || T > t_max)
        return 0.0;
    const double root = (T - t_min) * p[2];
    return root * root * 0.0002777777777777778 * (1.0 - std::exp((T - t_max) * p[3]));
}

// x^order; the common first order without the power function (the rate
// laws evaluate it at every integrator stage of every node).
double Power(double x, double order)
{
    return order == 1.0 ? x : std::pow(x, order);
}

// The factor of one Monod-type term: (C / (K + C_t))^order for C above 0,
// (C / 1000 / K)^order otherwise.
double MonodFactor(double C, double C_t, double K, double order)
{
    return Power(C > 0.0 ? C / (K + C_t) : C / 1000.0 / K, order);
}
}  // namespace

double CKinReact::BacteriaGrowth(int, const double* c, double total_biomass, int excluded_term,
                                 long node) const
{
    const double X = c[bacteria_number + 1];
    double mu = rate_constant;
    if (temperature_dependent && temperature_model != 0)
    {
        if (temperature_model != 1)
            trx::FatalError(
                " Unknown model for growth dependent on Temperature in "
                "CKinReact::BacteriaGrowth(). ",
                "\n", " Aborting now!", "\n");
        const double T =
            reactint_registry.empty() ? 0.0 : reactint_registry.front()->GetTemperature(node);
        mu = TemperatureModelRate(temperature_parameters, T);
    }
    if (drmc_active)
    {
        const MicrobeData& m = *microbe_registry[static_cast<std::size_t>(microbe_number)];
        const double s = m.ActivitySwitch(m.node_energies[static_cast<std::size_t>(node)]);
        const double activity = m.node_activities[static_cast<std::size_t>(node)];
        switch (drmc_reaction_type_code)
        {
            case 0:
                mu *= s;
                break;
            case 1:
                mu *= 1.0 - s;
                break;
            case 2:
                mu *= activity * s;
                break;
            case 3:
                mu += activity * m.decay_rate;
                break;
            default:
                trx::Warning(
                    " Warning in CKinReact::BacteriaGrowth(): Unknown _drmc_ reaction type!\n");
                break;
        }
    }
    double g = X * mu;
    const double x_max = kinreactdata_registry.front()->max_bacteria_capacity;
    if (total_biomass > kNoCapacity && mu > 0.0 && specific_bacteria_capacity < kNoCapacity)
        g *= x_max / (x_max + total_biomass);
    else if (specific_bacteria_capacity > kNoCapacity)
        g *= specific_bacteria_capacity / (specific_bacteria_capacity + X);

    for (int i = 0; i < monod_term_count; ++i)
    {
        if (i == excluded_term)
            continue;
        const MonodTerm& term = monod_terms[static_cast<std::size_t>(i)];
        const double C = c[term.species_number + 1];
        const double C_t = is_monod_isotope_fractionation && term.isotope_partner_number >= 0
                               ? C + c[term.isotope_partner_number + 1]
                               : C;
        g *= MonodFactor(C, C_t, term.concentration, term.order);
        if (term.threshold_active)
            g *= MonodFactor(C_t, C_t, term.threshold_concentration, term.threshold_order);
    }
    for (int i = 0; i < inhibition_term_count; ++i)
    {
        const MonodTerm& term = inhibition_terms[static_cast<std::size_t>(i)];
        const double C = c[term.species_number + 1];
        if (C > 0.0)
            g *= term.concentration / (term.concentration + C);
    }
    return g;
}
