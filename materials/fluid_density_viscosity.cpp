// CFluidProperties::Density and CFluidProperties::Viscosity by model, the
// cubic equation of state per component, the liquid-water density of
// IAPWS-IF97 region 1, the gas, water and brine viscosity correlations and
// the node values of the CO2-brine system (model 18).

#include <cmath>
#include <cstdio>

#include "base/fatal_error.h"
#include "base/key_wait.h"
#include "base/program_exit.h"
#include "control/functions.h"
#include "control/time_curves.h"
#include "materials/eos/cubic_density.h"
#include "materials/eos/if97_region1.h"
#include "materials/eos/pure_fluid_eos.h"
#include "materials/eos/pure_fluid_transport.h"
#include "materials/fluid_properties.h"
#include "materials/material_process_access.h"
#include "math/numeric_helpers.h"
#include "mesh/mesh_registry.h"

namespace
{
// The last density and viscosity computed, by any fluid.
double last_density = 0.0;
// Viscosity model 19 returns this value, so its result depends on which fluid was evaluated before
// it; until then it is 0.
double last_viscosity = 0.0;

constexpr double kUniversalGasConstant = 8314.41;  // J/(kmol K)
// Per mol, where the constant above is per kmol: the molar masses used with it must be in kg/mol
// for p M / (R T) to come out in kg/m3.
constexpr double kMixtureGasConstant = 8.31441;    // J/(mol K), models 26

constexpr const char* kNoValidDensityModel =
    "Error in CFluidProperties::Density: no valid model\n";
constexpr const char* kNoValidViscosityModel =
    "Error in CFluidProperties::Viscosity: no valid model\n";
constexpr const char* kDensityModel18Dummy =
    " Error - Density Model 18 not implemented, usind dummy density of 1000.\n";

// Lets a negative pressure, temperature or concentration count as 0 in the linear and exponential
// models, so they are not extrapolated below it. NaN passes through, since NaN < 0 is false.
double NonNegative(double x)
{
    return x < 0.0 ? 0.0 : x;
}

// A model without a formula: the run ends (the last value would be used as
// if the model had given it).
[[noreturn]] double InvalidDensity()
{
    trx::FatalError(kNoValidDensityModel);
}

[[noreturn]] double InvalidViscosity()
{
    trx::FatalError(kNoValidViscosityModel);
}

constexpr double kDensityRootTolerance = 1e-8;  // kg/m3, density model 13

// The temperature of density models 10 to 13: T_0 + T with a heat process
// (or always, `shift_always`), else T_0; it replaces T in the variables.
double ShiftedTemperature(double T_0, double* v, bool shift_always)
{
    // The result also goes back into v[1], so a second call on the same array would shift again:
    // with T_0 = 273.15 and v[1] = 20 the first call gives 293.15, the next 566.3.
    const double T = shift_always || material_access::Model().HeatProcessRead() ? T_0 + v[1] : T_0;
    v[1] = T;
    return T;
}
}  // namespace

double TwoComponentGas::Weight(double x) const
{
    // Turns x, taken as the mass fraction of the second gas, into its mole fraction. With Ma = 28,
    // Mb = 44 and x = 0.5 this is 14 / (14 + 22) = 0.389. Density and Viscosity use the result as
    // the share of the second gas and 1 - w as that of the first.
    return Ma * x / (Ma * x + (1.0 - x) * Mb);
}

bool TwoComponentGasOf(TwoComponentGas& gas)
{
    // The second gas is not asked for when the first fails, so `gas` may be left incomplete; use
    // it only after true.
    return material_access::ComponentGasData(0, gas.Ma, gas.sa) &&
           material_access::ComponentGasData(1, gas.Mb, gas.sb);
}

// Weights each gas by its mole share against Wilke's interaction factors. Only one factor is
// passed in: phi belongs to the second gas in the first, and the opposite one follows as phi r /
// q, with r the ratio of molar masses and q that of viscosities, second over first. w = 0 returns
// value_a and w = 1 value_b; for r = q = phi = 1 the rule is a plain average by w.
double WilkeMixture(double phi, double r, double q, double w, double value_a, double value_b)
{
    return value_a * (1.0 - w) / (phi * r / q * w + (1.0 - w)) +
           value_b * w / ((1.0 - w) * phi + w);
}

