// The global assembly of a process for one non-linear iteration: every active
// element is loaded into the process's element object and assembled, then
// (in the flux-corrected pass, process/flux_corrected_transport.cpp) the flux
// correction, the source terms, the partitioned-coupling terms (SetCPL) and
// the Dirichlet values are added.

#include <algorithm>
#include <cfloat>
#include <iostream>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "fem/element_std.h"
#include "fem/gauss_values.h"
#include "geo/gl_surface.h"
#include "geo/point.h"
#include "math/dense_matrix.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "math/sparse_matrix_dok.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/source_term_group.h"
#include "process/sub_domain.h"

namespace
{
// Internal type codes whose element matrices come from the element loop and
// whose boundary terms need no element loop.
constexpr int kCodesWithElementMatrices[] = {1, 2, 3, 5, 11, 12, 13, 14, 66};

bool HasElementMatrices(int type_code)
{
    return std::find(std::begin(kCodesWithElementMatrices), std::end(kCodesWithElementMatrices),
                     type_code) != std::end(kCodesWithElementMatrices);
}

// Entries of the largest element matrix the process's elements add (AddToGlobalSystem): all its
// unknowns (two at least for the two-unknown kinds) at the linear nodes of its largest element.
int LargestElementMatrix(const CQVProcess& p)
{
    int nodes = 0;
    for (const MeshLib::CElem* e : p.mesh->elements)
        nodes = std::max(nodes, e->node_count);
    const int unknowns = std::max(p.primary_variable_count, p.primary_variable_count > 1 ? 2 : 1);
    return unknowns * nodes * unknowns * nodes;
}

// Written as LogLine writes a line: a line end and twelve blanks.
[[noreturn]] void NoElementMatrices()
{
    trx::FatalLogText("CalculateElementMatrices: no CalculateElementMatrices specified\n",
                      "            ");
}

// The type code of the overland-flow process: its elements keep their
// global coordinates.
constexpr int kOverlandTypeCode = 66;
// A Neumann step estimate below the double epsilon is replaced by this.
constexpr double kNeumannFallback = 1e-5;

// Hard-wired coupling factors between the surface and subsurface flows.
constexpr double kRichardsToOverland = -0.02314;
constexpr double kOverlandToRichards = 0.02314 * 0.01;
constexpr double kOverlandToGroundwater = 2e-11;
constexpr double kPrintedCouplingValue = 1e-13;

const char* const kNoTimeData = "Error in CQVProcess::GlobalAssembly() - no TIM data\n";

// The mesh nodes of `mesh` on the surface, with the warning and count lines.
std::vector<long> CouplingNodes(CFEMesh& mesh, Surface& surface, const std::string& label)
{
    std::cout << "      ->CPL: " << label << ": ";
    std::vector<long> nodes;
    mesh.GetNodesOnSurface(surface, nodes);
    if (nodes.empty())
        trx::FatalError("Warning in CQVProcess::SetCPL: no MSH nodes found\n");
    std::cout << "CPL nodes = " << nodes.size() << "\n";
    return nodes;
}
}  // namespace

void CQVProcess::EnsureElementObject()
{
    if (element_object != nullptr || mesh == nullptr)
        return;
    const int code = mesh->axisymmetric ? -mesh->coordinate_system : mesh->coordinate_system;
    element_object = new FiniteElement::CFiniteElementStd(this, code, 1);
    if (numerics != nullptr)
        element_object->SetGaussPointsPerAxis(numerics->gauss_points);
}

