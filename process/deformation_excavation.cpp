// Excavation in the deformation process: the start-up that establishes the
// initial stress and turns the loads of the excavated material groups into
// release forces, and the end-of-step update of elements removed during the
// run.

#include <algorithm>
#include <iostream>
#include <vector>

#include "base/fatal_error.h"
#include "fem/deformation_element.h"
#include "geo/gl_polyline.h"
#include "geo/gl_surface.h"
#include "geo/polyline.h"
#include "math/eqs_record.h"
#include "mechanics/deformation_globals.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/condition_placement.h"
#include "process/deformation_process.h"
#include "process/source_term.h"
#include "process/source_term_group.h"
#include "process/sub_domain.h"

namespace process
{
namespace
{
constexpr const char* kNoExcavatedElement =
    "No element specified for excavation. Please check data in .st file \n";

bool Listed(const std::vector<int>& groups, int group)
{
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}
}  // namespace

// Acts only when the numerics type begins with EXCAVATION. It first makes sure that an initial
// stress exists, then lets ExcavateElements turn the excavated groups into release forces, and
// finally resets counters, increments and strains so that the run starts from the excavated state.
void CQVProcessDeformation::RunExcavation()
{
    if (numerics_type.rfind("EXCAVATION", 0) != 0)
        return;
    // The initial stress is solved for only when nothing has supplied it: restart modes other than
    // 0 and 3 skip the solve, and so does reload_mode -1000, which InitStressStrainVariables sets
    // when it finds stress initial conditions.
    if ((stress_restart_mode == 0 || stress_restart_mode == 3) && reload_mode != -1000)
    {
        gravity_active = true;
        std::cout << "\n ***Excavation simulation: 1. Establish initial stress profile..."
                  << "\n";
        step_call_count = 0;
        // A step of its own: its first iteration sets the norms.
        first_run_of_step = true;
        SolveTimeStep(0);
        first_run_of_step = false;
    }
    else
        ResetGaussPointStress(true);
    // InitStressStrainVariables leaves out this extrapolation for excavation runs, because the
    // stresses are settled only at this point.
    ExtrapolateStressStrain();

    std::cout << "\n ***Excavation simulation: 2. Excavating..."
              << "\n";
    // Counter, increments and gravity are put back before the excavation, so that the solve for
    // the initial stress leaves no trace in the steps that follow except its stresses.
    step_call_count = 0;
    ZeroIncrements(true);
    gravity_active = false;
    ExcavateElements();
    ResetGaussPointStress(false);
    // The first step restores the kept stress: it keeps this state.
    if (has_flow_process)
        StoreGaussPointStress();
    // ExcavateElements has changed the element marks and set them again, so the connections
    // between nodes and elements are rebuilt.
    mesh->ConnectNodesToElements(true);
    const long linear_nodes = mesh->linear_node_count;
    for (const int slot : strain_slots_)
        std::fill(NodeValueArray(slot), NodeValueArray(slot) + linear_nodes, 0.0);
    if (!dom_registry.empty())
    {
        DOMCountNodeMemberships(this);
        DistributeBCNodesToDomains();
    }
    // The marker -1000 has served its purpose above and gives way to an ordinary mode.
    if (reload_mode == -1000)
        reload_mode = 1;
}

// Uses the element marks as a temporary filter. Only the excavated elements are assembled, so the
// right-hand side holds their loads alone; its negative at the nodes of each term's boundary
// becomes a source-term record. All elements are marked again at the end, and the excavated groups
// are handed over as deactivated sub-domains.
void CQVProcessDeformation::ExcavateElements()
{
    std::vector<CSourceTerm*> terms;
    std::vector<int> groups;
    for (CSourceTerm* st : st_registry)
    {
        if (st->getVariable() != PrimaryVariable::EXCAVATION)
            continue;
        terms.push_back(st);
        // Each term is kept for its geometry, but a group is listed once: two terms that excavate
        // group 3 along two polylines give two entries in `terms` and one in `groups`.
        if (!Listed(groups, st->excavation_number))
            groups.push_back(st->excavation_number);
    }
    if (groups.empty())
        return;
    bool any = false;
    for (MeshLib::CElem* e : mesh->elements)
    {
        e->marked = Listed(groups, e->patch_index);
        any = any || e->marked;
    }
    if (!any)
        trx::FatalError(kNoExcavatedElement);

    // The system must be empty here, or loads left from an earlier assembly would enter the
    // release forces. Mode 11 and the load factor 1 are set before the first element is assembled,
    // and the mode returns to 1 at the end.
    EQSRecord::Reset(eqs);
    FiniteElement::CFiniteElementVec& element = *deformation_element;
    element.domain = nullptr;
    element.domain_node_indices = nullptr;
    excavation_assembly_mode = 11;
    load_factor = 1.0;
    for (std::size_t i = 0; i < mesh->elements.size(); ++i)
    {
        MeshLib::CElem* e = mesh->elements[i];
        if (!e->marked)
            continue;
        e->quadratic = true;
        element.LoadMeshElement(e, false);
        element.AssembleElement(0);
        // The stresses are cleared only after the element has been assembled, so the assembly
        // still works with the initial stress. Record i belongs to mesh element i.
        CElementGaussStress& record = *gauss_stress_registry[i];
        record.initial_stress = 0.0;
        *record.current_stress = 0.0;
        if (record.HasWorkingStress())
            record.working_stress = 0.0;
    }

    // The release forces: minus the assembled right-hand side at the nodes
    // of each term's boundary.
    for (CSTNodeRecord* r : st_node_records)
        if (r != nullptr && r->owned && !st_node_records_borrowed)
            delete r;
    // The release forces replace the whole source-term list. Records the list owns are deleted
    // first; borrowed ones are merely dropped.
    st_node_records.clear();
    st_node_sources.clear();
    const std::vector<double>& b = eqs->b;
    for (CSourceTerm* st : terms)
    {
        std::vector<long> nodes;
        if (st->getGeometryType() == GeoType::POLYLINE)
        {
            const CGLPolyline* old_polyline = GEOFindPolylineByName(st->geometry_name);
            const auto* polyline = dynamic_cast<const GEOLIB::Polyline*>(st->getGeometryObject());
            // A term whose geometry is not found adds no forces, though its group is still
            // excavated.
            if (old_polyline == nullptr || polyline == nullptr)
                continue;
            // The polyline's own epsilon is the search tolerance just for this block; the mesh's
            // former value returns when the object goes out of scope.
            const MinEdgeLengthOverride tolerance(*mesh, old_polyline->epsilon);
            mesh->GetNodesOnPolyline(*polyline, nodes);
        }
        else if (st->getGeometryType() == GeoType::SURFACE)
        {
            const Surface* surface = GEOFindSurfaceByName(st->geometry_name);
            if (surface == nullptr)
                continue;
            if (surface->type == 100)
                mesh->GetNodesOnCylinderSurface(*surface, nodes);
            else
                mesh->GetNodesOnPolygonSurface(*surface, nodes);
        }
        for (int k = 0; k < deformation_dimension; ++k)
            for (const long v : nodes)
            {
                const long equation = dof_shift[k] + v;
                // A node on two boundaries, or listed twice, would otherwise have its force
                // applied twice. The first term to reach an equation wins and its curve index is
                // kept. With dof_shift[1] = 500, node 7 has equation 507 in y.
                const bool known = std::any_of(st_node_records.begin(), st_node_records.end(),
                                               [&](const CSTNodeRecord* r)
                                               { return r->msh_node_number == equation; });
                if (known)
                    continue;
                auto* record = new CSTNodeRecord();
                record->geo_node_number = v;
                record->msh_node_number = equation;
                // The sign is turned because the force acts on the ground that remains: an
                // assembled -250 becomes a release force of 250.
                record->node_value = -b[static_cast<std::size_t>(equation)];
                record->CurveIndex = st->curve_index;
                st_node_records.push_back(record);
            }
    }
    // The records made above belong to this list, so the next replacement has to delete them.
    st_node_records_borrowed = false;

    deactivated_subdomains = groups;
    deactivated_subdomain_count = static_cast<int>(groups.size());
    for (MeshLib::CElem* e : mesh->elements)
        e->marked = true;
    excavation_assembly_mode = 1;
}

// Elements leave in two ways: through a solid model flagged as excavated, whose index is the
// material group, or through the excavation front, which covers marked elements of
// excavation_material_group with a state of 0 or more. The large update runs only if one of them
// applies; the strain clean-up at the end runs on each call.
void CQVProcessDeformation::UpdateExcavatedElements()
{
    std::vector<int> excavated_groups;
    for (std::size_t k = 0; k < solid_registry.size(); ++k)
        if (solid_registry[k] != nullptr && solid_registry[k]->excavated)
            excavated_groups.push_back(static_cast<int>(k));
    bool removed = false;
    const bool front = excavation_material_group >= 0;
    if (front)
        for (MeshLib::CElem* e : mesh->elements)
            if (e->marked && e->patch_index == excavation_material_group &&
                e->excavation_state >= 0)
            {
                // State 1 falls to 0, which still counts as removed in the tests below. Once the
                // element is unmarked it no longer triggers an update by itself.
                if (e->excavation_state == 1)
                    e->excavation_state = 0;
                removed = true;
            }

    if (!excavated_groups.empty() || removed)
    {
        const int kind = deformation_element->flow_kind;
        // With setting 2 the present pressures become the new reference before elements are
        // switched off. PRESSURE2 is copied just for flow type 1212.
        if (kind >= 0 && kind <= 2 && neglect_initial_head_effect == 2)
        {
            CQVProcess& f = *deformation_element->flow_process;
            const long n = mesh->linear_node_count;
            const auto copy = [&](const char* from, const char* to)
            {
                const double* source =
                    f.NodeValueArray(f.RequireNodeValueSlot(from, true, "UpdateExcavatedElements"));
                double* target =
                    f.NodeValueArray(f.RequireNodeValueSlot(to, false, "UpdateExcavatedElements"));
                std::copy(source, source + n, target);
            };
            copy("PRESSURE1", "PRESSURE1_Ini");
            if (f.type_code == 1212)
                copy("PRESSURE2", "PRESSURE2_Ini");
        }
        // Removed elements are switched off first, so that the nodes they
        // share with the remaining elements stay active.
        std::vector<char> keep(mesh->elements.size(), 1);
        for (std::size_t i = 0; i < mesh->elements.size(); ++i)
        {
            MeshLib::CElem* e = mesh->elements[i];
            CElementGaussStress& record = *gauss_stress_registry[i];
            // Every element takes its current stress as the new initial stress, so the remaining
            // ground carries on from the state reached. For removed elements the zeros below
            // replace it.
            record.initial_stress = *record.current_stress;
            const bool gone =
                Listed(excavated_groups, e->patch_index) || (front && e->excavation_state >= 0);
            const bool deactivated =
                any_deactivated_subdomains && Listed(deactivated_subdomains, e->patch_index);
            if (gone)
            {
                record.initial_stress = 0.0;
                record.kept_stress = 0.0;
                if (record.HasWorkingStress())
                    record.working_stress = 0.0;
            }
            // A removed element loses its stresses; one in a deactivated group is switched off too
            // but keeps them.
            if (gone || deactivated)
            {
                e->MarkWithNodesAndEdges(false);
                keep[i] = 0;
            }
        }
        for (std::size_t i = 0; i < mesh->elements.size(); ++i)
            if (keep[i])
                mesh->elements[i]->MarkWithNodesAndEdges(true);
        // Must follow both marking passes, and the strain loop at the end depends on the result.
        // ApplyPorePressureToStress comes later still, because it skips unmarked elements and
        // subtracts from the initial stress set in the loop above.
        mesh->ConnectNodesToElements(true);
        if (neglect_initial_head_effect == 1)
            ApplyPorePressureToStress();
    }
    const long linear_nodes = mesh->linear_node_count;
    for (long j = 0; j < linear_nodes; ++j)
        if (mesh->nodes[static_cast<std::size_t>(j)]->connected_elements.empty())
            for (const int slot : strain_slots_)
                SetNodeValueAt(j, slot, 0.0);
}
}  // namespace process
