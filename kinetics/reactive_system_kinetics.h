#pragma once
// CReactiveSystemKinetics: the reaction-rate model of the reactive solid of a
// TNEQ process (CaOH2 with water vapour, Mn3O4 with oxygen, both in
// nitrogen). One object per TNEQ process, made when the process is
// configured (CQVProcess::ConfigTNEQ) and deleted with it; the solid-density
// stepper of the process integrates its rate at every Gauss point.
//
// Per Gauss point the element stores the state (SetState), the stepper
// calls the system function, which sets the density and runs UpdateRate:
// conversion, partial pressure of the reacting gas, equilibrium temperature
// and pressure, the conversion rate of the system and the density rate.
// Inputs are not validated: a temperature of 0 gives non-finite rates,
// which the caller receives.

#include <vector>

class CReactiveSystemKinetics
{
public:
    // Reactive-system codes with constants (SolidReactiveSystem of the solid).
    static constexpr int kCaOH2 = 3;
    static constexpr int kMn3O4 = 4;

    // Stores the arguments (temperatures in K, pressure in bar, mass fraction
    // of the reacting gas, solid density in kg/m3, 1 - porosity, step size in
    // s, reactive-system code), sets the gas constant, the first equilibrium
    // pressure (1 bar), the constants of the system (none for another code),
    // the conversion bounds and the density tolerance, and a one-entry state
    // holding the solid density.
    CReactiveSystemKinetics(double solid_temperature, double gas_temperature, double pressure,
                            double gas_mass_fraction, double solid_density,
                            double solid_volume_fraction, double step_size, int reactive_system);

    double gas_constant = 8.31451;  // J/(mol K)
    double solid_density = 0.0;     // kg/m3, the state of the density equation
    double solid_volume_fraction = 0.0;
    double pressure = 0.0;                 // bar
    double partial_pressure = 0.0;         // bar
    double equilibrium_pressure = 1.0;     // bar
    double equilibrium_temperature = 0.0;  // K
    double solid_temperature = 0.0;        // K
    double gas_temperature = 0.0;          // K
    double reaction_rate = 0.0;            // 1/s
    double density_rate = 0.0;             // kg/(m3 s)
    double gas_mass_fraction = 0.0;        // kg/kg
    double conversion = 0.0;
    double remaining_fraction = 0.0;
    double step_size = 0.0;  // s
    // Densities of the two solid forms (kg/m3), molar reaction enthalpy
    // (J/mol) and entropy (J/(mol K)), molar masses of the inert and the
    // reacting gas (kg/mol).
    double density_low = 0.0;
    double density_high = 0.0;
    double reaction_enthalpy_molar = 0.0;
    double reaction_entropy_molar = 0.0;
    double inert_molar_mass = 0.0;
    double reactive_molar_mass = 0.0;
    int reactive_system = 0;
    double conversion_min = 0.0001;
    double conversion_max = 0.9999;
    double density_tolerance = 0.1;  // kg/m3
    // One entry: the initial state of the density equation.
    std::vector<double> state;

    // Stores the constructor's arguments again (the system constants stay),
    // before each integration.
    void SetState(double solid_temperature, double gas_temperature, double pressure,
                  double gas_mass_fraction, double solid_density, double solid_volume_fraction,
                  double step_size, int reactive_system);
    // X, p_V, T_eq, p_eq, q and the density rate from the stored state; a
    // system without kinetics keeps its last rate.
    void UpdateRate();
    // Conversion rates (1/s) of the CaOH2 and the Mn3O4 system.
    double CaOH2Rate() const;
    double Mn3O4Rate() const;
    // The system function of the density equation: rho = y[0], then
    // dydt[0] = d rho / dt (t is not used).
    void operator()(double t, const double* y, double* dydt);
};
