// Heat capacity (with the apparent capacity of a phase change and the
// enthalpy it integrates), heat conductivity, density derivatives, phase and
// multi-component diffusion of a fluid, the heat capacity of the fluids in an
// element's pores, and the saturated vapour density.

#include <cmath>
#include <cstdio>

#include "base/fatal_error.h"
#include "control/time_curves.h"
#include "materials/eos/if97_region1.h"
#include "materials/eos/pure_fluid_eos.h"
#include "materials/eos/pure_fluid_transport.h"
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

// The two constants differ by a factor of 1000 and go with molar masses in kg/mol and kg/kmol
// respectively. Mixing them up scales densities and volumes by 1000.
constexpr double kMixtureGasConstant = 8.31441;    // J/(mol K), models 11
constexpr double kUniversalGasConstant = 8314.41;  // J/(kmol K), cubic mixtures

// A model that cannot be evaluated (no formula, a mixture without its
// caller's variables or components, an unknown mixture equation): the run
// ends (the value would be one the model never gave).
[[noreturn]] void ReportModel(const char* message)
{
    trx::FatalError(message);
}

// Density of the fluid at (p, T, x) by its density model.
double DensityAt(CFluidProperties& fluid, double p, double T, double x)
{
    double state[3] = {p, T, x};
    return fluid.Density(state);
}

// The variables of a property: the given array copied into the fluid's
// primary_variable (its first three entries), or the fetched values.
double* CopyOrFetch(CFluidProperties& fluid, double* variables,
                    const std::vector<std::string>& names)
{
    if (variables)
    {
        // A given array must hold at least three entries, even for a model that reads fewer.
        for (int k = 0; k < 3; ++k)
            fluid.primary_variable[k] = variables[k];
        // The caller's own array is returned, not the copy, because model 15 also reads mass
        // fractions beyond the third entry, which primary_variable does not receive here.
        return variables;
    }
    fluid.FetchPrimaryVariables(names);
    return fluid.primary_variable;
}

// Sum over the components (primary positions 2 ... count + 1) of the mass
// fraction times the per-component constant.
double MassWeightedSum(const double* variables, const double* constants, int count)
{
    // Positions 0 and 1 hold pressure and temperature, so the constants lag the variables by two.
    // With count = 2 the sum is variables[2] * constants[0] + variables[3] * constants[1]; a count
    // of 0 gives 0.
    double sum = 0.0;
    for (int i = 2; i <= count + 1; ++i)
        sum += variables[i] * constants[i - 2];
    return sum;
}