// For these names CubicEOSDensity loads the constants of the component before it evaluates; for
// others it works with those the object already has.
bool CFluidProperties::IsMixtureEos() const
{
    return eos_name == "VTPR" || eos_name == "PR" || eos_name == "IDEAL";
}

void CFluidProperties::LoadComponentEOSParameters(int i)
{
    // The component is identified by the name of the process's primary variable i. Without a
    // multi-componential flow process nothing is loaded and the current constants stay in force.
    if (const CQVProcess* mcf =
            material_access::Model().ProcessOfType(ProcessType::MULTI_COMPONENTIAL_FLOW))
        LoadEOSParameters(material_access::Model().PrimaryVariableName(mcf, i));
}

// ---------------------------------------------------------------------------

double CFluidProperties::Density(double* variables)
{
    // A given array is read as pressure, temperature, concentration. Without one, v holds the
    // variables that density_variables lists, in that order, so a model with a single variable
    // finds it in v[0] whatever its kind.
    const bool given = variables != nullptr;
    double* v = VariablesOrFetched(variables, density_variables);
    const double p = v[0];
    const double T = v[1];
    const double x = v[2];
    double rho;
    switch (density_model)
    {
    case 0:
    {
        int valid;
        rho = GetCurveValue(0, 0, p, valid);
        break;
    }
    case 1:
        rho = rho_0;
        break;
    case 2:
        // The coefficient is relative to rho_0: with rho_0 = 1000, drho_dp = 5e-10 and a pressure
        // 1e7 above p_0 the density is 1000 * 1.005 = 1005.
        rho = rho_0 * (1.0 + drho_dp * (NonNegative(p) - p_0));
        break;
    case 3:
        rho = rho_0 * (1.0 + drho_dC * (NonNegative(given ? x : v[0]) - C_0));
        break;
    case 4:
        rho = rho_0 * (1.0 + drho_dT * (NonNegative(given ? T : v[0]) - T_0));
        break;
    case 5:
        // Fetched variables come as concentration, then temperature, so v[0] replaces x while T is
        // v[1] in both cases.
        rho = rho_0 * (1.0 + drho_dC * (NonNegative(given ? x : v[0]) - C_0) +
                       drho_dT * (NonNegative(T) - T_0));
        break;
    case 6:
        rho = rho_0 * (1.0 + drho_dp * (NonNegative(p) - p_0) + drho_dT * (NonNegative(T) - T_0));
        break;
    case 7:
        if (!given)
            return InvalidDensity();
        // Ideal gas with R per kmol, so molar_mass is in kg/kmol: 28 at 1e5 Pa and 300 K gives
        // 1.12 kg/m3.
        rho = molar_mass * p / (kUniversalGasConstant * T);
        break;
    case 8:
        rho = IF97LiquidDensity(p, T, x);
        break;
    case 10:
    {
        int valid;
        rho = FCTInterpolateMatrix(ShiftedTemperature(T_0, v, false), p, fluid_name, valid);
        break;
    }
    case 11:
        rho = CubicDensityBySubstance(ShiftedTemperature(T_0, v, false), p, fluid_id);
        break;
    case 12:
        rho = CubicDensityOfFluid(*this, ShiftedTemperature(T_0, v, false), p);
        break;
    case 13:
        // Unlike models 10 to 12, a given array has its temperature shifted by T_0 even without a
        // heat process.
        rho =
            DensityRootBrent(ShiftedTemperature(T_0, v, given), p, fluid_id, kDensityRootTolerance);
        break;
    case 14:
        // Exponential in pressure, temperature and concentration about the
        // reference state (p_0, T_0, 0).
        rho = rho_0 * std::exp(drho_dp * (NonNegative(p) - p_0) + drho_dT * (NonNegative(T) - T_0) +
                               drho_dC * NonNegative(x));
        break;
    case 15:
    {
        if (!given)
            return InvalidDensity();
        // The partial volumes add up, so the mass fractions are divided by the component
        // densities: halves of densities 1 and 2 give 1 / (0.5 + 0.25) = 1.33. Components are
        // numbered by their place in v, behind pressure and temperature.
        rho = 1.0 / SumOverComponents([&](int i) { return v[i] / CubicEOSDensity(i, v); });
        break;
    }
    case 18:
        if (!given && !AskedByElement())
        {
            trx::FatalError(kDensityModel18Dummy);
            break;
        }
        // Passes `variables`, not v: for a node query its first two entries are an element and a
        // point number. It can be null only when an element asks, and Model18Value does not read
        // it then.
        rho = Model18Value(variables, 0);
        break;
    case 19:
        rho = 1000.0;
        break;
    case 26:
    {
        TwoComponentGas gas;
        if (!given || !TwoComponentGasOf(gas))
            return InvalidDensity();
        const double w = gas.Weight(x);
        // The bracket is the mean molar mass by mole fraction: w = 0.389 with 28 and 44 gives
        // 34.2.
        rho = p / (kMixtureGasConstant * T) * (gas.Mb * w + (1.0 - w) * gas.Ma);
        break;
    }
    default:
        return InvalidDensity();
    }
    last_density = rho;
    return rho;
}

