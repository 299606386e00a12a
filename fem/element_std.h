#pragma once
// FiniteElement::CFiniteElementStd: the element of every process that is not
// a deformation process (flow, heat and mass transport, ...). It derives from
// the kernel (fem/element.h) and binds it to its process; the process creates
// one, reuses it for every element and deletes it with itself:
//
//   CFiniteElementStd element(process, signed_code, 1);
//   element.LoadMeshElement(e);   // then the element's assembly
//
// Material functions read the process of the element evaluating them here.
// The assembly members follow with the element systems of the processes.

#include "fem/element.h"

class CQVProcess;

namespace FiniteElement
{
class CFiniteElementStd : public CElement
{
public:
    // Kernel of `coordinate_system_code` and `order` bound to `owner`, which
    // gives its time unit factor.
    CFiniteElementStd(CQVProcess* owner, int coordinate_system_code, int order);
    ~CFiniteElementStd() override;

    // Links the element to the coupled processes' variables (once per
    // process after creation): the process, its shift table and whether its
    // first type word contains "DYNAMIC".
    void LinkCoupledVariables(CQVProcess* linked, const int* shift_table, bool dynamic_flag);

    // Gauss-to-node extrapolation of the bound element: adds its share
    // (divided by the number of elements at each node) to the new level of
    // the node values. Velocity component 0..2 of `target`; permeability and
    // porosity by the process's medium_output_selection.
    void ExtrapolateVelocity(CQVProcess* target, int component);
    void ExtrapolatePermeabilityPorosity();

    // The owning process (not owned).
    CQVProcess* process = nullptr;
};
}  // namespace FiniteElement
