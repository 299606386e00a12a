// Gauss-point coefficients of the two-phase pair (kind 3), the multiphase
// kind (11: capillary and gas pressure) and PS_GLOBAL (12: water pressure and
// non-wetting saturation): storage blocks, mobility tensors, and the heat
// couplings of vapour, latent heat and gas expansion.

#include <cmath>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_element.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
// The latent heat of evaporation (J/kg, negative: taken from the medium)
// under the medium's $EVAPORATION model 647.
constexpr double kLatentHeat = -2257000.0;
// CalCoefLatentHeat compares the medium's evaporation_model with this value; under any other model
// it uses a latent heat of 0, so its storage and flow terms vanish.
constexpr int kHeatPipeModel = 647;

// coefficient_tensor = k c (d x d); k a saved permeability tensor.
void ScaledTensor(const double* k, double c, int d, double* out)
{
    // Tensors are packed as d * d consecutive entries, so in 2D only the first four of the output
    // are written and the rest keep their old contents.
    for (int i = 0; i < d * d; ++i)
        out[i] = k[i] * c;
}

// Pressure increment for the difference quotient of the gas density in block 3 of
// CalCoefMassMultiphase. It is an absolute step and does not scale with the pressure.
double SquareRootEpsilon()
{
    return std::sqrt(kEpsilon);
}
}  // namespace

// Interpolates the nodal saturations of the second phase to the Gauss point. Callers take 1 minus
// this value as the saturation of phase 0.
double CFiniteElementStd::TwoPhaseSaturation2() const
{
    return InterpolateNodalValues(saturation_values, 1);
}

// Looks up the fluid of a phase, counted from 0, while the error message counts fluids from 1.
// Both the index and the entry are checked before the dereference, so a missing fluid stops the
// run with a message naming the phase.
CFluidProperties& CFiniteElementStd::PhaseFluid(int phase) const
{
    if (phase < 0 || static_cast<std::size_t>(phase) >= fluid_registry.size() ||
        fluid_registry[static_cast<std::size_t>(phase)] == nullptr)
        trx::FatalError("Error: the ", process->TypeName(), " process needs fluid ", phase + 1,
                        " of the fluid properties (.mfp) for its phase ", phase, "\n");
    return *fluid_registry[static_cast<std::size_t>(phase)];
}

// Gives the gas fluid or stops the run; the argument serves only to name the caller in the
// message. The dereference after the test counts on FatalError not returning.
CFluidProperties& CFiniteElementStd::Gas(const char* where) const
{
    if (gas == nullptr)
        trx::FatalError("Error: ", where, ": the ", process->TypeName(),
                        " process needs the fluid named GAS (.mfp)\n");
    return *gas;
}

// Returns the given grain bulk modulus, or derives it from the elastic constants on first use. The
// derived value is written back into the solid, so later calls return it directly and do not
// follow a later change of Young's modulus. Other code that reads solid_bulk_modulus sees it too.
double CFiniteElementStd::GrainBulkModulus(CSolidProperties& s)
{
    if (std::fabs(s.solid_bulk_modulus) >= kSmallestNormal)
        return s.solid_bulk_modulus;
    double youngs = s.youngs_modulus;
    double poisson = s.poisson_ratio;
    // For these types the elastic constants come from the first column of the data matrix and are
    // averaged into one equivalent pair, because the bulk modulus formula below takes a single
    // modulus and a single ratio.
    if (s.youngs_modulus_type >= 10 && s.youngs_modulus_type <= 13 && s.youngs_modulus_data)
    {
        const Math_Group::Matrix& m = *s.youngs_modulus_data;
        const double d0 = m(0, 0), d1 = m(1, 0), d2 = m(2, 0);
        // With d0 = 30e9 and d1 = 24e9 the mean modulus is (60e9 + 24e9) / 3 = 28e9: the first
        // entry counts twice.
        youngs = (2.0 * d0 + d1) / 3.0;
        // With d0 = 30e9, d1 = 24e9, d2 = 0.2 and a Poisson's ratio of 0.25 this gives (0.16 + 0.2
        // + 0.25) / 3, about 0.203.
        poisson = (d1 * d2 / d0 + d2 + s.poisson_ratio) / 3.0;
    }
    // K = E / (3 (1 - 2 nu)): E = 30e9 and nu = 0.25 give 20e9. A ratio of 0.5 makes the
    // denominator 0 and is caught by the test that follows.
    s.solid_bulk_modulus = youngs / 3.0 / (1.0 - 2.0 * poisson);
    // The comparison is negated on purpose of form: a NaN fails every comparison, so it ends in
    // the error as well, as do zero and infinite results.
    if (!(std::fabs(s.solid_bulk_modulus) >= kSmallestNormal) || !std::isfinite(s.solid_bulk_modulus))
        trx::FatalError("Error: the grain bulk modulus of a solid (.msp) is 0 and cannot be derived "
                        "from its Young's modulus ", youngs, " and Poisson's ratio ", poisson,
                        " ($SOLID_BULK_MODULUS)\n");
    return s.solid_bulk_modulus;
}

