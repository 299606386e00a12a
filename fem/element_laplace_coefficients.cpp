// Laplace coefficient tensors of the single-variable kinds (conductivity,
// permeability over viscosity, heat conduction or dispersion, mass
// dispersion, overland friction law) and the exchange coefficient between
// the continua of a dual-continuum Richards model.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "fem/medium_element_values.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_element.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
// Fills coefficient_tensor, a row-major d x d array of the problem dimension, with the Laplace
// coefficient of one Gauss point, chosen by process_kind. Flow kinds first have
// ElementPermeability write the permeability there, from a kept copy where that still holds, and
// then multiply the array in place by mobility, stress and unit factors. That order matters, since
// writing the permeability replaces whatever the array held. CalCoefExchange is separate: it
// returns one scalar that couples the two continua and leaves the tensor alone.
constexpr const char* kInconsistentDimension =
    "***Error: Geometric dimension in MMP is not consistent with element.\n";
// Temperature of the stress factors without a coupled process (K).
constexpr double kStressFactorTemperature = 296.0;
// Temperature of the liquid viscosity without a heat process.
constexpr double kViscosityTemperature = 15.0;
// Smallest friction slope of the overland conductance.
constexpr double kSmallestSlope = 1e-7;

// d x d copy of a medium tensor of `d` rows into `out`.
void CopyTensor(const double* tensor, int d, double* out)
{
    for (int i = 0; i < d * d; ++i)
        out[i] = tensor[i];
}

// The diagonal of a row-major d x d array lies at multiples of d + 1: entries 0, 4 and 8 for d =
// 3.
void DiagonalTensor(double value, int d, double* out)
{
    for (int i = 0; i < d * d; ++i)
        out[i] = i % (d + 1) == 0 ? value : 0.0;
}
}  // namespace

// Callers scale coefficient_tensor in place, so the unscaled permeability is kept in a separate
// array and copied out on each call.
void CFiniteElementStd::ElementPermeability(bool rotate)
{
    const int d = problem_dimension;
    const std::size_t size = static_cast<std::size_t>(d) * d;
    // The kept tensor holds for the same medium and rotation, and then either for the same binding
    // or, if the medium is uniform, for the whole open assembly. An assembly number of 0 never
    // matches.
    if (permeability_medium_ == medium && permeability_rotated_ == rotate &&
        (permeability_binding_ == Binding() ||
         (open_assembly_ != 0 && permeability_assembly_ == open_assembly_)))
    {
        std::copy(kept_permeability_, kept_permeability_ + size, coefficient_tensor);
        return;
    }
    EvaluateElementPermeability(rotate);
    // A permeability that is not fixed is evaluated on every call and never kept.
    if (!MediumPermeabilityFixed(*medium) || size > std::size(kept_permeability_))
        return;
    std::copy(coefficient_tensor, coefficient_tensor + size, kept_permeability_);
    permeability_binding_ = Binding();
    permeability_medium_ = medium;
    permeability_rotated_ = rotate;
    // Rotation matters only for a medium of lower dimension than the problem; otherwise
    // EvaluateElementPermeability ignores the flag. A rotated tensor depends on the element's own
    // axes, which is why the uniformity test is told of it.
    const bool rotated = rotate && static_cast<int>(medium->geo_dimension) < d;
    permeability_assembly_ = MediumPermeabilityUniform(*medium, rotated) ? open_assembly_ : 0;
}

