// Placing boundary conditions on mesh nodes (CBoundaryConditionsGroup::Set
// and its geometry rules), the DIRECT node files and the surface
// interpolation of LINEAR surface conditions.

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "geo/gl_polyline.h"
#include "geo/gl_surface.h"
#include "geo/polyline.h"
#include "geo/surface.h"
#include "math/piecewise_linear_interpolation.h"
#include "math/vector3_helpers.h"
#include "mesh/fem_mesh.h"
#include "process/boundary_condition.h"
#include "process/condition_placement.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// Names this file's conditions in the messages of CheckLinearPointsOnPolyline, which is given it
// for both placed and transient LINEAR polylines.
constexpr const char* kWhat = "boundary conditions";

double Seconds(std::clock_t since)
{
    return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC;
}

// Linear in z: gives gradient_ref_value at z = gradient_ref_depth and adds `gradient` for each
// unit below it. With depth 0, value 100000 and gradient 10000, a node at z = -10 gets (0 + 10) *
// 10000 + 100000 = 200000.
double GradientValue(const CBoundaryCondition& bc, double z)
{
    return (bc.gradient_ref_depth - z) * bc.gradient + bc.gradient_ref_value;
}

// Does no range check: `node` must be an index into mesh.nodes. A -1 would turn into a huge index
// in the cast, which is why SetPoint tests its search result before calling this.
const MeshLib::CNode& NodeOf(const CFEMesh& mesh, long node)
{
    return *mesh.nodes[static_cast<std::size_t>(node)];
}
}  // namespace

// Pushes to both process vectors together, so that bc_node_records[i] and bc_node_sources[i]
// describe the same node; ReadDirectNodeFile keeps the same pairing. Node 12 with shift 500 is
// stored as 12 and 512. The record's source_node stays -1, and the pointer is returned so that
// callers can set such fields afterwards.
CBCNodeRecord* CBoundaryConditionsGroup::Append(CQVProcess* process, CBoundaryCondition* bc,
                                                long node, int shift, double value)
{
    auto* record = new CBCNodeRecord();
    record->geo_node_number = node;
    record->msh_node_number = node + shift;
    record->node_value = value;
    record->CurveIndex = bc->curve_index;
    record->variable_name = variable_name;
    record->pressure_from_head = bc->pressure_from_head;
    process->bc_node_records.push_back(record);
    process->bc_node_sources.push_back(bc);
    return record;
}

// Makes two passes over bc_registry, picking conditions by owning process and variable. The first
// hands each non-transient condition to the rule of its geometry, the second appends the transient
// polylines behind them. process_type_name must be filled in before the call, since group_name is
// copied from it.
void CBoundaryConditionsGroup::Set(CQVProcess* process, int shift, const std::string& name)
{
    group_name = process_type_name;
    if (!name.empty())
        variable_name = name;
    CFEMesh* mesh = process->mesh;
    // The group's names are already set at this point, so a process without a mesh still leaves a
    // named group, only without records.
    if (mesh == nullptr)
    {
        std::cout << "Warning in CBoundaryConditionsGroup::Set - no MSH data\n";
        return;
    }
    // Has to be settled before any placement, because SetDomain passes the flag to GetNodeCount to
    // decide how many nodes of an element get a record. For type 41 it depends on the variable, so
    // each call sets it anew, and it stays set on the mesh afterwards.
    if (process->type_code == 41)
        mesh->quadratic = variable_name.find("DISPLACEMENT") != std::string::npos ||
                          variable_name.find("VELOCITY_DM") != std::string::npos;
    else
        mesh->quadratic = process->type_code == 4;

    // Converted after a non-empty `name` has replaced the group's variable; converting earlier
    // would match conditions of the previous variable.
    const PrimaryVariable variable = convertPrimaryVariable(variable_name);
    const auto matches = [&](const CBoundaryCondition* bc) {
        return bc->getOwnerProcess() == process && bc->getVariable() == variable;
    };

    std::clock_t start = std::clock();
    for (CBoundaryCondition* bc : bc_registry)
    {
        if (bc->transient || !matches(bc))
            continue;
        // Tested ahead of the distribution type, so an excavation condition goes by material group
        // whatever its geometry or distribution. The `continue` also bypasses the node and
        // function steps at the end of the loop.
        if (bc->excavation_condition > 0 || bc->getGeometryType() == GeoType::DOMAIN)
        {
            SetDomain(process, bc, shift);
            continue;
        }
        // The condition finds its target process itself and its records carry no function name, so
        // the steps below are skipped here too.
        if (bc->getDisType() == DistributionType::DIRECT)
        {
            bc->ReadDirectNodeFile(shift);
            continue;
        }
        // Remembers where this condition's records begin, so that the function loop below leaves
        // those of earlier conditions untouched.
        const std::size_t first_record = process->bc_node_records.size();
        switch (bc->getGeometryType())
        {
        case GeoType::POINT:
        {
            bool placed = false;
            SetPoint(process, bc, shift, placed);
            // Inside the switch, `continue` moves on to the next condition, so a point without a
            // node also gets no "$MSH_TYPE NODE" record.
            if (!placed)
                continue;
            break;
        }
        case GeoType::POLYLINE: SetPolyline(process, bc, shift); break;
        case GeoType::SURFACE: SetSurface(process, bc, shift); break;
        default: break;
        }
        // Comes on top of whatever the geometry switch placed. Append stores node + shift, which
        // is then replaced, so both node numbers of this record are the plain one.
        if (bc->msh_type_name == "NODE")
        {
            const long node = CheckedMeshNode(*mesh, bc->mesh_node, "$MSH_TYPE NODE");
            CBCNodeRecord* record = Append(process, bc, node, shift, bc->geo_node_value);
            record->msh_node_number = node;
        }
        // The condition's function scales the condition's own records.
        if (!bc->function_name.empty())
            for (std::size_t i = first_record; i < process->bc_node_records.size(); ++i)
            {
                process->bc_node_records[i]->function_name = bc->function_name;
                process->bc_node_records[i]->source_node = source_node;
            }
    }
    std::cout << "\t[BC] set BC took " << Seconds(start) << "\n";

    start = std::clock();
    // Runs after the main pass so that transient records follow all others added by this call. The
    // polyline lookup in the test must stay: SetTransient dereferences the same lookup without
    // checking it.
    for (CBoundaryCondition* bc : bc_registry)
        if (bc->transient && matches(bc) && bc->getGeometryType() == GeoType::POLYLINE &&
            GEOFindPolylineByName(bc->geometry_name) != nullptr &&
            bc->getDisType() == DistributionType::LINEAR)
            SetTransient(process, bc, shift);
    std::cout << "\t[BC] set transient BC took " << Seconds(start) << "\n";
}

