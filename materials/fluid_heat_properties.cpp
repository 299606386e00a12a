// Heat capacity (with the apparent capacity of a phase change and the
// enthalpy it integrates), heat conductivity, density derivatives, phase and
// multi-component diffusion of a fluid, the heat capacity of the fluids in an
// element's pores, and the saturated vapour density.

#include <cmath>
#include <cstdio>

#include "base/fatal_error.h"
#include "control/time_curves.h"
#include "materials/eos/if97_region1.h"
#include "materials/fluid_properties.h"
#include "materials/material_process_access.h"

namespace
{
// The last phase-diffusion coefficient computed, by any fluid.
double last_phase_diffusion = 0.0;

constexpr const char* kNoValidHeatCapacityModel =
    "Error in CFluidProperties::SpecificHeatCapacity: no valid model\n";
constexpr const char* kNoValidHeatConductivityModel =
    "Error in CFluidProperties::HeatConductivity: no valid model\n";
constexpr const char* kNoValidCompressibilityModel =
    "Error in CFluidProperties::DensityDerivative: no valid model\n";
constexpr const char* kNoValidPhaseDiffusionModel =
    "Error in CFluidProperties::PhaseDiffusion: no valid model\n";

// The models of the function that need the equations of state of the pure
// substances (not available here) report this and return the documented
// fallback.
// A model without a formula for this property: the run ends (the value would
// be one the model never gave).
[[noreturn]] void ReportModel(const char* message)
{
    trx::FatalError(message);
}

bool IsMixtureEos(const std::string& eos_name)
{
    return eos_name == "VTPR" || eos_name == "PR" || eos_name == "IDEAL";
}

// The variables of a property: the given array copied into the fluid's
// primary_variable (its first three entries), or the fetched values.
double* CopyOrFetch(CFluidProperties& fluid, double* variables,
                    const std::vector<std::string>& names)
{
    if (variables)
    {
        for (int k = 0; k < 3; ++k)
            fluid.primary_variable[k] = variables[k];
        return variables;
    }
    fluid.FetchPrimaryVariables(names);
    return fluid.primary_variable;
}

// Sum over the components (primary positions 2 ... count + 1) of the mass
// fraction times the per-component constant.
double MassWeightedSum(const double* variables, const double* constants, int count)
{
    double sum = 0.0;
    for (int i = 2; i <= count + 1; ++i)
        sum += variables[i] * constants[i - 2];
    return sum;
}

// Trapezoid rule of curve `curve` from a to b in n equal steps.
double IntegrateCurve(int curve, double a, double b, int n)
{
    const double h = (b - a) / n;
    int valid;
    double sum = 0.0;
    double left = GetCurveValue(curve, 0, a, valid);
    for (int k = 1; k <= n; ++k)
    {
        const double right = GetCurveValue(curve, 0, a + k * h, valid);
        sum += 0.5 * h * (left + right);
        left = right;
    }
    return sum;
}
}  // namespace

// ---------------------------------------------------------------------------

double CFluidProperties::SpecificHeatCapacity(double* variables)
{
    const bool given = variables != nullptr;
    double* v = CopyOrFetch(*this, variables, heat_capacity_variables);
    int valid;
    switch (heat_capacity_model)
    {
    case 0:
        specific_heat_capacity = GetCurveValue(0, 0, v[1], valid);
        break;
    case 2:
        specific_heat_capacity = IF97LiquidHeatCapacity(v[0], v[1]);
        break;
    case 5:
        specific_heat_capacity = GetCurveValue(heat_capacity_curve, 0, curve_temperature, valid);
        break;
    case 15:
        if (given && eos_name == "CONSTANT")
            specific_heat_capacity =
                MassWeightedSum(v, component_heat_capacity, component_count);
        else
            ReportModel(kNoValidHeatCapacityModel);
        break;
    case 9:
    case 11:
    case 12:
        ReportModel(kNoValidHeatCapacityModel);
        break;
    default:
        break;
    }
    return specific_heat_capacity;
}