// Brings the medium's gd x gd tensor to the d x d of the problem: cut down, padded with zeros or
// rotated.
void CFiniteElementStd::EvaluateElementPermeability(bool rotate)
{
    const int d = problem_dimension;
    const double* k = MediumPermeabilityTensor(*medium, element_index);
    const int gd = static_cast<int>(medium->geo_dimension);
    double* out = coefficient_tensor;
    if (gd >= d)
    {
        // Takes the leading block with the medium's own row length: for gd = 3 and d = 2 these are
        // entries 0, 1, 3 and 4 of k.
        for (int i = 0; i < d; ++i)
            for (int j = 0; j < d; ++j)
                out[i * d + j] = k[i * gd + j];
        return;
    }
    if (!rotate)
    {
        // A lower-dimensional tensor in its own frame, the rest 0.
        std::fill(out, out + d * d, 0.0);
        // A geometric dimension of 0 counts as 1, so at least one entry is copied.
        const int g = std::max(gd, 1);
        for (int i = 0; i < g; ++i)
            for (int j = 0; j < g; ++j)
                out[i * d + j] = k[i * g + j];
        return;
    }
    const Math_Group::Matrix* t = mesh_element->TransformTensor();
    if (t == nullptr)
        trx::FatalError(kInconsistentDimension);
    // T K T^T with K in the element's axes (the first gd of them).
    const int g = std::max(gd, 1);
    // The product is built in two steps, first T K and then its product with T transposed. A line
    // element along (0.6, 0.8) with k = 10 gives tk = (6, 8) and the tensor 3.6, 4.8, 4.8, 6.4.
    double tk[3][3] = {};
    for (int i = 0; i < d; ++i)
        for (int b = 0; b < g; ++b)
        {
            double sum = 0.0;
            for (int a = 0; a < g; ++a)
                sum += (*t)(i, a) * k[a * g + b];
            tk[i][b] = sum;
        }
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
        {
            double sum = 0.0;
            for (int b = 0; b < g; ++b)
                sum += tk[i][b] * (*t)(j, b);
            out[i * d + j] = sum;
        }
}

