#pragma once
// What the medium functions read of the element they are evaluated for (the
// element object of the medium's process, or the one handed in): its current
// Gauss point and the values of process variables there, its process,
// deformation process and coordinate frame (any element: the kernel), its gas
// fluid and the values it keeps for its current point (the scalar element).
//
// All reads go through one ElementAccess object. The default object reads
// the scalar element (fem/element_std.h): its Gauss point, index,
// interpolation, coordinates and frame, its process, deformation process and
// gas, the values it keeps for its current Gauss point and its coupled
// variables there (0 without a coupled process). A null element answers
// Gauss point 0, index -1, no process, values 0. A test installs its own
// object to stand for an element.

#include "fem/element_std.h"

class CFluidProperties;
class CQVProcess;

namespace medium_access
{
// What every element answers (its kernel), and what only the scalar element
// keeps (its fluids and the values of its current Gauss point).
using Kernel = FiniteElement::CElement;
using Element = FiniteElement::CFiniteElementStd;

class ElementAccess
{
public:
    virtual ~ElementAccess() = default;
    // Current Gauss point and the element's index in its mesh.
    virtual int GaussPoint(const Kernel* element) const;
    virtual long Index(const Kernel* element) const;
    // A node-value slot of `process` interpolated at the current point with
    // linear shape functions, and its mean over the element's nodes.
    virtual double Interpolate(const Kernel* element, const CQVProcess* process, int slot) const;
    virtual double AverageNodeValues(const Kernel* element, const CQVProcess* process,
                                     int slot) const;
    // Global coordinates of the current Gauss point.
    virtual void GaussPointCoordinates(const Kernel* element, double* xyz) const;
    virtual CQVProcess* Process(const Kernel* element) const;
    virtual CQVProcess* DeformationProcess(const Kernel* element) const;
    virtual CFluidProperties* GasFluid(const Element* element) const;
    // Cached values of the current Gauss point: pore pressure, temperature.
    virtual double PorePressure(const Element* element) const;
    virtual double Temperature(const Element* element) const;
    // At the current point: the coupled variable (new level), the primary
    // variable at the old and the new level, the second unknown (new level).
    virtual double CoupledValue(const Element* element) const;
    virtual double PrimaryOld(const Kernel* element) const;
    virtual double PrimaryNew(const Kernel* element) const;
    virtual double SecondVariable(const Element* element) const;
    // The element's coordinate-system code (tens digit the dimension) and
    // axisymmetry flag.
    virtual int CoordinateSystem(const Kernel* element) const;
    virtual bool Axisymmetric(const Kernel* element) const;
};

const ElementAccess& Access();
// Installs `access` (not owned); null restores the default.
void SetElementAccess(const ElementAccess* access);
}  // namespace medium_access