// Places at most one record, on the mesh node nearest to the point. A geometry object that is
// missing or not a point gives node -1, the same outcome as a failed search, and `placed` is
// false.
void CBoundaryConditionsGroup::SetPoint(CQVProcess* process, CBoundaryCondition* bc, int shift,
                                        bool& placed)
{
    const auto* point = dynamic_cast<const GEOLIB::Point*>(bc->getGeometryObject());
    const long node = point == nullptr ? -1 : process->mesh->GetNearestNode(*point);
    placed = node >= 0;
    if (!placed)
        return;
    const MeshLib::CNode& n = NodeOf(*process->mesh, node);
    // A function is evaluated at the coordinates of the node found, not at those of the geometric
    // point, which may lie some distance away.
    const double value = bc->getDisType() == DistributionType::FUNCTION
                             ? bc->distribution_function->getValue(n.x, n.y, n.z)
                             : bc->geo_node_value;
    Append(process, bc, node, shift, value)->source_node = source_node;
}

// Needs the polyline in both geometry forms: the older one supplies the search tolerance, the
// newer one the shape to search along. If either is missing, nothing is placed and the run goes
// on.
void CBoundaryConditionsGroup::SetPolyline(CQVProcess* process, CBoundaryCondition* bc, int shift)
{
    CGLPolyline* old_polyline = GEOFindPolylineByName(bc->geometry_name);
    const auto* polyline = dynamic_cast<const GEOLIB::Polyline*>(bc->getGeometryObject());
    if (old_polyline == nullptr || polyline == nullptr)
        return;
    CFEMesh& mesh = *process->mesh;
    std::vector<long> nodes;
    switch (bc->getDisType())
    {
    case DistributionType::CONSTANT:
    case DistributionType::FUNCTION:
    {
        {
            // The inner block ends the life of `eps` right after the search, so the polyline's
            // epsilon is in force for that search only.
            const MinEdgeLengthOverride eps(mesh, old_polyline->epsilon);
            mesh.GetNodeIDsOnPolyline(*polyline, nodes);
        }
        // Records are appended in ascending node number here. Sorting is possible because each
        // value depends on its node alone, unlike in the LINEAR case.
        std::sort(nodes.begin(), nodes.end());
        const bool constant = bc->getDisType() == DistributionType::CONSTANT;
        // One filled word is enough. The record still receives geo_node_value; the flag and names
        // are stored beside it.
        const bool copies = !bc->copy_value_words[0].empty() || !bc->copy_value_words[1].empty();
        for (const long node : nodes)
        {
            const MeshLib::CNode& n = NodeOf(mesh, node);
            CBCNodeRecord* record =
                Append(process, bc, node, shift,
                       constant ? bc->geo_node_value
                                : bc->distribution_function->getValue(n.x, n.y, n.z));
            if (constant && copies)
            {
                record->copy_value = true;
                record->copy_source_name = bc->copy_value_words[0];
                record->copy_point_name = bc->copy_value_words[1];
            }
        }
        break;
    }
    case DistributionType::GRADIENT:
        // Uses a different node search from the other cases, without the epsilon override, and
        // keeps the order in which it returns the nodes.
        mesh.GetNodesOnPolyline(*polyline, nodes);
        for (const long node : nodes)
            Append(process, bc, node, shift, GradientValue(*bc, NodeOf(mesh, node).z))->source_node =
                source_node;
        break;
    case DistributionType::LINEAR:
    {
        std::vector<double> distances;
        {
            const MinEdgeLengthOverride eps(mesh, old_polyline->epsilon);
            mesh.GetNodeIDsOnPolyline(*polyline, nodes);
            // distances[i] belongs to nodes[i], so neither list may be sorted or filtered alone;
            // both searches run under the same tolerance.
            mesh.GetPolylineNodeDistances(*polyline, distances);
        }
        CheckLinearPointsOnPolyline(*polyline, bc->linear_point_ids, kWhat, bc->geometry_name);
        std::vector<double> supports;
        std::vector<double> support_values;
        LinearSupportsAlongPolyline(*polyline, bc->linear_point_ids, bc->linear_point_values,
                                    supports, support_values);
        // Interpolation needs at least one support, so a line without any ends the run here.
        if (supports.empty())
            NoLinearPointOnPolyline(bc->geometry_name);
        // Guarantees one distance per node for the loop below: a shorter list is padded with 0.0,
        // a longer one cut.
        distances.resize(nodes.size(), 0.0);
        std::vector<double> values;
        // With supports 0 and 10 carrying values 1 and 3, a node at distance 5 gets 2.
        MathLib::PiecewiseLinearInterpolation(supports, support_values, distances, values);
        for (std::size_t i = 0; i < nodes.size(); ++i)
            Append(process, bc, nodes[i], shift, values[i]);
        break;
    }
    default: break;
    }
}

