#pragma once
// Activities of the mineral kinetics: the molality factor of a node, the
// Debye-Hueckel constants of water at 25 degrees C and the activity
// coefficients of the Debye-Hueckel and Davies models.

// Moles of pure water per kilogram.
constexpr double kWaterMolesPerKilogram = 55.50843506;

// Activity models of "$ACTIVITY_MODEL".
constexpr int kNoActivityModel = 0;
constexpr int kDebyeHueckel = 1;
constexpr int kDavies = 2;
constexpr int kChemAppActivities = 3;

// The factor w that turns a concentration at the node into a molality:
// 55.50843506 / the water concentration of the node when the reaction
// interface holds amounts per volume, else 1.
double MolalityFactor(long node);

// A and B of the Debye-Hueckel equation for water at 25 degrees C.
struct DebyeHueckelConstants
{
    double A;
    double B;
};
DebyeHueckelConstants DebyeHueckelConstantsAt25C();

// gamma of a component of valence z and ion size a at ionic strength I
// (I > 0): Debye-Hueckel 10^-(z^2 A sqrt(I) / (a B sqrt(I) + 1)), Davies
// 10^-((sqrt(I) / (sqrt(I) + 1) - 0.3 I) z^2 A). A neutral component has
// 10^(0.1 I) in both, the water 1.
double DebyeHueckelActivityCoefficient(int z, double a, double I, const DebyeHueckelConstants& dh);
double DaviesActivityCoefficient(int z, double I, const DebyeHueckelConstants& dh);
double NeutralActivityCoefficient(bool is_water, double I);

// gamma of component `component` at the node as the last preparation of the
// mineral kinetics left it (the kinetic settings' per-node coefficients).
double ActivityCoefficient(long node, int component);
// The activity model of the kinetic settings (0 without settings).
int KineticActivityModel();
