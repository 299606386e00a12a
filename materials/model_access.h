#pragma once
// What the medium functions read of the scalar element they are evaluated
// for (the element object of the medium's process, or the one handed in):
// its current Gauss point and the values of process variables there, its
// process, deformation process, gas fluid and coordinate frame.
//
// All reads go through one ElementAccess object. The default object reads
// the scalar element (fem/element_std.h): its Gauss point, index,
// interpolation, coordinates and frame, its process, deformation process and
// gas, the values it keeps for its current Gauss point and its coupled
// variables there (0 without a coupled process). A null element answers
// Gauss point 0, index -1, no process, values 0. A test installs its own
// object to stand for an element.

class CFluidProperties;
class CQVProcess;
namespace FiniteElement
{
class CFiniteElementStd;
}

namespace medium_access
{
using Element = FiniteElement::CFiniteElementStd;

class ElementAccess
{
public:
    virtual ~ElementAccess() = default;
    // Current Gauss point and the element's index in its mesh.
    virtual int GaussPoint(const Element* element) const;
    virtual long Index(const Element* element) const;
    // A node-value slot of `process` interpolated at the current point with
    // linear shape functions, and its mean over the element's nodes.
    virtual double Interpolate(const Element* element, const CQVProcess* process, int slot) const;
    virtual double AverageNodeValues(const Element* element, const CQVProcess* process,
                                     int slot) const;
    // Global coordinates of the current Gauss point.
    virtual void GaussPointCoordinates(const Element* element, double* xyz) const;
    virtual CQVProcess* Process(const Element* element) const;
    virtual CQVProcess* DeformationProcess(const Element* element) const;
    virtual CFluidProperties* GasFluid(const Element* element) const;
    // Cached values of the current Gauss point: pore pressure, temperature.
    virtual double PorePressure(const Element* element) const;
    virtual double Temperature(const Element* element) const;
    // At the current point: the coupled variable (new level), the primary
    // variable at the old and the new level, the second unknown (new level).
    virtual double CoupledValue(const Element* element) const;
    virtual double PrimaryOld(const Element* element) const;
    virtual double PrimaryNew(const Element* element) const;
    virtual double SecondVariable(const Element* element) const;
    // The element's coordinate-system code (tens digit the dimension) and
    // axisymmetry flag.
    virtual int CoordinateSystem(const Element* element) const;
    virtual bool Axisymmetric(const Element* element) const;
};

const ElementAccess& Access();
// Installs `access` (not owned); null restores the default.
void SetElementAccess(const ElementAccess* access);
}  // namespace medium_access
