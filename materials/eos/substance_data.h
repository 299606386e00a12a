#pragma once
// Substance data of the fluids that name their substance ($FLUID_NAME):
// critical and triple point, gas constants, molar mass, diffusion volume and
// the constants of the cubic equations of state, one row per substance,
// selected by the first letter of the substance name or by the substance
// number (`fluid_id`). NaN marks a value the row does not give.
//
// These are the fluid's own values (methane 190.551 K and 518.3 J/(kg K),
// nitrogen 126.2 K, 314 kg/m3 and 296.8 J/(kg K)); the fundamental equations
// of state reduce with the constants of their publications
// (materials/eos/helmholtz_equation.h).

struct SubstanceData
{
    char letter;
    int fluid_id;  // 0 CO2, 1 water, 2 methane, 3 nitrogen, 4 hydrogen, 5 oxygen
    double critical_density;          // kg/m3
    double critical_temperature;      // K
    double critical_pressure;         // Pa
    double triple_point_temperature;  // K
    double triple_point_pressure;     // Pa
    double specific_gas_constant;     // J/(kg K)
    double acentric_factor;
    double molar_mass;  // g/mol
    double diffusion_volume;
    double critical_compressibility;
    double eos_a, eos_b;
    double volume_translation[3];
    double alpha_coefficients[2];
};

// Universal gas constant of the substance data, J/(mol K).
constexpr double kSubstanceGasConstant = 8.314472;

// The row of a first letter ("C", "W", "M", "N", "H", "O"), or null.
const SubstanceData* SubstanceDataByLetter(char letter);
// The row of a substance number 0 ... 5, or null.
const SubstanceData* SubstanceDataOf(int fluid_id);
