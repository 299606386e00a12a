// Source terms placed on mesh nodes: CSourceTermGroup::Set with its geometry
// handlers, the node records and the partner nodes of coupled terms, and the
// node values of distributed terms (polylines, surfaces, volume fluxes).

#include <algorithm>
#include <iostream>
#include <numeric>

#include "base/fatal_error.h"
#include "geo/gl_polyline.h"
#include "geo/gl_surface.h"
#include "geo/point.h"
#include "geo/polyline.h"
#include "math/piecewise_linear_interpolation.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "process/condition_component.h"
#include "process/condition_placement.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/source_term.h"
#include "process/source_term_group.h"

namespace
{
bool IsOneOf(DistributionType type, std::initializer_list<DistributionType> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// A record of the term for mesh node `node`.
CSTNodeRecord* NewRecord(const CSourceTerm& st, long node, long shift, double value)
{
    auto* record = new CSTNodeRecord();
    record->geo_node_number = node;
    // The shift is the gap between the two numbers: node 7 with shift 100 gives msh_node_number
    // 107. Readers recover the shift as their difference, so both have to be set together.
    record->msh_node_number = node + shift;
    record->node_value = value;
    record->CurveIndex = st.curve_index;
    return record;
}

// The two vectors run in parallel: entry i of st_node_sources is the term that produced record i.
// Both are pushed here so that they stay aligned.
void AppendRecord(CQVProcess* process, CSTNodeRecord* record, CSourceTerm* st)
{
    process->st_node_records.push_back(record);
    process->st_node_sources.push_back(st);
}

// Integration of the values over the geometry's line pieces: over the line
// elements of a 1-D mesh, over element edges otherwise.
void IntegrateAlongLine(const CSourceTerm* st, CFEMesh* mesh, const std::vector<long>& nodes,
                        std::vector<double>& values)
{
    if (mesh->max_element_dimension == 1)
        EdgeIntegration(mesh, nodes, values);
    else
        AreaIntegration(st, mesh, nodes, values);
}

double Sum(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}
}  // namespace

// Walks the term registry and hands terms that fit this group's process type and variable to the
// handler for their geometry, which appends records to the process. A non-empty name replaces
// variable_name before any term is compared; an empty one keeps the earlier variable.
void CSourceTermGroup::Set(CQVProcess* process, long shift, const std::string& name)
{
    if (!name.empty())
        variable_name = name;
    mesh = MSHGet(process_type_name);
    if (mesh == nullptr)
    {
        std::cout << "Warning in CSourceTermGroup::Set - no MSH data\n";
        return;
    }
    mesh->nodes_sorted = false;
    // Code 41 gets quadratic elements only while its displacement variable is placed. The flag is
    // set before the loop because SetPoint passes the mesh's flag to GetNodeCount when it searches
    // elements for the node.
    if (process->mesh != nullptr)
        process->mesh->quadratic =
            process->type_code == 4 ||
            (process->type_code == 41 && variable_name.find("DISPLACEMENT") != std::string::npos);

    for (CSourceTerm* st : st_registry)
    {
        const DistributionType type = st->getDisType();
        if (type == DistributionType::PRECIPITATION)
            continue;
        // SetPLY and NormalizeCoupledNodeValues read this member later, so it has to be looked up
        // before the geometry handlers run. An uncoupled term leaves the previous mesh in place.
        if (st->coupled)
            coupled_mesh = MSHGet(st->coupled_process_type_name);
        const bool mass_transport = st->getType() == ProcessType::MASS_TRANSPORT;
        if (mass_transport)
        {
            // Transport processes of different components share one process type, so the type
            // alone can't tell them apart. The component name must resolve to exactly this process
            // object, otherwise the term is passed over.
            CQVProcess* component_process = nullptr;
            if (!FindComponentProcess(st->component_name, component_process) ||
                component_process != process)
                continue;
        }
        const bool matches =
            convertProcessTypeToString(st->getType()) == process_type_name &&
            (convertPrimaryVariableToString(st->getVariable()) == variable_name ||
             (mass_transport && st->component_name == variable_name));
        // Terms whose records come from a file or the mesh surface are placed
        // once, by the group of their own process type and variable.
        if (type == DistributionType::DIRECT || type == DistributionType::CLIMATE)
        {
            if (matches)
                st->SetDirectSurfaceNodeValues(shift);
            continue;
        }
        if (!matches)
            continue;
        if (type == DistributionType::RECHARGE_DIRECT)
            st->SetDirectSurfaceNodeValues(shift);

        st->setOwnerProcess(process);
        switch (st->getGeometryType())
        {
        case GeoType::POINT: SetPoint(process, st, shift); break;
        case GeoType::POLYLINE: SetPolyline(process, st, shift); break;
        case GeoType::SURFACE: SetSurface(process, st, shift); break;
        case GeoType::DOMAIN: SetDomain(process, st, shift); break;
        default: break;
        }
        if (!st->function_name.empty())
            function_name = st->function_name;
        if (st->msh_type_name == "NODE")
            st->SetMeshNode(process);
        if ((type == DistributionType::RECHARGE || type == DistributionType::RECHARGE_DIRECT) &&
            process->mesh != nullptr)
            process->mesh->SortNodesByCoordinates();
    }
}

// Places the term on the mesh node nearest to the point. A geometry object that isn't a point and
// a failed search both end the method before a record is allocated, so none is left without an
// owner.
void CSourceTermGroup::SetPoint(CQVProcess* process, CSourceTerm* st, long shift)
{
    const auto* point = dynamic_cast<const GEOLIB::Point*>(st->getGeometryObject());
    const long node = point == nullptr ? -1 : mesh->GetNearestNode(*point);
    if (node < 0)
        return;
    CSTNodeRecord* record = NewRecord(*st, node, shift, st->geo_node_value);
    record->function_name = st->tim_type_name;
    const DistributionType type = st->getDisType();
    switch (type)
    {
    case DistributionType::CRITICALDEPTH:
    case DistributionType::NORMALDEPTH:
    case DistributionType::GREEN_AMPT:
        record->dis_type = type;
        record->node_area = 1.0;
        break;
    case DistributionType::SYSTEM_DEPENDENT:
        record->dis_type = type;
        process->system_dependent_st = true;
        for (const MeshLib::CElem* element : mesh->elements)
        {
            if (!element->marked)
                continue;
            const int count = element->GetNodeCount(mesh->quadratic);
            for (int k = 0; k < count; ++k)
                if (element->node_indices[k] == node)
                {
                    st->element_list.push_back(element->index);
                    break;
                }
        }
        break;
    case DistributionType::TRANSFER_SURROUNDING:
        // In an axisymmetric 1-D mesh the node's x is its radius and becomes the weight, so x =
        // 2.5 weighs 2.5; otherwise the weight is 1. GetTransferSurroundingSourceValue looks
        // weights up by position in node_list.
        st->node_weights.assign(1, mesh->axisymmetric && mesh->max_element_dimension == 1
                                       ? mesh->nodes[static_cast<std::size_t>(node)]->x
                                       : 1.0);
        st->node_list.push_back(node);
        break;
    case DistributionType::RECHARGE: record->dis_type = type; break;
    default: break;
    }
    AppendRecord(process, record, st);
}

// The steps depend on one another: SetPLY may resize the node list, the values are sized by that
// list, a volume flux is divided only once values exist, and the records come last. Nothing is
// placed if either form of the polyline is absent.
void CSourceTermGroup::SetPolyline(CQVProcess* process, CSourceTerm* st, long shift)
{
    CGLPolyline* old_polyline = GEOFindPolylineByName(st->geometry_name);
    const auto* polyline = dynamic_cast<const GEOLIB::Polyline*>(st->getGeometryObject());
    if (old_polyline == nullptr || polyline == nullptr)
        return;
    std::vector<long> nodes;
    {
        const MinEdgeLengthOverride eps(*mesh, old_polyline->epsilon);
        mesh->GetNodesOnPolyline(*polyline, nodes);
    }
    std::vector<long> coupled_nodes;
    if (st->coupled)
        SetPLY(st, nodes, coupled_nodes);
    // Copied after SetPLY, which may have replaced the nodes, so that node_list matches the order
    // of node_weights filled in the next step.
    st->node_list = nodes;
    std::vector<double> values;
    SetPolylineNodeValues(st, nodes, coupled_nodes, values);
    if (st->distribute_volume_flux)
        DistributeVolumeFlux(st, nodes, values);
    st->SetNodeRecords(process, nodes, coupled_nodes, values, shift);
}

void CSourceTermGroup::SetSurface(CQVProcess* process, CSourceTerm* st, long shift)
{
    Surface* surface = GEOFindSurfaceByName(st->geometry_name);
    if (surface == nullptr)
        return;
    std::vector<long> nodes;
    mesh->GetNodesOnSurface(*surface, nodes);
    std::vector<long> coupled_nodes;
    if (st->coupled)
        st->MapNodesToSourceMesh(nodes, coupled_nodes);
    std::vector<double> values;
    SetSurfaceNodeValues(st, surface, nodes, values);
    if (st->distribute_volume_flux)
        DistributeVolumeFlux(st, nodes, values);
    st->SetNodeRecords(process, nodes, coupled_nodes, values, shift);
}

// Gives each node of the material group a record with value zero. The empty partner list fails the
// index test in SetNodeRecords, so coupled_node keeps its default even for a coupled term.
void CSourceTermGroup::SetDomain(CQVProcess* process, CSourceTerm* st, long shift)
{
    std::vector<int> group_nodes;
    GetNodesOfMaterialGroup(mesh->elements, st->analytical_material_group, group_nodes, false);
    const std::vector<long> nodes(group_nodes.begin(), group_nodes.end());
    st->SetNodeRecords(process, nodes, {}, std::vector<double>(nodes.size(), 0.0), shift);
}

// Finds the partner nodes for a polyline. Paths that return leave both lists equally long, because
// SetNodeRecords pairs them by index: plain mapping adds one partner per node, and with averaging
// one list is sized to fit the other.
void CSourceTermGroup::SetPLY(CSourceTerm* st, std::vector<long>& nodes,
                              std::vector<long>& coupled_nodes)
{
    if (!st->node_averaging)
    {
        st->MapNodesToSourceMesh(nodes, coupled_nodes);
        return;
    }
    if (coupled_mesh == nullptr)
    {
        trx::FatalError("Warning in CSourceTermGroup::SetPLY - no MSH_COND data\n");
    }
    const auto* polyline = dynamic_cast<const GEOLIB::Polyline*>(st->getGeometryObject());
    if (process_type_name == "RICHARDS_FLOW" || process_type_name == "MULTI_PHASE_FLOW")
    {
        coupled_nodes.clear();
        coupled_mesh->GetNodesOnPolyline(*polyline, coupled_nodes);
        nodes.assign(coupled_nodes.size(), 0);
    }
    else if (process_type_name == "OVERLAND_FLOW" || process_type_name == "GROUNDWATER_FLOW")
    {
        coupled_nodes.clear();
        coupled_mesh->GetNodesOnPolyline(*polyline, coupled_nodes);
        coupled_nodes.assign(nodes.size(), 0);
    }
    else
        trx::FatalError(
            "Warning in CSourceTermGroup::SetPolylineNodeVectorConditional - no area "
            "assembly for this process\n");
}

// Partners are matched by position alone, so two nodes can share one when the partner mesh is
// coarser. If either mesh is missing, each node still gets an entry: three nodes give {-1, -1,
// -1}, and the pairing by index holds.
void CSourceTerm::MapNodesToSourceMesh(const std::vector<long>& nodes,
                                       std::vector<long>& coupled_nodes) const
{
    const CFEMesh* own = MSHGet(convertProcessTypeToString(getType()));
    const CFEMesh* partner = MSHGet(coupled_process_type_name);
    coupled_nodes.clear();
    for (const long node : nodes)
    {
        if (own == nullptr || partner == nullptr)
        {
            coupled_nodes.push_back(-1);
            continue;
        }
        const MeshLib::CNode& n = *own->nodes[static_cast<std::size_t>(node)];
        coupled_nodes.push_back(partner->GetNearestNode(GEOLIB::Point(n.x, n.y, n.z)));
    }
}

// Adds one record for the mesh node named in the term, after checking its number against the
// process mesh. Shift 0 makes both node numbers of the record equal, and the node is entered as
// its own partner.
void CSourceTerm::SetMeshNode(CQVProcess* process)
{
    const long node = CheckedMeshNode(*process->mesh, mesh_node, "$MSH_TYPE NODE");
    CSTNodeRecord* record = NewRecord(*this, node, 0, geo_node_value);
    record->dis_type = getDisType();
    record->coupled_node = static_cast<int>(node);
    AppendRecord(process, record, this);
}

// Writes one record per node, in list order. values must be at least as long as nodes, since it is
// read without a bounds test; with shorter coupled_nodes or node_weights the record keeps its
// default partner or its plain value.
void CSourceTerm::SetNodeRecords(CQVProcess* process, const std::vector<long>& nodes,
                                 const std::vector<long>& coupled_nodes,
                                 const std::vector<double>& values, long shift)
{
    const DistributionType type = getDisType();
    const bool averaged = node_averaging && (getType() == ProcessType::OVERLAND_FLOW ||
                                             getType() == ProcessType::GROUNDWATER_FLOW);
    const double value_sum = averaged ? Sum(values) : 0.0;
    const bool weighted = IsOneOf(type, {DistributionType::ANALYTICAL,
                                         DistributionType::CRITICALDEPTH,
                                         DistributionType::NORMALDEPTH});
    for (std::size_t b = 0; b < nodes.size(); ++b)
    {
        CSTNodeRecord* record = NewRecord(*this, nodes[b], shift, values[b]);
        record->dis_type = type;
        if (coupled && b < coupled_nodes.size())
            record->coupled_node = static_cast<int>(coupled_nodes[b]);
        if (coupled && averaged)
        {
            // An averaged record carries the whole node list and each value's share of the sum:
            // values 1 and 3 give weights 0.25 and 0.75. With a zero sum the weights remain 0,
            // which avoids the division.
            record->averaging_nodes = nodes;
            record->averaging_weights.resize(values.size(), 0.0);
            if (value_sum != 0.0)
                for (std::size_t k = 0; k < values.size(); ++k)
                    record->averaging_weights[k] = values[k] / value_sum;
        }
        // For these types the integrated weight goes into both fields and replaces values[b]. The
        // depth types work out their flux later, from the current head.
        if (weighted && b < node_weights.size())
            record->node_value = record->node_area = node_weights[b];
        AppendRecord(process, record, this);
    }
}

// Interpolates the point values by distance along the polyline. With supports at 0 and 10 holding
// 2 and 4, a node at distance 5 gets 3. A geometry that isn't a polyline leaves supports empty and
// ends in the fatal error.
void CSourceTerm::InterpolatePolylineNodeValues(const std::vector<double>& node_distances,
                                                std::vector<double>& values)
{
    const auto* polyline = dynamic_cast<const GEOLIB::Polyline*>(getGeometryObject());
    std::vector<double> supports;
    std::vector<double> support_values;
    if (polyline != nullptr)
    {
        CheckLinearPointsOnPolyline(*polyline, linear_point_ids, "source terms", geometry_name);
        LinearSupportsAlongPolyline(*polyline, linear_point_ids, linear_point_values, supports,
                                    support_values);
    }
    if (supports.empty())
        trx::FatalError("Error in the source terms: $DIS_TYPE ", convertDisTypeToString(getDisType()),
                        " on polyline ", geometry_name, ": none of its points lies on the polyline\n");
    MathLib::PiecewiseLinearInterpolation(supports, support_values, node_distances, values);
}

// Works in stages: raw values by distribution type, integration where the type needs it, then
// normalising for averaged coupling. Some types also fill the term's node_weights or element_list,
// so a call changes the term as well as values.
void CSourceTermGroup::SetPolylineNodeValues(CSourceTerm* st, const std::vector<long>& nodes,
                                             const std::vector<long>& coupled_nodes,
                                             std::vector<double>& values)
{
    const DistributionType type = st->getDisType();
    values.assign(nodes.size(), 0.0);
    bool integrate = true;
    if (type == DistributionType::FUNCTION)
    {
        for (std::size_t i = 0; i < nodes.size(); ++i)
        {
            const MeshLib::CNode& n = *mesh->nodes[static_cast<std::size_t>(nodes[i])];
            values[i] = st->distribution_function->getValue(n.x, n.y, n.z);
        }
        integrate = false;
    }
    else if (type == DistributionType::LINEAR || type == DistributionType::LINEAR_NEUMANN)
    {
        const auto* polyline = dynamic_cast<const GEOLIB::Polyline*>(st->getGeometryObject());
        if (polyline != nullptr)
        {
            std::vector<double> distances;
            mesh->GetPolylineNodeDistances(*polyline, distances);
            distances.resize(nodes.size(), 0.0);
            st->InterpolatePolylineNodeValues(distances, values);
        }
    }
    else if (type == DistributionType::SYSTEM_DEPENDENT)
    {
        if (CQVProcess* owner = PCSFindByTypeName(process_type_name))
            owner->system_dependent_st = true;
        std::vector<char> listed(mesh->nodes.size(), 0);
        for (const long node : nodes)
            listed[static_cast<std::size_t>(node)] = 1;
        for (const MeshLib::CElem* face : mesh->faces)
        {
            int inside = 0;
            for (int k = 0; k < face->node_count; ++k)
                inside += listed[static_cast<std::size_t>(face->node_indices[k])];
            // A face counts only when exactly two of its nodes are listed. With nodes 4 and 5
            // listed, face {4, 5} adds its owner, while {5, 6} reaches 1 and is passed over.
            if (inside == 2 && face->owner != nullptr)
                st->element_list.push_back(face->owner->index);
        }
        integrate = false;
    }
    else
    {
        // CONSTANT_GEO treats the value as a total for the geometry and splits it evenly: 10 on 4
        // nodes gives 2.5 each. Other types in this branch give the full value to each node. The
        // test for an empty list guards the division.
        const double value = type == DistributionType::CONSTANT_GEO && !nodes.empty()
                                 ? st->geo_node_value / static_cast<double>(nodes.size())
                                 : st->geo_node_value;
        values.assign(nodes.size(), value);
    }

    if (integrate)
    {
        if (IsOneOf(type, {DistributionType::CONSTANT_NEUMANN, DistributionType::GREEN_AMPT,
                           DistributionType::LINEAR_NEUMANN, DistributionType::RECHARGE}))
            IntegrateAlongLine(st, mesh, nodes, values);
        if (IsOneOf(type, {DistributionType::ANALYTICAL, DistributionType::CRITICALDEPTH,
                           DistributionType::NORMALDEPTH}))
        {
            // Integrating a field of ones gives each node its share of the geometry.
            // SetNodeRecords copies these weights into the records.
            st->node_weights.assign(nodes.size(), 1.0);
            AreaIntegration(st, mesh, nodes, st->node_weights);
        }
        else if (type == DistributionType::TRANSFER_SURROUNDING)
        {
            st->node_weights.assign(nodes.size(), 1.0);
            IntegrateAlongLine(st, mesh, nodes, st->node_weights);
            // The exchange depends on the node temperature at evaluation, so no fixed value is
            // stored here; GetTransferSurroundingSourceValue works from node_weights instead.
            values.assign(nodes.size(), 0.0);
        }
    }
    if (st->coupled && st->node_averaging)
        NormalizeCoupledNodeValues(st, coupled_nodes, values);
    if (type == DistributionType::RECHARGE)
        if (CQVProcess* owner = PCSFindByTypeName(process_type_name); owner && owner->mesh)
            owner->mesh->SortNodesByCoordinates();
}

// Starts from the constant value, integrates it for the flux types and replaces it for FUNCTION.
// The mesh dimension selects the integration: edges in 2-D, element faces in 3-D. In a 1-D mesh
// neither applies and the values stay unintegrated.
void CSourceTermGroup::SetSurfaceNodeValues(CSourceTerm* st, Surface* surface,
                                            const std::vector<long>& nodes,
                                            std::vector<double>& values)
{
    const DistributionType type = st->getDisType();
    values.assign(nodes.size(), st->geo_node_value);
    if ((type == DistributionType::LINEAR || type == DistributionType::LINEAR_NEUMANN) &&
        surface != nullptr)
        WritePointValuesToSurface(*surface, st->linear_point_ids, st->linear_point_values);
    if (IsOneOf(type, {DistributionType::CONSTANT_NEUMANN, DistributionType::LINEAR_NEUMANN,
                       DistributionType::GREEN_AMPT, DistributionType::RECHARGE}))
    {
        if (mesh->max_element_dimension == 2)
            EdgeIntegration(mesh, nodes, values);
        else if (mesh->max_element_dimension == 3)
            st->FaceIntegration(mesh, nodes, values);
    }
    if (type == DistributionType::FUNCTION)
        for (std::size_t i = 0; i < nodes.size(); ++i)
        {
            const MeshLib::CNode& n = *mesh->nodes[static_cast<std::size_t>(nodes[i])];
            values[i] = st->distribution_function->getValue(n.x, n.y, n.z);
        }
}

// Divides the values by the geometry's measure, found by running the same value routine with a
// unit flux. Three nodes holding 6 without integration give unit values 1, 1, 1 and measure 3, so
// each ends at 2 and the total is 6. values must be computed beforehand, because geo_node_value is
// overwritten here.
void CSourceTermGroup::DistributeVolumeFlux(CSourceTerm* st, const std::vector<long>& nodes,
                                            std::vector<double>& values)
{
    st->geo_node_value = 1.0;
    std::vector<double> unit;
    if (st->getGeometryType() == GeoType::POLYLINE)
        SetPolylineNodeValues(st, nodes, nodes, unit);
    else if (st->getGeometryType() == GeoType::SURFACE)
        SetSurfaceNodeValues(st, GEOFindSurfaceByName(st->geometry_name), nodes, unit);
    else
        std::cout << "GEO_TYPE not supported in CSourceTermGroup::DistributeVolumeFlux()\n";
    // An unsupported geometry type leaves unit empty, so its measure is 0 and the values pass
    // through unchanged.
    const double measure = Sum(unit);
    // A geometry without measure leaves the values as they are.
    if (measure == 0.0)
        return;
    for (double& v : values)
        v /= measure;
}

// Replaces the values by integrated shares over the partner nodes that add up to one: integrals 2,
// 3 and 5 become 0.2, 0.3 and 0.5. Other process types return untouched, and a zero total skips
// the division.
void CSourceTermGroup::NormalizeCoupledNodeValues(CSourceTerm* st,
                                                  const std::vector<long>& coupled_nodes,
                                                  std::vector<double>& values)
{
    if (process_type_name != "RICHARDS_FLOW" && process_type_name != "MULTI_PHASE_FLOW")
        return;
    if (coupled_mesh == nullptr)
        return;
    values.resize(coupled_nodes.size(), 0.0);
    IntegrateAlongLine(st, coupled_mesh, coupled_nodes, values);
    const double total = Sum(values);
    if (total == 0.0)
        return;
    for (double& v : values)
        v /= total;
}
