/*
 * Keeps one current ElementAccess object that Access() hands out and SetElementAccess() exchanges.
 * The base class methods ignore their element and return fixed neutral answers, so a derived class
 * overrides just those it can supply. Until something is installed, readers get these answers.
 */
#include "materials/medium_element_access.h"

namespace medium_access
{
namespace
{
const ElementAccess kNoElement;
const ElementAccess* installed = &kNoElement;
}  // namespace

int ElementAccess::GaussPoint(const Element*) const { return 0; }
// -1 lies outside any mesh index, so callers must not use it as a subscript.
long ElementAccess::Index(const Element*) const { return -1; }
double ElementAccess::Interpolate(const Element*, const CQVProcess*, int) const { return 0.0; }
double ElementAccess::AverageNodeValues(const Element*, const CQVProcess*, int) const
{
    return 0.0;
}
void ElementAccess::GaussPointCoordinates(const Element*, double* xyz) const
{
    // The caller's array must have room for three values.
    xyz[0] = xyz[1] = xyz[2] = 0.0;
}
CQVProcess* ElementAccess::Process(const Element*) const { return nullptr; }
CQVProcess* ElementAccess::DeformationProcess(const Element*) const { return nullptr; }
CFluidProperties* ElementAccess::GasFluid(const Element*) const { return nullptr; }
double ElementAccess::PorePressure(const Element*) const { return 0.0; }
double ElementAccess::Temperature(const Element*) const { return 0.0; }
double ElementAccess::CoupledValue(const Element*) const { return 0.0; }
double ElementAccess::PrimaryOld(const Element*) const { return 0.0; }
double ElementAccess::PrimaryNew(const Element*) const { return 0.0; }
double ElementAccess::SecondVariable(const Element*) const { return 0.0; }
int ElementAccess::CoordinateSystem(const Element*) const { return 0; }
bool ElementAccess::Axisymmetric(const Element*) const { return false; }

const ElementAccess& Access()
{
    return *installed;
}

void SetElementAccess(const ElementAccess* access)
{
    // Only the pointer is kept, so the object must outlive its installation; pass null before
    // destroying it.
    installed = access ? access : &kNoElement;
}
}  // namespace medium_access
