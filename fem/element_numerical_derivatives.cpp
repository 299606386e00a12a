// Numerical derivatives of the Newton iteration of Richards flow: the change
// of the Darcy flux with the pressure through the relative permeability,
// which the Picard matrices lack, by forward differences of the saturation
// and of the relative permeability.

#include <cmath>

#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"

namespace FiniteElement
{
using namespace element_detail;

void CFiniteElementStd::NumericalDerivativesRichards()
{
    const double eps = std::sqrt(kEpsilon);
    const int n = node_count;
    const int d = problem_dimension;
    const double tu = time_unit_factor;
    // The weight of the new level in the flow system, of which these are
    // derivatives.
    const double weight = FlowWeight(*process);
    const bool vertical = coordinate_system % 10 == 2;
    ElementPermeability(false);
    double k[9];
    for (int i = 0; i < d * d; ++i)
        k[i] = coefficient_tensor[i];
    double* jacobian = Entries(stiffness);
    const int stride = stiffness->Cols();
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk) * weight;
        EvaluateShapeFunctions(1);
        GlobalShapeGradients(1);
        const double p = InterpolateNodalValues(nodal_new, 1);
        const double pc = -p;
        point_pressure = p;
        const double sw = medium->SaturationCapillaryPressureFunction(pc);
        point_saturation = sw;
        const double ds = (medium->SaturationCapillaryPressureFunction(pc + eps) - sw) / eps;
        point_saturation_derivative = ds;
        // dkr/dp = -dkr/dpc: the flux grows with the pressure.
        const double dkr = -(medium->PermeabilitySaturationFunction(sw + eps, 0) -
                             medium->PermeabilitySaturationFunction(sw, 0)) *
                           ds / eps;
        if (dkr == 0.0)
            continue;
        double gradient[3];
        Gradient(dshape, nodal_new, n, d, gradient);
        if (vertical)
            gradient[d - 1] += fluid->Density() * kNewtonGravity;
        const double f = tu * dkr / fluid->Viscosity() * fkt;
        double flux[3] = {0.0, 0.0, 0.0};
        for (int m = 0; m < d; ++m)
            for (int o = 0; o < d; ++o)
                flux[m] += f * k[m * d + o] * gradient[o];
        // J(i, j) += grad N_i . dq/dp_j with dq/dp_j = N_j dkr/dp K / mu grad(p + rho g z).
        for (int i = 0; i < n; ++i)
        {
            double w = 0.0;
            for (int m = 0; m < d; ++m)
                w += dshape[m * n + i] * flux[m];
            double* row = jacobian + i * stride;
            for (int j = 0; j < n; ++j)
                row[j] += w * shape[j];
        }
    }
}
}  // namespace FiniteElement