// Trapezoid rule of curve `curve` from a to b in n equal steps.
double IntegrateCurve(int curve, double a, double b, int n)
{
    // The step is signed: with b below a it is negative, and so is the integral of a positive
    // curve. Enthalpy relies on this for temperatures below T_latent_1.
    const double h = (b - a) / n;
    int valid;
    double sum = 0.0;
    double left = GetCurveValue(curve, 0, a, valid);
    for (int k = 1; k <= n; ++k)
    {
        // Each right value is reused as the next left one, so n steps cost n + 1 curve look-ups.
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
    // This is remembered because CopyOrFetch never returns null here, and models 11, 12 and 15
    // accept only variables supplied by the caller.
    const bool given = variables != nullptr;
    double* v = CopyOrFetch(*this, variables, heat_capacity_variables);
    const double p = v[0];
    const double T = v[1];
    const double x = v[2];
    int valid;
    switch (heat_capacity_model)
    {
    case 0:
        specific_heat_capacity = GetCurveValue(0, 0, T, valid);
        break;
    case 2:
        specific_heat_capacity = IF97LiquidHeatCapacity(p, T);
        break;
    case 5:
        // This model reads the temperature last recorded in curve_temperature, which Enthalpy
        // sets, and not the T of this call.
        specific_heat_capacity = GetCurveValue(heat_capacity_curve, 0, curve_temperature, valid);
        break;
    case 9:
        specific_heat_capacity = EOSIsobaricHeatCapacity(DensityAt(*this, p, T, 0.0), T, fluid_id);
        break;
    case 11:
    {
        TwoComponentGas gas;
        if (!given || !TwoComponentGasOf(gas))
        {
            ReportModel(kNoValidHeatCapacityModel);
            break;
        }
        const double w = gas.Weight(x);
        const double RT = kMixtureGasConstant * T;
        // The loaded parameters are shared state of the fluid, so each set has to be loaded
        // directly before the heat capacity that uses it. The set loaded second stays in place on
        // return.
        LoadEOSParameters("W");
        const double cv_b = EOSIsochoricHeatCapacity(gas.Mb * p / RT, T, gas.sb);
        LoadEOSParameters("N");
        const double cv_a = EOSIsochoricHeatCapacity(gas.Ma * p / RT, T, gas.sa);
        // Each cv times its molar mass is a molar value; adding the gas constant turns the mixed
        // molar cv into cp, and dividing by the mean molar mass brings it back to unit mass. With
        // w = 0 this reduces to cv_a + R / Ma.
        specific_heat_capacity =
            (gas.Ma * cv_a * (1.0 - w) + gas.Mb * cv_b * w + kMixtureGasConstant) /
            (gas.Mb * w + gas.Ma * (1.0 - w));
        break;
    }
    case 12:
    {
        TwoComponentGas gas;
        if (!given || !TwoComponentGasOf(gas))
        {
            ReportModel(kNoValidHeatCapacityModel);
            break;
        }
        // The blend is linear in x itself, without the conversion by Weight that model 11 makes: x
        // = 0 gives the value for gas.sa alone, x = 1 the one for gas.sb.
        specific_heat_capacity =
            linear_heat_capacity(T, gas.sb) * x + linear_heat_capacity(T, gas.sa) * (1.0 - x);
        break;
    }
    case 15:
        if (!given)
            ReportModel(kNoValidHeatCapacityModel);
        else
            specific_heat_capacity = MassWeightedComponents(
                v, component_heat_capacity,
                [&](double rho_i) { return EOSIsobaricHeatCapacity(rho_i, T, fluid_id); });
        break;
    // Models without a case keep the stored specific_heat_capacity. Since the other cases write to
    // the same member, the value returned is whatever was last put there.
    default:
        break;
    }
    return specific_heat_capacity;
}

double CFluidProperties::SpecificHeatCapacityPhaseChange()
{
    // Other models add nothing, so MFPCalcFluidsHeatCapacity can add this term without looking at
    // the model.
    if (heat_capacity_model != 3 && heat_capacity_model != 4)
        return 0.0;
    FetchPrimaryVariables(heat_capacity_variables);
    // These values are copied before Enthalpy is called, because it fetches again with its own
    // variable list and can overwrite primary_variable.
    const double x0 = primary_variable[0];
    const double Tn = primary_variable_t1[1];
    const double To = primary_variable_t0[1];
    // Only the new temperature decides, and the limits themselves count as outside: Tn equal to
    // T_latent_1 or T_latent_2 does not take the enthalpy quotient.
    const bool outside = Tn <= T_latent_1 || Tn >= T_latent_2;
    if (!outside)
    {
        const int model = heat_capacity_model;
        // Enthalpy integrates the curve only under model 5 and returns 0 otherwise, so the model
        // is switched for the two calls and must be restored before any return.
        heat_capacity_model = 5;
        const double H1 = Enthalpy(Tn);
        // The old temperature comes second, so curve_temperature is left at To for whatever reads
        // it next.
        const double H0 = Enthalpy(To);
        heat_capacity_model = model;
        // The shift keeps the quotient finite when the temperature has not changed: with Tn equal
        // to To it becomes 0 / 1e-8 = 0.
        const double Tdivisor = std::fabs(Tn - To) < 1e-8 ? Tn + 1e-8 : Tn;
        // The apparent capacity is the mean slope of the enthalpy over the step. The part of the
        // integral from 0 to T_latent_1 is the same in both values and cancels.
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
    // This is the Kelvin factor for vapour over a liquid at pressure x0, with 461.5 J/(kg K) as
    // the gas constant of water vapour. It is 1 at x0 = 0 and below 1 for suction, where x0 is
    // negative.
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
    // Splitting at T_latent_1 puts a grid point on the start of the phase change and gives finer
    // steps beyond it. Below that point the second part is negative: for a constant curve of 2,
    // T_latent_1 = 100 and a temperature of 90, H = 200 - 20 = 180.
    if (heat_capacity_model == 5)
        H = IntegrateCurve(heat_capacity_curve, 0.0, T_latent_1, 100) +
            IntegrateCurve(heat_capacity_curve, T_latent_1, temperature, 500);
    // This side effect happens under every model, even when H stays 0; the curve look-ups of the
    // heat capacity methods depend on it.
    curve_temperature = temperature;
    return H;
}

double CFluidProperties::HeatConductivity(double* variables)
{
    const bool given = variables != nullptr;
    double* v = CopyOrFetch(*this, variables, heat_conductivity_variables);
    const double p = v[0];
    const double T = v[1];
    const double x = v[2];
    switch (heat_conductivity_model)
    {
    case 0:
    {
        int valid;
        heat_conductivity = GetCurveValue(0, 0, p, valid);
        break;
    }
    case 2:
        heat_conductivity = WaterHeatConductivity(p, T, x);
        break;
    case 3:
    case 9:
        heat_conductivity = FluidHeatConductivity(DensityAt(*this, p, T, x), T, fluid_id);
        break;
    case 11:
    {
        TwoComponentGas gas;
        if (!given || !TwoComponentGasOf(gas))
        {
            ReportModel(kNoValidHeatConductivityModel);
            break;
        }
        const double w = gas.Weight(x);
        // Both gases are evaluated as if each filled the space alone at the full pressure p, by
        // the ideal gas law; the mixing is left to WilkeMixture.
        const double rho_a = gas.Ma * p / (kMixtureGasConstant * T);
        const double rho_b = gas.Mb * p / (kMixtureGasConstant * T);
        const double q = FluidViscosity(rho_b, T, p, gas.sb) / FluidViscosity(rho_a, T, p, gas.sa);
        const double r = gas.Mb / gas.Ma;
        // For two gases of equal molar mass and viscosity, r = q = 1 and phi = 2 * 2 / sqrt(16) =
        // 1, a quick check after any change to this expression.
        const double phi = (1.0 + std::sqrt(q / r) * std::pow(1.0 / r, 0.25)) *
                           (1.0 + std::sqrt(q) * std::pow(1.0 / r, 0.25)) /
                           std::sqrt(8.0 * (r + 1.0));
        heat_conductivity = WilkeMixture(phi, r, q, w, FluidHeatConductivity(rho_a, T, gas.sa),
                                         FluidHeatConductivity(rho_b, T, gas.sb));
        break;
    }
    case 15:
        if (!given)
            ReportModel(kNoValidHeatConductivityModel);
        else
            heat_conductivity = MassWeightedComponents(
                v, component_heat_conductivity,
                [&](double rho_i) { return FluidHeatConductivity(rho_i, T, fluid_id); });
        break;
    // As with the heat capacity, an unlisted model returns the stored value unchanged.
    default:
        break;
    }
    return heat_conductivity;
}

namespace
{
// The 1985 international formulation for the thermal conductivity of water:
// the dilute-gas coefficients a0 ... a3 and the density coefficients b_ij
// (i rows 0 ... 4 in 1/T - 1, j columns 0 ... 5 in rho - 1, reduced).
constexpr double kWaterConductivityA[4] = {1.0, 6.978267, 2.599096, -0.998254};
// The trailing zeros stand for absent terms; they keep the table rectangular so that the Horner
// loop can run over all six columns in every row.
constexpr double kWaterConductivityB[5][6] = {
    {1.3293046, -0.40452437, 0.2440949, 0.018660751, -0.12961068, 0.044809953},
    {1.7018363, -2.2156845, 1.6511057, -0.76736002, 0.37283344, -0.1120316},
    {5.2246158, -10.124111, 4.9874687, -0.27297694, -0.43083393, 0.13333849},
    {8.7127675, -9.5000611, 4.3786606, -0.91783782, 0.0, 0.0},
    {-1.8525999, 0.9340469, 0.0, 0.0, 0.0, 0.0},
};
constexpr double kWaterReferenceTemperature = 647.226;  // K
constexpr double kWaterReferenceDensity = 317.763;      // kg/m3
constexpr double kWaterReferencePressure = 2.2115e7;    // Pa
constexpr double kWaterReferenceConductivity = 0.4945;  // W/(m K)
constexpr double kWaterReferenceViscosity = 5.5071e-5;  // Pa s
}  // namespace

double CFluidProperties::WaterHeatConductivity(double p, double T, double /*x*/)
{
    const double pi = p / kIF97Region1Pressure;
    const double tau = kIF97Region1Temperature / T;
    const IF97Region1Derivatives g = IF97Region1Gamma(pi, tau);
    // The specific volume in IF97 is R T pi gamma_pi / p, so its inverse is the density, here
    // divided by the reference density. It does not go through the fluid's own density model, and
    // p must not be 0, because pi would then be 0 as well.
    const double rho = p / (kIF97GasConstant * T * pi * g.gamma_pi) / kWaterReferenceDensity;
    const double Tr = T / kWaterReferenceTemperature;
    // (dp/dT) at constant density and the isothermal compressibility, reduced.
    const double dp_dT = (kIF97Region1Temperature * g.gamma_pitau - T * g.gamma_pi) *
                         10698645780.0 /  // T* of the formulation times p* of IF97 region 1
                         (kWaterReferencePressure * T * T * g.gamma_pipi);
    // For liquid water gamma_pipi is negative, so the leading minus makes this positive. The sign
    // matters because chi is later raised to a fractional power, which gives NaN for a negative
    // base.
    const double drho_dp =
        -kWaterReferencePressure * g.gamma_pipi /
        (g.gamma_pi * g.gamma_pi * T * kWaterReferenceDensity * kIF97GasConstant);
    const double chi = rho * drho_dp;
    // Horner forms of sum a_i Tr^-i and sum_ij b_ij (1/Tr - 1)^i (rho - 1)^j.
    double dilute = 0.0;
    // The loop must run downwards, since each pass divides everything gathered so far by Tr once
    // more. At Tr = 1 the sum is 9.579109 and lambda0 is about 0.1044.
    for (int i = 3; i >= 0; --i)
        dilute = dilute / Tr + kWaterConductivityA[i];
    const double lambda0 = std::sqrt(Tr) / dilute;
    double sum = 0.0;
    // Both loops start at the highest power for the same reason. At Tr = 1 and rho = 1 all terms
    // but b_00 vanish, so lambda1 = exp(1.3293046), about 3.78.
    for (int i = 4; i >= 0; --i)
    {
        double row = 0.0;
        for (int j = 5; j >= 0; --j)
            row = row * (rho - 1.0) + kWaterConductivityB[i][j];
        sum = sum * (1.0 / Tr - 1.0) + row;
    }
    const double lambda1 = std::exp(rho * sum);
    const double mu = BrineViscosityAt(p, T, true) / kWaterReferenceViscosity;
    // The critical enhancement is added to the product of the other two factors and fades away
    // from the critical point: at Tr = 0.5, about 324 K, the temperature part of the exponential
    // alone is exp(-4.665), about 0.0094.
    const double lambda2 = 0.0013848 / mu * (Tr / rho) * (Tr / rho) * dp_dT * dp_dT *
                           std::pow(chi, 0.4678) * std::sqrt(rho) *
                           std::exp(-18.66 * (Tr - 1.0) * (Tr - 1.0) - std::pow(rho - 1.0, 4));
    return kWaterReferenceConductivity * (lambda0 * lambda1 + lambda2);
}

double CFluidProperties::DensityDerivativePressure(double* variables)
{
    // Unlike the property methods above, the derivatives never fetch: the caller must pass an
    // array, with at least three entries for the difference quotient.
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
        // Under this model drho_dp_value is not a derivative but the step of a central difference,
        // so it must not be 0. With p = 1e5 and h = 10 the density is taken at 100005 and 99995.
        const double h = drho_dp_value;
        double above[3] = {p + 0.5 * h, variables[1], variables[2]};
        double below[3] = {p - 0.5 * h, variables[1], variables[2]};
        // The upper density gets its own statement because C++ does not fix the order in which the
        // operands of a subtraction are evaluated.
        const double rho_above = Density(above);
        return (rho_above - Density(below)) / h;
    }
    case 7:
        // For an ideal gas this is the relative change of density with pressure, (1/rho) drho/dp,
        // and it needs p > 0. At 2e5 Pa it is 5e-6 per Pa.
        return 1.0 / p;
    case 15:
        if (eos_name == "CONSTANT")
            return MassWeightedSum(variables, component_drho_dp, component_count);
        if (IsMixtureEos())
            return CubicMixtureDerivative(variables, false);
        ReportModel(kNoValidCompressibilityModel);
        return 0.0;
    // The fallback is the member drho_dp, which is distinct from the drho_dp_value used by models
    // 1 and 3.
    default:
        return drho_dp;
    }
}

