/*
 * Selects the nodes of a layered mesh that may follow the water table, flags the ends of their
 * vertical columns and shifts those columns to given heads. Both selection routes collect node
 * positions and pass them to one marking helper, which sets the flags and then has the column ends
 * found. The later move reads only those end flags, so marking has to come before it. Everything
 * relies on nodes being numbered plane by plane from the top, with a constant stride between
 * vertical neighbours.
 */
#include "mesh/free_surface.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "geo/gl_surface.h"
#include "mesh/fem_mesh.h"

namespace
{
constexpr int kMobile = 4;
constexpr int kColumnTop = 1;
constexpr int kColumnBottom = 2;
constexpr int kNotMobile = -1;
// Smallest thickness a moved column keeps above its bottom node.
constexpr double kMinimalColumnHeight = 0.1;
constexpr const char* kNoGeoData = "Warning in CFEMesh::DefineMobileNodes - no GEO data";

// The stride from a node to the one below it: 1200 nodes in 3 layers give 1200 / 4 = 300. A
// negative layer count is taken as 0, which makes the whole mesh a single plane and keeps the
// divisor at least 1.
std::size_t NodesPerPlane(const CFEMesh& mesh)
{
    return mesh.nodes.size() / static_cast<std::size_t>(std::max(mesh.layer_count, 0) + 1);
}

// A C integer literal filling the whole text (blanks around it allowed).
bool ParseInteger(const std::string& text, long& value)
{
    // Base 0 lets strtol read a prefix, so "010" is 8 and "0x10" is 16. errno is cleared first
    // because strtol sets it on overflow but never resets it. Text without digits leaves end at
    // begin and is refused.
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtol(begin, &end, 0);
    if (end == begin || errno == ERANGE)
        return false;
    while (*end == ' ')
        ++end;
    return *end == '\0';
}

[[noreturn]] void FailLayers(const std::string& name, int layer_count)
{
    trx::FatalError("Error: CFEMesh::DefineMobileNodes: LAYER \"", name,
                    "\" is not a layer number or a range a-b of layers from 1 to ", layer_count,
                    "\n");
}

void MarkMobile(CFEMesh& mesh, const std::vector<std::size_t>& mobile, int& free_surface_state)
{
    // The flags must be 4 before the column ends are sought, since that search follows only nodes
    // flagged 4. This also overwrites end flags left by an earlier marking. With an empty list the
    // state keeps the caller's value.
    for (const std::size_t v : mobile)
        mesh.nodes[v]->free_surface_flag = kMobile;
    if (mobile.empty())
        return;
    free_surface_state = 1;
    MSHSetColumnEndFlags(&mesh);
}
}  // namespace

void CFEMesh::DefineMobileNodes(const std::string& type, const std::string& name,
                                int& free_surface_state)
{
    std::vector<std::size_t> mobile;
    if (type.find("DOMAIN") != std::string::npos)
    {
        for (std::size_t v = 0; v < nodes.size(); ++v)
            mobile.push_back(v);
    }
    else if (type.find("LAYER") != std::string::npos)
    {
        const std::size_t dash = name.find('-');
        long first = 0;
        long last = 0;
        // A name starting with a dash, such as "-3", has an empty first part and so fails to
        // parse.
        const bool read = dash == std::string::npos ? ParseInteger(name, first)
                                                    : ParseInteger(name.substr(0, dash), first) &&
                                                          ParseInteger(name.substr(dash + 1), last);
        if (dash == std::string::npos)
            last = first;
        // The bounds are checked before the signed numbers are cast to unsigned node positions.
        if (!read || first < 1 || last < first || last > layer_count)
            FailLayers(name, layer_count);
        const std::size_t n = NodesPerPlane(*this);
        // Layer a lies between planes a - 1 and a, so a range covers one plane more than its
        // layers. With n = 100, "2-3" marks nodes 100 to 399, which are planes 1 to 3.
        for (std::size_t v = n * static_cast<std::size_t>(first - 1);
             v < n * static_cast<std::size_t>(last + 1); ++v)
            mobile.push_back(v);
    }
    else if (type.find("SURFACE") != std::string::npos)
    {
        if (GEOFindSurfaceByName(name) == nullptr)
            trx::FatalError(kNoGeoData, "\n");
    }
    // Clears the flags of the whole mesh before marking, so nothing from an earlier call survives,
    // even when no node is mobile.
    for (MeshLib::CNode* node : nodes)
        node->free_surface_flag = kNotMobile;
    MarkMobile(*this, mobile, free_surface_state);
}

