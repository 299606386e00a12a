#pragma once
// What the writers read of the materials and of the finite elements, with the
// tests a writer needs: the first Gauss point's velocity of an element (zeros
// without a record), the fluid properties named by $MFP_VALUES, the density of
// the first fluid, and the permeability tensor and porosity of an element's
// medium (none outside medium_registry).

#include <cstddef>
#include <string>

namespace MeshLib
{
class CElem;
}

// The velocity of Gauss point 0 of the element's Gauss-point record into v
// (3 values); false, with zeros, when the element has no record.
bool FirstGaussPointVelocity(long element, double* v);
// MFPGetNodeValue(node, name, phase) with the phase formed by the name's last
// character minus 1 ("DENSITY1" is phase 0); a name that does not end in a
// digit 1 to 9 asks for the first fluid.
double FluidNodeValue(long node, const std::string& fluid_value_name);
// The density of the first fluid at this pressure (its reference
// temperature) and concentration, or by its model without variables when
// `concentration` is null; false when there is no fluid.
bool FirstFluidDensity(double pressure, const double* concentration, double& density);
// Number of media.
std::size_t MediumCount();
// The permeability tensor (3 x 3, row by row; a tensor of a one- or
// two-dimensional medium fills its upper left corner) and the porosity of
// element `number`'s medium; false when its material group has no medium.
bool ElementPermeabilityTensor(long number, const MeshLib::CElem& element, double* tensor);
bool ElementPorosity(long number, const MeshLib::CElem& element, double& porosity);
