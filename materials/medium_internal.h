#pragma once
// Helpers that the medium evaluation files share: curve values, required
// processes and element slots, Gauss-point stresses, distributed element
// properties and deformation values at an element's current point. Each
// missing input ends the run with a message naming what is missing.

#include <string>
#include <vector>

class CMediumProperties;
class CSolidProperties;
class CQVProcess;
namespace FiniteElement
{
class CElement;
}

namespace medium_detail
{
using Element = FiniteElement::CElement;

// Position of the first entry equal to `name` in `names`, -1 when there is
// none. Positions are kept from one call to the next: a list is searched once
// per name (by the text's address), and a kept position is checked against
// the name before it is used again.
int KeptPositionOf(const std::vector<std::string>& names, const char* name);
// GetCurveValue with linear interpolation.
double CurveValue(int curve, double x);
// The process's type name, "no process" for null.
std::string ProcessTypeOf(const CQVProcess* process);
// The old-level slot of a node variable the process must hold.
int NodeSlot(const CQVProcess* process, const char* name, const char* where);
// The new-level slot of an element variable the process must hold.
int NewElementSlot(const CQVProcess* process, const char* name, const char* where);
// `process`, or the end of the run when it is null ("... needs <what>").
CQVProcess* Require(CQVProcess* process, const CMediumProperties& m, const char* what,
                    const char* where);
// Stress component i of element e at Gauss point g (gauss_stress_registry).
double GaussStress(long e, int g, int i, const char* where);
// The element's value of the distributed property of that name (`mesh` of
// the medium).
double DistributedValue(const CMediumProperties& m, long e, const char* property);
// The solid of element e's material group (in the medium process's mesh).
CSolidProperties* SolidOfElement(const CMediumProperties& m, long e, const char* where);
// A node variable of the element's deformation process at its current
// point.
double DeformationValue(const Element* element, const char* name, const char* where);
// Sum of the normal strains: as many as the element's dimension, 3 when it
// is axisymmetric.
double VolumetricStrain(const Element* element, const char* where);
}  // namespace medium_detail