double CFluidProperties::DensityDerivativeTemperature(double* variables)
{
    const double p = variables[0];
    const double T = variables[1];
    // Negative pressure switches the derivative off unless drho_dT_unsaturated is set; the
    // pressure derivative has no such exception.
    if (p < 0.0 && !drho_dT_unsaturated)
        return 0.0;
    switch (compressibility_model_temperature)
    {
    case 1:
        return drho_dT_value;
    case 3:
    {
        // Here too the parameter serves as the step of the central difference, this time in
        // temperature, and must not be 0.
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
        if (IsMixtureEos())
            return CubicMixtureDerivative(variables, true);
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
        // Components are numbered by their position among the primary variables, so the first is i
        // = 2 and reads component_density[0]. With rho = 1000 and rho_i = 800 the result is -1.25.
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
        // The base-10 logarithm of the coefficient is linear in 1/T, so T must not be 0. With
        // diffusion_a = -1 and diffusion_b = 0 the result is 0.1 / 10000 = 1e-5.
        last_phase_diffusion = std::pow(10.0, diffusion_a + diffusion_b / T) / 10000.0;
        break;
    }
    default:
        ReportModel(kNoValidPhaseDiffusionModel);
        break;
    }
    return last_phase_diffusion;
}

double CFluidProperties::CubicMixtureDerivative(const double* variables, bool temperature)
{
    const double p = variables[0];
    const double T = variables[1];
    const double R = kUniversalGasConstant;
    const bool ideal = eos_name == "IDEAL";
    double sum = 0.0;
    double volume = 0.0;
    for (int i = 2; i <= component_count + 1; ++i)
    {
        // Loading overwrites the fluid's cubic parameters, so it has to come first in each pass
        // and before the ideal case clears eos_a and eos_b. On return the last component's set is
        // still loaded.
        LoadComponentEOSParameters(i);
        if (ideal)
            eos_a = eos_b = 0.0;
        const CubicEOSState s = CubicEOSStateAt(p, T);
        const double v = s.Z * R * T / p;
        const double V = v + s.c;
        const double V_plus = V + eos_b;
        const double V_minus = V - eos_b;
        // D equals V^2 + 2 b V - b^2, the denominator of the attraction term in the Peng-Robinson
        // equation.
        const double D = V_plus * V + V_minus * eos_b;
        // N is the derivative with respect to V of the equation cleared of fractions, p (V - b) D
        // - R T D + a (V - b) = 0. Dividing the derivative in p or T by it gives the change of
        // volume without solving the cubic again.
        const double N = V_minus * 2.0 * p * V_plus + D * p - 2.0 * R * T * V_plus + eos_a;
        if (temperature)
        {
            // d(a alpha)/dT from the alpha coefficients k1, k0.
            const double Tc = critical_temperature;
            const double Tr = T / Tc;
            const double k1 = alpha_coefficients[0];
            const double k0 = alpha_coefficients[1];
            const double X = ideal ? 0.0
                                   : (Tc * R) * (-((0.7 - Tr) * k1 + k0 + k1 * (1.0 - Tr)) / Tc) *
                                         (k0 * (1.0 - Tr) + 1.0 + (0.7 - Tr) * k1 * (1.0 - Tr)) *
                                         0.91447 / critical_pressure;
            sum += (D * R - V_minus * X) / N;
        }
        else
            sum += V_minus * D / N;
        volume += v;
    }
    // The result is relative to the density. Only the temperature sum is negated, because it holds
    // +dV/dT and density falls as volume grows, while the pressure sum already carries its minus
    // sign.
    return temperature ? -sum / volume : sum / volume;
}