// ---- two-phase pair (kind 3) ---------------------------------------------------

double CFiniteElementStd::CalCoefMassTwoPhase()
{
    const long e = element_index;
    const double theta = TimeWeight(*process);
    const double n = medium->Porosity(e, theta);
    point_porosity = n;
    // Equation 1 stores porosity times the geometric area and needs no saturation, so on this path
    // point_saturation is left as it was.
    if (process->process_number == 1)
        return n * medium->geo_area;
    const double sw = 1.0 - TwoPhaseSaturation2();
    point_saturation = sw;
    // Only the storage uses the clipped value; point_saturation keeps the raw one. A second-phase
    // saturation of 1.02 gives sw = -0.02 and s = 0, which keeps the storage from turning negative
    // through an overshoot.
    const double s = std::max(0.0, sw);
    double c = medium->StorageFunction(e, theta) * s;
    // Grain and fluid compressibility enter only when the flow is coupled to deformation;
    // otherwise the medium's storage function alone gives the coefficient.
    if (coupling_mode > 0 && fluid->Density() > kEpsilon)
    {
        // An element without its own solid pointer falls back to the solid of its material group;
        // if that is missing too, the run stops.
        CSolidProperties* grain = solid != nullptr ? solid : MSPGetForGroup(mesh_element->patch_index);
        if (grain == nullptr)
            trx::FatalError("Error: CalCoefMass: the TWO_PHASE_FLOW element ", e,
                            " has a deformation coupling but no solid properties (.msp)\n");
        const double alpha = grain->biot_constant;
        // With a Biot constant of 0.8 and porosity 0.2 the grain part is 0.6 * 0.2 = 0.12 over K.
        // With a constant of 1 it is zero, yet GrainBulkModulus is still called and still needs a
        // modulus it can return or derive.
        c += s * ((alpha - n) * (1.0 - alpha) / GrainBulkModulus(*grain) + PhaseFluid(0).drho_dp * n);
    }
    return c;
}

// Second-phase saturation at which a phase's relative permeability is evaluated. With full
// upwinding it is the value of one node, picked per phase, so the two phases may see different
// saturations at the same Gauss point.
double CFiniteElementStd::TwoPhaseMobilitySaturation2(int phase)
{
    const CNumerics* num = process->numerics;
    // The test is for exactly 1.0: a parameter between 0 and 1 does not blend, but gives the plain
    // interpolated saturation.
    if (num != nullptr && num->upwinding_parameter == 1.0)
        return saturation_values[UpwindElement(num->upwinding_method, phase)];
    return TwoPhaseSaturation2();
}

void CFiniteElementStd::CalCoefLaplaceTwoPhaseKind(bool velocity_mode)
{
    const int d = problem_dimension;
    EvaluateShapeFunctions(1);
    const int number = process->process_number;
    // For any other equation number the function returns with coefficient_tensor unchanged, not
    // cleared.
    if (number != 0 && number != 1)
        return;
    // The stored point saturation is the interpolated one; the upwinded values below serve the
    // mobilities only.
    const double sw = 1.0 - TwoPhaseSaturation2();
    point_saturation = sw;
    const double tu = time_unit_factor;
    const double sw0 = 1.0 - TwoPhaseMobilitySaturation2(0);
    const double sw1 = 1.0 - TwoPhaseMobilitySaturation2(1);
    const double mobility0 = medium->PermeabilitySaturationFunction(sw0, 0) / PhaseFluid(0).Viscosity();
    const double mobility1 = medium->PermeabilitySaturationFunction(sw1, 1) / PhaseFluid(1).Viscosity();
    // Equation 1 uses the mobility of phase 1 in both modes; the block below changes the choice
    // for equation 0 only.
    double c = mobility1;
    // With mobilities 1000 and 50, equation 0 takes 1000 for velocities. In assembly it takes the
    // sum 1050, or 50 alone when the process has a separate capillary Laplace term.
    if (number == 0)
    {
        if (velocity_mode)
            c = mobility0;
        else if (!process->capillary_laplace)
            c = mobility0 + mobility1;
    }
    // This call fills coefficient_tensor with the permeability, which the loop then scales in
    // place, so it has to come before the loop.
    ElementPermeability(false);
    for (int i = 0; i < d * d; ++i)
        coefficient_tensor[i] *= tu * c;
}

