#include <memory>

#include "mesh/fem_mesh.h"

// For now the mesh gets what node searches need: node counts, equation
// numbers and the node search grid. Node-element and node-node lists,
// neighbours, edges, face elements, element counts, volumes and the search
// length are not built yet.
void CFEMesh::ConstructGrid()
{
    linear_node_count = all_node_count = static_cast<int>(nodes.size());
    eqs_node_indices.clear();
    eqs_node_indices.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i]->eqs_index = static_cast<int>(i);
        eqs_node_indices.push_back(nodes[i]->index);
    }
    if (node_grid == nullptr)
        node_grid = std::make_unique<GEOLIB::Grid<MeshLib::CNode>>(nodes, kNodesPerGridCell);
}

// Element tensors are not computed yet.
void CFEMesh::FillTransformMatrices() {}