double CFluidProperties::Viscosity(double* variables)
{
    const bool given = variables != nullptr;
    double* v = VariablesOrFetched(variables, viscosity_variables);
    // Three entries are copied, so a given array needs at least three even for a model that reads
    // only one.
    if (given)
        for (int k = 0; k < 3; ++k)
            primary_variable[k] = v[k];
    const double p = v[0];
    const double T = v[1];
    const double x = v[2];
    double mu;
    switch (viscosity_model)
    {
    case 0:
    {
        int valid;
        mu = GetCurveValue(0, 0, p, valid);
        break;
    }
    case 1:
        mu = mu_0;
        break;
    case 2:
        mu = mu_0 * (1.0 + dmu_dp * (NonNegative(p) - p_0));
        break;
    case 3:
    {
        // In mode 1 with a heat process the temperature comes from the node's new time level and
        // replaces the one passed in. The shift is added afterwards, and v[1] keeps the shifted
        // value.
        const bool heat = material_access::Model().HeatProcessRead();
        if (mode == 1 && heat)
            if (const CQVProcess* h = material_access::Model().ProcessOfType(ProcessType::HEAT_TRANSPORT))
                v[1] = material_access::Model().NodeValue(
                    h, node, material_access::NewLevelSlot(h, "TEMPERATURE1"));
        const double Tv = heat ? viscosity_temperature_shift + v[1]
                               : T_0 + viscosity_temperature_shift;
        v[1] = Tv;
        mu = WaterViscosityFromTemperature(Tv);
        break;
    }
    case 4:
        mu = 2.285e-5 + 0.00101 * std::log(T);
        break;
    case 5:
        mu = GasViscosityReduced(p, T);
        break;
    case 6:
        mu = ViscosityConcentrationRatio(p, T);
        break;
    case 8:
        mu = BrineViscosity(p, T, x);
        break;
    case 9:
    {
        // Must come before the copy into `state`, so that density and viscosity use the same
        // temperature.
        if (!material_access::Model().HeatProcessRead())
            v[1] = T_0;
        // Density may overwrite the array it is given (models 10 to 13 change entry 1, model 18
        // entry 2); the copy protects v[1], which the viscosity call still reads. The
        // concentration passed on is 0.
        double state[3] = {v[0], v[1], 0.0};
        const double rho = Density(state);
        mu = FluidViscosity(rho, v[1], v[0], fluid_id);
        break;
    }
    case 15:
    {
        if (!given)
            return InvalidViscosity();
        const bool constant = eos_name == "CONSTANT";
        // Adds the reciprocal viscosities weighted by v[i]. The component's constants have to be
        // loaded first, since fluid_id in the last call must be that of component i. The constant
        // lists start at 0 while components start at 2, hence i - 2.
        mu = 1.0 / SumOverComponents(
                       [&](int i)
                       {
                           if (constant)
                               return v[i] / component_viscosity[i - 2];
                           LoadComponentEOSParameters(i);
                           const double rho_i = CubicEOSDensity(i, v);
                           return v[i] / FluidViscosity(rho_i, T, p, fluid_id);
                       });
        break;
    }
    case 18:
        if (!given && !AskedByElement())
            return InvalidViscosity();
        mu = Model18Value(variables, 1);
        break;
    case 19:
        // Returns directly and leaves the stored value as it is.
        return last_viscosity;
    case 26:
    {
        // Wilke's rule for two ideal gases.
        TwoComponentGas gas;
        if (!given || !TwoComponentGasOf(gas))
            return InvalidViscosity();
        const double w = gas.Weight(x);
        // Each pure gas is evaluated at its ideal-gas density under the full pressure p, not under
        // its partial pressure.
        const double mu_a = FluidViscosity(gas.Ma * p / (kMixtureGasConstant * T), T, p, gas.sa);
        const double mu_b = FluidViscosity(gas.Mb * p / (kMixtureGasConstant * T), T, p, gas.sb);
        const double r = gas.Mb / gas.Ma;
        const double q = mu_b / mu_a;
        // s and phi form the interaction factor of the second gas in the first; equal gases give s
        // = 2 and phi = 4 / sqrt(16) = 1.
        const double s = 1.0 + std::sqrt(q) * std::pow(1.0 / r, 0.25);
        const double phi = s * s / std::sqrt(8.0 * (r + 1.0));
        mu = WilkeMixture(phi, r, q, w, mu_a, mu_b);
        break;
    }
    default:
        // 7 has no formula.
        return InvalidViscosity();
    }
    last_viscosity = mu;
    return mu;
}

