#include "process/source_term_assembly.h"

#include <algorithm>
#include <cfloat>
#include <iostream>

#include "base/fatal_error.h"
#include "control/functions.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "fem/element_std.h"
#include "fem/gauss_values.h"
#include "geo/sensor_data.h"
#include "math/eqs_record.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"
#include "process/source_term.h"
#include "process/source_term_group.h"
#include "process/source_term_values.h"
#include "process/sub_domain.h"

namespace
{
// Positions of the mesh's nodes in its column order (-1 for a node in no
// column).
std::vector<long> ColumnPositions(const CFEMesh& mesh)
{
    std::vector<long> position(mesh.nodes.size(), -1);
    for (std::size_t i = 0; i < mesh.sorted_node_ids.size(); ++i)
    {
        const int node = mesh.sorted_node_ids[i];
        if (node >= 0 && static_cast<std::size_t>(node) < position.size())
            position[static_cast<std::size_t>(node)] = static_cast<long>(i);
    }
    return position;
}

long RechargeNode(const CQVProcess& process, const std::vector<long>& position, long node)
{
    const CFEMesh& mesh = *process.mesh;
    const std::vector<int>& sorted = mesh.sorted_node_ids;
    const std::vector<int>& ends = mesh.sorted_column_ends;
    const long a = node >= 0 && static_cast<std::size_t>(node) < position.size()
                       ? position[static_cast<std::size_t>(node)]
                       : -1;
    if (a < 0)
        return -1;
    std::size_t i = 1;
    while (i < ends.size() && ends[i] < a)
        ++i;
    if (i >= ends.size())
        return -1;
    const long lo = ends[i - 1];
    const long hi = ends[i];
    const int pressure = process.RequireNodeValueSlot("PRESSURE1", true, "recharge source term");
    const auto p = [&](long k) { return process.NodeValueAt(sorted[static_cast<std::size_t>(k)], pressure); };
    if (p(hi) > 0.0)
        return sorted[static_cast<std::size_t>(hi)];
    for (long k = hi - 1; k >= lo + 2; --k)
        if (p(k) > 0.0)
            return sorted[static_cast<std::size_t>(k - 1)];
    return sorted[static_cast<std::size_t>(lo + 1)];
}

// The climate records of `st` in the process's list: the consecutive
// records from the first that still carries the marker when the term is
// met first. -1 when the process holds none.
long ClimateRecordStart(CQVProcess& process, CSourceTerm& st)
{
    if (st.climate_records_process == &process)
        return st.climate_record_start;
    if (st.climate_records_process != nullptr)
        return -1;
    for (std::size_t i = 0; i < process.st_node_records.size(); ++i)
        if (process.st_node_records[i]->node_value == DBL_MIN)
        {
            st.climate_records_process = &process;
            st.climate_record_start = static_cast<long>(i);
            return st.climate_record_start;
        }
    return -1;
}

void UpdateClimateRecords(CQVProcess& process)
{
    for (CSourceTerm* st : st_registry)
    {
        if (st->getDisType() != DistributionType::CLIMATE || st->station_interpolation == nullptr)
            continue;
        const long start = ClimateRecordStart(process, *st);
        if (start < 0)
            continue;
        std::vector<double> station_values;
        for (const auto& station : st->stations)
        {
            const SensorData* data = station->getSensorData();
            station_values.push_back(
                data == nullptr ? kNoSensorValue
                                : data->getValueAt(SensorDataType::RECHARGE, current_time, true));
        }
        const ClimateInterpolation& climate = *st->station_interpolation;
        for (std::size_t k = 0; k < climate.targets.size(); ++k)
        {
            const std::size_t position = static_cast<std::size_t>(start) + k;
            if (position >= process.st_node_records.size())
                break;
            const double weight_sum = climate.GetIndexedValueOrMinusOne(k);
            double g = 0.0;
            if (weight_sum > 0.0)
                for (std::size_t s = 0; s < station_values.size(); ++s)
                    g += station_values[s] *
                         climate.weights->getWeight(static_cast<unsigned>(k), static_cast<unsigned>(s)) /
                         weight_sum;
            const long node = static_cast<long>(climate.targets[k].getID());
            process.st_node_records[position]->node_value =
                process.mesh->nodes[static_cast<std::size_t>(node)]->patch_area * g;
        }
    }
}
// What a SYSTEM_DEPENDENT term gives each of its records in one call: when
// `set`, the records' node_value becomes `value`; otherwise (no line,
// triangle or quadrilateral in its element list) they keep theirs.
struct SystemDependentFlux
{
    const CSourceTerm* term = nullptr;
    bool set = false;
    double value = 0.0;
};

// Position in mesh.faces of the last face element owned by `element`, or -1.
// Face elements are made owner by owner, face by face, so the owner's face
// slots give them in list order.
long LastOwnedFace(const CFEMesh& mesh, const MeshLib::CElem& element)
{
    if (element.boundary_face_count <= 0)
        return -1;
    const long faces = static_cast<long>(mesh.faces.size());
    const int slots = std::min(element.face_count, static_cast<int>(element.neighbours.Size()));
    for (int f = slots - 1; f >= 0; --f)
    {
        const MeshLib::CElem* face = element.neighbours[f];
        if (face == nullptr || face->owner != &element)
            continue;
        const long k = face->index;
        if (k >= 0 && k < faces && mesh.faces[static_cast<std::size_t>(k)] == face)
            return k;
    }
    for (long k = faces - 1; k >= 0; --k)
        if (mesh.faces[static_cast<std::size_t>(k)]->owner == &element)
            return k;
    return -1;
}

// The flux of a SYSTEM_DEPENDENT term from the Darcy velocities of the
// elements of its element list, computed afresh from the process's current
// node values. Line elements sum the velocity along the line; a triangle or
// quadrilateral sets half the normal flux through its last boundary face.
SystemDependentFlux ComputeSystemDependentFlux(CQVProcess& process, const CSourceTerm& st)
{
    constexpr const char* kWhere = "SYSTEM_DEPENDENT source term";
    CFEMesh& mesh = *process.mesh;
    SystemDependentFlux out;
    out.term = &st;
    double f = 0.0;
    for (const long e : st.element_list)
    {
        if (e < 0 || static_cast<std::size_t>(e) >= mesh.elements.size())
            trx::FatalError("Error: CQVProcess::IncorporateSourceTerms: the ", kWhere, " of the ",
                            process.TypeName(), " process lists element ", e, " of a mesh with ",
                            mesh.elements.size(), " elements\n");
        MeshLib::CElem* element = mesh.elements[static_cast<std::size_t>(e)];
        if (element->marked)
        {
            process.EnsureElementObject();
            FiniteElement::CFiniteElementStd& fe = *process.element_object;
            fe.LoadMeshElement(element, false);
            fe.PrepareElementAssembly();
            if (process.getType() == ProcessType::MULTI_COMPONENTIAL_FLOW)
                fe.CalcGaussVelocities();
            else
                fe.CalcMultiphaseGaussVelocities();
        }
        if (static_cast<std::size_t>(e) >= gauss_values_registry.size() ||
            gauss_values_registry[static_cast<std::size_t>(e)] == nullptr)
            trx::FatalError("Error: CQVProcess::IncorporateSourceTerms: the ", process.TypeName(),
                            " process has no Gauss-point record of element ", e, " for its ",
                            kWhere, "\n");
        double w[3];
        gauss_values_registry[static_cast<std::size_t>(e)]->AverageVelocity(w);
        switch (element->elem_type)
        {
        case MshElemType::LINE:
            // Summed within this call only: the value does not carry over
            // from the previous call.
            out.value = (out.set ? out.value : 0.0) + w[0];
            out.set = true;
            break;
        case MshElemType::QUAD:
        case MshElemType::TRIANGLE:
        {
            const long k = LastOwnedFace(mesh, *element);
            if (k >= 0)
            {
                if (mesh.face_normals.empty())
                    mesh.ComputeFaceNormals();
                if (static_cast<std::size_t>(k) >= mesh.face_normals.size())
                    trx::FatalError("Error: CQVProcess::IncorporateSourceTerms: face element ", k,
                                    " of the mesh has no normal (", mesh.face_normals.size(),
                                    " normals)\n");
                const double* n = mesh.face_normals[static_cast<std::size_t>(k)].get();
                // The velocity lies in the element's frame: an x-z model
                // keeps z in its second row.
                const bool xz = mesh.coordinate_system == 22;
                const double normal[3] = {n[0], xz ? n[2] : n[1], xz ? n[1] : n[2]};
                f = (w[0] * normal[0] + w[1] * normal[1] + w[2] * normal[2]) *
                    mesh.faces[static_cast<std::size_t>(k)]->volume;
            }
            out.value = 0.5 * f;
            out.set = true;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// The flux of `st` in this call, computed at its first record.
const SystemDependentFlux& FluxOfTerm(CQVProcess& process, const CSourceTerm& st,
                                      std::vector<SystemDependentFlux>& fluxes)
{
    for (const SystemDependentFlux& flux : fluxes)
        if (flux.term == &st)
            return flux;
    fluxes.push_back(ComputeSystemDependentFlux(process, st));
    return fluxes.back();
}

// Sub-domain `d` of dom_registry with its system, or the end of the run.
const CSubDomain* RequireSubDomain(const CQVProcess& process, int d)
{
    if (static_cast<std::size_t>(d) >= dom_registry.size() ||
        dom_registry[static_cast<std::size_t>(d)]->eqs == nullptr)
        trx::FatalError("Error: CQVProcess::IncorporateSourceTerms: the ", process.TypeName(),
                        " process asks for sub-domain ", d, ", which has no equation system (",
                        dom_registry.size(), " sub-domains)\n");
    return dom_registry[static_cast<std::size_t>(d)];
}

}  // namespace

long GetNodePressureForST(const CQVProcess* process, long node)
{
    process->mesh->SortNodesByCoordinates();
    return RechargeNode(*process, ColumnPositions(*process->mesh), node);
}

void CQVProcess::IncorporateSourceTerms(int subdomain)
{
    const CSubDomain* domain = subdomain >= 0 ? RequireSubDomain(*this, subdomain) : nullptr;
    if (mesh == nullptr || (domain == nullptr && eqs == nullptr))
        return;
    UpdateClimateRecords(*this);

    // Whole domain: every record, in the process's system. Sub-domain d: the
    // positions distributed to it, in its own system at local node numbers.
    std::size_t begin = 0;
    std::size_t end = st_node_records.size();
    if (domain != nullptr)
    {
        const std::size_t d = static_cast<std::size_t>(subdomain);
        if (st_domain_counts.size() <= d)
            trx::FatalError("Error: CQVProcess::IncorporateSourceTerms: the source terms of the ",
                            TypeName(), " process are not distributed to sub-domain ", subdomain,
                            "\n");
        begin = d == 0 ? 0 : static_cast<std::size_t>(st_domain_counts[d - 1]);
        end = static_cast<std::size_t>(st_domain_counts[d]);
    }
    std::vector<long> column_positions;
    std::vector<SystemDependentFlux> system_dependent_fluxes;
    std::vector<double>& rhs = domain != nullptr ? domain->eqs->b : eqs->b;
    int method = 0;
    for (std::size_t position = begin; position < end; ++position)
    {
        const std::size_t p =
            domain != nullptr ? static_cast<std::size_t>(st_domain_records[position]) : position;
        CSTNodeRecord& r = *st_node_records[p];
        long node = 0;
        long shift = 0;
        if (domain == nullptr)
        {
            if (r.dis_type == DistributionType::RECHARGE ||
                r.dis_type == DistributionType::RECHARGE_DIRECT)
            {
                if (column_positions.empty())
                {
                    mesh->SortNodesByCoordinates();
                    column_positions = ColumnPositions(*mesh);
                }
                r.msh_node_number = r.geo_node_number =
                    RechargeNode(*this, column_positions, r.msh_node_number);
            }
            node = r.geo_node_number;
            shift = r.msh_node_number - r.geo_node_number;
        }
        else
        {
            // The record's equation was fixed when it was distributed.
            node = st_domain_local_nodes[position];
            shift = domain->VariableShift(*this, r.msh_node_number - r.geo_node_number,
                                          "CQVProcess::IncorporateSourceTerms");
        }
        if (node < 0)
            continue;
        // A record of another mesh (the regional records a column process
        // shares) must lie on this one.
        if (domain == nullptr && static_cast<std::size_t>(node) >= mesh->nodes.size())
            trx::FatalError("Error: CQVProcess::IncorporateSourceTerms: the source term at node ",
                            node, " lies outside the ", mesh->nodes.size(),
                            " nodes of the mesh of the ", TypeName(), " process\n");
        const CSourceTerm* st = p < st_node_sources.size() ? st_node_sources[p] : nullptr;
        if (st != nullptr && st->getDisType() == DistributionType::SYSTEM_DEPENDENT)
        {
            // Every record of the term takes the flux of this call (the
            // same for all of them), before its value is added.
            const SystemDependentFlux& flux = FluxOfTerm(*this, *st, system_dependent_fluxes);
            if (flux.set)
                r.node_value = flux.value;
        }
        double value = r.node_value;
        if (st != nullptr)
        {
            GetSourceTermNodeValue(value, r, *st);
            method = st->interpolation_method;
        }

        double factor = 1.0;
        if (r.CurveIndex > 0)
        {
            int valid = 1;
            factor = GetCurveValue(r.CurveIndex, method, current_time, valid);
            if (valid == 0)
            {
                std::cout << "\n!!! Time dependent curve is not found. Results are not guaranteed \n"
                          << " in void CQVProcess::IncorporateSourceTerms(const double Scaling)\n";
                factor = 1.0;
            }
        }
        if (st != nullptr && !st->function_name.empty())
        {
            const bool local = mesh->geo_name.find("LOCAL") != std::string::npos;
            const CFunction* function =
                local ? FCTGetByIndex(process_index) : FCTGet(st->function_name);
            if (function != nullptr)
            {
                int valid = 0;
                factor = function->GetValue(current_time, valid, local ? st->function_method : 0);
            }
            else
                trx::FatalError("Warning in CQVProcess::IncorporateSourceTerms - no FCT data\n");
        }

        const long equation =
            domain != nullptr
                ? node + shift
                : eqs->Row(mesh->nodes[static_cast<std::size_t>(node)]->eqs_index + shift);
        if (equation < 0 || static_cast<std::size_t>(equation) >= rhs.size())
            trx::FatalError("Error: CQVProcess::IncorporateSourceTerms: the source term at node ",
                            node, " has equation ", equation, " outside the system of ", rhs.size(),
                            " equations\n");
        rhs[static_cast<std::size_t>(equation)] += factor * value;
    }
}