// Builds the conductivity of one chosen phase, where CalCoefLaplaceTwoPhaseKind may sum both.
// Processes of another kind and other equation numbers leave the tensor untouched.
void CFiniteElementStd::CalCoefLaplaceTwoPhase(int phase)
{
    if (process_kind != 3)
        return;
    const int number = process->process_number;
    if (number != 0 && number != 1)
        return;
    EvaluateShapeFunctions(1);
    // Equation 1 belongs to phase 1, so the phase asked for is honoured only in equation 0.
    if (number == 1)
        phase = 1;
    point_saturation = 1.0 - TwoPhaseSaturation2();
    const double sw = 1.0 - TwoPhaseMobilitySaturation2(phase);
    const double c = time_unit_factor * medium->PermeabilitySaturationFunction(sw, phase) /
                     PhaseFluid(phase).Viscosity();
    const int d = problem_dimension;
    ElementPermeability(false);
    for (int i = 0; i < d * d; ++i)
        coefficient_tensor[i] *= c;
}

// ---- multiphase (kind 11) --------------------------------------------------------

void CFiniteElementStd::MultiphasePointState(bool vapour)
{
    // The nodal vector holds n capillary pressures followed by n gas pressures, hence the offset
    // of n below. The results go into the point_ members, which the Laplace blocks read
    // afterwards.
    const int n = node_count;
    CFluidProperties& g = Gas("CalCoefLaplaceMultiphase");
    const double pc = InterpolateNodalValues(nodal_new, 1);
    const double pg = InterpolateNodalValues(nodal_new + n, 1);
    point_pressure = pc;
    point_gas_pressure = pg;
    point_saturation = medium->SaturationCapillaryPressureFunction(pc);
    // Without vapour the coupled temperatures are not read and a fixed temperature is used; with
    // vapour they are converted from Celsius, since the gas law and the Kelvin factor need
    // absolute values.
    const double T =
        vapour ? InterpolateNodalValues(coupled_new, 1) + kCelsiusToKelvin : kDefaultTemperature;
    point_temperature = T;
    double liquid_state[3] = {pc, T, 0.0};
    const double rho_w = fluid->Density(liquid_state);
    point_liquid_density = rho_w;
    point_porosity = medium->Porosity(element_index, TimeWeight(*process));
    // Clearing both keeps values of an earlier point out of the gas densities below when there is
    // no vapour.
    point_vapour_density = 0.0;
    point_vapour_pressure = 0.0;
    if (vapour)
    {
        const double tau = medium->TortuosityFunction(element_index, 0.0, TimeWeight(*process));
        // Diffusion takes place in the gas-filled pores only: saturation 0.6 and porosity 0.3
        // leave a share of 0.4 * 0.3 = 0.12, further reduced by tortuosity. At full water
        // saturation it is zero.
        point_vapour_diffusion = std::pow(T / kDiffusionReferenceTemperature, kDiffusionExponent) *
                                 (1.0 - point_saturation) * medium->diffusion_coefficient *
                                 point_porosity * tau;
        // Kelvin's law: capillary suction lowers the vapour density below saturation by exp(-a
        // pc). At pc = 0 the factor is 1 and the vapour is saturated.
        const double a = kWaterMolarMass / (rho_w * kGasConstant * T);
        point_vapour_density = SaturatedVapourDensity(T) * std::exp(-a * pc);
        point_vapour_pressure = point_vapour_density * kGasConstant * T / kWaterMolarMass;
    }
    // The dry gas carries only its partial pressure, the gas pressure less the vapour pressure, so
    // the vapour state must be known before this density.
    double gas_state[3] = {pg - point_vapour_pressure, T, 0.0};
    point_dry_gas_density = g.Density(gas_state);
    point_gas_density = point_dry_gas_density + point_vapour_density;
    // Moles per unit mass of the gas mixture, the inverse of its mean molar mass. It is set only
    // with vapour, which is also the only case in which the Laplace blocks use it.
    if (vapour)
        point_gas_molar_factor =
            (point_dry_gas_density / g.molar_mass + point_vapour_density / kWaterMolarMass) /
            point_gas_density;
}