// Solves the cubic equation of state for the compressibility factor Z and returns it with the
// volume translation c. R is per kmol, so eos_b and c are volumes per kmol. "IDEAL" leaves at once
// with Z = 1 and needs no critical data; the other names divide by the critical temperature and
// pressure.
CFluidProperties::CubicEOSState CFluidProperties::CubicEOSStateAt(double p, double T) const
{
    const double R = kUniversalGasConstant;
    if (eos_name == "IDEAL")
        return {1.0, 0.0};
    const double s = 1.0 - std::pow(T / critical_temperature, 0.6667);
    // Pressure factor of the translation: water has its own linear form, the rest uses
    // critical_pressure / p - 0.25, which is 0.75 at the critical pressure and 0 at four times it.
    // p must not be 0.
    const double f = fluid_id == 1 ? p / 6.8e8 + 1.078 : critical_pressure / p - 0.25;
    double c = (volume_translation[0] + volume_translation[1] * s +
                volume_translation[2] * s * s) *
               f * R * critical_temperature / critical_pressure;
    // "PR" drops the translation; with C = 0 the coefficients below reduce to the usual
    // Peng-Robinson cubic.
    if (eos_name == "PR")
        c = 0.0;
    const double A = eos_a * p / ((R * T) * (R * T));
    const double B = eos_b * p / (R * T);
    const double C = c * p / (R * T);
    const double a1 = B - 1.0 + 3.0 * C;
    const double a2 = A - 3.0 * B * B + 3.0 * C * C + 2.0 * B * C - 2.0 * B - 2.0 * C;
    const double a3 = B * B * B + C * C * C + B * B - C * C + B * C * C - 3.0 * B * B * C -
                      2.0 * B * C + A * C - A * B;
    std::vector<double> roots;
    CubicRoots(a1, a2, a3, roots);
    // The cubic can have three real roots. Water takes the smallest non-negative one, the dense
    // liquid; other substances take the largest, the gas-like one.
    return {fluid_id == 1 ? MinNonNegativeOfVector(roots) : MaxOfVector(roots), c};
}

double CFluidProperties::CubicEOSDensity(int i, double* variables)
{
    if (eos_name == "CONSTANT")
        return component_density[i - 2];
    const double p = variables[0];
    const double T = variables[1];
    if (IsMixtureEos())
        LoadComponentEOSParameters(i);
    // molar_mass is read after the load above, so it belongs to component i. Those constants stay
    // in the object when the function returns.
    return molar_mass * p / (CubicEOSStateAt(p, T).Z * kUniversalGasConstant * T);
}

