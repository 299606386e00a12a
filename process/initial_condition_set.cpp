// Setting initial conditions into a process's node values: by geometry, on
// material sub-domains, from restart and from node-value files.

#include <iostream>
#include <sstream>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/model_paths.h"
#include "base/run_warnings.h"
#include "geo/gl_surface.h"
#include "geo/point.h"
#include "geo/polyline.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "process/condition_placement.h"
#include "process/initial_condition.h"
#include "process/process.h"

namespace
{
// Shared by the two ways a RESTART condition can fail, an empty file name and a file that does not
// open; both end the run although the text says warning.
constexpr const char* kNoRestartFile = "Warning in CInitialCondition::SetDomain - no QVR file\n";
}  // namespace

void CInitialCondition::SetNode(long node, int slot, double value)
{
    getOwnerProcess()->SetNodeValueAt(node, slot, value);
    ++nodes_set;
}

// The last decimal digit of the coordinate system picks the vertical axis: 32 % 10 = 2 takes z, 21
// % 10 = 1 takes y. Other digits give 0, so a gradient then has the same value at each node.
double CInitialCondition::Depth(long node) const
{
    const MeshLib::CNode& n = *mesh->nodes[static_cast<std::size_t>(node)];
    switch (mesh->coordinate_system % 10)
    {
    case 1: return n.y;
    case 2: return n.z;
    default: return 0.0;
    }
}

void CInitialCondition::Set(int slot)
{
    // SetDomain and SetNode use the owning process without testing it, so this test has to come
    // first; without an owner the slot is left as it is.
    if (getOwnerProcess() == nullptr)
        return;
    // Handled ahead of the geometry switch because the file itself names the nodes; the geometry
    // type plays no part.
    if (getDisType() == DistributionType::DIRECT)
    {
        ReadDirectNodeFile(slot);
        return;
    }
    switch (getGeometryType())
    {
        // No break follows the two FatalError cases: they rely on the call ending the run, since
        // otherwise INVALID would fall into SetPoint and VOLUME into SetDomain.
        case GeoType::INVALID:
            trx::FatalError("WARNING: CInitialCondition::Set - invalid geo type\n");
        case GeoType::POINT:
            SetPoint(slot);
            break;
        case GeoType::POLYLINE:
            SetPolyline(slot);
            break;
        case GeoType::SURFACE:
            SetSurface(slot);
            break;
        case GeoType::VOLUME:
            trx::FatalError("WARNING: CInitialCondition::Set - ToDo\n");
        case GeoType::DOMAIN:
            SetDomain(slot);
            break;
        default:
            break;
    }
}

void CInitialCondition::SetPoint(int slot)
{
    const auto* point = dynamic_cast<const GEOLIB::Point*>(getGeometryObject());
    // Three conditions share one result: without a mesh, without a point object or with a
    // distribution other than CONSTANT, node is -1 and the message below is printed instead of a
    // value being written.
    const long node = mesh != nullptr && point != nullptr &&
                              getDisType() == DistributionType::CONSTANT
                          ? mesh->GetNearestNode(*point)
                          : -1;
    if (node >= 0)
    {
        SetNode(node, slot, geo_node_value);
        return;
    }
    std::ostringstream text;
    text << "Error in CInitialCondition::SetPoint - point: ";
    if (point != nullptr)
        point->write(text);
    trx::WarningToStderr(text.str(), " not found\n");
}

void CInitialCondition::SetPolyline(int slot)
{
    // Unlike in SetSurface, another distribution is passed over without a message and the slot
    // keeps its values.
    if (getDisType() != DistributionType::CONSTANT)
        return;
    const auto* polyline = dynamic_cast<const GEOLIB::Polyline*>(getGeometryObject());
    if (polyline == nullptr || mesh == nullptr)
    {
        std::cout << "Error in CInitialCondition::SetPolyline - polyline: " << geometry_name
                  << " not found\n";
        return;
    }
    std::vector<long> nodes;
    mesh->GetNodesOnPolyline(*polyline, nodes);
    for (const long node : nodes)
        SetNode(node, slot, geo_node_value);
}

void CInitialCondition::SetSurface(int slot)
{
    Surface* surface = GEOFindSurfaceByName(geometry_name);
    if (surface == nullptr || mesh == nullptr)
    {
        std::cout << "Error in CInitialCondition::SetSurface - surface: " << geometry_name
                  << " not found\n";
        return;
    }
    std::vector<long> nodes;
    mesh->GetNodesOnSurface(*surface, nodes);
    const DistributionType type = getDisType();
    // Tested ahead of the loop, so an unsupported distribution ends the run even when the surface
    // holds no node.
    if (type != DistributionType::CONSTANT && type != DistributionType::GRADIENT)
    {
        trx::FatalError("Error in CInitialCondition::SetSurface - dis_type: ",
                        convertDisTypeToString(type), " not found\n");
    }
    const int axis = mesh->coordinate_system % 10;
    for (const long node : nodes)
    {
        double value = geo_node_value;
        if (type == DistributionType::GRADIENT)
        {
            // Without a vertical axis Depth would return 0 for each node and the gradient would
            // collapse to one constant.
            if (axis != 1 && axis != 2)
                trx::FatalError("Error in CInitialCondition::SetSurface - dis_type: ",
                                convertDisTypeToString(type), "don't know If 2D or 3D\n");
            // With reference depth 10, reference value 1000 and gradient 9810, a node at height 8
            // gets (10 - 8) * 9810 + 1000 = 20620. A positive gradient therefore lowers the value
            // as y or z grows.
            value = (gradient_ref_depth - Depth(node)) * gradient + gradient_ref_value;
        }
        SetNode(node, slot, value);
    }
}