double CFiniteElementStd::CalCoefMassMultiphase(int block)
{
    CQVProcess& p = *process;
    if (MassLumping(p))
        EvaluateShapeFunctions(1);
    const int n = node_count;
    // Vapour needs both the medium's diffusion model and a coupled process, because its
    // temperature is read from the coupled process's nodal values.
    const bool vapour = medium->diffusion_model == 1 && coupled_process != nullptr;
    // The Biot terms need a solid with a grain bulk modulus.
    double biot_over_ks = 0.0;  // (alpha - n) / K_s
    // Unlike the two-phase storage, this does not derive a missing modulus: without one the grain
    // terms are simply zero.
    const bool grain = solid != nullptr && solid->solid_bulk_modulus > kEpsilon;
    const double beta_w = std::fabs(fluid->drho_dp) > kEpsilon ? fluid->drho_dp : 0.0;
    // Block 0 must come first at each Gauss point: the other blocks read the saturation, porosity,
    // temperature and water density it stores. Block 3 also needs the gas pressure and dry gas
    // density stored by block 2. The coefficients are divided by the water density.
    switch (block)
    {
        case 0:
        {
            const double pc = InterpolateNodalValues(nodal_new, 1);
            point_pressure = pc;
            const double T =
                vapour ? InterpolateNodalValues(coupled_new, 1) + kCelsiusToKelvin : kDefaultTemperature;
            point_temperature = T;
            const double sw = medium->SaturationCapillaryPressureFunction(pc);
            point_saturation = sw;
            double state[3] = {pc, T, 0.0};
            const double rho_w = fluid->Density(state);
            point_liquid_density = rho_w;
            // The flag true asks for the change of saturation with capillary pressure; false, as
            // in the PS_GLOBAL Laplace block 3, asks for the inverse slope.
            const double ds = medium->PressureSaturationDependency(sw, true);
            point_saturation_derivative = ds;
            const double porosity = medium->Porosity(element_index, TimeWeight(p));
            point_porosity = porosity;
            if (grain)
                biot_over_ks = (solid->biot_constant - porosity) / solid->solid_bulk_modulus;
            // Water pressure is gas pressure less capillary pressure, so a rise of pc expands the
            // water and the compressibility terms are subtracted. With ds = -1e-6, porosity 0.3,
            // sw = 0.8, beta_w = 4.5e-10 and no grain term, c = -3e-7 - 1.08e-10.
            double c = ds * porosity - biot_over_ks * sw * sw - sw * porosity * beta_w;
            if (vapour)
            {
                const double rho_v = SaturatedVapourDensity(T) *
                                     std::exp(-kWaterMolarMass / (rho_w * kGasConstant * T) * pc);
                point_vapour_density = rho_v;
                // Pore space that the water leaves is filled with vapour, which offsets part of
                // the lost water mass.
                c -= ds * porosity * rho_v / rho_w;
                // Second vapour part: by Kelvin's law the vapour density itself falls with pc at
                // the rate rho_v M_w / (rho_w R T), here over the gas-filled pores.
                c -= (1.0 - sw) * porosity * kWaterMolarMass * rho_v /
                     (rho_w * kGasConstant * T * rho_w);
            }
            return c;
        }
        case 1:
        {
            const double sw = point_saturation;
            if (grain)
                biot_over_ks = (solid->biot_constant - point_porosity) / solid->solid_bulk_modulus;
            // The same water compressibility as in block 0 with the opposite sign, since a rise of
            // the gas pressure raises the water pressure.
            return biot_over_ks * sw + sw * point_porosity * beta_w;
        }
        case 2:
        {
            CFluidProperties& g = Gas("CalCoefMassMultiphase");
            const double pg = InterpolateNodalValues(nodal_new + n, 1);
            point_gas_pressure = pg;
            const double sw = point_saturation;
            const double T = point_temperature;
            const double rho_w = point_liquid_density;
            double v = 0.0;
            point_vapour_pressure = 0.0;
            if (vapour)
            {
                point_vapour_pressure = point_vapour_density * kGasConstant * T / kWaterMolarMass;
                // Times the porosity, this is the last vapour term of block 0 with its sign
                // reversed. It uses the vapour density stored by block 0.
                v = (1.0 - sw) * kWaterMolarMass * point_vapour_density /
                    (rho_w * kGasConstant * T * rho_w);
            }
            double state[3] = {pg - point_vapour_pressure, T, 0.0};
            const double rho_ga = g.Density(state);
            point_dry_gas_density = rho_ga;
            if (grain)
                biot_over_ks = (solid->biot_constant - point_porosity) / solid->solid_bulk_modulus;
            // The saturation slope enters with a minus because the gas occupies what the water
            // leaves: a falling sw makes room for dry gas.
            return (v - point_saturation_derivative * rho_ga / rho_w) * point_porosity -
                   biot_over_ks * (1.0 - sw) * sw * rho_ga / rho_w;
        }
        case 3:
        {
            CFluidProperties& g = Gas("CalCoefMassMultiphase");
            const double sw = point_saturation;
            const double rho_w = point_liquid_density;
            const double step = SquareRootEpsilon();
            double state[3] = {point_gas_pressure + step, point_temperature, 0.0};
            const double rho_shifted = g.Density(state);
            double c = 0.0;
            // Density model 2 has a constant slope, rho_0 * drho_dp, so it is used directly; the
            // other models get a difference quotient.
            if (g.density_model == 2)
                c = (1.0 - sw) * point_porosity * g.rho_0 * g.drho_dp / rho_w;
            else
                c = (rho_shifted - point_dry_gas_density) * (1.0 - sw) * point_porosity /
                    (step * rho_w);
            if (grain)
                c += rho_shifted * (solid->biot_constant - point_porosity) / solid->solid_bulk_modulus *
                     (1.0 - sw) / rho_w;
            return c;
        }
        default:
            return 0.0;
    }
}