double CFluidProperties::IF97LiquidDensity(double p, double T, double /*x*/) const
{
    const double pi = p / kIF97Region1Pressure;
    const double tau = kIF97Region1Temperature / T;
    const IF97Region1Derivatives g = IF97Region1Gamma(pi, tau);
    // The pressure cancels against pi, leaving the reference pressure over R T gamma_pi, but p = 0
    // would still give 0 / 0. C_0 is added as a fixed contribution to the pure-water density.
    return p / (kIF97GasConstant * T * pi * g.gamma_pi) + C_0;
}

double CFluidProperties::BrineViscosity(double p, double T, double /*x*/) const
{
    return BrineViscosityAt(p, T, false);
}

double CFluidProperties::BrineViscosityAt(double p, double T, bool fahrenheit_at_least_zero) const
{
    // C_0 = 35 gives S = 0.035. At C_0 = 0 both S and s are 0, fs becomes 1 and the salt has no
    // effect.
    const double S = C_0 / 1000.0;
    const double s = std::sqrt(S);
    const double t = T - 273.15;
    double tF = 1.8 * t + 32.0;
    // tF drops below 0 at temperatures under about 255.37 K, where the square root in fs would be
    // NaN. The clamp applies only if the caller asks for it; BrineViscosity does not.
    if (fahrenheit_at_least_zero && tF < 0.0)
        tF = 0.0;
    const double phi = 0.65 - 0.01 * T;
    // Saturation-pressure polynomial in phi (Horner form of the eight terms).
    constexpr double kE[8] = {-7.419242,    -0.29721,    -0.1155286,   -0.008685635,
                              0.001094098, 0.00439993, 0.002520658, 0.0005218684};
    double poly = 0.0;
    for (int k = 7; k >= 0; --k)
        poly = poly * phi + kE[k];
    const double E = poly * (374.136 - t) / T;
    const double fp = 1.0 + 1.0467e-6 * (T - 305.0) * (p / 1e5 - 22088.0 * std::exp(E) / 1e8);
    // Needs T above 140 K, the pole of the exponent; at 293.15 K the power is 41.5 and mu_w is
    // 1.01e-3.
    const double mu_w = 2.4318e-5 * std::pow(10.0, 247.8 / (T - 140.0));
    const double fs = (std::sqrt(tF) - 0.0135 * tF) * (0.00276 * S - 0.000344 * s * s * s) + 1.0 -
                      0.00187 * s + 0.000218 * std::pow(s, 5);
    return fp * mu_w * fs;
}

double CFluidProperties::ViscosityConcentrationRatio(double x, double T) const
{
    constexpr double kEpsilon = 2.220446049250313e-16;
    // Both reference values are divisors below; a zero or negative one returns 0 instead.
    if (rho_0 < kEpsilon || T_0 < kEpsilon)
        return 0.0;
    auto g = [](double w) { return 1.0 + 1.85 * w - 4.1 * w * w + 44.5 * w * w * w; };
    const double theta = (T - T_0) / T_0;
    return 0.001 /
           (g(C_0 / rho_0) / g(x / rho_0) + 1.0 + 0.7063 * theta - 0.04832 * theta * theta * theta);
}

bool CFluidProperties::AskedByElement() const
{
    // True for a query from inside an element; mode 1 is the node query, which ignores an attached
    // element.
    return element != nullptr && mode != 1;
}

int CFluidProperties::Model18Pair() const
{
    // The CO2 phase transition writes the brine into the "1" values and the
    // gas into the "2" values, whatever position MFPRead gave the fluids.
    if (name == "LIQUID")
        return 0;
    if (name == "GAS")
        return 1;
    // Any other name falls back on the phase number, where 0 selects the first pair of values and
    // everything else the second.
    return phase;
}

double CFluidProperties::Model18Value(double* variables, int kind)
{
    // The element passes its pressure and temperature as it does to every
    // other model; model 18 needs the element and its point instead.
    if (AskedByElement())
        return DensityViscosityModel18(static_cast<int>(material_access::Model().Index(element)),
                                       material_access::Model().GaussPoint(element), Model18Pair(),
                                       kind);
    // Overwrites the caller's third entry. The element and point numbers arrive as doubles and are
    // cut to integers; a negative point number asks for the average over the element's nodes.
    variables[2] = phase;
    return DensityViscosityModel18(static_cast<int>(variables[0]), static_cast<int>(variables[1]),
                                   Model18Pair(), kind);
}

