// Gauss-point coefficients of the single-variable kinds: the mass (storage,
// capacity, retardation) coefficient, the advection coefficient and the
// heat couplings of air flow and of the pressure work of heat transport.

#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "fem/medium_element_values.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_element.h"
#include "process/process_lookup.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
constexpr const char* kNoMassKind = "Fatal error in CalCoefMass: No valid PCS type\n";
constexpr const char* kNoAdvectionKind = "Fatal error in CalCoefAdvection: No valid PCS type\n";
// The reference state of the pressure-work coupling: 4 MPa, 120 degrees C.
constexpr double kReferencePressure = 4e6;
constexpr double kReferenceTemperature = 393.15;
}  // namespace

// The pointer found is kept together with the registry's entry count, so the lookup is skipped
// while that count stays the same. When entries are added or removed, the next call searches
// again. A missing or null entry ends the run here, so callers use the reference unchecked.
CompProperties& CFiniteElementStd::Component()
{
    if (component_ != nullptr && component_for_count_ == component_registry.size())
        return *component_;
    const auto found = component_registry.find(process->component_index);
    if (found == component_registry.end() || found->second == nullptr)
        trx::FatalError("Error: the ", process->TypeName(), " process of component ",
                        process->component_index,
                        " has no component properties (.mcp) for its elements\n");
    component_ = found->second;
    component_for_count_ = component_registry.size();
    return *component_;
}

// Computes the element mean once per level and then answers from the stored value. Any non-zero
// offset shares slot 1. The flags are only set here, so they have to be cleared elsewhere before
// the object serves another element or the saturations change.
double CFiniteElementStd::FlowSaturationMean(int level_offset)
{
    const int k = level_offset == 0 ? 0 : 1;
    if (!flow_saturation_valid_[k])
    {
        flow_saturation_[k] = PCSElementMeanOfFlowNodeValue(
            element_index, process->flow_type_code, "SATURATION1", level_offset);
        flow_saturation_valid_[k] = true;
    }
    return flow_saturation_[k];
}

// Picks the share of the pore space that carries the component. With s = 0.25 and porosity 0.4,
// phase 10 gives 0.3, phase 0 gives 0.1 and other phases give the full 0.4, unless content_form
// asks for the 0.1 there too. Phase 10 is tested first, so content_form has no effect on it.
double CFiniteElementStd::PhaseContent(double porosity, bool content_form)
{
    const int phase = Component().transport_phase;
    const double s = FlowSaturationMean(1);
    if (phase == 10)
        return (1.0 - s) * porosity;
    if (phase == 0 || content_form)
        return s * porosity;
    return porosity;
}

namespace
{
// Compressibility of the liquid at pressure p and temperature T.
double Compressibility(CFluidProperties& fluid, double p, double T)
{
    // Here drho_dp is returned as stored, so it has to be relative to the density already; the
    // path below divides the derivative by the density to reach the same form.
    if (fluid.compressibility_model_pressure < 1)
        return fluid.drho_dp;
    double v[3] = {p, T, 0.0};
    return fluid.DensityDerivativePressure(v) / fluid.Density();
}
}  // namespace

