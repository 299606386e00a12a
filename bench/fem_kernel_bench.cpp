// The element kernel on a box of about 10^6 tetrahedra (55 x 55 x 55 cubes,
// 6 tetrahedra each: 998250 elements, nodes jittered so that no two elements
// are alike): for every element LoadMeshElement, then at each of its 5 Gauss
// points GetGaussData (point, Jacobian, inverse, weight) and
// GlobalShapeGradients, as an element matrix calculator walks them; a second
// run adds the shape functions. A box of 64^3 hexahedra (262144 elements,
// 27 Gauss points each) shows the cost of the tensor rules. Items are
// elements: items_per_second is elements per second.
//
//   make bench BENCH_FILTER=Kernel

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "fem/element.h"
#include "mesh/fem_mesh.h"
#include "tests/support/tet_box.h"

namespace
{
constexpr int kTetCubesPerSide = 55;
constexpr int kHexCubesPerSide = 64;

// Nodes of an n x n x n box of the unit cube, moved by up to a fifth of the
// spacing.
void AddBoxNodes(CFEMesh& mesh, int n)
{
    const int side = n + 1;
    const double h = 1.0 / n;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-0.2 * h, 0.2 * h);
    mesh.nodes.reserve(static_cast<std::size_t>(side) * side * side);
    for (int k = 0; k < side; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                mesh.nodes.push_back(new MeshLib::CNode(static_cast<int>(mesh.nodes.size()),
                                                        i * h + jitter(random),
                                                        j * h + jitter(random),
                                                        k * h + jitter(random)));
    mesh.linear_node_count = mesh.all_node_count = static_cast<int>(mesh.nodes.size());
    mesh.coordinate_system = 32;
}

void AddElement(CFEMesh& mesh, MshElemType::type type, const int* corners, int count)
{
    auto* e = new MeshLib::CElem(static_cast<int>(mesh.elements.size()));
    e->setElementProperties(type);
    std::vector<MeshLib::CNode*> list(count);
    for (int v = 0; v < count; ++v)
        list[v] = mesh.nodes[corners[v]];
    e->SetNodes(list, true);
    mesh.elements.push_back(e);
}

const CFEMesh& TetBox()
{
    static const std::unique_ptr<CFEMesh> mesh = []
    {
        auto m = std::make_unique<CFEMesh>();
        AddBoxNodes(*m, kTetCubesPerSide);
        const auto tets = trx::test::BoxTetrahedra(kTetCubesPerSide);
        m->elements.reserve(tets.size());
        for (const auto& t : tets)
            AddElement(*m, MshElemType::TETRAHEDRON, t.data(), 4);
        return m;
    }();
    return *mesh;
}

const CFEMesh& HexBox()
{
    static const std::unique_ptr<CFEMesh> mesh = []
    {
        auto m = std::make_unique<CFEMesh>();
        constexpr int n = kHexCubesPerSide;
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
                    AddElement(*m, MshElemType::HEXAHEDRON, c, 8);
                }
        return m;
    }();
    return *mesh;
}

// Walks every element and Gauss point; `shape` adds the shape functions.
void WalkElements(benchmark::State& state, const CFEMesh& mesh, bool shape)
{
    FiniteElement::CElement element(mesh.coordinate_system, 1);
    double check = 0.0;
    for (auto _ : state)
    {
        for (MeshLib::CElem* e : mesh.elements)
        {
            element.LoadMeshElement(e);
            int i = 0, j = 0, k = 0;
            for (int g = 0; g < element.gauss_point_count; ++g)
            {
                check += element.GetGaussData(g, i, j, k);
                element.GlobalShapeGradients(1);
                if (shape)
                    element.EvaluateShapeFunctions(1);
                benchmark::DoNotOptimize(element.dshape);
                benchmark::DoNotOptimize(element.shape);
            }
        }
    }
    // Every pass sums the weighted determinants: the box's volume (1 up to the
    // jitter of the boundary nodes).
    state.counters["volume"] = check / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<long>(mesh.elements.size()));
}

void BM_KernelTetGaussDataAndGradients(benchmark::State& state)
{
    WalkElements(state, TetBox(), false);
}

void BM_KernelTetGaussDataGradientsAndShapes(benchmark::State& state)
{
    WalkElements(state, TetBox(), true);
}

void BM_KernelHexGaussDataGradientsAndShapes(benchmark::State& state)
{
    WalkElements(state, HexBox(), true);
}
}  // namespace

BENCHMARK(BM_KernelTetGaussDataAndGradients)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelTetGaussDataGradientsAndShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelHexGaussDataGradientsAndShapes)->Unit(benchmark::kMillisecond);
