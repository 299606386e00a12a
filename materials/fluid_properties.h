#pragma once
// Fluids of "<base>.mfp": one CFluidProperties per fluid phase with the model
// numbers and parameters of its density, viscosity, heat capacity, heat
// conductivity and diffusion, the process variables those models read, and
// the substance data of its equation of state.
//
// Lifecycle: MFPRead fills fluid_registry while the model is read (after
// ".pcs", before ".mcp"); element, medium and process code find a fluid by
// position, by name (MFPGet) or by substance number (MFPGetByPhase) and
// evaluate its models; MFPDelete empties the registry at shutdown.
//
// Evaluation: every property function takes an optional array of variables
// (entry 0 pressure in Pa, entry 1 temperature in K, entry 2 a concentration
// or mass fraction; entries 2 on the component mass fractions of the
// multi-component models). Without the array the function first fetches its
// own variable list into `primary_variable` (FetchPrimaryVariables) and uses
// that. `element`, `node`, `mode` and the fetched values are working state
// set before each evaluation: a fluid serves one evaluation at a time, and
// the last density, viscosity, diffusion coefficient and concentration
// derivative are shared by all fluids (single-threaded by design).

#include <iosfwd>
#include <string>
#include <vector>

#include "materials/eos/helmholtz_equation.h"
#include "materials/material_process_access.h"

class CMediumProperties;
class CompProperties;
namespace FiniteElement
{
class CElement;
}

// The property kinds that MFPGetNodeValue selects by the first letter of a
// property name.
enum class FluidPropertyKind
{
    kNone,
    kViscosity,            // "V..."
    kDensity,              // "D..."
    kHeatConductivity,     // "H..."
    kSpecificHeatCapacity  // "S..."
};

// Components of a multi-component fluid: the per-component arrays hold this
// many entries, and "$COMPONENTS" refuses a larger count.
constexpr int kMaxFluidComponents = 4;
// Entries of the fetched-value arrays.
constexpr int kFluidVariableSlots = 10;

class CFluidProperties
{
public:
    CFluidProperties() = default;

    // Reads one "#FLUID_PROPERTIES" block from the line after its header;
    // returns the position of the line that ended it (a line that contains
    // "#", or the end of input). Values are read strictly (trx::ValueLine).
    std::streampos Read(std::istream& in);

    // Substance data of the equation of state by the first character of the
    // substance name ("C", "W", "M", "N", "H", "O"); any other prints
    // "Error in eos.cpp: no fluid name specified!" and changes nothing.
    void LoadEOSParameters(const std::string& substance_name);

    // Derivatives of the reduced free energy of the fluid's fundamental
    // equation (free_energy_terms) at density rho (kg/m3) and temperature T
    // (K): phi_o_tautau and phi_r_delta, _deltadelta, _deltatau, _tautau.
    // 0 when the fluid has no fundamental equation.
    double IdealFreeEnergyTauTau(double T) const;
    double ResidualFreeEnergyDelta(double rho, double T) const;
    double ResidualFreeEnergyDeltaDelta(double rho, double T) const;
    double ResidualFreeEnergyDeltaTau(double rho, double T) const;
    double ResidualFreeEnergyTauTau(double rho, double T) const;

    // Fills primary_variable (and for modes 0 and 2 the two time levels) from
    // the names in order, at the current point of `element`. Does nothing
    // without an element or in mode 1.
    void FetchPrimaryVariables(const std::vector<std::string>& names);

    // Density, kg/m3, and dynamic viscosity, Pa s, by density_model and
    // viscosity_model. A model without a formula prints its error and
    // returns the last value computed by any fluid.
    double Density(double* variables = nullptr);
    double Viscosity(double* variables = nullptr);
    // Density of the component at primary-variable position i of the
    // MULTI_COMPONENTIAL_FLOW process by the cubic equation of state.
    double CubicEOSDensity(int i, double* variables);
    // Node value of the CO2-brine system: kind 0 density, 1 viscosity, of
    // phase 0 (the "1" values) or 1 (the "2" values), at element e (Gauss
    // point g, or g < 0 for the element centre). Density and Viscosity of
    // model 18 ask it for the fluid's own phase (Model18Pair), and for the
    // bound element and its Gauss point when an element evaluates the fluid.
    double DensityViscosityModel18(int e, int g, int phase, int kind);
    double BrineViscosity(double p, double T, double x) const;
    double ViscosityConcentrationRatio(double x, double T) const;
    double IF97LiquidDensity(double p, double T, double x) const;