void MSHDefineFreeSurfaceNodes(CFEMesh* mesh, const std::vector<MediumFreeSurface>& media,
                               int& free_surface_state)
{
    if (mesh == nullptr)
        return;
    std::vector<std::size_t> mobile;
    for (const MediumFreeSurface& medium : media)
    {
        const bool free =
            (medium.unconfined == 1 && mesh->max_element_dimension == 3) || mesh->cross_section;
        if (!free || medium.geo_type != GeoType::DOMAIN)
            continue;
        for (std::size_t v = 0; v < mesh->nodes.size(); ++v)
            mobile.push_back(v);
        // One matching medium already lists the whole mesh; going on would append the same nodes
        // again.
        break;
    }
    MarkMobile(*mesh, mobile, free_surface_state);
}

void MSHSetColumnEndFlags(CFEMesh* mesh)
{
    const std::size_t n = NodesPerPlane(*mesh);
    const std::size_t size = mesh->nodes.size();
    for (std::size_t j = 0; j < n; ++j)
    {
        if (mesh->nodes[j]->free_surface_flag != kMobile)
            continue;
        // m counts the mobile nodes directly below the top one. With n = 100 and nodes 5, 105 and
        // 205 mobile but 305 not, m is 2: node 5 gets 1, node 205 gets 2 and node 105 stays 4.
        std::size_t m = 0;
        for (int plane = 1; plane <= mesh->layer_count; ++plane)
        {
            const std::size_t below = j + static_cast<std::size_t>(plane) * n;
            if (below >= size || mesh->nodes[below]->free_surface_flag != kMobile)
                break;
            ++m;
        }
        mesh->nodes[j]->free_surface_flag = kColumnTop;
        // For a column of one node m is 0, so this replaces the top flag just set; the move then
        // passes that node over.
        mesh->nodes[j + m * n]->free_surface_flag = kColumnBottom;
    }
}

std::vector<long> MSHGetNodeColumn(long j, int k, const CFEMesh* mesh)
{
    const auto n = static_cast<long>(NodesPerPlane(*mesh));
    std::vector<long> column;
    column.reserve(static_cast<std::size_t>(std::max(k, 0)) + 1);
    for (int m = 0; m <= k; ++m)
        column.push_back(j + m * n);
    return column;
}

void MSHMoveNodeColumns(CFEMesh& mesh, const double* heads, const CFEMesh* cap_mesh)
{
    const std::size_t n = NodesPerPlane(mesh);
    const std::size_t size = mesh.nodes.size();
    // The search grid files the nodes where they stood before any moved.
    GEOLIB::Grid<MeshLib::CNode>* const grid = mesh.NodeGrid();
    // The nodes whose place changed: their elements' kept geometry goes.
    std::vector<bool> moved;
    // Records only real changes of z. The list stays empty until the first one, so a call that
    // shifts nothing discards no kept element geometry.
    const auto move = [&](long node, double z)
    {
        double& place = mesh.nodes[static_cast<std::size_t>(node)]->z;
        if (place == z)
            return;
        place = z;
        if (moved.empty())
            moved.assign(size, false);
        moved[static_cast<std::size_t>(node)] = true;
    };
    for (std::size_t j = 0; j < n; ++j)
    {
        if (mesh.nodes[j]->free_surface_flag != kColumnTop)
            continue;
        int k = 0;
        for (int plane = 1; plane <= mesh.layer_count; ++plane)
        {
            const std::size_t below = j + static_cast<std::size_t>(plane) * n;
            if (below >= size)
                break;
            if (mesh.nodes[below]->free_surface_flag == kColumnBottom)
            {
                k = plane;
                break;
            }
        }
        // Without a bottom flag below the top node there is no column to stretch.
        if (k == 0)
            continue;
        const std::vector<long> column = MSHGetNodeColumn(static_cast<long>(j), k, &mesh);
        double h = heads[j];
        if (cap_mesh != nullptr && j < cap_mesh->nodes.size())
            h = std::min(h, cap_mesh->nodes[j]->z);
        const double z_bottom = mesh.nodes[column.back()]->z;
        // Applied after the cap, so the minimal thickness wins: with a cap of 10 and a bottom at
        // 9.95 the top goes to 10.05.
        if (h - z_bottom < kMinimalColumnHeight)
            h = z_bottom + kMinimalColumnHeight;
        move(static_cast<long>(j), h);
        // Spaces the inner nodes linearly: h = 10, bottom 4 and k = 3 put them at 8 and 6.
        if (h != z_bottom && k > 1)
            for (int m = 1; m < k; ++m)
                move(column[m], h - m * (h - z_bottom) / k);
    }
    if (!moved.empty())
        mesh.ForgetGeometryOfMovedNodes(moved);
    if (grid != nullptr)
        grid->refreshCoordinates();
}
