/*
 * Gives the writers guarded reads of the Gauss-point, fluid and medium registries. The functions
 * that return bool yield false when an index lies outside its registry or the entry there is null,
 * so a caller tests the result before it uses the output argument. Both medium queries go through
 * MediumOf, which turns an element's patch index into a medium.
 */
#include "output/output_access.h"

#include <algorithm>

#include "fem/gauss_values.h"
#include "fem/medium_element_values.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_element.h"

bool FirstGaussPointVelocity(long element, double* v)
{
    v[0] = v[1] = v[2] = 0.0;
    if (element < 0 || static_cast<std::size_t>(element) >= gauss_values_registry.size())
        return false;
    const CElementGaussValues* record = gauss_values_registry[static_cast<std::size_t>(element)];
    if (record == nullptr || record->velocity.Rows() < 3 || record->velocity.Cols() < 1)
        return false;
    record->GetVelocity(0, v);
    return true;
}

double FluidNodeValue(long node, const std::string& fluid_value_name)
{
    const char last = fluid_value_name.empty() ? '0' : fluid_value_name.back();
    // "VISCOSITY3" gives phase 2, while "DENSITY0" and "DENSITY" give -1. An empty name is treated
    // as ending in '0', because back() needs at least one character.
    const int phase = last >= '1' && last <= '9' ? last - '1' : -1;
    return MFPGetNodeValue(node, fluid_value_name, phase);
}

bool FirstFluidDensity(double pressure, const double* concentration, double& density)
{
    if (fluid_registry.empty() || fluid_registry[0] == nullptr)
        return false;
    CFluidProperties& fluid = *fluid_registry[0];
    if (concentration == nullptr)
    {
        density = fluid.Density();
        return true;
    }
    // The density model takes its variables by position: pressure, temperature, concentration.
    double variables[3] = {pressure, fluid.T_0, *concentration};
    density = fluid.Density(variables);
    return true;
}

std::size_t MediumCount()
{
    return medium_registry.size();
}

namespace
{
// Null stands both for a patch index outside the registry and for an empty entry, so callers need
// one test.
CMediumProperties* MediumOf(const MeshLib::CElem& element)
{
    const int group = element.GetPatchIndex();
    if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size())
        return nullptr;
    return medium_registry[static_cast<std::size_t>(group)];
}
}  // namespace

bool ElementPermeabilityTensor(long number, const MeshLib::CElem& element, double* tensor)
{
    CMediumProperties* medium = MediumOf(element);
    if (medium == nullptr)
        return false;
    // The medium gives d x d entries row by row (one entry when it has no
    // dimension); the file takes 3 x 3.
    const double* k = MediumPermeabilityTensor(*medium, number);
    const int d = medium->geo_dimension >= 1 && medium->geo_dimension <= 3
                      ? static_cast<int>(medium->geo_dimension)
                      : 1;
    // The caller provides nine values. With d = 2, k[0] to k[3] land in tensor[0], [1], [3] and
    // [4], and the other five stay zero.
    std::fill(tensor, tensor + 9, 0.0);
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
            tensor[3 * i + j] = k[d * i + j];
    return true;
}

bool ElementPorosity(long number, const MeshLib::CElem& element, double& porosity)
{
    CMediumProperties* medium = MediumOf(element);
    if (medium == nullptr)
        return false;
    porosity = MediumPorosity(*medium, number, 0.0);
    return true;
}
