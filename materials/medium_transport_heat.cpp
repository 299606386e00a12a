// Transport and heat properties of a medium: storage, tortuosity, heat
// capacity, heat conductivity (with the heat pipe of $EVAPORATION 647), the
// heat and mass dispersion tensors, the tensors of MULTI_COMPONENTIAL_FLOW
// and the solid-fluid heat transfer of the TNEQ process.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "base/fatal_error.h"
#include "base/message_log.h"
#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_internal.h"
#include "materials/medium_properties.h"
#include "materials/model_access.h"
#include "math/vector_helpers.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"

namespace
{
using material_access::Model;
using namespace medium_detail;

// Speeds and dispersivities at or below this value count as zero. The tests against it keep the
// divisions by the speed away from a resting fluid.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The tensor buffers of the dispersion functions, shared by all media.
double heat_dispersion_buffer[9] = {};
// Each tensor function returns a pointer into its own buffer, so a result holds only until the
// next call of that function for whatever medium. A caller that needs two results at once must
// copy the first.
double mass_dispersion_buffer[9] = {};
double mcf_dispersion_buffer[9] = {};

// Looks at all processes of the model, not just the one of the medium. Without a flow process the
// heat functions that ask here treat the pore fluid as absent.
bool AnyFlowProcess()
{
    const material_access::ModelAccess& model = Model();
    for (std::size_t i = 0; i < model.ProcessCount(); ++i)
        if (isFlowProcess(model.TypeOf(model.ProcessAt(i))))
            return true;
    return false;
}

// The index counts from 0 while the message counts from 1. The argument where is the name of the
// calling method, used only in the message.
CFluidProperties& Fluid(int i, const char* where)
{
    if (static_cast<int>(fluid_registry.size()) <= i)
        trx::FatalError("Error in CMediumProperties::", where, ": fluid ", i + 1,
                        " of the fluid file is missing\n");
    return *fluid_registry[i];
}

// The tensor dimension: tens digit of the medium process's mesh code.
int TensorDimension(const CMediumProperties& m)
{
    // A mesh code of 32 gives 3. Without a process or mesh the result is 0, for which the tensor
    // loops do nothing and the tensors stay zero.
    const CFEMesh* mesh = m.process ? Model().MeshOf(m.process) : nullptr;
    return mesh ? mesh->coordinate_system / 10 : 0;
}

double TimeWeight(const CQVProcess* process)
{
    return process ? Model().TimeWeight(process) : 1.0;
}

// Adds factor times the dispersion of velocity v (speed = |v|) with
// dispersivities aL and aT to the d x d tensor: aT |v| delta_ij + (aL - aT)
// v_i v_j / |v| (aL |v| in one dimension). |v| must be positive. The
// fixed dimensions unroll.
template <int D>
void AddDispersionOf(double* tensor, const double* v, double speed, double aL, double aT,
                     double factor)
{
    // Worked case: v = (3, 4), speed 5, aL = 1 and aT = 0.1 give across 0.5 and along 0.18. The
    // entries are then xx = 0.5 + 0.18 * 9 = 2.12, yy = 3.38 and xy = yx = 2.16, all times factor.
    const double across = aT * speed;
    const double along = (aL - aT) / speed;
    for (int i = 0; i < D; ++i)
        for (int j = 0; j < D; ++j)
            tensor[i * D + j] += factor * ((i == j ? across : 0.0) + along * v[i] * v[j]);
}

inline void AddDispersion(double* tensor, int d, const double* v, double speed, double aL,
                          double aT, double factor)
{
    // The result is added to what the tensor holds, so the caller must set or clear it first. A
    // dimension outside 1 to 3 adds nothing.
    if (d == 1)
        tensor[0] += factor * aL * speed;
    else if (d == 2)
        AddDispersionOf<2>(tensor, v, speed, aL, aT, factor);
    else if (d == 3)
        AddDispersionOf<3>(tensor, v, speed, aL, aT, factor);
}

void DiagonalTensor(double* tensor, int d, double value)
{
    // All nine entries are cleared whatever d is, because the buffers are reused. The tensor is
    // packed d by d, so for d = 2 the diagonal lies at entries 0 and 3, not 0 and 4.
    for (int i = 0; i < 9; ++i)
        tensor[i] = 0.0;
    for (int i = 0; i < d; ++i)
        tensor[i * d + i] = value;
}

// Gauss-point velocity of phase 0 or 10 of element e.
void GaussVelocity(long e, int g, int phase, double* v)
{
    v[0] = v[1] = v[2] = 0.0;
    if (!Model().GaussPointVelocity(e, g, phase, v))
        trx::FatalError("Error in CMediumProperties: no Gauss-point velocities of element ", e,
                        "\n");
}

// Raises the dispersivities to L / Pe, L the square root of the area of a
// triangle or quadrilateral (0 for every other element); true when one was
// raised.
bool LimitGridPeclet(const CMediumProperties& m, long e, double& aL, double& aT, double& length)
{
    // The length is set even when the limit is switched off, so callers can always read it.
    length = 0.0;
    if (m.grid_peclet_limit <= 0.0)
        return false;
    const CFEMesh* mesh = m.process ? Model().MeshOf(m.process) : nullptr;
    if (mesh && e >= 0 && e < static_cast<long>(mesh->elements.size()))
    {
        const MeshLib::CElem* element = mesh->elements[e];
        if (element->elem_type == MshElemType::QUAD || element->elem_type == MshElemType::TRIANGLE)
            length = std::sqrt(element->volume);
    }
    // A quadrilateral of area 4 has length 2; with a limit of 2 the least dispersivity is 1, so
    // 0.5 is raised to 1 and 1.5 stays. With length 0 the least value is 0 and no positive
    // dispersivity changes.
    const double least = length / m.grid_peclet_limit;
    bool raised = false;
    for (double* a : {&aL, &aT})
        if (*a < least)
        {
            *a = least;
            raised = true;
        }
    return raised;
}

// The dispersivities printed are those after raising. The callers restrict this to the first time
// step and first Gauss point, so the output does not repeat through the run.
void PrintPecletLimit(long e, double length, double aL, double aT)
{
    std::cout << "element " << e << " " << length << " " << aL << " " << aT << "\n";
}

// The pore-fluid point of the element for the fluids' heat capacity.
PoreFluidsPoint FluidsPoint(CMediumProperties& m, const material_access::Element* element)
{
    // The first fluid must exist, or building the point stops the run. An element without a
    // process gets type code 0.
    PoreFluidsPoint point;
    const CQVProcess* p = Model().Process(element);
    point.process_type_code = p ? Model().TypeCode(p) : 0;
    point.medium = &m;
    point.liquid = &Fluid(0, "HeatCapacity");
    point.gas = Model().GasFluid(element);
    point.pressure = Model().CoupledValue(element);
    point.gas_pressure = Model().SecondVariable(element);
    point.temperature = Model().Temperature(element);
    return point;
}

// The heat-pipe conductivity of $EVAPORATION 647 into the d x d tensor.
void HeatPipeConductivity(CMediumProperties& m, const material_access::Element* element, int d,
                          double* tensor)
{
    constexpr double kGas = 8314.41;
    constexpr double kWater = 18.016;
    const double q = m.evaporation_values[0];
    const auto& access = Model();
    const bool gravity = access.CoordinateSystem(element) % 10 == 2 || access.Axisymmetric(element);
    const double p_gas = access.SecondVariable(element);
    const double pc = access.CoupledValue(element);
    // The vapour formulas below need the absolute temperature, while the primary variable is in
    // degrees Celsius.
    const double t = access.PrimaryNew(element) + 273.15;
    const double s = m.SaturationCapillaryPressureFunction(pc);
    CFluidProperties& liquid = Fluid(0, "HeatConductivityTensor");
    CFluidProperties& gas = Fluid(1, "HeatConductivityTensor");
    const double rho_l = liquid.Density();
    // Capillary pressure lowers the vapour density exponentially below saturation; at pc = 0 the
    // factor is 1. The vapour pressure then follows from the ideal gas law.
    const double rho_v = SaturatedVapourDensity(t) * std::exp(-kWater * pc / (rho_l * kGas * t));
    const double p_v = rho_v * kGas * t / kWater;
    // The gas fluid is evaluated at the partial pressure of the air, the total minus the vapour
    // share. The vapour density is added afterwards to get the density of the whole gas phase.
    double air_state[3] = {p_gas - p_v, t, 0.0};
    const double rho_g = gas.Density(air_state) + rho_v;
    const double mobility_l = m.PermeabilitySaturationFunction(s, 0) / liquid.Viscosity();
    const double mobility_g = m.PermeabilitySaturationFunction(s, 1) / gas.Viscosity();
    const double y = 19.81 - std::log(p_v / 30024.895431831395);
    const double w = kWater * pc / (rho_l * kGas) + 4975.9;
    const double a = (1.0 / (mobility_g * rho_g) + 1.0 / (mobility_l * rho_l)) * q / 2.257e-7;
    const double b = rho_v * 2257000.0 * mobility_g * 1e-13;
    // Both a and q / b are proportional to q, so q cancels here and k0 does not depend on it. It
    // must still be nonzero, since 0 would give 0 / 0. In the gravity form below, q does change
    // the result.
    const double k0 = 2.0 * q / ((a * kWater / (rho_l * kGas) * y + (q / b) / p_v * w) / (y * y));
    // This overwrites the conductivity that HeatConductivityTensor has assembled from solid and
    // fluid; nothing of it is kept.
    DiagonalTensor(tensor, d, k0);
    // Gravity acts along the last axis, so only the last diagonal entry is replaced: entry 3 for d
    // = 2, entry 8 for d = 3. The test on d keeps the index from becoming -1 when there is no
    // mesh.
    if (gravity && d >= 1)
    {
        const double g = gravity_constant;
        tensor[(d - 1) * d + (d - 1)] = 2.0 * q /
                                        (((a - (rho_l - rho_g) * g) * kWater / (rho_l * kGas) * y +
                                          ((q / b - g * rho_g) / p_v) * w) /
                                         (y * y));
    }
}
}  // namespace