double CFluidProperties::SpecificHeatCapacityPhaseChange()
{
    if (heat_capacity_model != 3 && heat_capacity_model != 4)
        return 0.0;
    FetchPrimaryVariables(heat_capacity_variables);
    const double x0 = primary_variable[0];
    const double Tn = primary_variable_t1[1];
    const double To = primary_variable_t0[1];
    const bool outside = Tn <= T_latent_1 || Tn >= T_latent_2;
    if (!outside)
    {
        const int model = heat_capacity_model;
        heat_capacity_model = 5;
        const double H1 = Enthalpy(Tn);
        const double H0 = Enthalpy(To);
        heat_capacity_model = model;
        const double Tdivisor = std::fabs(Tn - To) < 1e-8 ? Tn + 1e-8 : Tn;
        return (H1 - H0) / (Tdivisor - To);
    }
    if (heat_capacity_model == 3)
    {
        int valid;
        return GetCurveValue(heat_capacity_curve, 0, curve_temperature, valid);
    }
    const double theta = curve_temperature;
    double state[kFluidVariableSlots];
    for (int k = 0; k < kFluidVariableSlots; ++k)
        state[k] = primary_variable[k];
    const double rho = Density(state);
    const double E = std::exp(x0 / (rho * 461.5 * theta));
    return ((theta - T_latent_1) * specific_heat_capacity + latent_heat) *
           ((4.9759 / (theta * theta)) * std::exp(19.81 - 4975.9 / theta) * E -
            E * x0 / (461.5 * theta * theta)) /
           rho;
}

double CFluidProperties::Enthalpy(double temperature)
{
    FetchPrimaryVariables(enthalpy_variables);
    double H = 0.0;
    if (heat_capacity_model == 5)
        H = IntegrateCurve(heat_capacity_curve, 0.0, T_latent_1, 100) +
            IntegrateCurve(heat_capacity_curve, T_latent_1, temperature, 500);
    curve_temperature = temperature;
    return H;
}

double CFluidProperties::HeatConductivity(double* variables)
{
    const bool given = variables != nullptr;
    double* v = CopyOrFetch(*this, variables, heat_conductivity_variables);
    switch (heat_conductivity_model)
    {
    case 0:
    {
        int valid;
        heat_conductivity = GetCurveValue(0, 0, v[0], valid);
        break;
    }
    case 15:
        if (given && eos_name == "CONSTANT")
            heat_conductivity =
                MassWeightedSum(v, component_heat_conductivity, component_count);
        else
            ReportModel(kNoValidHeatConductivityModel);
        break;
    case 2:
    case 3:
    case 9:
    case 11:
        ReportModel(kNoValidHeatConductivityModel);
        break;
    default:
        break;
    }
    return heat_conductivity;
}

double CFluidProperties::WaterHeatConductivity(double /*p*/, double /*T*/, double /*x*/)
{
    // The coefficient tables of the water conductivity formulation are not
    // part of this build; the model reports itself as unavailable.
    ReportModel(kNoValidHeatConductivityModel);
    return heat_conductivity;
}

double CFluidProperties::DensityDerivativePressure(double* variables)
{
    const double p = variables[0];
    if (p < 0.0)
        return 0.0;
    switch (compressibility_model_pressure)
    {
    case 0:
    case 2:
        return 0.0;
    case 1:
        return drho_dp_value;
    case 3:
    {
        const double h = drho_dp_value;
        double above[3] = {p + 0.5 * h, variables[1], variables[2]};
        double below[3] = {p - 0.5 * h, variables[1], variables[2]};
        const double rho_above = Density(above);
        return (rho_above - Density(below)) / h;
    }
    case 7:
        return 1.0 / p;
    case 15:
        if (eos_name == "CONSTANT")
            return MassWeightedSum(variables, component_drho_dp, component_count);
        ReportModel(kNoValidCompressibilityModel);
        return 0.0;
    default:
        return drho_dp;
    }
}

double CFluidProperties::DensityDerivativeTemperature(double* variables)
{
    const double p = variables[0];
    const double T = variables[1];
    if (p < 0.0 && !drho_dT_unsaturated)
        return 0.0;
    switch (compressibility_model_temperature)
    {
    case 1:
        return drho_dT_value;
    case 3:
    {
        const double h = drho_dT_value;
        double above[3] = {p, T + 0.5 * h, variables[2]};
        double below[3] = {p, T - 0.5 * h, variables[2]};
        const double rho_above = Density(above);
        return (rho_above - Density(below)) / h;
    }
    case 7:
        return 1.0 / T;
    case 15:
        if (eos_name == "CONSTANT")
            return MassWeightedSum(variables, component_drho_dT, component_count);
        ReportModel(kNoValidCompressibilityModel);
        return 0.0;
    default:
        return 0.0;
    }
}

