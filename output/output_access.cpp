#include "output/output_access.h"

#include "fem/gauss_values.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_element.h"

bool FirstGaussPointVelocity(long element, double* v)
{
    v[0] = v[1] = v[2] = 0.0;
    if (element < 0 || static_cast<std::size_t>(element) >= gauss_values_registry.size() ||
        gauss_values_registry[static_cast<std::size_t>(element)] == nullptr)
        return false;
    gauss_values_registry[static_cast<std::size_t>(element)]->GetVelocity(0, v);
    return true;
}

CMediumProperties* MediumOfElement(const MeshLib::CElem& element)
{
    const int group = element.GetPatchIndex();
    if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size())
        return nullptr;
    return medium_registry[static_cast<std::size_t>(group)];
}

double FluidNodeValue(long node, const std::string& fluid_value_name)
{
    // A name that does not end in a digit 1 to 9 asks for the first fluid.
    const char last = fluid_value_name.empty() ? '0' : fluid_value_name.back();
    const int phase = last >= '1' && last <= '9' ? last - '1' : -1;
    return MFPGetNodeValue(node, fluid_value_name, phase);
}