// Kinds without a case leave the tensor as it was. The overland case reads dshape without
// computing it, so the global gradients must be set before the call, as CalcLaplace does.
void CFiniteElementStd::CalCoefLaplace(bool velocity_mode, int gauss_point_index)
{
    const int d = problem_dimension;
    double* tensor = coefficient_tensor;
    const long e = element_index;
    const double theta = TimeWeight(*process);
    const double tu = time_unit_factor;
    // The stress factors of the diagonal (models 2 and 3).
    auto scale_by_stress = [&]
    {
        // The interpolation uses the shape functions of the point, so they must be evaluated
        // before this runs. The temperature also stays in point_temperature.
        const double t = coupled_process != nullptr
                             ? InterpolateNodalValues(coupled_new, 1) + kCelsiusToKelvin
                             : kStressFactorTemperature;
        point_temperature = t;
        double factors[3] = {1.0, 1.0, 1.0};
        medium->PermeabilityFunctionStress(factors, t);
        for (int i = 0; i < d; ++i)
            tensor[i * d + i] *= factors[i];
    };
    auto flow_linearity = [&]
    {
        return medium->flowlinearity_model > 0
                   ? medium->NonlinearFlowFunction(e, gauss_point_index, theta, 0.0, this)
                   : 1.0;
    };
    switch (process_kind)
    {
        case 0:
        {
            // The interpolations of pressure and temperature below need the shape functions at
            // this point.
            EvaluateShapeFunctions(1);
            const double f_eff = medium->permeability_effstress_model > 0
                                     ? medium->PermeabilityFunctionEffStress(e, node_count, this)
                                     : 1.0;
            ElementPermeability(true);
            double state[3] = {InterpolateNodalValues(nodal_new, 1),
                               has_heat_transport && coupled_process != nullptr
                                   ? InterpolateNodalValues(coupled_old, 1)
                                   : kViscosityTemperature,
                               0.0};
            double mu = fluid->Viscosity(state);
            // Without gravity, or with heads as unknowns, the tensor is not divided by a
            // viscosity.
            if (gravity_constant < kEpsilon || head_based)
                mu = 1.0;
            // Has to follow ElementPermeability, which would overwrite the scaled diagonal.
            if (medium->permeability_stress_model > 1)
                scale_by_stress();
            const double f = f_eff / mu;
            for (int i = 0; i < d * d; ++i)
                tensor[i] *= f;
            return;
        }
        case 2:
        {
            const double f_nl = flow_linearity();
            ElementPermeability(true);
            const double f = tu * f_nl;
            for (int i = 0; i < d * d; ++i)
                tensor[i] *= f;
            return;
        }
        case 3:
            CalCoefLaplaceTwoPhaseKind(velocity_mode);
            return;
        case 5:
        {
            CSolidProperties& s =
                solid != nullptr ? *solid : *MSPGetForGroup(mesh_element->patch_index);
            const int mode = s.conductivity_mode;
            EvaluateShapeFunctions(1);
            // Mode 2 takes the conductivity at the point's temperature. Mode 1 copies the
            // dispersion tensor and modes such as 5 or 7 the conductivity tensor of the medium.
            // Mode 4 and multiples of 3, 0 included, depend on saturation.
            if (mode == 2)
            {
                point_temperature = InterpolateNodalValues(nodal_new, 1);
                DiagonalTensor(s.HeatConductivity(point_temperature), d, tensor);
            }
            else if (mode % 3 != 0 && mode != 4)
                CopyTensor(mode == 1 ? medium->HeatDispersionTensorNew(gauss_point_index)
                                     : medium->HeatConductivityTensor(e),
                           d, tensor);
            else
            {
                // Saturation-dependent conduction; fully saturated without a
                // flow process.
                double saturation = 1.0;
                if (coupled_process != nullptr)
                {
                    double p = InterpolateNodalValues(coupled_new, 1);
                    // The saturation curve takes a capillary pressure. Type code 1212 supplies it
                    // directly; for others the sign is turned, so a pressure of -5000 becomes
                    // 5000.
                    if (coupled_process->type_code != 1212)
                        p = -p;
                    saturation = medium->SaturationCapillaryPressureFunction(p);
                }
                DiagonalTensor(s.HeatConductivity(saturation), d, tensor);
            }
            return;
        }
        case 6:
        {
            EvaluateShapeFunctions(1);
            const double* k =
                medium->MassDispersionTensorNew(gauss_point_index, Component().transport_phase);
            // The medium's tensor is only read; the time unit goes into the copy.
            for (int i = 0; i < d * d; ++i)
                tensor[i] = k[i] * tu;
            return;
        }
        case 7:
        {
            const int n = node_count;
            double depth[kMaxElementNodes];
            double mean_depth = 0.0;
            for (int i = 0; i < n; ++i)
            {
                // A head below the bed counts as depth 0: head 2.0 over a bed at 2.5 gives depth
                // 0, and the surface used for the slope is then the bed itself.
                depth[i] = std::max(0.0, nodal_new[i] - mesh_element->nodes[i]->z);
                mean_depth += depth[i];
            }
            mean_depth /= n;
            ElementPermeability(false);
            // The tensor is divided by its reference entry at the end, so that entry must not be
            // 0. Without conductivity model 3 just the ratios of the entries to it remain.
            const double k_ref = medium->permeability_tensor[0];
            double factor = 1.0;
            if (medium->conductivity_model == 3)
            {
                if (mean_depth <= 0.0)
                    // A dry element conducts nothing.
                    factor = 0.0;
                else
                {
                    // For a mean depth of 1 and k_ref = 0.5, c is 2. A surface gradient of 0.01
                    // then gives a slope of 0.05 and a factor of 1 / 4 / 0.05 = 5, so f is 10.
                    const double c = std::pow(mean_depth, 1.0 / 6.0) / k_ref;
                    double g[2] = {0.0, 0.0};
                    for (int k = 0; k < std::min(d, 2); ++k)
                        for (int i = 0; i < n; ++i)
                            g[k] += dshape[k * n + i] * (depth[i] + mesh_element->nodes[i]->z);
                    double slope = std::pow((g[0] * g[0] + g[1] * g[1]) / std::pow(c, 4.0), 0.25);
                    // A level surface has slope 0, and the floor keeps the division below finite.
                    if (std::fabs(slope) < kSmallestSlope)
                        slope = kSmallestSlope;
                    factor = std::pow(mean_depth, 5.0 / 3.0) / (c * c) / slope;
                }
            }
            const double f = factor / k_ref;
            for (int i = 0; i < d * d; ++i)
                tensor[i] *= f;
            return;
        }
        case 8:
        {
            EvaluateShapeFunctions(1);
            const double p = InterpolateNodalValues(nodal_new, 1);
            // Pressure and saturation of the point are also left in members, beside the local
            // values.
            point_pressure = p;
            const double saturation = medium->SaturationCapillaryPressureFunction(-p);
            point_saturation = saturation;
            double f = 1.0;
            if (medium->permeability_pressure_model > 0)
                f = medium->PermeabilityFunctionPressure(e, p);
            if (medium->permeability_strain_model > 0)
                f *= medium->PermeabilityFunctionStrain(e, node_count, this);
            // The relative permeability curve is entered with the capillary pressure for flow
            // group 2 and with the saturation otherwise.
            const double kr = medium->PermeabilitySaturationFunction(
                medium->unconfined_flow_group == 2 ? -p : saturation, 0);
            const double c = kr * tu / fluid->Viscosity();
            ElementPermeability(false);
            if (medium->permeability_stress_model >= 2)
                scale_by_stress();
            for (int i = 0; i < d * d; ++i)
                tensor[i] *= c * f;
            // Vapour diffusion is added after the scaling, so the liquid's mobility does not
            // multiply it. In velocity mode it is left out, and the tensor then describes liquid
            // flow alone.
            if (medium->diffusion_model == 1 && !velocity_mode)
            {
                const double rho_w = fluid->Density();
                // The default is handed over in Celsius like the nodal values, and the sum is in
                // kelvin. The old time level is read here.
                const double t = CoupledOldAt(kDefaultTemperature - kCelsiusToKelvin) +
                                 kCelsiusToKelvin;
                const double n = MediumPorosity(*medium, e, theta);
                const double tau = medium->TortuosityFunction(e, 0.0, theta, 0.0);
                // Relative humidity over the pore water: 1 at p = 0 and smaller under suction,
                // where p is negative.
                const double j = std::exp(p / (t * kVapourGasConstant * rho_w));
                // The factor 1 - saturation makes the vapour part vanish in a fully saturated
                // medium.
                const double diffusion =
                    std::pow(t / kDiffusionReferenceTemperature, kDiffusionExponent) *
                    medium->diffusion_coefficient * tau * (1.0 - saturation) * n;
                const double rho_vs = SaturatedVapourDensity(t);
                const double add =
                    rho_vs * tu * j / (rho_w * kVapourGasConstant * t) * diffusion / rho_w;
                for (int i = 0; i < d; ++i)
                    tensor[i * d + i] += add;
            }
            return;
        }
        case 10:
        {
            EvaluateShapeFunctions(1);
            const double p = InterpolateNodalValues(nodal_new, 1);
            // Pressure and temperature of the Gauss point; no concentration.
            double state[3] = {
                p, CoupledNewAt(kDefaultTemperature - kCelsiusToKelvin) + kCelsiusToKelvin, 0.0};
            double mu = fluid->Viscosity(state);
            const double f_nl = flow_linearity();
            // The permeability factors divide the viscosity, which multiplies the tensor by them
            // in the end: a factor of 0.5 doubles mu and halves the coefficient.
            if (medium->permeability_pressure_model >= 1)
                mu /= medium->PermeabilityFunctionPressure(e, p);
            if (medium->permeability_strain_model > 0)
                mu /= medium->PermeabilityFunctionStrain(e, node_count, this);
            ElementPermeability(false);
            const double f = f_nl / mu;
            for (int i = 0; i < d * d; ++i)
                tensor[i] *= f;
            return;
        }
        default:
            return;
    }
}