void CFiniteElementStd::CalCoefLaplaceMultiphase(bool velocity_mode, int block)
{
    const int d = problem_dimension;
    const double tu = time_unit_factor;
    const bool vapour = medium->diffusion_model == 1 && coupled_process != nullptr;
    EvaluateShapeFunctions(1);
    ElementPermeability(false);
    // The permeability is copied because coefficient_tensor is cleared and then refilled with the
    // result of the block. Nine entries are enough for three dimensions.
    double k[9];
    for (int i = 0; i < d * d; ++i)
        k[i] = coefficient_tensor[i];
    const int n = node_count;
    point_pressure = InterpolateNodalValues(nodal_new, 1);
    point_gas_pressure = InterpolateNodalValues(nodal_new + n, 1);
    // Pressure and strain models multiply one common factor, so both can act together; with
    // neither it stays 1.
    double f = 1.0;
    if (medium->permeability_pressure_model > 0)
        f = medium->PermeabilityFunctionPressure(element_index, point_gas_pressure);
    if (medium->permeability_strain_model > 0)
        f *= medium->PermeabilityFunctionStrain(element_index, node_count, this);
    // Clearing first makes a zero tensor the answer of unknown blocks and of block 2 without
    // vapour.
    std::fill(coefficient_tensor, coefficient_tensor + d * d, 0.0);
    const double pg = point_gas_pressure;
    const double mg = gas != nullptr ? gas->molar_mass : 0.0;
    // The vapour-diffusion factor D_v M_w M_g X^2 rho_g / rho_w of the
    // gas-side state.
    auto diffusion_factor = [&]
    {
        return point_vapour_diffusion * kWaterMolarMass * mg * point_gas_molar_factor *
               point_gas_molar_factor * point_gas_density / point_liquid_density;
    };
    // The blocks share the point state and depend on their order. In assembly block 0 fills it for
    // the others; in velocity mode block 0 refreshes only saturation and water density, and block
    // 1 fills the full state. Block 3 reads what was left.
    switch (block)
    {
        case 0:
        {
            if (velocity_mode)
            {
                point_saturation = medium->SaturationCapillaryPressureFunction(point_pressure);
                double state[3] = {point_pressure, point_temperature, 0.0};
                point_liquid_density = fluid->Density(state);
            }
            else
                MultiphasePointState(vapour);
            const double krw = medium->PermeabilitySaturationFunction(point_saturation, 0);
            // The sign is negative because this block acts on pc, and the water is driven by the
            // gas pressure less pc.
            ScaledTensor(k, -(krw / fluid->Viscosity() * tu * f), d, coefficient_tensor);
            if (!velocity_mode && vapour)
            {
                // This amount equals the one block 2 adds, so the vapour diffusion due to
                // capillary pressure cancels between the two equations. The gas pressure is a
                // divisor and must not be zero.
                const double reduce = tu * point_vapour_density / (pg * point_liquid_density) *
                                      point_vapour_diffusion * point_gas_density * kWaterMolarMass *
                                      mg * point_gas_molar_factor * point_gas_molar_factor /
                                      point_liquid_density;
                // Diffusion is isotropic, so only the diagonal changes: entries 0, 4 and 8 in
                // three dimensions.
                for (int i = 0; i < d; ++i)
                    coefficient_tensor[i * d + i] -= reduce;
            }
            return;
        }
        case 1:
        {
            if (velocity_mode)
                MultiphasePointState(vapour);
            const double sw = point_saturation;
            const double krw = medium->PermeabilitySaturationFunction(sw, 0);
            double c = krw / fluid->Viscosity();
            if (vapour)
            {
                // Vapour also travels with the flowing gas, so the gas mobility contributes to the
                // water equation in proportion to the vapour density.
                const double krg = medium->PermeabilitySaturationFunction(sw, 1);
                double part = krg * point_vapour_density /
                              (Gas("CalCoefLaplaceMultiphase").Viscosity() * point_liquid_density);
                if (velocity_mode)
                    part *= point_gas_density / point_liquid_density;
                c += part;
            }
            ScaledTensor(k, c * tu * f, d, coefficient_tensor);
            if (!velocity_mode && vapour)
            {
                // Block 3 adds the same term, the counterpart for the gas pressure gradient; a
                // change to one needs the same change in the other.
                const double reduce = diffusion_factor() * point_vapour_pressure * tu / (pg * pg);
                for (int i = 0; i < d; ++i)
                    coefficient_tensor[i * d + i] -= reduce;
            }
            return;
        }
        case 2:
            if (vapour)
            {
                const double value = diffusion_factor() * point_vapour_density * tu /
                                     (pg * point_liquid_density);
                for (int i = 0; i < d; ++i)
                    coefficient_tensor[i * d + i] = value;
            }
            return;
        case 3:
        {
            CFluidProperties& g = Gas("CalCoefLaplaceMultiphase");
            double state[3] = {pg, kDefaultTemperature, 0.0};
            // This overwrites the dry gas density stored by MultiphasePointState;
            // CalCoefVapourHeatCoupling block 1 reads the same member.
            point_dry_gas_density = g.Density(state);
            const double rho_ga = point_dry_gas_density;
            const double krg = medium->PermeabilitySaturationFunction(point_saturation, 1);
            double c = krg * rho_ga / (g.Viscosity() * point_liquid_density);
            if (velocity_mode)
                c *= rho_ga / point_liquid_density;
            ScaledTensor(k, c * tu * f, d, coefficient_tensor);
            if (!velocity_mode && vapour)
            {
                const double add = diffusion_factor() * point_vapour_pressure / (pg * pg) * tu;
                for (int i = 0; i < d; ++i)
                    coefficient_tensor[i * d + i] += add;
            }
            return;
        }
        default:
            return;
    }
}