double CFiniteElementStd::CalCoefMass()
{
    CQVProcess& p = *process;
    // The interpolations below read the current shape functions, so with lumping they are
    // evaluated here first. Without lumping the caller must have done so for this Gauss point.
    if (MassLumping(p))
        EvaluateShapeFunctions(1);
    const long e = element_index;
    const double theta = TimeWeight(p);
    switch (process_kind)
    {
        case 0:
        {
            const double s0 = medium->StorageFunction(e, theta);
            const double n = MediumPorosity(*medium, e, theta);
            const double pressure = InterpolateNodalValues(nodal_new, 1);
            const double beta =
                Compressibility(*fluid, pressure, CoupledNewAt(fluid->T_0));
            double c = n * beta + s0;
            if (deformation_process != nullptr && medium->storage_model == 7)
            {
                CSolidProperties& s = solid != nullptr ? *solid
                                                       : *MSPGetForGroup(mesh_element->patch_index);
                const double alpha = s.biot_constant;
                // This replaces the sum above, so the storage function s0 drops out for model 7.
                // With alpha = 1 the grain term vanishes and only beta * n is left.
                c = (alpha - n) * (1.0 - alpha) / GrainBulkModulus(s) + beta * n;
            }
            // The effective-stress factor scales whichever form of c was chosen above, so it has
            // to come after the deformation branch.
            if (medium->storage_effstress_model > 0)
                c *= medium->StorageFunctionEffStress(e, node_count, this);
            return c / time_unit_factor;
        }
        case 1:
        case 4:
            return 0.0;
        case 2:
            return medium->unconfined_flow_group < 1 ? medium->StorageFunction(e, theta)
                                                     : MediumPorosity(*medium, e, theta);
        case 3:
            return CalCoefMassTwoPhase();
        case 5:
            // The temperature is stored before HeatCapacity is called, because that call receives
            // this element and can read the point state through it.
            point_temperature = InterpolateNodalValues(nodal_new, 1);
            return medium->HeatCapacity(e, theta, this) / time_unit_factor;
        case 6:
        {
            const double n = MediumPorosity(*medium, e, theta);
            return Component().CalcElementRetardationFactor(e, 0.0, process) *
                   PhaseContent(n, false);
        }
        case 7:
        case 9:
            return 1.0;
        case 8:
        {
            // These are the values for full saturation, and they stay in force for zero or
            // positive pressure. Only negative pressure counts as suction: p = -2000 is looked up
            // as a capillary pressure of 2000.
            double saturation = 1.0;
            double ds = 0.0;
            const double pressure = InterpolateNodalValues(nodal_new, 1);
            point_pressure = pressure;
            if (pressure < 0.0)
            {
                saturation = medium->SaturationCapillaryPressureFunction(-pressure);
                // The dependency is taken with respect to capillary pressure, which is -p, so its
                // sign is turned to obtain the derivative with respect to p.
                ds = -medium->PressureSaturationDependency(saturation, true);
            }
            point_saturation = saturation;
            point_saturation_derivative = ds;
            const double n = MediumPorosity(*medium, e, theta);
            point_porosity = n;
            const double rho_w = fluid->Density();
            point_liquid_density = rho_w;
            const double beta = Compressibility(*fluid, pressure, CoupledNewAt(fluid->T_0));
            double c = medium->StorageFunction(e, theta) * saturation;
            if (rho_w > 0.0)
                c += n * saturation * beta;
            if (pressure < 0.0)
                c += ds * n;
            if (medium->diffusion_model == 1)
            {
                // CoupledOldAt works in degrees Celsius, so the default is shifted down before the
                // call and the result is shifted back to kelvin.
                const double T = CoupledOldAt(kDefaultTemperature - kCelsiusToKelvin) +
                                 kCelsiusToKelvin;
                point_temperature = T;
                // The exponential lowers the saturated vapour density under suction: it is 1 at p
                // = 0 and falls below 1 for negative p. At positive pressure it exceeds 1, but
                // both vapour terms then vanish because 1 - saturation and ds are zero.
                const double j = std::exp(pressure / (T * kVapourGasConstant * rho_w));
                const double rho_vs = SaturatedVapourDensity(T);
                c = (1.0 - saturation) * n * rho_vs * j / (rho_w * rho_w * kVapourGasConstant * T) +
                    c - n * rho_vs * j * ds / rho_w;
            }
            return c;
        }
        case 10:
        {
            const double pressure = InterpolateNodalValues(nodal_new, 1);
            // Written as a negated comparison so that a NaN pressure is rejected along with zero
            // and negative ones, before the division below.
            if (!(pressure > 0.0))
                trx::FatalError("Error: CalCoefMass: the AIR_FLOW element ", e,
                                " has the gas pressure ", pressure, " (a positive pressure is needed)\n");
            // For an ideal gas the relative compressibility is 1 / p. A porosity of 0.3 at 1e5 Pa
            // gives 3e-6.
            return MediumPorosity(*medium, e, theta) / pressure;
        }
        default:
            trx::FatalError(kNoMassKind);
    }
}

double CFiniteElementStd::CalCoefAdvection()
{
    switch (process_kind)
    {
        case 5:
        {
            // In a heat element the roles are swapped: the coupled field supplies the pressure and
            // the element's own unknown the temperature. Without a coupled process there is no
            // pressure to interpolate, so the state-free property calls below are used.
            if (fluid->density_model == 14 && medium->diffusion_model == 1 &&
                coupled_process != nullptr)
            {
                // No concentration in a heat element: entry 2 is 0.
                double v[3] = {InterpolateNodalValues(coupled_new, 1),
                               InterpolateNodalValues(nodal_new, 1) + kCelsiusToKelvin, 0.0};
                const double cp = fluid->SpecificHeatCapacity(v);
                return cp * fluid->Density(v);
            }
            const double cp = fluid->SpecificHeatCapacity();
            return cp * fluid->Density();
        }
        case 6:
            return time_unit_factor;
        case 7:
            return 1.0;
        case 10:
        {
            const double pressure = InterpolateNodalValues(nodal_new, 1);
            if (!(pressure > 0.0))
                trx::FatalError("Error: CalCoefAdvection: the AIR_FLOW element ", element_index,
                                " has the gas pressure ", pressure,
                                " (a positive pressure is needed)\n");
            return 1.0 / pressure;
        }
        default:
            // Kinds up to 10 that have no case of their own simply have no advection and return 0;
            // only higher kinds are an error.
            if (process_kind > 10)
                trx::FatalError(kNoAdvectionKind);
            return 0.0;
    }
}

