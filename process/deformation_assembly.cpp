// The element loops of the deformation process: the equation system of one
// iteration (whole mesh or sub-domains), the elements of one sub-domain, and
// the stress update of every element after the iteration.

#include <iostream>

#include "control/numerics.h"
#include "fem/deformation_element.h"
#include "fem/element_std.h"
#include "math/eqs_record.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/deformation_process.h"
#include "process/sub_domain.h"

namespace process
{
// With sub-domains registered, each domain's own system is filled by AssembleDomain, given its
// source terms and boundary conditions under its index, and the systems are combined only after
// the last one is complete. Otherwise AssembleElements fills one system for the whole mesh, and -1
// takes the place of a domain index in the two condition calls.
void CQVProcessDeformation::GlobalAssembly()
{
    const bool jfnk_first = numerics != nullptr &&
                            numerics->nonlinear_iteration_type == NonlinearIterationType::JFNK &&
                            newton_step == 1;
    if (!dom_registry.empty())
    {
        std::cout << "      Domain Decomposition"
                  << "\n";
        for (std::size_t i = 0; i < dom_registry.size(); ++i)
        {
            AssembleDomain(dom_registry[i]);
            IncorporateSourceTerms(static_cast<int>(i));
            IncorporateBoundaryConditions(static_cast<int>(i));
        }
        AssembleDomainSystems();
        return;
    }
    AssembleElements();
    if (type_code == 41 || type_code == 42)
        AssembleMarkedElements(true, false);
    IncorporateSourceTerms(-1);
    // In the first Newton step of JFNK the call ends here: the system has its source terms, but no
    // Dirichlet condition is imposed on it.
    if (jfnk_first)
        return;
    // The dynamic process solves for increments, so its conditions take another path, where true
    // means that only equations are fixed and no node value is written.
    if (deformation_element->dynamic)
        CalcBC_or_SecondaryVariable_Dynamics(true);
    else
        IncorporateBoundaryConditions(-1);
}

void CQVProcessDeformation::AssembleElements()
{
    RunActiveElements(0);
}

// The mode goes straight to AssembleElement: AssembleElements passes 0 to build the equations,
// UpdateGaussPointStress passes 1 to update stresses. The domain pointers are cleared first
// because the one element object also serves AssembleDomain.
void CQVProcessDeformation::RunActiveElements(int mode)
{
    FiniteElement::CFiniteElementVec& element = *deformation_element;
    element.domain = nullptr;
    element.domain_node_indices = nullptr;
    for (MeshLib::CElem* e : mesh->elements)
    {
        if (!e->marked)
            continue;
        // Set for each element before it is loaded, since the flow pass of AssembleDomain leaves
        // the flag false on the same mesh elements.
        e->quadratic = true;
        element.LoadMeshElement(e, false);
        element.AssembleElement(mode);
    }
}

void CQVProcessDeformation::AssembleDomain(CSubDomain* domain)
{
    EQSRecord::Select(domain->eqs);
    EQSRecord::Reset(domain->eqs);
    FiniteElement::CFiniteElementVec& element = *deformation_element;
    const auto each_active = [&](auto assemble)
    {
        for (std::size_t i = 0; i < domain->elements.size(); ++i)
        {
            const int k = domain->elements[i];
            // An element number outside the mesh is skipped, while i still advances, so
            // elements[i] and element_nodes[i] stay paired.
            if (k < 0 || static_cast<std::size_t>(k) >= mesh->elements.size())
                continue;
            MeshLib::CElem* e = mesh->elements[static_cast<std::size_t>(k)];
            if (e->marked)
                assemble(*e, domain->element_nodes[i].data());
        }
    };
    each_active(
        [&](MeshLib::CElem& e, const int* local_nodes)
        {
            e.quadratic = true;
            element.domain_node_indices = local_nodes;
            element.domain = domain;
            element.LoadMeshElement(&e, false);
            element.AssembleElement(0);
        });
    element.domain = nullptr;
    element.domain_node_indices = nullptr;
    if (type_code != 41)
        return;
    // Outside the dynamic process the flow pass runs between the two ExchangeSavedSolution calls;
    // a change that leaves this method early must still make the second one.
    if (!element.dynamic)
        ExchangeSavedSolution(1);
    FiniteElement::CFiniteElementStd& flow = *element_object;
    each_active(
        [&](MeshLib::CElem& e, const int* local_nodes)
        {
            e.quadratic = false;
            flow.domain_node_indices = local_nodes;
            flow.domain = domain;
            flow.LoadMeshElement(&e, false);
            flow.AssembleElement();
        });
    flow.domain = nullptr;
    flow.domain_node_indices = nullptr;
    if (!element.dynamic)
        ExchangeSavedSolution(2);
}

void CQVProcessDeformation::UpdateGaussPointStress()
{
    RunActiveElements(1);
}
}  // namespace process