// The arguments are ignored. The result is also kept in the member storage, which some models
// return unchanged.
double CMediumProperties::StorageFunction(long, double, double)
{
    switch (storage_model)
    {
        case 1:
            // The member is reloaded before the porosity factor is applied, so repeated calls do
            // not multiply it again. A value of 0.001 with porosity 0.2 gives 0.0002 each time.
            storage = storage_model_values[0];
            if (permeability_saturation_model[0] == 10)
                storage *= porosity_model_values[0];
            return storage;
        case 7:
            return storage = storage_model_values[1];
        // These models return whatever the member holds, including a value left by earlier code.
        case 0:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            return storage;
        default:
            return storage = 0.0;
    }
}

// The result goes into the member tortuosity, and the dispersion functions call this for that
// effect and then read the member. Model 0 and unknown models leave the earlier value in place.
double CMediumProperties::TortuosityFunction(long e, double, double theta, double)
{
    switch (tortuosity_model)
    {
        case 0:
            break;
        case 1:
            tortuosity = tortuosity_tensor[0];
            break;
        case 2:
            tortuosity = Porosity(e, theta) * tortuosity_tensor[0];
            break;
        default:
            LogLine("Unknown tortuosisty model!");
    }
    return tortuosity;
}

// The solid's capacity mode selects the formula, not a setting of the medium. Modes 1 to 3 store
// their result in heat_capacity, which mode 0 returns as it stands.
double CMediumProperties::HeatCapacity(long e, double theta,
                                       FiniteElement::CElement* element)
{
    const bool flow = AnyFlowProcess();
    const CSolidProperties& solid = *SolidOfElement(*this, e, "HeatCapacity");
    switch (solid.capacity_mode)
    {
        case 0:
            return heat_capacity;
        case 1:
        {
            // The volume-weighted mean of solid and fluids. With n = 0.2, a solid of 2.0e6 and
            // fluids of 4.2e6 it is 1.6e6 + 0.84e6 = 2.44e6. The sign of the solid density is
            // dropped.
            const double n = flow ? Porosity(e, theta) : 0.0;
            // The fluids are looked up only with a flow process, because FluidsPoint stops the run
            // when the fluid file has none.
            const double fluids =
                flow ? MFPCalcFluidsHeatCapacity(FluidsPoint(*this, element)) : 0.0;
            return heat_capacity =
                       (1.0 - n) * solid.SpecificHeatCapacity(0.0) * std::fabs(solid.Density(0.0)) +
                       n * fluids;
        }
        case 2:
        {
            const auto& access = Model();
            const double old_temperature = access.PrimaryOld(element);
            const double t = access.Temperature(element);
            const double n = PorosityOfElement(element);
            // Without a flow process the pores count as fully saturated.
            double s = 1.0;
            if (flow)
            {
                const double p = access.CoupledValue(element);
                const CQVProcess* own = access.Process(element);
                // For type code 1212 the coupled value already is the capillary pressure.
                // Otherwise it is a liquid pressure and its negative is passed, so -5000 becomes
                // 5000.
                s = SaturationCapillaryPressureFunction(own && access.TypeCode(own) == 1212 ? p
                                                                                            : -p);
            }
            return heat_capacity = solid.HeatCapacityWithPhaseChange(t, old_temperature, n, s);
        }
        // Here the fluids are evaluated without asking for a flow process, so the first fluid must
        // exist in any case. The specific heat is taken at the element temperature.
        case 3:
        {
            const double t = Model().Temperature(element);
            const double n = PorosityOfElement(element);
            return heat_capacity = n * MFPCalcFluidsHeatCapacity(FluidsPoint(*this, element)) +
                                   solid.SpecificHeatCapacity(t) * std::fabs(solid.Density(0.0));
        }
        default:
            trx::FatalError("Error in CMediumProperties::HeatCapacity: no valid material model\n");
    }
}

