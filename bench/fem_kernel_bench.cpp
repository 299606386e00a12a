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

#include <memory>

#include "bench/box_mesh.h"
#include "fem/element.h"
#include "mesh/fem_mesh.h"

namespace
{
constexpr int kTetCubesPerSide = 55;
constexpr int kHexCubesPerSide = 64;

const CFEMesh& TetBox()
{
    static const std::unique_ptr<CFEMesh> mesh = trx::bench::MakeTetBox(kTetCubesPerSide);
    return *mesh;
}

const CFEMesh& HexBox()
{
    static const std::unique_ptr<CFEMesh> mesh = trx::bench::MakeHexBox(kHexCubesPerSide);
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