double CFluidProperties::MCFDiffusionCoefficient(int i, double* variables)
{
    if (diffusion_model == 1)
        return mcf_diffusion;
    if (diffusion_model != 15)
        return 0.0;
    if (eos_name == "CONSTANT")
        return component_diffusion[i - 2];
    // The mixture formula applies only with a mixture equation of state and a multi-componential
    // flow process in the model; otherwise the coefficient is 0.
    if (!IsMixtureEos() || !material_access::Model().ProcessOfType(ProcessType::MULTI_COMPONENTIAL_FLOW))
        return 0.0;
    const double p = variables[0];
    const double T = variables[1];
    double S1 = 0.0;
    double S2 = 0.0;
    for (int k = 2; k <= component_count + 1; ++k)
    {
        LoadComponentEOSParameters(k);
        S1 += 1.0 / molar_mass;
        S2 += std::cbrt(diffusion_volume);
    }
    // The loop leaves the last component loaded, so component i is loaded again before its share
    // is taken out of both sums. At least two components are needed, since with one the difference
    // S1 - 1 / molar_mass is 0.
    LoadComponentEOSParameters(i);
    const double M = 1.0 / (S1 - 1.0 / molar_mass);
    const double d = S2 - std::cbrt(diffusion_volume);
    return 0.0143 * std::pow(T, 1.75) / (std::sqrt(2.0 * M) * p * d * d);
}

