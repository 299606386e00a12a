#include "materials/model_access.h"

#include "fem/element_std.h"
#include "process/process.h"

namespace medium_access
{
namespace
{
const ElementAccess kElementObject;
const ElementAccess* installed = &kElementObject;

// The first primary variable of the element's process at the current point,
// old (level 0) or new (level 1).
double PrimaryAt(const Element* element, int level)
{
    const CQVProcess* p = element ? element->process : nullptr;
    if (!p || p->primary_variable_count < 1)
        return 0.0;
    const int slot =
        p->RequireNodeValueSlot(p->primary_variable_names[0], false, "the medium's element");
    return element->InterpolateProcessVariable(slot + level, p, 1);
}
}  // namespace

int ElementAccess::GaussPoint(const Element* element) const
{
    return element ? element->gauss_point : 0;
}

long ElementAccess::Index(const Element* element) const
{
    return element ? element->element_index : -1;
}

double ElementAccess::Interpolate(const Element* element, const CQVProcess* process, int slot) const
{
    return element ? element->InterpolateProcessVariable(slot, process, 1) : 0.0;
}

double ElementAccess::AverageNodeValues(const Element* element, const CQVProcess* process,
                                        int slot) const
{
    return element ? element->AverageNodeValues(slot, process) : 0.0;
}

void ElementAccess::GaussPointCoordinates(const Element* element, double* xyz) const
{
    xyz[0] = xyz[1] = xyz[2] = 0.0;
    if (element)
        const_cast<Element*>(element)->RealCoordinatesAtGaussPoint(xyz);
}

CQVProcess* ElementAccess::Process(const Element* element) const
{
    return element ? element->process : nullptr;
}

int ElementAccess::CoordinateSystem(const Element* element) const
{
    return element ? element->coordinate_system : 0;
}

bool ElementAccess::Axisymmetric(const Element* element) const
{
    return element && element->axisymmetric;
}

double ElementAccess::PrimaryOld(const Element* element) const
{
    return PrimaryAt(element, 0);
}

double ElementAccess::PrimaryNew(const Element* element) const
{
    return PrimaryAt(element, 1);
}

CQVProcess* ElementAccess::DeformationProcess(const Element* element) const
{
    return element ? element->deformation_process : nullptr;
}
CFluidProperties* ElementAccess::GasFluid(const Element* element) const
{
    return element ? element->gas : nullptr;
}
double ElementAccess::PorePressure(const Element* element) const
{
    return element ? element->point_pressure : 0.0;
}
double ElementAccess::Temperature(const Element* element) const
{
    return element ? element->point_temperature : 0.0;
}
double ElementAccess::CoupledValue(const Element* element) const
{
    return element && element->coupled_process
               ? element->InterpolateNodalValues(element->coupled_new, 1)
               : 0.0;
}
double ElementAccess::SecondVariable(const Element* element) const
{
    return element && element->coupled_process
               ? element->InterpolateNodalValues(element->coupled2_new, 1)
               : 0.0;
}

const ElementAccess& Access()
{
    return *installed;
}

void SetElementAccess(const ElementAccess* access)
{
    installed = access ? access : &kElementObject;
}
}  // namespace medium_access
