#pragma once
// Box meshes of the benchmarks: the unit cube cut into n^3 cubes, as
// tetrahedra (six per cube) or hexahedra, nodes moved by up to a fifth of
// the spacing so that no two elements are alike. Node (i, j, k) is
// i + (n + 1) (j + (n + 1) k) and its equation index is its number.

#include <memory>
#include <random>
#include <vector>

#include "mesh/fem_mesh.h"
#include "tests/support/tet_box.h"

namespace trx::bench
{
inline void AddBoxNodes(CFEMesh& mesh, int n)
{
    const int side = n + 1;
    const double h = 1.0 / n;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-0.2 * h, 0.2 * h);
    mesh.nodes.reserve(static_cast<std::size_t>(side) * side * side);
    for (int k = 0; k < side; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
            {
                MeshLib::CNode* node =
                    mesh.AddNode(static_cast<int>(mesh.nodes.size()), i * h + jitter(random),
                                 j * h + jitter(random), k * h + jitter(random));
                node->eqs_index = node->index;
            }
    mesh.linear_node_count = mesh.all_node_count = static_cast<int>(mesh.nodes.size());
    mesh.coordinate_system = 32;
}

inline void AddBoxElement(CFEMesh& mesh, MshElemType::type type, const int* corners, int count)
{
    auto* e = new MeshLib::CElem(static_cast<int>(mesh.elements.size()));
    e->setElementProperties(type);
    std::vector<MeshLib::CNode*> list(count);
    for (int v = 0; v < count; ++v)
        list[v] = mesh.nodes[corners[v]];
    e->SetNodes(list, true);
    mesh.elements.push_back(e);
}

inline std::unique_ptr<CFEMesh> MakeTetBox(int n)
{
    auto m = std::make_unique<CFEMesh>();
    AddBoxNodes(*m, n);
    const auto tets = trx::test::BoxTetrahedra(n);
    m->elements.reserve(tets.size());
    for (const auto& t : tets)
        AddBoxElement(*m, MshElemType::TETRAHEDRON, t.data(), 4);
    return m;
}

inline std::unique_ptr<CFEMesh> MakeHexBox(int n)
{
    auto m = std::make_unique<CFEMesh>();
    AddBoxNodes(*m, n);
    const int side = n + 1;
    const auto at = [side](int i, int j, int k) { return i + side * (j + side * k); };
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                // Local order: the upper face (1,1), (-1,1), (-1,-1), (1,-1), then the lower.
                const int c[8] = {at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1),
                                  at(i, j, k + 1),         at(i + 1, j, k + 1),
                                  at(i + 1, j + 1, k),     at(i, j + 1, k),
                                  at(i, j, k),             at(i + 1, j, k)};
                AddBoxElement(*m, MshElemType::HEXAHEDRON, c, 8);
            }
    return m;
}
}  // namespace trx::bench