// Works on current_element, which must be set beforehand. The returned pointer leads to the
// medium's own array, which the next call and HeatTransferCoefficient overwrite.
double* CMediumProperties::HeatConductivityTensor(long e)
{
    double* k = heat_conductivity_tensor.data();
    const int d = TensorDimension(*this);
    const material_access::Element* element = current_element;
    const auto& access = Model();
    double n = 0.0, fluid_conductivity = 0.0;
    if (AnyFlowProcess())
    {
        n = porosity_model_values[0];
        const CQVProcess* own = access.Process(element);
        if (own && access.TypeCode(own) == 1212)
        {
            const double s = SaturationCapillaryPressureFunction(access.CoupledValue(element));
            fluid_conductivity = s * Fluid(0, "HeatConductivityTensor").HeatConductivity() +
                                 (1.0 - s) * Fluid(1, "HeatConductivityTensor").HeatConductivity();
        }
        else
        {
            CFluidProperties& fluid = Fluid(0, "HeatConductivityTensor");
            double lambda = 0.0;
            if (fluid.density_model == 14 && diffusion_model == 1 && own)
            {
                // The pressure and temperature of the element; no
                // concentration.
                double state[3] = {access.CoupledValue(element),
                                   access.PrimaryNew(element) + 273.15, 0.0};
                lambda = fluid.HeatConductivity(state);
            }
            else
                lambda = fluid.HeatConductivity();
            fluid_conductivity = lambda;
            // A negative pressure means partly saturated pores, so the conductivity is weighted by
            // saturation. With 0.6 for liquid, 0.026 for gas and s = 0.5 it is 0.313; without a
            // gas fluid the gas share counts as 0, giving 0.3.
            if (!own || access.TypeCode(own) != 1)
            {
                const double p = access.CoupledValue(element);
                if (p < 0.0)
                {
                    const double s = SaturationCapillaryPressureFunction(-p);
                    CFluidProperties* gas = access.GasFluid(element);
                    fluid_conductivity =
                        s * lambda + (gas ? (1.0 - s) * gas->HeatConductivity() : 0.0);
                }
            }
        }
    }
    // All nine entries are cleared because HeatDispersionTensorNew copies all nine, even when d is
    // smaller.
    for (int i = 0; i < 9; ++i)
        k[i] = 0.0;
    SolidOfElement(*this, e, "HeatConductivityTensor")->HeatConductivityTensor(d, k);
    // The solid part must be scaled before the fluid part is added, or the fluid would be scaled
    // too. With n = 0.25, solid 2 and fluid 0.6 a diagonal entry is 1.5 + 0.15 = 1.65.
    for (int i = 0; i < d * d; ++i)
        k[i] *= 1.0 - n;
    for (int i = 0; i < d; ++i)
        k[i * d + i] += n * fluid_conductivity;
    if (evaporation_model == 647)
        HeatPipeConductivity(*this, element, d, k);
    return k;
}