    // Heat capacity, J/(kg K), and heat conductivity, W/(m K); both store
    // their result in specific_heat_capacity / heat_conductivity.
    double SpecificHeatCapacity(double* variables = nullptr);
    double SpecificHeatCapacityPhaseChange();
    double Enthalpy(double temperature);
    double HeatConductivity(double* variables = nullptr);
    double WaterHeatConductivity(double p, double T, double x);
    double DensityDerivativePressure(double* variables);
    double DensityDerivativeTemperature(double* variables);
    double DensityDerivativeConcentration(int i, double* variables);
    // Diffusion coefficient of the phase, m2/s.
    double PhaseDiffusion(double* variables = nullptr);
    double MCFDiffusionCoefficient(int i, double* variables);

    // Substance data (LoadEOSParameters).
    double critical_density = 0.0;
    double critical_temperature = 0.0;
    double critical_pressure = 0.0;
    double triple_point_temperature = 0.0;
    double triple_point_pressure = 0.0;
    double specific_gas_constant = 0.0;
    double gas_constant = 0.0;
    double acentric_factor = 0.0;
    double molar_mass = 28.96;  // kg/kmol; $DENSITY model 9
    double diffusion_volume = 0.0;
    double critical_compressibility = 0.0;
    double alpha_coefficients[2] = {0.0, 0.0};
    double eos_a = 0.0;
    double eos_b = 0.0;
    double volume_translation[3] = {0.0, 0.0, 0.0};
    // The fundamental equation of state of carbon dioxide, water, methane or
    // nitrogen (not owned; constant data), or null.
    const FundamentalEquation* free_energy_terms = nullptr;

    // Linear density models, diffusion and viscosity.
    double rho_0 = 1000.0;
    double drho_dp = 0.0;
    double drho_dT = 0.0;
    double drho_dC = 0.0;
    double diffusion = 2.13e-6;
    double mcf_diffusion = 0.0;
    double viscosity_temperature_shift = 0.0;
    double mu_0 = 0.001;
    double dmu_dp = 0.0;
    int decay_model = 0;
    int isotherm_model = 0;

    // Per-component constants: entry k belongs to the component at
    // primary-variable position k + 2 of the MULTI_COMPONENTIAL_FLOW process.
    double component_density[kMaxFluidComponents] = {};
    double component_viscosity[kMaxFluidComponents] = {};
    double component_heat_capacity[kMaxFluidComponents] = {};
    double component_heat_conductivity[kMaxFluidComponents] = {};
    double component_decay[kMaxFluidComponents] = {};
    double component_isotherm[kMaxFluidComponents] = {};
    double component_diffusion[kMaxFluidComponents] = {};
    double component_drho_dT[kMaxFluidComponents] = {};
    double component_drho_dp[kMaxFluidComponents] = {};

    std::string eos_name;  // "VTPR", "PR", "IDEAL" or "CONSTANT"
    std::string jtc;       // $JTC, stored only
    double specific_heat_capacity = 4680.0;
    double heat_conductivity = 0.6;
    double curve_temperature = 0.0;  // where heat-capacity model 5 reads its curve
    double p_0 = 101325.0;
    double T_0 = 293.0;
    double C_0 = 0.0;
    double T_latent_1 = 0.0;
    double T_latent_2 = 0.0;
    double latent_heat = 0.0;
    int fluid_id = 0;  // 0 CO2, 1 water, 2 methane, 3 nitrogen, 4 hydrogen, 5 oxygen
    std::string name = "WATER";
    std::string component_names[kMaxFluidComponents];
    int component_count = 0;  // at most kMaxFluidComponents
    // The chemical components whose $FLUID_PHASE names this fluid (not owned).
    std::vector<CompProperties*> phase_components;
    std::string fluid_name;
    int compressibility_model_pressure = -1;
    int compressibility_model_temperature = -1;
    int compressibility_model_concentration = -1;
    double drho_dp_value = 0.0;
    double drho_dT_value = 0.0;
    double drho_dC_value = 0.0;
    int phase = 0;  // position in fluid_registry, with the two-fluid rule of MFPRead

