/*
 * Offers a mesh's node-to-node lists to two kinds of matrix storage, translating between node
 * positions and equation numbers through eqs_index. MSHInstallStorageConnectivity registers one
 * callback for each kind. MSHGroundwaterConnectivity copies the lists into its result, while
 * MSHRowSizes picks a mesh by matrix dimension and hands back a function that reads the lists
 * later. That function holds a plain pointer to the mesh, so the mesh must outlive it.
 */
#include "mesh/mesh_storage_connectivity.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "math/matrix_interface.h"
#include "math/storage_model5.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"

void MSHFillConnectivity(const CFEMesh& mesh, M5Connectivity& out)
{
    // The smaller count bounds every index below, so nodes[v] exists and connections to positions
    // from n on are dropped.
    const std::size_t n = std::min(mesh.GetNodeCount(), mesh.nodes.size());
    out.equation_node.assign(n, -1);
    out.node_equation.assign(n, -1);
    out.connected_nodes.assign(n, {});
    for (std::size_t v = 0; v < n; ++v)
    {
        const int r = mesh.nodes[v]->eqs_index;
        // Indices outside 0 to n - 1 leave the -1 entries standing. With eqs_index 2, 0, 1 for
        // nodes 0, 1, 2, node_equation becomes 2, 0, 1 and its inverse equation_node becomes 1, 2,
        // 0.
        if (r >= 0 && static_cast<std::size_t>(r) < n)
        {
            out.equation_node[r] = static_cast<int>(v);
            out.node_equation[v] = r;
        }
        const MeshLib::IndexRange around = mesh.ConnectedNodes(v);
        std::vector<int>& connections = out.connected_nodes[v];
        connections.reserve(around.size());
        for (const int w : around)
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
    if (n == 0)
        return false;
    // Equation r is the node with equation index r; in a mesh as read that is node r itself.
    auto node_of_equation = std::make_shared<std::vector<int>>(n, -1);
    bool in_order = true;
    for (std::size_t v = 0; v < n; ++v)
    {
        // Once the topology is built a node is in its own list, so an empty list means there is
        // none to read. Returning here leaves out untouched.
        if (mesh.ConnectedNodes(v).empty())
            return false;
        const int r = mesh.nodes[v]->eqs_index;
        in_order = in_order && r == static_cast<int>(v);
        if (r >= 0 && static_cast<std::size_t>(r) < n)
            (*node_of_equation)[r] = static_cast<int>(v);
    }
    out.node_count = static_cast<int>(n);
    // The lists are read in the mesh's block at every call (the mesh may have released them and
    // made them again since), nodes in equation order and within the counted nodes directly.
    const CFEMesh* source = &mesh;
    const int* entries = nullptr;
    const std::uint32_t* start = nullptr;
    // Direct use needs equation numbers equal to node positions and every entry below n, because
    // the lists are passed on without translation. The order of the tests matters: entries and
    // start are read only after NodeConnectionBlock succeeds, and start[n] is the end of the last
    // list.
    if (in_order && mesh.NodeConnectionBlock(entries, start) &&
        std::all_of(entries, entries + start[n],
                    [n](int w) { return w >= 0 && static_cast<std::size_t>(w) < n; }))
    {
        out.connected_nodes = [source](int r, int& count) -> const int*
        {
            const MeshLib::IndexRange nodes = source->ConnectedNodes(static_cast<std::size_t>(r));
            count = static_cast<int>(nodes.size());
            return nodes.data();
        };
        return true;
    }
    // One buffer serves all calls, so a returned pointer holds good only until the next call.
    // Shared ownership keeps the buffer and the inverse map alive for as long as any copy of the
    // function exists.
    auto renumbered = std::make_shared<std::vector<int>>();
    out.connected_nodes = [source, n, node_of_equation, renumbered](int r, int& count) -> const int*
    {
        count = 0;
        const int v = (*node_of_equation)[r];
        if (v < 0)
            return nullptr;
        // The lists hold node positions, ascending: each is renumbered and the list sorted again.
        renumbered->clear();
        for (const int w : source->ConnectedNodes(static_cast<std::size_t>(v)))
        {
            const int e = w >= 0 && static_cast<std::size_t>(w) < n ? source->nodes[w]->eqs_index : -1;
            if (e >= 0 && static_cast<std::size_t>(e) < n)
                renumbered->push_back(e);
        }
        // Renumbering can break the ascending order: with eqs_index 2, 0, 1 the list 0, 1 becomes
        // 2, 0 and is sorted to 0, 2.
        std::sort(renumbered->begin(), renumbered->end());
        count = static_cast<int>(renumbered->size());
        return renumbered->data();
    };
    return true;
}

bool MSHRowSizes(int dimension, MXNodeConnections& out)
{
    for (const CFEMesh* mesh : mesh_registry)
    {
        const std::size_t n = std::min(mesh->GetNodeCount(), mesh->nodes.size());
        // A dimension of 300 fits a mesh of 100 nodes with three unknowns each; 250 does not. The
        // n > 0 test also guards the remainder. The first mesh that fits decides the result, even
        // when MSHFillRowSizes then returns false.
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