double* CMediumProperties::HeatDispersionTensorNew(int gauss_point)
{
    const long e = Model().Index(current_element);
    const int d = TensorDimension(*this);
    const double* conduction = HeatConductivityTensor(e);
    double* k = heat_dispersion_buffer;
    // The conduction is copied so that adding the dispersion below leaves the medium's own
    // conductivity array unchanged.
    for (int i = 0; i < 9; ++i)
        k[i] = conduction[i];
    double v[3];
    GaussVelocity(e, gauss_point, 0, v);
    const double aL = heat_dispersion_longitudinal, aT = heat_dispersion_transverse;
    const double speed = MVecNorm(v, 3);
    // With no flow, or with both dispersivities zero, conduction alone is the result and no fluid
    // density is needed.
    if (speed <= kEpsilon || (aL <= kEpsilon && aT <= kEpsilon))
        return k;
    CFluidProperties& fluid = Fluid(0, "HeatDispersionTensorNew");
    AddDispersion(k, d, v, speed, aL, aT, fluid.Density() * fluid.specific_heat_capacity);
    return k;
}

// Joins two steps: the element part collects what is the same at all Gauss points, then the point
// part adds the velocity. The element part must run first, as it supplies the element index and
// the component.
double* CMediumProperties::MassDispersionTensorNew(int gauss_point, int phase)
{
    MassDispersionOfElement element;
    MassDispersionElementPart(phase, element);
    double v[3];
    GaussVelocity(element.element, gauss_point, phase, v);
    const CompProperties& component = *element.component;
    if (component.bubble_velocity_model == 1)
    {
        // The component's own bubble velocity replaces the flow velocity entirely. The Gauss-point
        // velocities are still read before this, so they must exist for such a component too.
        for (int i = 0; i < 3; ++i)
            v[i] = component.bubble_velocity[i];
        if (element.element == 100)
            std::cout << " Bubble velocity in MassDispersionTensorNew(): " << v[0] << ", " << v[1]
                      << ", " << v[2] << ", " << MVecNorm(v, 3) << "\n";
    }
    MassDispersionAtPoint(element, gauss_point, v, mass_dispersion_buffer);
    return mass_dispersion_buffer;
}

