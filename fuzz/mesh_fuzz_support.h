#pragma once
// The mesh-reader fuzz targets' pass over a mesh that was read (search grid
// and nearest-node queries), so that what the readers accept is also safe to
// use; memory files and quiet streams come from fuzz_support.h.

#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "mesh/fem_mesh.h"

namespace trx::fuzz
{
// Builds the topology with the edge objects and the node search grid, and
// asks for the node nearest to every node and to a few points around the
// mesh; the answer must be at distance 0 for the nodes themselves.
inline void ExerciseMesh(CFEMesh& mesh)
{
    mesh.ConstructGrid();
    mesh.BuildEdges();
    const double points[][3] = {{0, 0, 0}, {1e9, -1e9, 3}, {-0.5, 0.5, 1e-300}};
    for (const auto& p : points)
        if (mesh.NodeGrid()->getNearestPoint(p) == nullptr && !mesh.nodes.empty())
            std::abort();
    for (const MeshLib::CNode* node : mesh.nodes)
    {
        const double p[3] = {node->x, node->y, node->z};
        const MeshLib::CNode* found = mesh.NodeGrid()->getNearestPoint(p);
        if (found == nullptr || (found->x - p[0]) * (found->x - p[0]) +
                                        (found->y - p[1]) * (found->y - p[1]) +
                                        (found->z - p[2]) * (found->z - p[2]) !=
                                    0.0)
            std::abort();
    }
}
}  // namespace trx::fuzz