double CFiniteElementStd::CalCoefVapourHeatCoupling(int block)
{
    EvaluateShapeFunctions(1);
    const double tu = time_unit_factor;
    // Blocks 0 and 1 return a source for the temperature change of the step, blocks 2 and 3 a
    // diffusion coefficient. Blocks 2 and 3 read the point state of the first two, and block 3
    // also the diffusion values set by block 2.
    switch (block)
    {
        case 0:
        case 1:
        {
            const int n = node_count;
            const double pc = InterpolateNodalValues(nodal_new, 1);
            point_pressure = pc;
            const double sw = medium->SaturationCapillaryPressureFunction(pc);
            point_saturation = sw;
            const double t1 = InterpolateNodalValues(coupled_new, 1) + kCelsiusToKelvin;
            const double t0 = InterpolateNodalValues(coupled_old, 1) + kCelsiusToKelvin;
            point_temperature = t1;
            point_gas_pressure = InterpolateNodalValues(nodal_new + n, 1);
            const double rho_w = fluid->Density();
            point_liquid_density = rho_w;
            const double porosity = medium->Porosity(element_index, TimeWeight(*process));
            point_porosity = porosity;
            const double a = kWaterMolarMass / (rho_w * kGasConstant * t1);
            const double kelvin = std::exp(-pc * a);
            point_vapour_density = SaturatedVapourDensity(t1) * kelvin;
            // Temperature derivative of the saturated density times the Kelvin factor, by the
            // product rule. The exponent -pc a varies as 1/T at fixed water density, so its
            // derivative is pc a / T.
            const double g = (SaturatedVapourDensityDerivative(t1) +
                              SaturatedVapourDensity(t1) * pc * a / t1) *
                             kelvin;
            point_vapour_density_derivative = g;
            const double beta_s = solid != nullptr ? solid->thermal_expansion : 0.0;
            double c = 0.0;
            if (block == 0)
            {
                // Vapour released by warming counts in the gas-filled pores; block 1 has the same
                // term with the opposite sign.
                c = porosity * (1.0 - sw) * g / rho_w;
                if (solid != nullptr)
                    c -= ((1.0 - sw) * point_vapour_density / rho_w + sw) * (1.0 - porosity) * beta_s;
            }
            else
            {
                c = -porosity * (1.0 - sw) * g / rho_w;
                // The dry gas density is not computed in this block but taken from the last call
                // that stored it.
                if (solid != nullptr)
                    c -= (1.0 - porosity) * (1.0 - sw) * point_dry_gas_density * beta_s / rho_w;
            }
            // The product is already an increment over the step, not divided by the step length;
            // it is zero when the temperature does not change.
            return (t1 - t0) * c;
        }
        case 2:
        case 3:
        {
            CFluidProperties& gas_fluid = Gas("CalCoefVapourHeatCoupling");
            const double t1 = point_temperature;
            const double sw = point_saturation;
            const double pg = point_gas_pressure;
            if (block == 2)
            {
                const double tau =
                    medium->TortuosityFunction(element_index, 0.0, TimeWeight(*process));
                point_vapour_diffusion =
                    std::pow(t1 / kDiffusionReferenceTemperature, kDiffusionExponent) * (1.0 - sw) *
                    medium->diffusion_coefficient * point_porosity * tau;
                point_vapour_pressure = point_vapour_density * kGasConstant * t1 / kWaterMolarMass;
                double state[3] = {pg - point_vapour_pressure, t1, 0.0};
                point_dry_gas_density = gas_fluid.Density(state);
                point_gas_density = point_vapour_density + point_dry_gas_density;
                point_gas_molar_factor = (point_dry_gas_density / gas_fluid.molar_mass +
                                          point_vapour_density / kWaterMolarMass) /
                                         point_gas_density;
            }
            // The two blocks differ only in this sign, so vapour diffusion driven by temperature
            // adds to one equation what it takes from the other.
            const double r = block == 2 ? kGasConstant : -kGasConstant;
            const double x = point_gas_molar_factor;
            return point_vapour_density_derivative *
                   (point_gas_density * point_vapour_diffusion * kWaterMolarMass *
                    gas_fluid.molar_mass * x * x / point_liquid_density) *
                   r * t1 / (pg * kWaterMolarMass) * tu;
        }
        default:
            return 0.0;
    }
}