void CMediumProperties::MassDispersionElementPart(int phase, MassDispersionOfElement& out)
{
    const long e = Model().Index(current_element);
    CQVProcess* own = Model().Process(current_element);
    if (!own)
        own = Require(process, *this, "a MASS_TRANSPORT process", "MassDispersionTensorNew");
    const int component_index = Model().ComponentIndex(own);
    const auto found = component_registry.find(component_index);
    if (found == component_registry.end())
        trx::FatalError("Error in CMediumProperties::MassDispersionTensorNew: component ",
                        component_index, " of the MASS_TRANSPORT process is not defined\n");
    CompProperties& component = *found->second;
    const double theta = TimeWeight(own);
    const double d0 = component.CalcDiffusionCoefficient(e, theta, process);
    // Called for its effect on the member tortuosity, which the product below reads.
    TortuosityFunction(e, 0.0, theta);
    const double s =
        Model().ElementMeanOfFlowNodeValue(e, Model().FlowTypeCode(own), "SATURATION1", 1);
    // Phase 10 takes the pore share not filled by phase 0. With d0 = 1e-9, tortuosity 0.5,
    // porosity 0.2 and s = 0.75, phase 0 gets 7.5e-11 and phase 10 gets 2.5e-11.
    const double diffusion = d0 * tortuosity * Porosity(e, theta) * (phase == 10 ? 1.0 - s : s);

    out.element = e;
    out.component = &component;
    const int d = out.dimension = TensorDimension(*this);
    out.anisotropic = !tortuosity_tensor_type_name.empty() && tortuosity_tensor_type_name[0] == 'A';
    DiagonalTensor(out.diffusion, d, diffusion);
    // The full tensor scales the diffusion only in two and three dimensions; in one dimension the
    // scalar entry set above stays.
    if (out.anisotropic && (d == 2 || d == 3))
        for (int i = 0; i < d * d; ++i)
            out.diffusion[i] = diffusion * tortuosity_tensor[i];
    out.free_diffusion = d0;
    out.longitudinal = mass_dispersion_longitudinal;
    out.transverse = mass_dispersion_transverse;
    out.compound_dependent = compound_dependent_dt_model == 1;
    // Only the length is wanted here, so dummies are passed. The dispersivities themselves are
    // raised per Gauss point, because the compound-dependent one changes with the velocity.
    double longitudinal = 0.0, transverse = 0.0;
    LimitGridPeclet(*this, e, longitudinal, transverse, out.peclet_length);
}