// Collects the nodes into bc->node_list, which stays with the condition, then appends one record
// per node. As with polylines, both forms of the surface must exist or nothing is placed.
void CBoundaryConditionsGroup::SetSurface(CQVProcess* process, CBoundaryCondition* bc, int shift)
{
    Surface* old_surface = GEOFindSurfaceByName(bc->geometry_name);
    const auto* surface = dynamic_cast<const GEOLIB::Surface*>(bc->getGeometryObject());
    if (old_surface == nullptr || surface == nullptr)
        return;
    CFEMesh& mesh = *process->mesh;
    // The node search may build the surface's search grid; the surface stays
    // the geometry registry's.
    mesh.GetNodesOnGeoSurface(const_cast<GEOLIB::Surface&>(*surface), bc->node_list);
    std::vector<double> interpolated;
    if (bc->getDisType() == DistributionType::LINEAR)
    {
        // The point values must be on the older surface first, because InterpolateOnGeometry looks
        // up that surface by the same name and reads its polylines' points.
        WritePointValuesToSurface(*old_surface, bc->linear_point_ids, bc->linear_point_values);
        bc->InterpolateOnGeometry(process, bc->node_list, interpolated);
    }
    for (std::size_t i = 0; i < bc->node_list.size(); ++i)
    {
        const long node = bc->node_list[i];
        const MeshLib::CNode& n = NodeOf(mesh, node);
        double value = bc->geo_node_value;
        // A distribution without a case here, such as CONSTANT, keeps geo_node_value.
        switch (bc->getDisType())
        {
        case DistributionType::LINEAR: value = interpolated[i]; break;
        case DistributionType::GRADIENT: value = GradientValue(*bc, n.z); break;
        case DistributionType::FUNCTION:
            value = bc->distribution_function->getValue(n.x, n.y, n.z);
            break;
        default: break;
        }
        Append(process, bc, node, shift, value);
    }
}