// ---- PS_GLOBAL (kind 12) -----------------------------------------------------------

double CFiniteElementStd::CalCoefMassPSGLOBAL(int block)
{
    if (MassLumping(*process))
        EvaluateShapeFunctions(1);
    const double porosity = medium->Porosity(element_index, TimeWeight(*process));
    point_porosity = porosity;
    // The second unknown is the non-wetting saturation; the water saturation is its complement.
    const double sw = 1.0 - InterpolateNodalValues(second_new, 1);
    point_saturation = sw;
    switch (block)
    {
        case 0:
        {
            double state[3] = {InterpolateNodalValues(nodal_new, 1), CoupledNewAt(fluid->T_0), 0.0};
            return fluid->DensityDerivativePressure(state) * porosity * sw / fluid->Density();
        }
        case 1:
            // Because sw = 1 - Snw, this is the mirror of block 3: with porosity 0.3, a rise of
            // Snw by 0.1 takes 0.03 of the volume from the water and gives it to the gas.
            return -porosity;
        case 2:
        {
            CFluidProperties& g = Gas("CalCoefMassPSGLOBAL");
            // The gas pressure is not an unknown here; it is the water pressure plus the capillary
            // pressure at the current saturation.
            double state[3] = {InterpolateNodalValues(nodal_new, 1) + medium->CapillaryPressure(sw),
                               CoupledNewAt(g.T_0), 0.0};
            return g.DensityDerivativePressure(state) * (1.0 - sw) * porosity / g.Density();
        }
        case 3:
            return porosity;
        default:
            return 0.0;
    }
}

void CFiniteElementStd::CalCoefLaplacePSGLOBAL(bool velocity_mode, int block)
{
    const int d = problem_dimension;
    const double tu = time_unit_factor;
    EvaluateShapeFunctions(1);
    ElementPermeability(false);
    double k[9];
    for (int i = 0; i < d * d; ++i)
        k[i] = coefficient_tensor[i];
    std::fill(coefficient_tensor, coefficient_tensor + d * d, 0.0);
    // Blocks 3 and 4 do not set a saturation of their own but take point_saturation as the last
    // block or coefficient left it, so calling them out of order changes their mobility.
    if (block == 0 || block == 2)
    {
        // Fully upwinded: each phase's mobility takes the saturation of its
        // own upstream node (the water for block 0, the gas for block 2).
        const CNumerics* num = process->numerics;
        double snw = 0.0;
        if (num != nullptr && num->upwinding_parameter == 1.0)
            snw = second_new[UpwindElement(num->upwinding_method, block == 0 ? 0 : 1)];
        else
            snw = InterpolateNodalValues(second_new, 1);
        point_saturation = 1.0 - snw;
    }
    const double sw = point_saturation;
    const double pw = InterpolateNodalValues(nodal_new, 1);
    switch (block)
    {
        case 0:
        {
            double state[3] = {pw, CoupledOldAt(fluid->T_0), 0.0};
            const double c = medium->PermeabilitySaturationFunction(sw, 0) / fluid->Viscosity(state);
            ScaledTensor(k, c * tu, d, coefficient_tensor);
            return;
        }
        case 2:
        case 3:
        case 4:
        {
            CFluidProperties& g = Gas("CalCoefLaplacePSGLOBAL");
            const double krn = medium->PermeabilitySaturationFunction(sw, 1);
            double c = 0.0;
            if (block == 4)
                c = krn / g.Viscosity();
            else
            {
                double state[3] = {pw + medium->CapillaryPressure(sw), CoupledNewAt(g.T_0), 0.0};
                const double mu_n = g.Viscosity(state);
                if (block == 2)
                {
                    c = krn / mu_n;
                    // Velocities of the gas are scaled by the density ratio of gas to water.
                    if (velocity_mode)
                        c *= g.Density() / fluid->Density();
                }
                else if (process->numerics_type.find("dPcdSwGradSnw") != std::string::npos)
                    c = -krn / mu_n * medium->PressureSaturationDependency(sw, false);
            }
            ScaledTensor(k, c * tu, d, coefficient_tensor);
            return;
        }
        default:
            return;
    }
}

