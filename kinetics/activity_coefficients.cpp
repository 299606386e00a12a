/*
 * Computes activity coefficients and the molality factor from formulas, and reads the per-node
 * coefficients and the model number from the first registered kinetic settings.
 */
#include "kinetics/activity_coefficients.h"

#include <cmath>

#include "chemistry/reaction_interface.h"
#include "kinetics/kinetic_reactions.h"

double MolalityFactor(long node)
{
    if (reactint_registry.empty() || !reactint_registry.front()->mol_per_volume)
        return 1.0;
    // A water concentration of 27.75421753, half the constant, gives the factor 2.
    return kWaterMolesPerKilogram /
           reactint_registry.front()->water_concentration[static_cast<std::size_t>(node)];
}

DebyeHueckelConstants DebyeHueckelConstantsAt25C()
{
    constexpr double T = 298.15;
    const double rho_w = 0.011445 * std::exp(-14.972) + 0.9970751176664442;
    const double eT = (2913.157750205 - 466.9151 * std::log(T) - 174.41177259768574) * T;
    return {1824830.0 * std::sqrt(rho_w) * std::pow(eT, -1.5),
            50.2916 * std::sqrt(rho_w) * std::pow(eT, -0.5)};
}

double DebyeHueckelActivityCoefficient(int z, double a, double I, const DebyeHueckelConstants& dh)
{
    const double s = std::sqrt(I);
    // z enters twice, so ions of opposite charge get the same value; at I = 0 the exponent is 0
    // and the result 1.
    return std::pow(10.0, -(z * dh.A * z * s / (a * dh.B * s + 1.0)));
}

double DaviesActivityCoefficient(int z, double I, const DebyeHueckelConstants& dh)
{
    const double s = std::sqrt(I);
    return std::pow(10.0, -((s / (s + 1.0) - 0.3 * I) * z * dh.A * z));
}

double NeutralActivityCoefficient(bool is_water, double I)
{
    return is_water ? 1.0 : std::pow(10.0, 0.1 * I);
}

double ActivityCoefficient(long node, int component)
{
    // Unlike KineticActivityModel this needs registered settings, and node and component must be
    // valid indices.
    return kinreactdata_registry.front()->node_activity_coefficients[static_cast<std::size_t>(
        node)][static_cast<std::size_t>(component)];
}

int KineticActivityModel()
{
    return kinreactdata_registry.empty() ? 0 : kinreactdata_registry.front()->activity_model;
}