void CMediumProperties::MassDispersionAtPoint(const MassDispersionOfElement& element,
                                              int gauss_point, const double* v, double* k)
{
    const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    double aL = element.longitudinal, aT = element.transverse;
    if (element.compound_dependent && speed > kEpsilon)
    {
        // The transverse dispersivity is computed from the local Peclet number instead of the
        // fixed one. With c = (1, 2, 0.5), free diffusion 1 and speed 6, the base is 36 / (6 + 2 +
        // 1) = 4, its root 2, and aT = 2 / 6 = 0.333.
        const auto& c = compound_dependent_dt_values;
        const double peclet = c[0] * speed / element.free_diffusion;
        aT = std::pow(peclet * peclet / (peclet + 2.0 + 4.0 * std::pow(c[0] / c[1], 2.0)), c[2]) *
             element.free_diffusion / speed;
    }
    if (grid_peclet_limit > 0.0)
    {
        // Applied after the compound-dependent value is known, so that value is raised as well
        // when it is too small.
        const double least = element.peclet_length / grid_peclet_limit;
        bool raised = false;
        for (double* a : {&aL, &aT})
            if (*a < least)
            {
                *a = least;
                raised = true;
            }
        if (raised && current_time_step == 1 && element.component->number < 1 && gauss_point < 1)
            PrintPecletLimit(element.element, element.peclet_length, aL, aT);
    }

    const int d = element.dimension;
    if (speed <= kEpsilon)
    {
        std::copy(element.diffusion, element.diffusion + 9, k);
        return;
    }
    std::fill(k, k + 9, 0.0);
    AddDispersion(k, d, v, speed, aL, aT, 1.0);
    // A step of d + 1 visits the diagonal: entries 0 and 3 for d = 2, and 0, 4 and 8 for d = 3.
    // Isotropic diffusion has nothing elsewhere.
    for (int i = 0; i < d * d; ++i)
        if (element.anisotropic || i % (d + 1) == 0)
            k[i] += element.diffusion[i];
}