    // Working state of one evaluation.
    FiniteElement::CElement* element = nullptr;  // set by the element's SelectMaterials
    int node = 0;
    int density_model = 1;
    int viscosity_model = 1;
    int heat_conductivity_model = 1;
    int heat_capacity_model = 1;
    int diffusion_model = 1;  // shared by $PHASE_DIFFUSION and $DIFFUSION
    double diffusion_a = 0.0;
    double diffusion_b = 0.0;
    int heat_capacity_curve = 0;
    // Where FetchPrimaryVariables takes values: 0 Gauss point, time-weighted;
    // 1 node (the caller supplies them); 2 element average, time-weighted;
    // 3 Gauss point, old level.
    int mode = 0;

    std::vector<std::string> density_variables;
    std::vector<std::string> viscosity_variables;
    std::vector<std::string> diffusion_variables;
    std::vector<std::string> heat_capacity_variables;
    std::vector<std::string> heat_conductivity_variables;
    std::vector<std::string> enthalpy_variables;

    bool drho_dT_unsaturated = false;
    double specific_heat_source = 0.0;
    // Fetched values: weighted, old level, new level; entry i from name i.
    double primary_variable[kFluidVariableSlots] = {};
    double primary_variable_t0[kFluidVariableSlots] = {};
    double primary_variable_t1[kFluidVariableSlots] = {};
    bool with_gravity = true;

private:
    // Processes and slots of the variable lists, found once.
    material_access::VariableCache fetch_cache_;

    // The fluid is evaluated for its bound element (not node by node).
    bool AskedByElement() const;
    // Density (kind 0) or viscosity (kind 1) of model 18: at the bound
    // element and its current Gauss point when asked by an element (the
    // element's variables are its pressure and temperature, as for every
    // model), else at the element and Gauss point that the integer parts of
    // variables[0] and [1] name (entry 2 becomes the phase).
    double Model18Value(double* variables, int kind);
    // Which node values model 18 reads: 0 DENSITY1/VISCOSITY1 (the brine),
    // 1 DENSITY2/VISCOSITY2 (the gas). The fluids "LIQUID" and "GAS" take
    // their own phase's; a fluid of any other name goes by its `phase`.
    int Model18Pair() const;

    // BrineViscosity; with `fahrenheit_at_least_zero` a negative Fahrenheit
    // temperature counts as 0 (the viscosity of the water conductivity).
    double BrineViscosityAt(double p, double T, bool fahrenheit_at_least_zero) const;
    // eos_name is "VTPR", "PR" or "IDEAL": the cubic mixtures whose
    // components load their substance data.
    bool IsMixtureEos() const;
    // LoadEOSParameters with the name of primary variable i of the
    // MULTI_COMPONENTIAL_FLOW process (nothing without one). The fluid keeps
    // the substance data of the last component loaded.
    void LoadComponentEOSParameters(int i);
    // The compressibility factor Z and volume translation c of the cubic
    // equation on the fluid's current substance data at p (Pa) and T (K).
    struct CubicEOSState
    {
        double Z;
        double c;  // m3/kmol
    };
    CubicEOSState CubicEOSStateAt(double p, double T) const;
    // (1/rho) drho/dp, or (1/rho) drho/dT, of the cubic mixture (model 15
    // with "VTPR", "PR" or "IDEAL").
    double CubicMixtureDerivative(const double* variables, bool temperature);
    // Sum of value(i) over the component positions i = 2 ... component_count + 1.
    template <typename Value>
    double SumOverComponents(Value value) const
    {
        double sum = 0.0;
        for (int i = 2; i <= component_count + 1; ++i)
            sum += value(i);
        return sum;
    }
    // Sum over the components of the mass fraction (variable i) times the
    // component's property: its constant for "CONSTANT", else
    // property(rho_i) at its cubic density after its substance data are
    // loaded.
    template <typename Property>
    double MassWeightedComponents(double* variables, const double* constants, Property property)
    {
        return SumOverComponents(
            [&](int i)
            {
                if (eos_name == "CONSTANT")
                    return variables[i] * constants[i - 2];
                LoadComponentEOSParameters(i);
                const double rho_i = CubicEOSDensity(i, variables);
                return variables[i] * property(rho_i);
            });
    }

