// The rate of a "Mineralkinetics" reaction: the saturation state of the
// solution, the mechanism terms with their Arrhenius factors and the rate
// with its limit over a step.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "chemistry/reaction_interface.h"
#include "kinetics/activity_coefficients.h"
#include "kinetics/kinetic_reactions.h"
#include "kinetics/rate_laws.h"

namespace
{
constexpr double kReferenceTemperature = 298.15;
constexpr double kInverseReferenceTemperature = 0.0033540164346805303;  // 1 / 298.15 K
constexpr double kGasConstant = 8.314472;                               // J/(mol K)
// A mineral at or below this concentration has nothing left to dissolve.
constexpr double kNoMineralLeft = 1.1e-7;

// The node's entry of a per-node list, or its one value when `single`; an
// empty list (the keyword not given) ends the run naming it.
double NodeOrSingleValue(const std::vector<double>& values, bool single, long node,
                         const std::string& reaction, const char* keyword)
{
    if (values.empty())
        trx::FatalError("Error in ", model_base_name, ".krc: the Mineralkinetics reaction ",
                        reaction, " has no ", keyword, "\n");
    return single || values.size() == 1 ? values[0] : values[static_cast<std::size_t>(node)];
}

// A concentration as it enters products and powers: 1e-20 for a negative one.
double Positive(double c)
{
    return c < 0.0 ? 1e-20 : c;
}
}  // namespace

double CKinReact::EquilibriumConstantAt(long node) const
{
    return NodeOrSingleValue(equilibrium_constants, equilibrium_constant_uniform, node, name,
                             "$EQUILIBRIUM_CONSTANT");
}

double CKinReact::SurfaceAreaAt(long node) const
{
    return NodeOrSingleValue(reactive_surface_areas, surface_area_constant, node, name,
                             "$REACTIVE_SURFACE_AREA");
}

double MechanismTerm::Evaluate(const double* c, long node) const
{
    const double T = reactint_registry.empty() ? kReferenceTemperature
                                               : reactint_registry.front()->GetTemperature(node);
    double v = rate_constant * std::exp((1.0 / T - kInverseReferenceTemperature) *
                                        (activation_energy / -kGasConstant));
    const bool activities = KineticActivityModel() > kNoActivityModel;
    const double w = MolalityFactor(node);
    for (std::size_t j = 0; j < species_numbers.size() && j < exponents.size(); ++j)
    {
        const int s = species_numbers[j];
        const double C = Positive(c[s + 1]);
        const double gamma = activities ? ActivityCoefficient(node, s) : 1.0;
        const double a = j < species_names.size() && species_names[j] == "pH"
                             ? std::pow(10.0, -(w * C) * gamma)
                             : gamma * C * w;
        v *= std::pow(a, exponents[j]);
    }
    return v;
}

double CKinReact::GetSaturationState(const double* c, long node) const
{
    if (mineral_partner_numbers.empty())
        return 0.0;
    const double Km = EquilibriumConstantAt(node);
    const bool activities = KineticActivityModel() > kNoActivityModel;
    const double w = MolalityFactor(node);
    double P = 1.0;
    for (const int p : mineral_partner_numbers)
    {
        if (p == mineral_component_number)
            continue;
        const double nu = ProductionStoch[static_cast<std::size_t>(p)];
        const double gamma = activities ? ActivityCoefficient(node, p) : 1.0;
        if (p == water_component_number)
            P *= std::pow(gamma, -nu);
        else
            P *= std::pow(gamma * Positive(c[p + 1]) * w, -nu);
    }
    return P / Km;
}

double CKinReact::MineralRateCoefficient(const double* c, long node, double d) const
{
    const bool base_term_only = d < 0.0 && precipitation_by_baseterm_only;
    double k = 0.0;
    for (const MechanismTerm& term : mechanism_terms)
        if (!base_term_only || term.species_count == 0)
            k += term.Evaluate(c, node);
    return k;
}

double CKinReact::MineralKineticsRate(const double* c, long node, double dt, double omega) const
{
    const int m = mineral_component_number;
    const double A = SurfaceAreaAt(node);
    const double Q = std::pow(omega, theta);
    if (Q < 1.0 && c[m + 1] <= kNoMineralLeft)
        return 0.0;
    const double d = 1.0 - Q;
    if (std::abs(d) < omega_threshold)
        return 0.0;
    // The reference volumes the node step holds for the node.
    KineticNodeValues& volumes = KineticValuesAt(*kinreactdata_registry.front(), node);
    const double V_m = ReferenceVolume(volumes, m);
    // A mineral without volume (no solid fraction, an unknown phase) has no
    // rate: dividing by it gives no number.
    if (!(V_m > 0.0))
        return 0.0;
    const double t = std::pow(std::abs(d), eta);
    const double k = -MineralRateCoefficient(c, node, d);
    double f = d > 0.0 ? A * k : precipitation_factor * -1.0 * k * A;
    f /= V_m;
    if (benchmark_mode)
        f = -A * k;
    double R = d <= -1.0 ? std::pow(t, 1.0 / precipitation_exponent) * f : t * f;

    if (scale_dcdt && R != 0.0)
    {
        const int n = static_cast<int>(ProductionStoch.size());
        for (int i = 0; i < n; ++i)
        {
            const double nu = ProductionStoch[static_cast<std::size_t>(i)];
            const bool consumed = R < 0.0 ? (nu > 0.0 || i == m) : nu < 0.0;
            if (!consumed)
                continue;
            const double e = std::max(c[i + 1], 0.0);
            if (R < 0.0 && i == m)
            {
                R = std::max(R, -(e / dt));
                continue;
            }
            const double V_i = ReferenceVolume(volumes, i);
            if (!(V_i > 0.0))
                continue;  // reported by GetReferenceVolume; no bound from it
            const double bound = -(e / dt * V_i / V_m / nu);
            R = R < 0.0 ? std::max(R, bound) : std::min(R, bound);
        }
    }
    return std::abs(R) < 1e-30 ? 0.0 : R;
}
