#pragma once
// Helpers of the mesh tests: meshes read from text in a temporary directory,
// owned by the test.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "mesh/fem_mesh.h"
#include "tests/support/capture.h"
#include "tests/support/tet_box.h"

namespace trx::test
{
// The meshes FEMRead returns, deleted with this object.
struct ReadMeshes
{
    std::vector<std::unique_ptr<CFEMesh>> meshes;
    CallResult result;
    std::size_t size() const { return meshes.size(); }
    CFEMesh& operator[](std::size_t i) const { return *meshes[i]; }
};

// Reads "<dir>/model.msh" holding `text` through CFEMesh::FEMRead.
inline ReadMeshes ReadMeshText(const std::string& text)
{
    TempDir dir;
    dir.Write("model.msh", text);
    ReadMeshes read;
    std::vector<CFEMesh*> raw;
    read.result =
        Capture([&] { CFEMesh::FEMRead((dir.path() / "model").string(), raw, nullptr, nullptr); });
    for (CFEMesh* m : raw)
        read.meshes.emplace_back(m);
    return read;
}

// Reads a committed mesh file "<tests>/<relative path without .msh>".
inline ReadMeshes ReadMeshFile(const std::string& base_below_tests)
{
    ReadMeshes read;
    std::vector<CFEMesh*> raw;
    read.result = Capture(
        [&]
        {
            CFEMesh::FEMRead(std::string(TRX_TEST_DATA_DIR) + "/" + base_below_tests, raw, nullptr,
                             nullptr);
        });
    for (CFEMesh* m : raw)
        read.meshes.emplace_back(m);
    return read;
}

using Xyz = std::array<double, 3>;

// One element: its type and its corner nodes by list position.
struct ElementNodes
{
    MshElemType::type type;
    std::vector<int> nodes;
};

// A mesh of the nodes (numbered in order) and elements, as a reader leaves
// it: no topology yet.
inline std::unique_ptr<CFEMesh> MakeMesh(const std::vector<Xyz>& xyz,
                                         const std::vector<ElementNodes>& elements)
{
    auto mesh = std::make_unique<CFEMesh>();
    for (const Xyz& p : xyz)
        mesh->AddNode(static_cast<int>(mesh->nodes.size()), p[0], p[1], p[2]);
    for (const ElementNodes& e : elements)
    {
        auto* element = new MeshLib::CElem(static_cast<int>(mesh->elements.size()));
        element->setElementProperties(e.type);
        for (std::size_t k = 0; k < e.nodes.size(); ++k)
            element->node_indices[k] = e.nodes[k];
        element->ResetNeighboursAndEdges();
        mesh->elements.push_back(element);
    }
    mesh->linear_node_count = mesh->all_node_count = static_cast<int>(xyz.size());
    return mesh;
}

// `planes` planes of 4 nodes, the top plane first at z = planes - 1, the
// bottom plane at z = 0, as the free-surface columns lay them out (layer
// count planes - 1); no elements.
inline std::unique_ptr<CFEMesh> MakeNodePlanes(int planes)
{
    std::vector<Xyz> xyz;
    for (int p = 0; p < planes; ++p)
        for (int j = 0; j < 4; ++j)
            xyz.push_back({double(j % 2), double(j / 2), double(planes - 1 - p)});
    auto mesh = MakeMesh(xyz, {});
    mesh->SetLayerCount(planes - 1);
    return mesh;
}

// Runs ConstructGrid, capturing what it writes.
inline CallResult Construct(CFEMesh& mesh)
{
    return Capture([&] { mesh.ConstructGrid(); });
}

// ConstructGrid, then the edge objects, as a model that reads edges gets
// them.
inline CallResult ConstructWithEdges(CFEMesh& mesh)
{
    return Capture(
        [&]
        {
            mesh.ConstructGrid();
            mesh.BuildEdges();
        });
}

// MakeMesh, then ConstructGrid.
inline std::unique_ptr<CFEMesh> BuildMesh(const std::vector<Xyz>& xyz,
                                          const std::vector<ElementNodes>& elements)
{
    auto mesh = MakeMesh(xyz, elements);
    Construct(*mesh);
    return mesh;
}

// Nodes on the x axis at the positions given.
inline std::vector<Xyz> PointsAlongX(const std::vector<double>& x)
{
    std::vector<Xyz> xyz;
    for (double xi : x)
        xyz.push_back({xi, 0.0, 0.0});
    return xyz;
}

// n - 1 line elements joining nodes i and i + 1 of n nodes.
inline std::vector<ElementNodes> LineChain(int n)
{
    std::vector<ElementNodes> lines;
    for (int i = 0; i + 1 < n; ++i)
        lines.push_back({MshElemType::LINE, {i, i + 1}});
    return lines;
}

// The nodes 0 .. n-1 at x = 0 .. n-1 joined by n-1 line elements, topology built.
inline std::unique_ptr<CFEMesh> BuildLineMesh(int n)
{
    std::vector<double> x;
    for (int i = 0; i < n; ++i)
        x.push_back(double(i));
    return BuildMesh(PointsAlongX(x), LineChain(n));
}

// n x m squares of size `h` over [0, n h] x [0, m h], as quadrilaterals or
// each split into two triangles along its diagonal; node (i, j) is
// j (n + 1) + i.
inline std::unique_ptr<CFEMesh> PlaneGrid(int n, int m, double h, bool triangles)
{
    std::vector<Xyz> xyz;
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i)
            xyz.push_back({i * h, j * h, 0.0});
    std::vector<ElementNodes> elements;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
        {
            const int a = j * (n + 1) + i;
            if (triangles)
            {
                elements.push_back({MshElemType::TRIANGLE, {a, a + 1, a + n + 2}});
                elements.push_back({MshElemType::TRIANGLE, {a, a + n + 2, a + n + 1}});
            }
            else
                elements.push_back({MshElemType::QUAD, {a, a + 1, a + n + 2, a + n + 1}});
        }
    return BuildMesh(xyz, elements);
}

// The unit cube of n x n x n cubes, each split into six tetrahedra around
// its diagonal from (i, j, k) to (i + 1, j + 1, k + 1); node (i, j, k) is
// i + (n + 1) (j + (n + 1) k).
inline std::unique_ptr<CFEMesh> MakeTetBox(int n)
{
    const int side = n + 1;
    std::vector<Xyz> xyz;
    for (int k = 0; k < side; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                xyz.push_back({double(i) / n, double(j) / n, double(k) / n});
    std::vector<ElementNodes> tets;
    for (const auto& t : BoxTetrahedra(n))
        tets.push_back({MshElemType::TETRAHEDRON, {t[0], t[1], t[2], t[3]}});
    return MakeMesh(xyz, tets);
}
}  // namespace trx::test
