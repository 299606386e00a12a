#include "mesh/mesh_storage_connectivity.h"

#include <algorithm>

#include "math/matrix_interface.h"
#include "math/storage_model5.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"

void MSHFillConnectivity(const CFEMesh& mesh, M5Connectivity& out)
{
    const std::size_t n = std::min(mesh.GetNodeCount(), mesh.nodes.size());
    out.equation_node.assign(n, -1);
    out.node_equation.assign(n, -1);
    out.connected_nodes.assign(n, {});
    for (std::size_t v = 0; v < n; ++v)
    {
        const MeshLib::CNode& node = *mesh.nodes[v];
        const int r = node.eqs_index;
        if (r >= 0 && static_cast<std::size_t>(r) < n)
        {
            out.equation_node[r] = static_cast<int>(v);
            out.node_equation[v] = r;
        }
        std::vector<int>& connections = out.connected_nodes[v];
        connections.reserve(node.connected_nodes.size());
        for (const int w : node.connected_nodes)
            if (w >= 0 && static_cast<std::size_t>(w) < n)
                connections.push_back(w);
    }
}

bool MSHGroundwaterConnectivity(M5Connectivity& out)
{
    const CFEMesh* mesh = MSHGet("GROUNDWATER_FLOW");
    if (mesh == nullptr)
        return false;
    MSHFillConnectivity(*mesh, out);
    return true;
}

bool MSHFillRowSizes(const CFEMesh& mesh, MXNodeConnections& out)
{
    const std::size_t n = std::min(mesh.GetNodeCount(), mesh.nodes.size());
    out.connections.assign(n, 0);
    out.below.assign(n, 0);
    for (std::size_t v = 0; v < n; ++v)
    {
        const MeshLib::CNode& node = *mesh.nodes[v];
        const int r = node.eqs_index;
        if (node.connected_nodes.empty())
            return false;
        if (r < 0 || static_cast<std::size_t>(r) >= n)
            continue;
        int connections = 0;
        int below = 0;
        for (const int w : node.connected_nodes)
        {
            if (w < 0 || static_cast<std::size_t>(w) >= n)
                continue;
            ++connections;
            below += mesh.nodes[w]->eqs_index < r ? 1 : 0;
        }
        out.connections[r] = connections;
        out.below[r] = below;
    }
    return n > 0;
}

bool MSHRowSizes(int dimension, MXNodeConnections& out)
{
    for (const CFEMesh* mesh : mesh_registry)
    {
        const std::size_t n = std::min(mesh->GetNodeCount(), mesh->nodes.size());
        if (n > 0 && dimension > 0 && static_cast<std::size_t>(dimension) % n == 0)
            return MSHFillRowSizes(*mesh, out);
    }
    return false;
}

void MSHInstallStorageConnectivity()
{
    M5SetConnectivitySource(MSHGroundwaterConnectivity);
    MXSetRowSizeSource(MSHRowSizes);
}