void CQVProcess::GlobalAssembly()
{
    if (time_record == nullptr)
        time_record = TIMGet(TypeName());
    if (time_record == nullptr)
        trx::FatalError(kNoTimeData);
    EnsureElementObject();
    const int iteration_type =
        numerics == nullptr ? -1 : static_cast<int>(numerics->nonlinear_iteration_type);
    if (iteration_type == 2)
        IncorporateBoundaryConditions(-1);
    const bool keep_global = type_code == kOverlandTypeCode;
    if (fct_pass)
    {
        if (!dom_registry.empty())
            trx::FatalError(
                "Error: CQVProcess::GlobalAssembly: the flux-corrected transport "
                "($FEM_FCT) of the ",
                TypeName(), " process does not run on sub-domains (.ddc)\n");
        // The elements of the pass divide by the step size as well.
        FCTStepSize();
        if (fct_antidiffusive_fluxes)
            *fct_antidiffusive_fluxes = 0.0;
        for (auto* work : {fct_lumped_mass.get(), fct_limiter_plus.get(), fct_limiter_minus.get()})
            if (work != nullptr)
                *work = 0.0;
    }

    if (!dom_registry.empty())
    {
        AssembleSubDomains(iteration_type, keep_global);
        return;
    }
    if (mesh != nullptr && element_object != nullptr)
    {
        const bool neumann = time_record->time_control_type == TimeControlType::NEUMANN;
        const int continua = std::max<int>(1, static_cast<int>(continuum_fractions.size()));
        const std::size_t count = mesh->elements.size();
        element_positions.BeginAssembly(count, [this] { return LargestElementMatrix(*this); });
        const FiniteElement::AssemblyScope scope(*element_object);
        for (int c = 0; c < continua; ++c)
        {
            continuum = c;
            FiniteElement::MeshElementPrefetch prefetch(
                mesh->elements,
                {NodeValueArray(element_object->primary_slot_old),
                 NodeValueArray(element_object->primary_slot_new)},
                eqs != nullptr && !eqs->b.empty() ? eqs->b.data() : nullptr, MXCurrentMatrix,
                eqs != nullptr ? &eqs->order : nullptr);
            // A transport reads the flow's Gauss-point velocities, the first
            // records of each element.
            if (getType() == ProcessType::MASS_TRANSPORT ||
                getType() == ProcessType::HEAT_TRANSPORT)
                prefetch.AddGaussRecords(gauss_values_registry);
            for (std::size_t i = 0; i < count; ++i)
            {
                MeshLib::CElem* element = mesh->elements[i];
                prefetch.Ahead(i);
                if (!element->marked || element->excavation_state != -1)
                    continue;
                element->quadratic = false;
                element_object->LoadMeshElement(element, keep_global);
                element_object->AssembleElement();
                if (neumann)
                {
                    // The element's bound 0.5 V^2 times the coefficient the
                    // element left; the step bound is the smallest of them.
                    double estimate = 0.5 * element->volume * element->volume * neumann_coefficient;
                    if (estimate < DBL_EPSILON)
                        estimate = kNeumannFallback;
                    neumann_step_estimate = std::min(neumann_step_estimate, estimate);
                    time_record->neumann_step_bound =
                        std::min(time_record->neumann_step_bound, estimate);
                }
            }
        }
    }
    if (fct_pass)
        FCTAssembly();
    IncorporateSourceTerms(-1);
    SetCPL();
    IncorporateBoundaryConditions(-1);
}

void CQVProcess::AssembleSubDomains(int iteration_type, bool keep_global_coordinates)
{
    std::cout << "      Domain Decomposition\n";
    if (mesh == nullptr || element_object == nullptr)
        trx::FatalError("Error: CQVProcess::GlobalAssembly: the ", TypeName(),
                        " process has no mesh for its sub-domains\n");
    for (std::size_t d = 0; d < dom_registry.size(); ++d)
    {
        CSubDomain& domain = *dom_registry[d];
        if (domain.eqs == nullptr || domain.element_nodes.size() < domain.elements.size())
            trx::FatalError("Error: CQVProcess::GlobalAssembly: sub-domain ", domain.number,
                            " is not created\n");
        EQSRecord::Reset(domain.eqs);
        for (std::size_t i = 0; i < domain.elements.size(); ++i)
        {
            const int e = domain.elements[i];
            if (e < 0 || static_cast<std::size_t>(e) >= mesh->elements.size())
                continue;
            MeshLib::CElem* element = mesh->elements[static_cast<std::size_t>(e)];
            if (!element->marked || element->excavation_state != -1)
                continue;
            element->quadratic = false;
            element_object->domain_node_indices = domain.element_nodes[i].data();
            element_object->LoadMeshElement(element, keep_global_coordinates);
            element_object->domain = &domain;
            element_object->AssembleElement();
        }
        // Later users of the element (velocities, extrapolation) work on the
        // whole mesh again.
        element_object->domain = nullptr;
        element_object->domain_node_indices = nullptr;
        IncorporateSourceTerms(static_cast<int>(d));
        if (iteration_type != 2)
            IncorporateBoundaryConditions(static_cast<int>(d));
    }
    AssembleDomainSystems();
}

void CQVProcess::AssembleMarkedElements(bool quadratic, bool keep_global_coordinates)
{
    if (mesh == nullptr)
        return;
    EnsureElementObject();
    for (MeshLib::CElem* element : mesh->elements)
    {
        if (!element->marked)
            continue;
        element->quadratic = quadratic;
        element_object->LoadMeshElement(element, keep_global_coordinates);
        element_object->AssembleElement();
    }
}

