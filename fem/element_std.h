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

    // ---- Per element, the mesh element bound by LoadMeshElement -------------
    // Assembles the element into the process's (or its sub-domain's) system.
    void AssembleElement();
    // Equation indices, element matrices, materials and node values of the
    // element (before the velocity computation).
    void PrepareElementAssembly();
    // Gauss-point velocities of the prepared element into its
    // CElementGaussValues record (every type but MULTI_COMPONENTIAL_FLOW).
    void CalcMultiphaseGaussVelocities();
    // The same for MULTI_COMPONENTIAL_FLOW.
    void CalcGaussVelocities();
    // TNEQ: the reactive solid at every Gauss point.
    void UpdateReactiveSystem();
    // Element values SOLID_DENSITY and REACT_RATE of element `element`.
    void ElementAverageReactionValues(long element);
    // Adds the element's Gauss-point reaction rates and solid densities,
    // extrapolated to its nodes, into REACT_RATE_N and SOLID_DENSITY_N of
    // `target`.
    void ExtrapolateReactionRate(CQVProcess* target);
    // Adds the element's Gauss-point saturations, extrapolated to its nodes,
    // into the new saturation slot of the process's current continuum.
    void ExtrapolateSaturation();

    // Gauss-to-node extrapolation of the bound element: adds its share
    // (divided by the number of elements at each node) to the new level of
    // the node values. Velocity component 0..2 of `target`; permeability and
    // porosity by the process's medium_output_selection.
    void ExtrapolateVelocity(CQVProcess* target, int component);
    void ExtrapolatePermeabilityPorosity();

    // The process's stand-alone right-hand side of the loaded element,
    // added into the process's equation-system right-hand side.
    void AssembleRHSVector();

    // The owning process (not owned).
    CQVProcess* process = nullptr;
};
}  // namespace FiniteElement
