/*
 * Computes how fast a reactive solid gains or loses density by taking up or releasing gas. The
 * operating conditions come in through the constructor or SetState; the call operator then
 * replaces the density with the value it is handed and runs UpdateRate, which derives conversion
 * and equilibrium values before choosing the rate law. Results travel through the object's fields,
 * so the two rate functions are meaningful only once UpdateRate has filled those fields.
 */
#include "kinetics/reactive_system_kinetics.h"

#include <algorithm>
#include <cmath>

namespace
{
struct SystemConstants
{
    int code;
    double density_low;
    double density_high;
    double enthalpy;
    double entropy;
    double inert_molar_mass;
    double reactive_molar_mass;
};

// Partial pressures of the reacting gas are floored here (bar).
constexpr double kPartialPressureFloor = 0.001;

constexpr SystemConstants kSystems[] = {
    {CReactiveSystemKinetics::kCaOH2, 1656.0, 2200.0, -112000.0, -143.5, 0.028013, 0.018016},
    {CReactiveSystemKinetics::kMn3O4, 4500.0, 4860.0, -137600.0, -114.1, 0.028013, 0.032},
};
}  // namespace

CReactiveSystemKinetics::CReactiveSystemKinetics(double solid_temperature_, double gas_temperature_,
                                                 double pressure_, double gas_mass_fraction_,
                                                 double solid_density_,
                                                 double solid_volume_fraction_, double step_size_,
                                                 int reactive_system_)
    : solid_density(solid_density_),
      solid_volume_fraction(solid_volume_fraction_),
      pressure(pressure_),
      solid_temperature(solid_temperature_),
      gas_temperature(gas_temperature_),
      gas_mass_fraction(gas_mass_fraction_),
      step_size(step_size_),
      reactive_system(reactive_system_),
      state(1, solid_density_)
{
    // With a code that has no table row both densities stay 0, so the density rate becomes 0 times
    // the reaction rate.
    for (const SystemConstants& s : kSystems)
        if (s.code == reactive_system)
        {
            density_low = s.density_low;
            density_high = s.density_high;
            reaction_enthalpy_molar = s.enthalpy;
            reaction_entropy_molar = s.entropy;
            inert_molar_mass = s.inert_molar_mass;
            reactive_molar_mass = s.reactive_molar_mass;
        }
}

// Derived fields keep their previous values until UpdateRate runs. The code must be the
// constructor's, because it selects the rate law while the constants stay.
void CReactiveSystemKinetics::SetState(double solid_temperature_, double gas_temperature_,
                                       double pressure_, double gas_mass_fraction_,
                                       double solid_density_, double solid_volume_fraction_,
                                       double step_size_, int reactive_system_)
{
    solid_temperature = solid_temperature_;
    gas_temperature = gas_temperature_;
    pressure = pressure_;
    gas_mass_fraction = gas_mass_fraction_;
    solid_density = solid_density_;
    solid_volume_fraction = solid_volume_fraction_;
    step_size = step_size_;
    reactive_system = reactive_system_;
    state[0] = solid_density_;
}