void CQVProcess::SetCPL()
{
    if (coupling_type.empty() || coupling_type == "PARTITIONED")
        return;
    CQVProcess* partner = PCSFindByTypeName(coupling_type);
    if (partner == nullptr)
        trx::FatalError("Fatal error in CQVProcess::SetCPL: no PCS data\n");
    if (partner->mesh == nullptr)
        trx::FatalError("Fatal error in CQVProcess::SetCPL: no MSH data\n");
    Surface* surface = GEOFindSurfaceByName(partner->mesh->geo_name);
    if (surface == nullptr)
        trx::FatalError("Fatal error in CQVProcess::SetCPL: no GEO data\n");
    constexpr const char* kWhere = "CQVProcess::SetCPL";
    if (mesh == nullptr || eqs == nullptr)
        trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                        " process has no mesh or equation system\n");
    CouplingNodes(*partner->mesh, *surface, coupling_type);
    const std::vector<long> own_nodes = CouplingNodes(*mesh, *surface, TypeName());

    const auto node_at = [&](long k) -> const MeshLib::CNode&
    {
        if (k < 0 || static_cast<std::size_t>(k) >= mesh->nodes.size())
            trx::FatalError("Error: ", kWhere, ": node ", k, " is not a node of the ", TypeName(),
                            " mesh\n");
        return *mesh->nodes[static_cast<std::size_t>(k)];
    };
    // Entry of the right-hand side at the equation of mesh node k (plus the
    // offset of the variable's block).
    const auto rhs_at = [&](long k, long shift) -> double&
    {
        const long equation = eqs->Row(node_at(k).eqs_index + shift);
        if (equation < 0 || static_cast<std::size_t>(equation) >= eqs->b.size())
            trx::FatalError("Error: ", kWhere, ": node ", k, " of the ", TypeName(),
                            " mesh has no equation\n");
        return eqs->b[static_cast<std::size_t>(equation)];
    };

    const std::string& partner_type = partner->mesh->pcs_type_name;
    double value = 0.0;
    if (partner_type == "RICHARDS_FLOW")
    {
        mesh->ComputeNodePatchAreas();
        const int depth = RequireNodeValueSlot("WDEPTH", false, kWhere);
        for (long k : own_nodes)
        {
            value = kRichardsToOverland * NodeValueAt(k, depth) / node_at(k).patch_area;
            rhs_at(k, 0) += value;
        }
    }
    if (getType() == ProcessType::RICHARDS_FLOW && partner_type == "OVERLAND_FLOW")
    {
        std::cout << "CPL value = " << 0 << "\n";
        // The water depth above a source-term node: the partner's WDEPTH at
        // its mesh node nearest to that node.
        const int depth = partner->RequireNodeValueSlot("WDEPTH", false, kWhere);
        for (const CSTNodeRecord* record : st_node_records)
        {
            const MeshLib::CNode& own = node_at(record->geo_node_number);
            const long nearest = partner->mesh->GetNearestNode(GEOLIB::Point(own.x, own.y, own.z));
            const double h = nearest < 0 ? 0.0 : partner->NodeValueAt(nearest, depth);
            value = h * kOverlandToRichards;
            rhs_at(record->geo_node_number, record->msh_node_number - record->geo_node_number) +=
                value;
        }
    }
    if (getType() == ProcessType::GROUNDWATER_FLOW && partner_type == "OVERLAND_FLOW")
    {
        const int depth = partner->RequireNodeValueSlot("WDEPTH", false, kWhere);
        const std::size_t m = own_nodes.size() / static_cast<std::size_t>(mesh->layer_count + 1);
        for (std::size_t i = 0; i < m; ++i)
        {
            const long k = own_nodes[i];
            if (static_cast<std::size_t>(k) >= partner->mesh->nodes.size())
                trx::FatalError("Error: ", kWhere, ": node ", k, " of the ", TypeName(),
                                " mesh is not a node of the ", coupling_type, " mesh\n");
            const double v = kOverlandToGroundwater * partner->NodeValueAt(k, depth);
            if (v > kPrintedCouplingValue)
                std::cout << "CPL value = " << v << "\n";
            rhs_at(k, 0) += v;
        }
    }
    if (!own_nodes.empty())
        SetNodeValueAt(own_nodes.front(), RequireNodeValueSlot("FLUX", true, kWhere), value);
}

void CQVProcess::CalculateElementMatrices()
{
    if (!HasElementMatrices(type_code))
        NoElementMatrices();
}

void CQVProcess::AssembleBoundaryTerms()
{
    if (!HasElementMatrices(type_code))
        NoElementMatrices();
    IncorporateSourceTerms(-1);
    IncorporateBoundaryConditions(-1);
}
