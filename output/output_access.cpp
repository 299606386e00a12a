#include "output/output_access.h"

#include "fem/gauss_values.h"
#include "mesh/mesh_element.h"

bool FirstGaussPointVelocity(long element, double* v)
{
    v[0] = v[1] = v[2] = 0.0;
    if (element < 0 || static_cast<std::size_t>(element) >= gauss_values_registry.size())
        return false;
    const CElementGaussValues* record = gauss_values_registry[static_cast<std::size_t>(element)];
    if (record == nullptr || record->velocity.Rows() < 3 || record->velocity.Cols() < 1)
        return false;
    for (int r = 0; r < 3; ++r)
        v[r] = record->velocity(r, 0);
    return true;
}

double FluidNodeValue(long /*node*/, const std::string& /*fluid_value_name*/)
{
    return 0.0;
}

bool FirstFluidDensity(double /*pressure*/, const double* /*concentration*/, double& /*density*/)
{
    return false;
}

std::size_t MediumCount()
{
    return 0;
}

bool ElementPermeabilityTensor(long /*number*/, const MeshLib::CElem& /*element*/,
                               double* /*tensor*/)
{
    return false;
}

bool ElementPorosity(long /*number*/, const MeshLib::CElem& /*element*/, double& /*porosity*/)
{
    return false;
}