// ---------------------------------------------------------------------------

double MFPCalcFluidsHeatCapacity(const PoreFluidsPoint& point)
{
    if (point.process_type_code == 1212)
    {
        // This process takes its two fluids from the registry by position, so their order there
        // matters; with fewer than two it reports no capacity.
        if (fluid_registry.size() < 2)
            return 0.0;
        CFluidProperties& first = *fluid_registry[0];
        CFluidProperties& second = *fluid_registry[1];
        const double pc = point.pressure;
        const double S = material_access::SaturationAtCapillaryPressure(point.medium, pc);
        const double T = point.temperature + 273.15;
        const double rho_l = point.liquid->Density();
        // The Kelvin equation lowers the saturated vapour density as the capillary pressure rises;
        // at pc = 0 the factor is 1. The pair 18.016 and 8314.41 is per kmol, and T must already
        // be in kelvin.
        const double rho_v = std::exp(-18.016 * pc / (rho_l * 8314.41 * T)) *
                             SaturatedVapourDensity(T);
        // The partial pressure of the vapour is taken off the gas pressure, so that the second
        // fluid's density covers the remaining gas only and the vapour is added once. At 293.15 K
        // and pc = 0 the vapour takes about 2300 Pa.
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
    // Zero or positive pressure means full saturation, so the liquid alone counts. The negated
    // test also sends a NaN pressure this way.
    if (point.process_type_code == 1 || !(pc < 0.0))
        return r;
    // Here suction is a negative pressure, so the sign is turned to get a capillary pressure; the
    // branch for 1212 passes its pressure unchanged.
    const double S = material_access::SaturationAtCapillaryPressure(point.medium, -pc);
    double result = S * r;
    // The gas is optional: without one, the unsaturated share 1 - S contributes only the phase
    // change term below.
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
    // The second derivative in tau is negative for liquid water, so the minus gives a positive
    // heat capacity. The state is not checked against the limits of region 1.
    return -kIF97GasConstant * tau * tau * IF97Region1Gamma(pi, tau).gamma_tautau;
}

double SaturatedVapourDensity(double T)
{
    // T is in kelvin and must not be 0. At 293.15 K the exponent is about 2.836 and the density
    // about 0.017 kg/m3.
    return 0.001 * std::exp(19.81 - 4975.9 / T);
}

double SaturatedVapourDensityDerivative(double T)
{
    // The factor 4.9759 is 0.001 * 4975.9 from the chain rule, so it must change together with the
    // constants of SaturatedVapourDensity and with the same expression written out in
    // SpecificHeatCapacityPhaseChange.
    return 4.9759 / (T * T) * std::exp(19.81 - 4975.9 / T);
}
