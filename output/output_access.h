#pragma once
// What the writers read of the materials and of the finite elements, with the
// tests a writer needs: the first Gauss point's velocity of an element (zeros
// without a record), the medium of an element (null outside medium_registry)
// and a fluid property named by a $MFP_VALUES name.

#include <string>

class CMediumProperties;

namespace MeshLib
{
class CElem;
}

// The velocity of Gauss point 0 of the element's Gauss-point record into v
// (3 values); false, with zeros, when the element has no record.
bool FirstGaussPointVelocity(long element, double* v);
// The medium of the element's material group, or null.
CMediumProperties* MediumOfElement(const MeshLib::CElem& element);
// MFPGetNodeValue(node, name, phase) with the phase formed by the name's last
// character minus 1 ("DENSITY1" is phase 0); a name that does not end in a
// digit 1 to 9 asks for the first fluid.
double FluidNodeValue(long node, const std::string& fluid_value_name);