void CInitialCondition::SetDomain(int slot)
{
    if (mesh == nullptr)
        return;
    const DistributionType type = getDisType();
    CQVProcess* process = getOwnerProcess();
    // A count of 0 selects the whole-domain form; otherwise just the nodes of the listed material
    // groups are written.
    if (subdomain_count == 0)
    {
        const long all_nodes = static_cast<long>(mesh->GetNodeCount(true));
        switch (type)
        {
        case DistributionType::CONSTANT:
            // For OVERLAND_FLOW geo_node_value is an offset on the node's z, so z = 102.5 and 0.1
            // give 102.6; the loop stops at linear_node_count.
            if (process->getType() == ProcessType::OVERLAND_FLOW)
                for (long n = 0; n < mesh->linear_node_count; ++n)
                    SetNode(n, slot, mesh->nodes[static_cast<std::size_t>(n)]->z + geo_node_value);
            else
                for (long n = 0; n < all_nodes; ++n)
                    SetNode(n, slot, geo_node_value);
            break;
        case DistributionType::GRADIENT:
            for (long n = 0; n < all_nodes; ++n)
                SetNode(n, slot, (gradient_ref_depth - Depth(n)) * gradient + gradient_ref_value);
            break;
        case DistributionType::RESTART:
            if (restart_file_name.empty())
                trx::FatalError(kNoRestartFile);
            else
                ReadRestartFile(slot);
            break;
        default: break;
        }
        return;
    }
    // Type code 41 makes the flag depend on the variable: set for names containing DISPLACEMENT,
    // clear for others. Type code 4 sets it whatever the variable is.
    const bool quadratic =
        (process->type_code == 41 &&
         convertPrimaryVariableToString(getVariable()).find("DISPLACEMENT") != std::string::npos) ||
        process->type_code == 4;
    std::vector<int> nodes;
    // Groups are written in list order, so where two of them share a border node, the value of the
    // later group remains.
    for (std::size_t k = 0; k < subdomain_numbers.size(); ++k)
    {
        GetNodesOfMaterialGroup(mesh->elements, subdomain_numbers[k], nodes, quadratic);
        for (const int node : nodes)
        {
            const MeshLib::CNode& n = *mesh->nodes[static_cast<std::size_t>(node)];
            // FUNCTION without a function object writes this 0, whereas a CONSTANT group beyond
            // the end of subdomain_values is skipped and its nodes keep their values.
            double value = 0.0;
            if (type == DistributionType::GRADIENT)
                // The first sub-domain takes its own value; without one (the
                // function form) it follows the gradient like the others.
                value = k == 0 && !subdomain_values.empty()
                            ? subdomain_values[0]
                            : (gradient_ref_depth - Depth(node)) * gradient + gradient_ref_value;
            else if (type == DistributionType::FUNCTION)
                value = distribution_function != nullptr
                            ? distribution_function->getValue(static_cast<int>(k), n.x, n.y, n.z)
                            : 0.0;
            else if (k < subdomain_values.size())
                value = subdomain_values[k];
            else
                continue;
            SetNode(node, slot, value);
        }
    }
}

// Expects two leading lines, a column count, three header words per column, then rows of a node
// number and one value per column. ApplyInitialConditions calls Set once per level, so the file is
// opened and parsed anew each time.
void CInitialCondition::ReadRestartFile(int slot)
{
    const std::string path = ModelDirectoryOf(model_base_name) + restart_file_name;
    std::unique_ptr<std::istream> in = trx::OpenInputFile(path);
    if (!in)
        trx::FatalError(kNoRestartFile);
    trx::InputFileScope scope(path, *in);
    std::string line;
    ReadKeywordLine(*in, line);
    ReadKeywordLine(*in, line);
    std::string token;
    long columns = 0;
    // The count drives the rest of the parsing: with 2 columns, 3 * 2 = 6 header words are skipped
    // and each row takes 1 + 2 words. A wrong count would shift the words that follow.
    if (trx::ReadValueWord(*in, "restart column count", token))
        columns = trx::StrictNumber<long>("restart column count", token, trx::kAtLeastOne);
    // Column numbers, then a name and a unit per column: not used.
    for (long i = 0; i < 3 * columns && trx::ReadValueWord(*in, "restart header", token); ++i)
        continue;
    const std::string label = "restart row in " + path;
    // Rows are read word by word, so line breaks do not matter. Running out of words in front of a
    // node number is the normal end; running out inside a row ends the run.
    while (*in >> token)
    {
        // Read as a double and then truncated, so a node written as 12.0 counts as node 12; the
        // range check follows before the number is used as an index.
        const double node_number = trx::StrictNumber<double>(label, token);
        const long node = CheckedMeshNode(*mesh, static_cast<long>(node_number), label);
        double value = 0.0;
        for (long c = 0; c < columns; ++c)
        {
            if (!(*in >> token))
                trx::FatalError("Error in ", path, ": the row of node ", node, " has fewer than ",
                                columns, " values\n");
            value = trx::StrictNumber<double>(label, token);
        }
        // Each column is written in turn: the last one remains.
        SetNode(node, slot, value);
    }
}

void CInitialCondition::ReadDirectNodeFile(int slot)
{
    std::unique_ptr<std::istream> in = trx::OpenInputFile(direct_file_path);
    if (!in)
        trx::FatalError("! Error in direct node source terms: Could not find file ",
                        direct_file_path, "\n");
    trx::InputFileScope scope(direct_file_path, *in);
    std::vector<DirectNodeValue> entries;
    // The whole file is parsed before the first write, so a faulty line ends the run with the slot
    // still unchanged.
    ReadDirectNodeValues(*in, direct_file_path, mesh, entries);
    for (const DirectNodeValue& entry : entries)
        SetNode(entry.node, slot, entry.value);
}