// kind selects the tensor: 0 permeability over viscosity, 1 heat, 2 diffusion of the given
// component. Any other kind has a zero diagonal and keeps only the dispersion. The member porosity
// is set on the way.
double* CMediumProperties::DispersionTensorMCF(int gauss_point, int kind, int component,
                                               double* state)
{
    const long e = Model().Index(current_element);
    const int d = TensorDimension(*this);
    const double n = porosity = porosity_model_values[0];
    CFluidProperties& fluid = Fluid(0, "DispersionTensorMCF");
    double diagonal = 0.0, factor = 1.0;
    switch (kind)
    {
        case 0:
            diagonal = permeability_tensor[0] / fluid.Viscosity(state);
            factor = 0.0;
            break;
        case 1:
            diagonal =
                SolidOfElement(*this, e, "DispersionTensorMCF")->HeatConductivity(0.0) * (1.0 - n) +
                fluid.HeatConductivity(state) * n;
            factor = fluid.Density(state) * fluid.SpecificHeatCapacity(state);
            break;
        case 2:
            TortuosityFunction(e, 0.0, TimeWeight(Model().Process(current_element)));
            diagonal = fluid.MCFDiffusionCoefficient(component, state) * tortuosity * n;
            break;
        default:
            break;
    }
    double* k = mcf_dispersion_buffer;
    DiagonalTensor(k, d, diagonal);
    double v[3];
    GaussVelocity(e, gauss_point, 0, v);
    double aL = mass_dispersion_longitudinal, aT = mass_dispersion_transverse;
    double length = 0.0;
    // LimitGridPeclet must stay the first operand: it raises aL and aT as a side effect, and
    // behind the other tests it would run only in the first time step.
    if (LimitGridPeclet(*this, e, aL, aT, length) && current_time_step == 1 && gauss_point < 1 &&
        component < 2)
        PrintPecletLimit(e, length, aL, aT);
    const double speed = MVecNorm(v, 3);
    // Kind 0 gets no dispersion. The heat tensor uses the mass dispersivities too, multiplied by
    // the fluid's density and specific heat capacity.
    if (speed > kEpsilon && kind > 0)
        AddDispersion(k, d, v, speed, aL, aT, factor);
    return k;
}

double CMediumProperties::HeatTransferCoefficient(long e, double theta,
                                                  FiniteElement::CElement*)
{
    if (heat_transfer_model == 1)
        return heat_transfer_coefficient;
    if (heat_transfer_model != 2)
        return 0.0;
    const double n = Porosity(e, theta);
    const double diameter = particle_diameter_model == 1 ? particle_diameter : 0.0;
    if (diameter <= 0.0)
        trx::FatalError(
            "Error in CMediumProperties::HeatTransferCoefficient: heat transfer model 2 "
            "of medium ",
            name, " needs a particle diameter ($PARTICLE_DIAMETER 1 with a value)\n");
    // The medium's conductivity array serves as work space for the solid alone, so a pointer
    // obtained earlier from HeatConductivityTensor now shows these values.
    double* k = heat_conductivity_tensor.data();
    for (int i = 0; i < 9; ++i)
        k[i] = 0.0;
    SolidOfElement(*this, e, "HeatTransferCoefficient")
        ->HeatConductivityTensor(TensorDimension(*this), k);
    // Only effective model 1 supplies a film coefficient. With model 2 it stays 0 and the function
    // returns 0, which also avoids the division by zero below.
    double film = 0.0;
    if (effective_heat_transfer_model == 1)
        film = heat_transfer_coefficient;
    else if (effective_heat_transfer_model != 2)
        trx::FatalError("***Error: Effective heat transfer model is not supported. ",
                        effective_heat_transfer_model, "\n");
    if (film <= 0.0)
        return 0.0;
    // Surface of spherical grains per volume, divided by the resistances of grain and film in
    // series. With n = 0.4, diameter 0.01, k[0] = 1 and film 250: 360 / (0.001 + 0.004) = 72000.
    return 6.0 * (1.0 - n) / diameter / (diameter / (10.0 * k[0]) + 1.0 / film);
}
