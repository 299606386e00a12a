/*
 * Runs the model-wide mesh steps over one global list of owning pointers. The order of that list
 * matters, since MSHGet returns the first match and the row-size lookup for matrices also searches
 * from the front. MSHConstructGrids has to run before matrices take their patterns from the
 * meshes, and MSHReleaseNodeConnections after they have.
 */
#include "mesh/mesh_registry.h"

#include <algorithm>
#include <cstdio>

#include "mesh/mesh_storage_connectivity.h"

std::vector<CFEMesh*> mesh_registry;

namespace
{
}

CFEMesh* MSHGet(const std::string& type_name)
{
    if (mesh_registry.size() == 1)
        return mesh_registry.front();
    for (CFEMesh* mesh : mesh_registry)
        if (mesh->pcs_type_name == type_name)
            return mesh;
    return nullptr;
}

void MSHDelete()
{
    for (CFEMesh* mesh : mesh_registry)
        delete mesh;
    mesh_registry.clear();
}

void MSHConstructGrids(bool momentum_process)
{
    for (CFEMesh* mesh : mesh_registry)
    {
        mesh->ConstructGrid();
        mesh->FillTransformMatrices(momentum_process);
    }
    // Comes after the loop because the installed functions read node connections that
    // ConstructGrid builds.
    MSHInstallStorageConnectivity();
}

void MSHReleaseNodeConnections()
{
    for (CFEMesh* mesh : mesh_registry)
        mesh->ReleaseNodeConnections();
}

int MSHMaxMMPGroups()
{
    int groups = 0;
    for (CFEMesh* mesh : mesh_registry)
    {
        // Starting at -1 gives an element-free mesh 0 groups. Patch indices 0, 2, 2 give 3,
        // although no element uses group 1.
        int largest = -1;
        for (const MeshLib::CElem* element : mesh->elements)
            largest = std::max(largest, element->patch_index);
        mesh->material_group_count = largest + 1;
        groups = std::max(groups, mesh->material_group_count);
    }
    return groups;
}

void GetNodesOfMaterialGroup(const std::vector<MeshLib::CElem*>& elements, int group,
                             std::vector<int>& nodes, bool quadratic)
{
    nodes.clear();
    for (const MeshLib::CElem* element : elements)
    {
        if (element->patch_index != group)
            continue;
        // Clamping to 0 keeps a negative count from turning huge in the unsigned cast;
        // node_indices.Size() bounds the reads below.
        const std::size_t count =
            std::min(static_cast<std::size_t>(std::max(element->GetNodeCount(quadratic), 0)),
                     element->node_indices.Size());
        for (std::size_t k = 0; k < count; ++k)
            nodes.push_back(element->node_indices[k]);
    }
    // Elements share nodes, and unique drops only adjacent repeats, so sorting comes first: 0,1,2
    // and 1,3,2 end as 0,1,2,3.
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
}
