// Thermal properties of a solid: heat capacity (with the apparent capacity of
// a phase change), heat conductivity by mode, the conductivity tensor and
// the element values its modes depend on.

#include <cmath>
#include <cstdio>

#include "base/fatal_error.h"
#include "control/functions.h"
#include "materials/fluid_properties.h"
#include "materials/material_process_access.h"
#include "mechanics/solid_properties.h"

namespace
{
// Density of the first fluid at its reference state; 0 without a fluid.
double FirstFluidDensity()
{
    if (fluid_registry.empty())
        return 0.0;
    CFluidProperties& fluid = *fluid_registry.front();
    double state[3] = {fluid.p_0, fluid.T_0, fluid.C_0};
    return fluid.Density(state);
}
}  // namespace

double CSolidProperties::SpecificHeatCapacity(double x) const
{
    switch (capacity_mode)
    {
    case 0:
        return TableInterpolate(capacity_data.get(), x);
    case 3:
        return 1.38 * x + 732.5;
    case 4:
    {
        const double d0 = DataEntry(capacity_data, 0);
        const double d1 = DataEntry(capacity_data, 1);
        const double d2 = DataEntry(capacity_data, 2);
        const double d3 = DataEntry(capacity_data, 3);
        return d0 + (x - d2) * (d1 - d0) / (d3 - d2);
    }
    default:
        // 1 the constant, 2 the capacity below the phase change.
        return DataEntry(capacity_data, 0);
    }
}

double CSolidProperties::HeatCapacityWithPhaseChange(double T, double T_old, double n,
                                                     double S) const
{
    const double d0 = DataEntry(capacity_data, 0);
    const double d1 = DataEntry(capacity_data, 1);
    const double d2 = DataEntry(capacity_data, 2);
    const double d3 = DataEntry(capacity_data, 3);
    const double d4 = DataEntry(capacity_data, 4);
    const double rho = std::fabs(Density(0.0));
    if (T < d2)
        return d0 * rho;
    if (T >= d2 + d3)
        return d1 * rho;
    double c = d0 * rho + (d1 - d0) * rho * (T - d2) / d3;
    // Heating is told by the old level, not by the sign of the temperature
    // (a temperature below 0 Celsius rises as well); a temperature that has
    // not moved yet (the first iterate of a step) has not fallen, so the
    // first solve of a heating step does not overshoot the latent heat.
    if (T >= T_old)
        c += FirstFluidDensity() * n * S * d4 / d3;
    return c;
}

double CSolidProperties::MatrixFunctionConductivity() const
{
    int valid;
    return FCTInterpolateMatrix(weighted_values[0] + conductivity_temperature_offset,
                                weighted_values[1], name, valid);
}

double CSolidProperties::HeatConductivity(double x)
{
    switch (conductivity_mode)
    {
    case 0:
    case 4:
        return TableInterpolate(conductivity_data.get(), x);
    case 1:
        return DataEntry(conductivity_data, 0);
    case 2:
    {
        const double d0 = DataEntry(conductivity_data, 0);
        const double d1 = DataEntry(conductivity_data, 1);
        const double d2 = DataEntry(conductivity_data, 2);
        const double d3 = DataEntry(conductivity_data, 3);
        if (x < d2)
            return d0;
        if (x < d2 + d3)
            return d0 + (d1 - d0) * (x - d2) / d3;
        return d1;
    }
    case 3:
        return 1.28 - 0.71 / (std::exp(10.0 * (x - 0.65)) + 1.0);
    case 5:
        FetchElementValues(conductivity_variables);
        return MatrixFunctionConductivity();
    case 30:
        return DataEntry(conductivity_data, 0) +
               DataEntry(conductivity_data, 1) * (x - DataEntry(conductivity_data, 2));
    default:
        return 0.0;
    }
}

void CSolidProperties::HeatConductivityTensor(int dim, double* tensor, int /*material_group*/)
{
    FetchElementValues(conductivity_variables);
    double k = 0.0;
    switch (conductivity_mode)
    {
    case 0:
    case 2:
    case 4:   // the table at the temperature
    case 30:  // the linear law at the saturation
        k = HeatConductivity(weighted_values[0]);
        break;
    case 1:
        k = DataEntry(conductivity_data, 0);
        break;
    case 3:
        k = HeatConductivity(weighted_values[1]);
        break;
    case 5:
        k = MatrixFunctionConductivity();
        break;
    default:
        trx::FatalError(
            "***Error in CSolidProperties::HeatConductivityTensor(): conductivity mode "
            "is not supported \n");
    }
    if (conductivity_tensor_type > 0 && dim != conductivity_tensor_dimension)
        trx::FatalError("***Error in CSolidProperties::HeatConductivityTensor(): problem "
                        "dimension and the given tensor dimension are not same.\n");
    for (int i = 0; i < 9; ++i)
        tensor[i] = 0.0;
    const int d = conductivity_tensor_dimension;
    switch (conductivity_tensor_type)
    {
    case 0:
        for (int i = 0; i < dim; ++i)
            tensor[i * dim + i] = 1.0;
        break;
    case 1:
        for (int i = 0; i < d; ++i)
            tensor[i * d + i] = conductivity_tensor[i];
        break;
    case 2:
        for (int i = 0; i < d * d; ++i)
            tensor[i] = conductivity_tensor[i];
        break;
    default:
        break;
    }
    for (int i = 0; i < dim * dim; ++i)
        tensor[i] *= k;
}

void CSolidProperties::FetchElementValues(const std::vector<std::string>& names)
{
    if (!current_element)
        return;
    material_access::FetchElementVariables(
        current_element, names, fetch_cache_, material_access::ElementFetch::kGaussPointWeighted,
        weighted_values, old_values, new_values, kSolidElementValueSlots);
}
