// Right-hand-side terms of the single-phase kinds: buoyancy of the flow
// equation, thermal expansion of fluid and solid, the thermal vapour
// diffusion of Richards flow, the pressure work of heat transport and the
// temperature coupling of air flow.

#include <algorithm>
#include <cmath>

#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "fem/gauss_values.h"
#include "fem/medium_element_values.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mechanics/solid_properties.h"

namespace FiniteElement
{
using namespace element_detail;

void CFiniteElementStd::AssembleGravityRHS()
{
    if (coordinate_system % 10 != 2 || !fluid->with_gravity)
        return;
    const int n = node_count;
    const int d = problem_dimension;
    // The multiphase kinds: the buoyancy of both phase equations.
    const int blocks = process_kind == 11 || process_kind == 12 ? 2 : 1;
    std::fill(nodal_rhs, nodal_rhs + blocks * n, 0.0);
    // Density and tensor the same at every point: one evaluation at the last
    // point, weighted by the sum of the points' weights.
    const bool uniform = UniformFluidDensity() && UniformLaplaceCoefficient();
    int gi = 0, gj = 0, gk = 0;
    for (int g = uniform ? gauss_point_count - 1 : 0; g < gauss_point_count; ++g)
    {
        const double w = uniform ? GetUniformGaussData() : GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        const double rho = fluid->Density();
        const double f = GravityDensity(rho) * w;
        for (int b = 0; b < blocks; ++b)
        {
            if (process_kind == 11)
                CalCoefLaplaceMultiphase(true, 2 * b + 1);
            else if (process_kind == 12)
                CalCoefLaplacePSGLOBAL(true, 2 * b);
            else
                CalCoefLaplace(true, 0);
            for (int j = 0; j < n; ++j)
            {
                double sum = 0.0;
                for (int k = 0; k < d; ++k)
                    sum += dshape[k * n + j] * coefficient_tensor[k * d + d - 1];
                nodal_rhs[b * n + j] -= f * sum;
            }
        }
    }
    int shifts[2];
    FlowRHSShifts(shifts);
    AddRHS(shifts, blocks, 1.0);
}

void CFiniteElementStd::FlowRHSShifts(int* shifts) const
{
    const int s = TensDigitFour(process->type_code) ? deformation_dimension : 0;
    shifts[0] = dof_shift[s];
    shifts[1] = dof_shift[s + 1];
    if (process->type_code == 22 && UnknownCount(*process) > 1)
        shifts[0] += dof_shift[process->continuum];
}

void CFiniteElementStd::CalcRichardsVapourMatrices()
{
    // A uniform temperature drives no vapour and stores none.
    if (coupled_process == nullptr)
        return;
    const int n = node_count;
    const int d = problem_dimension;
    const long e = element_index;
    const double theta = TimeWeight(*process);
    const double tu = time_unit_factor;
    // The Laplace matrix is the thermal vapour conductance, the mass matrix
    // the vapour storage of a temperature change (both per kelvin).
    *mass = 0.0;
    *laplace = 0.0;
    double* l = Entries(laplace);
    double* m = Entries(mass);
    const int ls = laplace->Cols(), ms = mass->Cols();
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        const double rho_w = fluid->Density();
        const double p = InterpolateNodalValues(nodal_new, 1);
        point_pressure = p;
        const double t = InterpolateNodalValues(coupled_old, 1) + kCelsiusToKelvin;
        point_temperature = t;
        const double sw = medium->SaturationCapillaryPressureFunction(-p);
        point_saturation = sw;
        const double porosity = medium->Porosity(e, theta);
        const double tortuosity = medium->TortuosityFunction(e, 0.0, theta, 0.0);
        const double s0 = medium->StorageFunction(e, theta);
        const double j = std::exp(p / (t * kVapourGasConstant * rho_w));
        const double diffusion = std::pow(t / kDiffusionReferenceTemperature, kDiffusionExponent) *
                                 medium->diffusion_coefficient * tortuosity * (1.0 - sw) * porosity;
        const double q = s0 * porosity * sw;
        // The change of the vapour density (relative to the liquid's) with
        // the temperature at the point's capillary pressure.
        const double y =
            (SaturatedVapourDensityDerivative(t) * j -
             SaturatedVapourDensity(t) * j * p / (rho_w * kVapourGasConstant * t * t)) /
            rho_w;
        const double z = diffusion * tu * y * fkt;
        const double c = ((1.0 - sw) * y + q) * fkt * porosity;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b <= a; ++b)
            {
                double sum = 0.0;
                for (int k = 0; k < d; ++k)
                    sum += dshape[k * n + a] * dshape[k * n + b];
                l[a * ls + b] += sum * z;
                m[a * ms + b] += c * shape[a] * shape[b];
            }
    }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < a; ++b)
        {
            l[b * ls + a] = l[a * ls + b];
            m[b * ms + a] = m[a * ms + b];
        }
    // The vapour the temperature gradient drives, and the vapour that a
    // warming pore space takes from the liquid (a sink of the water).
    const double dt = process->StepSize();
    for (int a = 0; a < n; ++a)
    {
        double flux = 0.0, stored = 0.0;
        for (int b = 0; b < n; ++b)
        {
            flux += l[a * ls + b] * (coupled_old[b] + kCelsiusToKelvin);
            stored += m[a * ms + b] * (coupled_new[b] - coupled_old[b]);
        }
        nodal_rhs[a] = -flux - stored / dt;
    }
    int shifts[2];
    FlowRHSShifts(shifts);
    AddRHS(shifts, 1, 1.0);
}