// Selects elements whose patch_index equals the excavated group or the domain group, then gives
// each of their nodes one record. The domain group is the number in the geometry name, so "3"
// selects group 3; for other geometry types it is -1.
void CBoundaryConditionsGroup::SetDomain(CQVProcess* process, CBoundaryCondition* bc, int shift)
{
    const CFEMesh& mesh = *process->mesh;
    const int domain_group =
        bc->getGeometryType() == GeoType::DOMAIN ? std::atoi(bc->geometry_name.c_str()) : -1;
    // Neighbouring elements share nodes, and these flags keep a node from getting two records.
    // Elements with nodes 0, 1, 2 and 1, 2, 3 yield 0, 1, 2, 3, in order of first appearance.
    std::vector<char> seen(mesh.nodes.size(), 0);
    std::vector<long> nodes;
    for (const MeshLib::CElem* element : mesh.elements)
    {
        if (element->patch_index != bc->excavated_material_group &&
            element->patch_index != domain_group)
            continue;
        const int count = element->GetNodeCount(mesh.quadratic);
        for (int k = 0; k < count; ++k)
        {
            const int node = element->node_indices[k];
            if (!seen[static_cast<std::size_t>(node)])
            {
                seen[static_cast<std::size_t>(node)] = 1;
                nodes.push_back(node);
            }
        }
    }
    // Append copies the condition's pressure-as-head flag, so it is cleared again afterwards for
    // domain and excavation records.
    for (const long node : nodes)
        Append(process, bc, node, shift, bc->geo_node_value)->pressure_from_head = false;
}

// Reserves one record per polyline node with value 0.0; the point values are not applied to the
// records here.
void CBoundaryConditionsGroup::SetTransient(CQVProcess* process, CBoundaryCondition* bc, int shift)
{
    const auto* polyline = dynamic_cast<const GEOLIB::Polyline*>(bc->getGeometryObject());
    if (polyline == nullptr)
        return;
    CheckLinearPointsOnPolyline(*polyline, bc->linear_point_ids, kWhat, bc->geometry_name);
    // The 1e-20 stand-in for zero point values, as for a placed LINEAR line.
    std::vector<double> supports;
    std::vector<double> support_values;
    LinearSupportsAlongPolyline(*polyline, bc->linear_point_ids, bc->linear_point_values, supports,
                                support_values);
    CFEMesh& mesh = *process->mesh;
    std::vector<long> nodes;
    {
        const MinEdgeLengthOverride eps(mesh, GEOFindPolylineByName(bc->geometry_name)->epsilon);
        mesh.GetNodeIDsOnPolyline(*polyline, nodes);
    }
    // Taken before the records are appended, so it is the index of this condition's first one:
    // with 40 entries present it is 40. A polyline without nodes still adds a start, equal to that
    // of the next transient condition.
    process->bc_function_group_starts.push_back(static_cast<long>(process->bc_node_sources.size()));
    for (const long node : nodes)
        Append(process, bc, node, shift, 0.0);
}

void CBoundaryCondition::ReadDirectNodeFile(long shift)
{
    // The process of the condition's variable (PCSAssignConditionProcesses);
    // MASS_TRANSPORT: the first of its type.
    CQVProcess* process =
        getType() == ProcessType::MASS_TRANSPORT ? nullptr : getOwnerProcess();
    if (process == nullptr)
        process = PCSFindByType(getType());
    std::unique_ptr<std::istream> in = trx::OpenInputFile(direct_file_path);
    if (!in)
        trx::FatalError("! Error in direct node source terms: Could not find file:!\n",
                        direct_file_path, "\n");
    trx::InputFileScope scope(direct_file_path, *in);
    std::vector<DirectNodeValue> entries;
    ReadDirectNodeValues(*in, direct_file_path, process->mesh, entries);
    // Built without Append: these records get neither a variable name nor the pressure-as-head
    // flag, but both vectors must still grow together.
    for (const DirectNodeValue& entry : entries)
    {
        auto* record = new CBCNodeRecord();
        record->geo_node_number = entry.node;
        record->msh_node_number = entry.node + shift;
        record->node_value = entry.value;
        record->CurveIndex = curve_index;
        process->bc_node_records.push_back(record);
        process->bc_node_sources.push_back(this);
    }
}

void CBoundaryCondition::InterpolateOnGeometry(const CQVProcess* process,
                                               const std::vector<long>& nodes,
                                               std::vector<double>& values) const
{
    // Sizing and zeroing first means that the early return, and nodes outside every triangle,
    // still leave one valid entry per node.
    values.assign(nodes.size(), 0.0);
    const Surface* surface = GEOFindSurfaceByName(geometry_name);
    if (surface == nullptr || process->mesh == nullptr)
        return;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const MeshLib::CNode& n = NodeOf(*process->mesh, nodes[i]);
        const double node_xyz[3] = {n.x, n.y, n.z};
        // The first polyline whose fan contains the node decides its value; later ones are not
        // tried.
        for (const CGLPolyline* polyline : surface->polyline_of_surface_vector)
            if (FanInterpolation(polyline->point_vector, node_xyz, epsilon, values[i]))
                break;
    }
}