double CFluidProperties::DensityViscosityModel18(int e, int g, int phase_index, int kind)
{
    const CQVProcess* multiphase =
        material_access::Model().ProcessOfType(ProcessType::MULTI_PHASE_FLOW);
    // Model 18 only reads values that the phase transition has stored, so without that process and
    // transition model 1 there is nothing to read and the run ends.
    if ((density_model == 18 || viscosity_model == 18) &&
        (!multiphase || material_access::Model().PhaseTransitionModel(multiphase) != 1))
    {
        // Exit code 1: a run that cannot go on is a failure.
        std::fputs("The Phase_Transition_Model should be used together with the density and "
                   "viscosity model 18 !\n",
                   stdout);
        std::fputs("The run is terminated now ...\n", stdout);
        trx::WaitForKey();
        trx::ExitProgram(1);
    }
    if (!multiphase)
        return 0.0;
    static constexpr const char* kNames[2][2] = {{"DENSITY1", "VISCOSITY1"},
                                                 {"DENSITY2", "VISCOSITY2"}};
    const std::string name = kNames[phase_index == 0 ? 0 : 1][kind == 0 ? 0 : 1];
    // Values are read at the old time level.
    const int slot = material_access::OldLevelSlot(multiphase, name);
    if (mesh_registry.empty() || e < 0 ||
        static_cast<std::size_t>(e) >= mesh_registry.front()->elements.size())
        return 0.0;
    const MeshLib::CElem& elem = *mesh_registry.front()->elements[static_cast<std::size_t>(e)];
    // A point number of 0 or more interpolates at the Gauss point of the attached element. An
    // unmarked element, or none attached, yields 0.
    if (g >= 0)
    {
        if (!elem.marked || !element)
            return 0.0;
        return material_access::Model().InterpolateLinear(element, multiphase, slot);
    }
    // Averages the node values with weights 1 / distance to the gravity centre: values 10 and 20
    // at distances 1 and 3 give (10 + 6.67) / 1.333 = 12.5. No node may lie on the centre itself,
    // since its weight would be infinite.
    const int count = elem.GetNodeCount(elem.quadratic);
    double weighted = 0.0;
    double weights = 0.0;
    for (int k = 0; k < count; ++k)
    {
        const MeshLib::CNode& n = *elem.nodes[k];
        const double dx = n.x - elem.gravity_centre[0];
        const double dy = n.y - elem.gravity_centre[1];
        const double dz = n.z - elem.gravity_centre[2];
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        weighted += material_access::Model().NodeValue(multiphase, elem.node_indices[k], slot) / d;
        weights += 1.0 / d;
    }
    return weighted / weights;
}

// ---------------------------------------------------------------------------

double GasViscosityReduced(double p, double T)
{
    const double Tr = T / 126.2;
    const double pr = p / 339000.0;
    const double a = 0.0019824 / Tr * std::exp(5.2683 * std::pow(Tr, -0.5767));
    const double e = 2.9496 / Tr * std::exp(2.919 * std::pow(Tr, -16.6169));
    const double c = 0.1319 / Tr * std::exp(3.7035 * std::pow(Tr, -79.8678));
    // Pressure correction: it is 1 at p = 0, where the numerator vanishes, and leaves the
    // low-pressure viscosity unchanged.
    const double Z = 1.0 + a * std::pow(pr, 1.5) /
                               (1.0 / (1.0 + c * std::pow(pr, e)) + (1.6552 * Tr - 1.276) * a * pr);
    // The expression is in micropoise, and 1e-6 * 0.1 converts it to Pa s: at 300 K and Z = 1 it
    // is 181.7, or 1.82e-5 Pa s.
    return Z * 26.69 * std::sqrt(28.96) * std::sqrt(T) / 13.69 * 1e-6 * 0.1;
}

double WaterViscosityFromTemperature(double T)
{
    // T is in kelvin: at 293.15 the exponent is 0.0175 and the result 1.02e-3 Pa s. A temperature
    // in degrees Celsius would be far outside the fit.
    return 0.001 * std::exp(4209.0 / T - 24.71 + 0.04527 * T - 3.376e-5 * T * T);
}
