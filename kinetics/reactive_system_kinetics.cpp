#include "kinetics/reactive_system_kinetics.h"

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