// Returns 0 unless this is a dual-continuum model with both media present. The shape functions
// must already be evaluated at the point, as the two pressures are interpolated here without doing
// so.
double CFiniteElementStd::CalCoefExchange()
{
    if (process_kind != 8 || !two_continua_ || medium_other == nullptr)
        return 0.0;
    // m0 and m1 name the first and second continuum whichever of them is being built, so the two
    // builds use the media in the same roles.
    const int c = process->continuum == 1 ? 1 : 0;
    CMediumProperties& m0 = c == 0 ? *medium : *medium_other;
    CMediumProperties& m1 = c == 0 ? *medium_other : *medium;
    const double p0 = InterpolateNodalValues(continuum_pressure0, 1);
    const double p1 = InterpolateNodalValues(continuum_pressure1, 1);
    const double s0 = m0.SaturationCapillaryPressureFunction(-p0);
    const double s1 = m1.SaturationCapillaryPressureFunction(-p1);
    // The sign of the transfer coefficient selects the formula, and its size is the strength. With
    // 0.2 and relative permeabilities of 0.4 and 0.6, k is their mean, 0.5.
    double a = m0.transfer_coefficient;
    double k = 0.0;
    if (a > 0.0)
        k = (m0.PermeabilitySaturationFunction(s1, 0) + m0.PermeabilitySaturationFunction(s0, 0)) /
            2.0;
    else
    {
        // With -0.2, a relative permeability of 0.4 and an effective saturation of 0.5, k is 0.2
        // and a becomes 0.2. A coefficient of 0 also comes here and gives no exchange.
        k = m0.PermeabilitySaturationFunction(s0, 0) * m1.GetEffectiveSaturationForPerm(s1, 0);
        a = -a;
    }
    // Only the first entry of the first continuum's tensor is used, so direction plays no part in
    // the exchange.
    const double k00 = MediumPermeabilityTensor(m0, element_index)[0];
    return time_unit_factor * k00 * k / fluid->Viscosity() * a;
}
}  // namespace FiniteElement
