// The energy terms and activity states of the microbes of the _drmc_ model,
// updated once per kinetic step.

#include <algorithm>
#include <cmath>

#include "chemistry/reaction_interface.h"
#include "kinetics/kinetic_reactions.h"
#include "kinetics/rate_laws.h"

namespace
{
constexpr double kGasConstant = 8.314472;  // J/(mol K)
// The temperature without a reaction interface (K).
constexpr double kDefaultTemperature = 298.25;
// Concentrations not above 0 enter the logarithm as this.
constexpr double kSmallestConcentration = 1e-10;

// (C / (K + C_t)) for C above 0, C / 1000 / K otherwise, to the power of
// the order truncated to an integer.
double EnergyFactor(double C, double C_t, double K, double order)
{
    const double base = C > 0.0 ? C / (K + C_t) : C / 1000.0 / K;
    return std::pow(base, static_cast<double>(static_cast<int>(order)));
}
}  // namespace

double MicrobeData::EnergyTerm(long node) const
{
    const CKinReact& r = *kinreact_registry[static_cast<std::size_t>(monod_reaction_number)];
    const double T = reactint_registry.empty() ? kDefaultTemperature
                                               : reactint_registry.front()->GetTemperature(node);
    // Over the equation's partners, as far as $PRODUCTIONSTOCH gives terms
    // (configuration warns when the two differ).
    const std::size_t partners =
        std::min(static_cast<std::size_t>(std::max(r.number_reactionpartner, 0)),
                 r.production_stoich_terms.size());
    double L = 0.0;
    for (std::size_t i = 0; i < partners; ++i)
    {
        const MonodTerm& term = r.production_stoich_terms[i];
        double C = KineticNodeConcentration(term.species_number, node);
        if (!(C > 0.0))
            C = kSmallestConcentration;
        L += term.concentration * std::log(C * 0.001);
    }
    const double dG = T * kGasConstant * L + r.standard_gibbs_energy;

    double P = 1.0;
    for (int i = 0; i < r.monod_term_count; ++i)
    {
        const MonodTerm& term = r.monod_terms[static_cast<std::size_t>(i)];
        const double C = KineticNodeConcentration(term.species_number, node);
        const double C_t = r.is_monod_isotope_fractionation && term.isotope_partner_number >= 0
                               ? C + KineticNodeConcentration(term.isotope_partner_number, node)
                               : C;
        P *= EnergyFactor(C, C_t, term.concentration, term.order);
        if (term.threshold_active)
            P *= EnergyFactor(C_t, C_t, term.threshold_concentration, term.threshold_order);
    }
    for (int i = 0; i < r.inhibition_term_count; ++i)
    {
        const MonodTerm& term = r.inhibition_terms[static_cast<std::size_t>(i)];
        const double C = KineticNodeConcentration(term.species_number, node);
        if (C > 0.0)
            P *= term.concentration / (term.concentration + C);
    }
    return -(r.rate_constant * P * dG);
}

double MicrobeData::ActivitySwitch(double energy) const
{
    const double s =
        1.0 / (std::exp((threshold_energy - energy) / (steepness * threshold_energy)) + 1.0);
    return std::min(s, 1.0);
}

void CKinReactData::UpdateMicrobeActivity(double dt)
{
    for (MicrobeData* m : microbe_registry)
    {
        for (std::size_t j = 0; j < m->node_energies.size() && j < m->node_activities.size(); ++j)
        {
            const double E = m->EnergyTerm(static_cast<long>(j));
            m->node_energies[j] = E;
            const double s = m->ActivitySwitch(E);
            const double rate = m->activity_growth_coefficient * s * (1.0 - s) -
                                (1.0 - s) * m->activity_decay_coefficient;
            m->node_activities[j] =
                std::min(1.0, m->node_activities[j] * std::exp(rate * m->last_step_size));
        }
        m->last_step_size = dt;
    }
}