void CFiniteElementStd::CalCoefLaplaceDirectPc(int block)
{
    const int d = problem_dimension;
    // Cleared before the block test, so blocks other than 2 return a zero tensor, not the previous
    // one.
    std::fill(coefficient_tensor, coefficient_tensor + d * d, 0.0);
    if (block != 2)
        return;
    EvaluateShapeFunctions(1);
    // The gas mobility of the pressure terms (block 2 of the Laplace
    // coefficients): fully upwinded the saturation of the gas's upstream
    // node, so that the capillary and the pressure gradient balance at rest.
    const CNumerics* num = process->numerics;
    const double snw = num != nullptr && num->upwinding_parameter == 1.0
                           ? second_new[UpwindElement(num->upwinding_method, 1)]
                           : InterpolateNodalValues(second_new, 1);
    const double sw = 1.0 - snw;
    point_saturation = sw;
    const double c = medium->PermeabilitySaturationFunction(sw, 1) /
                     Gas("CalCoefLaplaceDirectPc").Viscosity() * time_unit_factor;
    ElementPermeability(false);
    for (int i = 0; i < d * d; ++i)
        coefficient_tensor[i] *= c;
}

double CFiniteElementStd::CalCoefGasThermalExpansion(int block)
{
    // Only the equation with block number 1 has this term.
    if (block != 1)
        return 0.0;
    EvaluateShapeFunctions(1);
    CFluidProperties& g = Gas("CalCoefGasThermalExpansion");
    const double porosity = medium->Porosity(element_index, TimeWeight(*process));
    point_porosity = porosity;
    const double sw = 1.0 - InterpolateNodalValues(second_new, 1);
    point_saturation = sw;
    double state[3] = {InterpolateNodalValues(nodal_new, 1) + medium->CapillaryPressure(sw),
                       CoupledNewAt(g.T_0), 0.0};
    // Density falls as the gas warms, so the minus makes the coefficient positive. For an ideal
    // gas it is (1 - sw) n / T: sw = 0.4, porosity 0.3 and 300 K give 0.0006 per kelvin.
    return -g.DensityDerivativeTemperature(state) * (1.0 - sw) * porosity / g.Density();
}

// ---- heat transport coupled to multiphase flow -------------------------------------

double CFiniteElementStd::CalCoefLatentHeat(int block)
{
    const int d = problem_dimension;
    EvaluateShapeFunctions(1);
    // Seen from the heat process the roles are swapped: temperature is its own unknown, while
    // capillary and gas pressure come from the first and second coupled vectors.
    const double pc = InterpolateNodalValues(coupled_new, 1);
    const double pc_old = InterpolateNodalValues(coupled_old, 1);
    const double pg = InterpolateNodalValues(coupled2_new, 1);
    const double T = InterpolateNodalValues(nodal_new, 1) + kCelsiusToKelvin;
    point_pressure = pc;
    point_gas_pressure = pg;
    point_temperature = T;
    double state[3] = {pg - pc, T, 0.0};
    const double rho_w = fluid->Density(state);
    point_liquid_density = rho_w;
    const double sw = medium->SaturationCapillaryPressureFunction(pc);
    point_saturation = sw;
    const double ds = medium->PressureSaturationDependency(sw, true);
    point_saturation_derivative = ds;
    const double porosity = medium->Porosity(element_index, TimeWeight(*process));
    point_porosity = porosity;
    const double latent = medium->evaporation_model == kHeatPipeModel ? kLatentHeat : 0.0;
    // Block 0 answers through the return value and blocks 2 and 3 through the tensor; clearing it
    // keeps an old tensor from passing as a result.
    std::fill(coefficient_tensor, coefficient_tensor + d * d, 0.0);
    switch (block)
    {
        case 0:
            // An increment over the step, not a rate. With 1000 kg/m3, porosity 0.3, ds = -1e-6
            // and pc up by 10000 Pa, the saturation drops by 0.01 and the water by 3 kg/m3, which
            // gives +6.771e6 J/m3.
            return rho_w * latent * porosity * ds * (pc - pc_old);
        case 2:
        case 3:
        {
            const double c = medium->PermeabilitySaturationFunction(sw, 0) * rho_w * latent /
                             fluid->Viscosity() * time_unit_factor;
            ElementPermeability(false);
            // The opposite signs follow the water pressure pg - pc used for the density above: the
            // same conductivity acts once with plus and once with minus.
            const double sign = block == 2 ? 1.0 : -1.0;
            for (int i = 0; i < d * d; ++i)
                coefficient_tensor[i] *= sign * c;
            return 0.0;
        }
        default:
            return 0.0;
    }
}
}  // namespace FiniteElement