double CFluidProperties::DensityDerivativeConcentration(int i, double* variables)
{
    switch (compressibility_model_concentration)
    {
    case 1:
        return drho_dC_value;
    case 15:
    {
        const double rho = Density(variables);
        const double rho_i = eos_name == "CONSTANT" ? component_density[i - 2]
                                                    : CubicEOSDensity(i, variables);
        return -rho / rho_i;
    }
    default:
        return 0.0;
    }
}

double CFluidProperties::PhaseDiffusion(double* variables)
{
    const bool given = variables != nullptr;
    double* v = CopyOrFetch(*this, variables, diffusion_variables);
    switch (diffusion_model)
    {
    case 1:
        last_phase_diffusion = diffusion;
        break;
    case 2:
    {
        // The fetched list holds TEMPERATURE1 alone, so the fetched
        // temperature is its first value.
        const double T = given ? v[1] : v[0];
        last_phase_diffusion = std::pow(10.0, diffusion_a + diffusion_b / T) / 10000.0;
        break;
    }
    default:
        ReportModel(kNoValidPhaseDiffusionModel);
        break;
    }
    return last_phase_diffusion;
}

double CFluidProperties::MCFDiffusionCoefficient(int i, double* variables)
{
    if (diffusion_model == 1)
        return mcf_diffusion;
    if (diffusion_model != 15)
        return 0.0;
    if (eos_name == "CONSTANT")
        return component_diffusion[i - 2];
    if (!IsMixtureEos(eos_name))
        return 0.0;
    const CQVProcess* mcf =
        material_access::Model().ProcessOfType(ProcessType::MULTI_COMPONENTIAL_FLOW);
    if (!mcf)
        return 0.0;
    const double p = variables[0];
    const double T = variables[1];
    double S1 = 0.0;
    double S2 = 0.0;
    for (int k = 2; k <= component_count + 1; ++k)
    {
        LoadEOSParameters(material_access::Model().PrimaryVariableName(mcf, k));
        S1 += 1.0 / molar_mass;
        S2 += std::cbrt(diffusion_volume);
    }
    LoadEOSParameters(material_access::Model().PrimaryVariableName(mcf, i));
    const double M = 1.0 / (S1 - 1.0 / molar_mass);
    const double d = S2 - std::cbrt(diffusion_volume);
    return 0.0143 * std::pow(T, 1.75) / (std::sqrt(2.0 * M) * p * d * d);
}

// ---------------------------------------------------------------------------

double MFPCalcFluidsHeatCapacity(const PoreFluidsPoint& point)
{
    if (point.process_type_code == 1212)
    {
        if (fluid_registry.size() < 2)
            return 0.0;
        CFluidProperties& first = *fluid_registry[0];
        CFluidProperties& second = *fluid_registry[1];
        const double pc = point.pressure;
        const double S = material_access::SaturationAtCapillaryPressure(point.medium, pc);
        const double T = point.temperature + 273.15;
        const double rho_l = point.liquid->Density();
        const double rho_v = std::exp(-18.016 * pc / (rho_l * 8314.41 * T)) *
                             SaturatedVapourDensity(T);
        const double pa = point.gas_pressure - rho_v * 8314.41 * T / 18.016;
        double gas_state[3] = {pa, T, 0.0};
        const double rho_g = second.Density(gas_state) + rho_v;
        const double rho_first = first.Density();
        const double c_first = first.SpecificHeatCapacity();
        return rho_first * S * c_first + second.SpecificHeatCapacity() * (1.0 - S) * rho_g;
    }
    CFluidProperties& liquid = *point.liquid;
    const double rho = liquid.Density();
    const double r = rho * liquid.SpecificHeatCapacity();
    const double pc = point.pressure;
    if (point.process_type_code == 1 || !(pc < 0.0))
        return r;
    const double S = material_access::SaturationAtCapillaryPressure(point.medium, -pc);
    double result = S * r;
    if (point.gas)
    {
        const double rho_g = point.gas->Density();
        result += (1.0 - S) * rho_g * point.gas->SpecificHeatCapacity();
    }
    return result + (1.0 - S) * liquid.SpecificHeatCapacityPhaseChange();
}

double IF97LiquidHeatCapacity(double p, double T)
{
    const double pi = p / kIF97Region1Pressure;
    const double tau = kIF97Region1Temperature / T;
    return -kIF97GasConstant * tau * tau * IF97Region1Gamma(pi, tau).gamma_tautau;
}

double SaturatedVapourDensity(double T)
{
    return 0.001 * std::exp(19.81 - 4975.9 / T);
}

double SaturatedVapourDensityDerivative(double T)
{
    return 4.9759 / (T * T) * std::exp(19.81 - 4975.9 / T);
}