void CFiniteElementStd::AssembleThermalExpansionRHS()
{
    if (!has_heat_transport || coupled_process == nullptr)
        return;
    // Without a solid there is no solid expansion.
    const double expansion_s = solid != nullptr ? solid->thermal_expansion : 0.0;
    const int density_model = fluid->density_model;
    const bool density_derivative = density_model >= 8 && density_model <= 14;
    if (fluid->drho_dT == 0.0 && !density_derivative && expansion_s == 0.0)
        return;
    const int n = node_count;
    const double theta = TimeWeight(*process);
    const double beta_s = 3.0 * expansion_s;
    const double biot = solid != nullptr ? solid->biot_constant : 0.0;
    const double dt = process->StepSize();
    std::fill(nodal_rhs, nodal_rhs + n, 0.0);
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        const double t_new = InterpolateNodalValues(coupled_new, 1);
        const double dT = t_new - InterpolateNodalValues(coupled_old, 1);
        const double porosity = MediumPorosity(*medium, element_index, theta);
        const double pressure = InterpolateNodalValues(nodal_new, 1);
        double saturation = 1.0;
        if (process_kind == 8 && pressure < 0.0)
        {
            if (!fluid->drho_dT_unsaturated)
                continue;
            saturation = medium->SaturationCapillaryPressureFunction(-pressure);
        }
        double beta_f = fluid->drho_dT;
        if (density_derivative)
        {
            double state[3] = {pressure, t_new, 0.0};
            beta_f = fluid->DensityDerivativeTemperature(state) / fluid->Density();
        }
        const double f = ((biot - porosity) * beta_s - saturation * porosity * beta_f) * dT / dt /
                         time_unit_factor * w;
        for (int i = 0; i < n; ++i)
            nodal_rhs[i] += f * shape[i];
    }
    const int shift = dof_shift[TensDigitFour(process->type_code) ? deformation_dimension : 0];
    AddRHS(&shift, 1, 1.0);
}

namespace
{
// The storage and advective parts of a heat coupling, per Gauss point g:
// r_i += (c0 / dt + c1 v . grad(u + offset)) w N_i, with (c0, c1) =
// coefficients() at the point, v the point's phase-1 velocity of the record
// and u the coupled node values; then extra(w) for a further term.
template <class Coefficients, class Extra>
void AddCouplingTerms(CFiniteElementStd& e, const CElementGaussValues& record, double offset,
                      Coefficients coefficients, Extra extra)
{
    const int n = e.node_count;
    const int d = e.problem_dimension;
    const double dt = e.process->StepSize();
    std::fill(e.nodal_rhs, e.nodal_rhs + n, 0.0);
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        const double w = e.GetGaussData(g, gi, gj, gk);
        e.GlobalShapeGradients(1);
        e.EvaluateShapeFunctions(1);
        double c[2];
        coefficients(c);
        double advective = 0.0;
        for (int k = 0; k < d; ++k)
        {
            double gradient = 0.0;
            for (int j = 0; j < n; ++j)
                gradient += e.dshape[k * n + j] * (e.coupled_new[j] + offset);
            advective += c[1] * record.velocity(k, g) * gradient;
        }
        const double f = (c[0] / dt + advective) * w;
        for (int i = 0; i < n; ++i)
            e.nodal_rhs[i] += f * e.shape[i];
        extra(w);
    }
}
}  // namespace

void CFiniteElementStd::AssemblePressureHeatCouplingRHS()
{
    const CElementGaussValues& record =
        GaussRecord(0, "CFiniteElementStd::AssemblePressureHeatCouplingRHS");
    AddCouplingTerms(
        *this, record, 0.0,
        [this](double* c)
        {
            c[0] = CalCoefPressureHeatCoupling(0);
            c[1] = CalCoefPressureHeatCoupling(1);
        },
        [](double) {});
    AddRHS(dof_shift, UnknownCount(*process), -1.0);
}

void CFiniteElementStd::AssembleAirHeatCouplingRHS()
{
    const int n = node_count;
    const int d = problem_dimension;
    const CElementGaussValues& record =
        GaussRecord(0, "CFiniteElementStd::AssembleAirHeatCouplingRHS");
    const bool gravity = coordinate_system % 10 == 2 || axisymmetric;
    // Temperatures in kelvin.
    AddCouplingTerms(
        *this, record, kCelsiusToKelvin,
        [this](double* c)
        {
            c[0] = CalCoefAirHeatCoupling(0);
            c[1] = CalCoefAirHeatCoupling(1);
        },
        [&](double w)
        {
            if (!gravity)
                return;
            // Pressure and temperature of the Gauss point; no concentration.
            double state[3] = {InterpolateNodalValues(nodal_new, 1),
                               InterpolateNodalValues(coupled_new, 1) + kCelsiusToKelvin, 0.0};
            const double rho = fluid->Density(state);
            const double mu = fluid->Viscosity(state);
            ElementPermeability(false);
            for (int i = 0; i < d * d; ++i)
                coefficient_tensor[i] /= mu;
            const double f = rho * w * gravity_constant;
            for (int i = 0; i < n; ++i)
            {
                double sum = 0.0;
                for (int j = 0; j < d; ++j)
                    sum += coefficient_tensor[j * d + d - 1] * dshape[j * n + i];
                nodal_rhs[i] -= f * sum;
            }
        });
    AddRHS(dof_shift, UnknownCount(*process), -1.0);
}
}  // namespace FiniteElement