// Kind 0 is the source from the temperature change, kind 1 the factor -1 / T. Warming from 297 K
// to 300 K at porosity 0.4 gives -3 * 0.4 / 300 = -0.004 for kind 0. No time step length enters
// here. The division needs kelvin, hence the shift of both temperatures.
double CFiniteElementStd::CalCoefAirHeatCoupling(int kind)
{
    point_pressure = InterpolateNodalValues(nodal_new, 1);
    const double t1 = InterpolateNodalValues(coupled_new, 1) + kCelsiusToKelvin;
    const double t0 = InterpolateNodalValues(coupled_old, 1) + kCelsiusToKelvin;
    point_temperature = t1;
    switch (kind)
    {
        case 0:
        {
            const double n = MediumPorosity(*medium, element_index, TimeWeight(*process));
            return -(t1 - t0) * n / t1;
        }
        case 1:
            return -1.0 / t1;
        default:
            return 0.0;
    }
}

// Both kinds scale by the density relative to the reference state. At a ratio of 1.02, porosity
// 0.2 and a pressure rise of 1e5 Pa, kind 0 gives 20400 and kind 1 gives 0.02. As in kind 0 of the
// air coupling, the change is not divided by a time step.
double CFiniteElementStd::CalCoefPressureHeatCoupling(int kind)
{
    // The Gauss point's pressure and temperature; a heat element carries no
    // concentration (entry 2 is 0).
    double state[3] = {InterpolateNodalValues(coupled_new, 1),
                       InterpolateNodalValues(nodal_new, 1) + kCelsiusToKelvin, 0.0};
    const double rho = fluid->Density(state);
    double reference[3] = {kReferencePressure, kReferenceTemperature, 0.0};
    const double rho_ref = fluid->Density(reference);
    switch (kind)
    {
        case 0:
        {
            const double n = MediumPorosity(*medium, element_index, TimeWeight(*process));
            const double p_old = InterpolateNodalValues(coupled_old, 1);
            return n * (state[0] - p_old) * rho / rho_ref;
        }
        case 1:
            return rho / rho_ref - 1.0;
        default:
            return 0.0;
    }
}
double CFiniteElementStd::CalCoefStrainCoupling(int flag)
{
    switch (process_kind)
    {
        case 0:
            return 1.0;
        case 8:
            return InterpolateNodalValues(saturation_values, 1);
        case 11:
            // This returns the remainder to the saturation that the call with flag 0 stored, so
            // that call has to come first at the same Gauss point.
            if (flag != 0)
                return 1.0 - point_saturation;
            point_saturation =
                medium->SaturationCapillaryPressureFunction(InterpolateNodalValues(nodal_new, 1));
            return point_saturation;
        default:
            return 0.0;
    }
}

double CFiniteElementStd::CalCoefPhaseContent(int kind)
{
    // Kind 1 evaluates nothing itself: it uses the saturation and densities that kind 0 left for
    // this Gauss point, so kind 0 must run first.
    if (kind == 1)
        return (1.0 - point_saturation) * point_dry_gas_density / point_liquid_density;
    if (kind != 0)
        return 0.0;
    const int n = node_count;
    const double pc = InterpolateNodalValues(nodal_new, 1);
    // The nodal array holds the capillary pressures in its first n entries and the gas pressures
    // in the next n.
    const double pg = InterpolateNodalValues(nodal_new + n, 1);
    point_pressure = pc;
    point_gas_pressure = pg;
    point_saturation = medium->SaturationCapillaryPressureFunction(pc);
    const bool vapour = medium->diffusion_model == 1 && coupled_process != nullptr;
    double T = kDefaultTemperature;
    if (vapour)
        T = InterpolateNodalValues(coupled_new, 1) + kCelsiusToKelvin;
    point_temperature = T;
    // The liquid pressure is the gas pressure minus the capillary pressure. Its density is needed
    // first, because the exponent of the vapour density divides by it.
    double liquid_state[3] = {pg - pc, T, 0.0};
    point_liquid_density = fluid->Density(liquid_state);
    point_vapour_density = 0.0;
    point_vapour_pressure = 0.0;
    if (vapour)
    {
        point_vapour_density =
            SaturatedVapourDensity(T) *
            std::exp(-pc * kWaterMolarMass / (point_liquid_density * kGasConstant * T));
        point_vapour_pressure = point_vapour_density * kGasConstant * T / kWaterMolarMass;
    }
    // The dry gas bears only what the vapour leaves of the gas pressure, so the vapour pressure
    // must be known by now. Without vapour it is zero and the full gas pressure applies.
    double gas_state[3] = {pg - point_vapour_pressure, T, 0.0};
    point_dry_gas_density = gas != nullptr ? gas->Density(gas_state) : 0.0;
    const double Sw = point_saturation;
    if (!vapour)
        return Sw;
    // The vapour in the gas-filled pores is counted as an equivalent liquid volume. With Sw = 0.8
    // and a density ratio of 2e-5 the result is 0.800004.
    return (1.0 - Sw) * point_vapour_density / point_liquid_density + Sw;
}
}  // namespace FiniteElement