    ResidualDerivatives ResidualDerivativesAt(double rho, double T) const;

    // The variables a model reads: the given array, or the fetched values.
    double* VariablesOrFetched(double* variables, const std::vector<std::string>& names);
};

extern std::vector<CFluidProperties*> fluid_registry;
// Gravitational acceleration, m/s2; $GRAVITY overwrites it.
extern double gravity_constant;

// Reads "<base>.mfp"; false (nothing printed, registry unchanged) when the
// file cannot be opened. A file without any block and without "#STOP" ends
// the run ("Error in MFPRead: no MFP data").
bool MFPRead(const std::string& base_name);
void MFPDelete();
// The first fluid whose name equals `name` exactly, or null.
CFluidProperties* MFPGet(const std::string& name);
// The first fluid whose fluid_id equals the substance number, or null.
CFluidProperties* MFPGetByPhase(int substance);
// Entries of fluid_registry.
int MFPGetCount();
// A property ("VISCOSITY", "DENSITY", "HEAT_CONDUCTIVITY",
// "SPECIFIC_HEAT_CAPACITY": the first letter decides) of the fluid at
// `fluid_index` (the first for a negative index) from the node values of
// its variables at mesh node `node`.
double MFPGetNodeValue(long node, const std::string& property_name, int fluid_index);

// What MFPCalcFluidsHeatCapacity takes of the element at its current point:
// the internal code of its process, its medium and fluids, and the values
// interpolated there.
struct PoreFluidsPoint
{
    int process_type_code = 0;
    CMediumProperties* medium = nullptr;
    CFluidProperties* liquid = nullptr;  // the element's liquid fluid
    CFluidProperties* gas = nullptr;     // the element's gas fluid, or null
    // The first pressure variable (the capillary pressure of a
    // MULTI_PHASE_FLOW element).
    double pressure = 0.0;
    double gas_pressure = 0.0;  // MULTI_PHASE_FLOW: the gas pressure
    double temperature = 0.0;   // MULTI_PHASE_FLOW: the temperature, degrees Celsius
};

// Volumetric heat capacity of the pore fluids, J/(m3 K).
double MFPCalcFluidsHeatCapacity(const PoreFluidsPoint& point);

// Components 0 and 1 of component_registry as the two-component gas models
// take them (density and viscosity 26, heat capacity 11 and 12, heat
// conductivity 11).
struct TwoComponentGas
{
    double Ma = 0.0, Mb = 0.0;  // molar masses, kg/mol
    int sa = 0, sb = 0;         // substance numbers
    // Ma x / (Ma x + (1 - x) Mb) of the mole fraction x.
    double Weight(double x) const;
};
// False when either component is missing.
bool TwoComponentGasOf(TwoComponentGas& gas);
// Wilke's rule for two ideal gases with the interaction factor phi, the
// molar-mass ratio r = Mb / Ma and the viscosity ratio q = mu_b / mu_a:
// value_a (1 - w) / (phi r / q w + 1 - w) + value_b w / ((1 - w) phi + w).
double WilkeMixture(double phi, double r, double q, double w, double value_a, double value_b);

// Correlations of the viscosity and heat models (pure functions).
double GasViscosityReduced(double p, double T);
double WaterViscosityFromTemperature(double T);
double IF97LiquidHeatCapacity(double p, double T);
double SaturatedVapourDensity(double T);
double SaturatedVapourDensityDerivative(double T);