void CReactiveSystemKinetics::UpdateRate()
{
    const double c = density_tolerance;
    // Runs from about 0 at the high density to about 1 at the low one. The tolerance keeps the
    // bounds themselves just inside: for CaOH2 at 2200 it gives 0.1 / 544.2, about 0.00018.
    conversion = (solid_density - density_high - c) / (density_low - density_high - 2.0 * c);
    conversion = conversion < 0.5 ? std::max(conversion, conversion_min)
                                  : std::min(conversion, conversion_max);
    remaining_fraction = 1.0 - conversion;
    density_rate = 0.0;

    const double x = gas_mass_fraction;
    const double molar_fraction =
        x * inert_molar_mass / ((1.0 - x) * reactive_molar_mass + x * inert_molar_mass);
    partial_pressure = pressure * molar_fraction;
    // The negated test also catches NaN, and the floor keeps the logarithm below finite when no
    // reacting gas is present.
    if (!(partial_pressure > kPartialPressureFloor))
        partial_pressure = kPartialPressureFloor;

    const double R = gas_constant;
    // Both equilibrium values solve ln p = H / (R T) - S / R, once for T and once for p. CaOH2 at
    // 1 bar gives 112000 / 143.5, about 780 K.
    equilibrium_temperature =
        (reaction_enthalpy_molar / R) / (std::log(partial_pressure) + reaction_entropy_molar / R);
    equilibrium_pressure =
        std::exp(reaction_enthalpy_molar / (R * solid_temperature) - reaction_entropy_molar / R);

    if (reactive_system == kCaOH2)
        reaction_rate = CaOH2Rate();
    else if (reactive_system == kMn3O4)
        reaction_rate = Mn3O4Rate();
    // A positive reaction rate raises the density: 0.001 1/s for CaOH2 gives 0.544 kg/(m3 s).
    density_rate = (density_high - density_low) * reaction_rate;
}

double CReactiveSystemKinetics::CaOH2Rate() const
{
    const double X = conversion;
    const double T = solid_temperature;
    const double R = gas_constant;
    const double ratio = partial_pressure / equilibrium_pressure;
    // The comparisons with the clamp and the bounds are exact: they find a
    // clamped conversion and a density already at its bound.
    if (partial_pressure > equilibrium_pressure)
    {
        // The density needs its own test, since at the bound the conversion is still above its
        // clamp and the law would give a nonzero rate.
        if (remaining_fraction == conversion_max || solid_density == density_high)
            return 0.0;
        // At 1 bar this law holds for a solid below about 730 K; closer to equilibrium the next
        // one applies.
        if (equilibrium_temperature - T >= 50.0)
            return std::pow(-std::log(X), 0.666) * std::pow(ratio - 1.0, 0.83) * 13945.0 *
                   std::exp(-89486.0 / (R * T)) * 3.0 * X;
        return 1.0004e-34 * std::exp(53332.0 / T) * std::pow(partial_pressure, 6.0) * X;
    }
    if (conversion == conversion_max || solid_density == density_low)
        return 0.0;
    // Lies between 0 and 1 here and vanishes at equilibrium; the negative factors below make the
    // density fall.
    const double drive = std::pow(1.0 - ratio, 3.0);
    if (X < 0.2)
        return drive * -1.9425e12 * std::exp(-187880.0 / (R * T)) * (1.0 - X);
    return drive * -8.9588e9 * std::exp(-162620.0 / (R * T)) * 2.0 * std::sqrt(1.0 - X);
}

double CReactiveSystemKinetics::Mn3O4Rate() const
{
    const double T = solid_temperature;
    const double X = conversion;
    // Only uptake is modelled for this system. The test also keeps the base of the last power
    // positive.
    if (!(equilibrium_temperature > T))
        return 0.0;
    if (remaining_fraction == conversion_max || solid_density == density_high)
        return 0.0;
    // A floored pressure stands for almost no gas, yet would still yield a rate.
    if (partial_pressure <= kPartialPressureFloor)
        return 0.0;
    // The reaction order depends on temperature: at 1000 K it is about 3.18, making the exponent
    // of the logarithm about 0.69.
    const double n_A = 282.277 - 0.912 * T + 9.949e-4 * T * T - 3.62e-7 * T * T * T;
    return std::pow(-std::log(X), (n_A - 1.0) / n_A) * 55271.0 *
           std::exp(-95493.0 / (T * gas_constant)) * n_A * X *
           std::pow(1.0 - T / equilibrium_temperature, 0.86);
}

void CReactiveSystemKinetics::operator()(double, const double* y, double* dydt)
{
    // Overwrites the stored density at every evaluation, while state[0] keeps the initial one.
    solid_density = y[0];
    UpdateRate();
    dydt[0] = density_rate;
}
