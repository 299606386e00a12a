// Global equation-system storage on a large mesh: the P1 Laplacian of a tetrahedral mesh of 100^3
// nodes (a grid with jittered nodes, 6 tetrahedra per cube: 5.8 million elements, 14.8 million
// non-zeros),
// assembled element by element through MXInc into storage models 2 and 4, then 100 products
// y = A x; beside them the same assembly with Eigen's triplet list and the same products with an
// Eigen row-major SparseMatrix.
//
//   make bench BENCH_FILTER=Storage

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "math/matrix_interface.h"
#include "math/storage_model2.h"
#include "math/storage_model34.h"

#ifdef TRX_HAVE_EIGEN
#include <Eigen/SparseCore>
#endif

namespace
{
constexpr int kNodesPerSide = 100;
constexpr int kNodes = kNodesPerSide * kNodesPerSide * kNodesPerSide;
constexpr int kProducts = 100;

using ElementMatrix = std::array<std::array<double, 4>, 4>;

// Stiffness of the P1 Laplacian on a tetrahedron: volume * grad(phi_a) . grad(phi_b).
ElementMatrix Stiffness(const std::array<const double*, 4>& p)
{
    double j[3][3];
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            j[r][c] = p[r + 1][c] - p[0][c];
    }
    const double c00 = j[1][1] * j[2][2] - j[1][2] * j[2][1];
    const double c01 = j[1][2] * j[2][0] - j[1][0] * j[2][2];
    const double c02 = j[1][0] * j[2][1] - j[1][1] * j[2][0];
    const double det = j[0][0] * c00 + j[0][1] * c01 + j[0][2] * c02;
    // Columns of the inverse are the gradients of phi_1 .. phi_3.
    const double inv[3][3] = {{c00 / det, (j[0][2] * j[2][1] - j[0][1] * j[2][2]) / det,
                               (j[0][1] * j[1][2] - j[0][2] * j[1][1]) / det},
                              {c01 / det, (j[0][0] * j[2][2] - j[0][2] * j[2][0]) / det,
                               (j[0][2] * j[1][0] - j[0][0] * j[1][2]) / det},
                              {c02 / det, (j[0][1] * j[2][0] - j[0][0] * j[2][1]) / det,
                               (j[0][0] * j[1][1] - j[0][1] * j[1][0]) / det}};
    double grad[4][3];
    for (int c = 0; c < 3; ++c)
    {
        grad[0][c] = 0.0;
        for (int a = 1; a < 4; ++a)
        {
            grad[a][c] = inv[c][a - 1];
            grad[0][c] -= grad[a][c];
        }
    }
    const double volume = std::fabs(det) / 6.0;
    ElementMatrix k{};
    for (int a = 0; a < 4; ++a)
    {
        for (int b = 0; b < 4; ++b)
            k[a][b] = volume *
                      (grad[a][0] * grad[b][0] + grad[a][1] * grad[b][1] + grad[a][2] * grad[b][2]);
    }
    return k;
}

// Node coordinates of the unit cube's grid, every node moved by up to a fifth of the spacing in
// each direction, so that no element matrix has the zeros of a regular grid and every row holds
// its node and all its neighbours.
const std::vector<double>& Coordinates()
{
    static const std::vector<double> xyz = []
    {
        constexpr int n = kNodesPerSide;
        const double h = 1.0 / (n - 1);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> jitter(-0.2 * h, 0.2 * h);
        std::vector<double> v(3 * static_cast<std::size_t>(kNodes));
        for (int z = 0; z < n; ++z)
        {
            for (int y = 0; y < n; ++y)
            {
                for (int x = 0; x < n; ++x)
                {
                    double* p = &v[3 * static_cast<std::size_t>(x + n * (y + n * z))];
                    p[0] = x * h + jitter(random);
                    p[1] = y * h + jitter(random);
                    p[2] = z * h + jitter(random);
                }
            }
        }
        return v;
    }();
    return xyz;
}

// Calls add(row, column, value) for every entry of every element matrix, element by element. Each
// cube is cut along its main diagonal into six tetrahedra, one per order of the axes: corner 0,
// then one step along each axis in turn (corners as bit masks x = 1, y = 2, z = 4).
template <class Add>
void AssembleLaplacian(Add add)
{
    constexpr int n = kNodesPerSide;
    constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                   {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const double* xyz = Coordinates().data();
    int offset[6][4];
    for (int t = 0; t < 6; ++t)
    {
        int corner = 0;
        offset[t][0] = 0;
        for (int step = 0; step < 3; ++step)
        {
            corner |= 1 << kOrders[t][step];
            offset[t][step + 1] =
                (corner & 1) + ((corner >> 1) & 1) * n + ((corner >> 2) & 1) * n * n;
        }
    }
    for (int z = 0; z + 1 < n; ++z)
    {
        for (int y = 0; y + 1 < n; ++y)
        {
            for (int x = 0; x + 1 < n; ++x)
            {
                const int base = x + n * (y + n * z);
                for (int t = 0; t < 6; ++t)
                {
                    int nodes[4];
                    std::array<const double*, 4> points;
                    for (int a = 0; a < 4; ++a)
                    {
                        nodes[a] = base + offset[t][a];
                        points[a] = xyz + 3 * static_cast<std::size_t>(nodes[a]);
                    }
                    const ElementMatrix k = Stiffness(points);
                    for (int a = 0; a < 4; ++a)
                    {
                        for (int b = 0; b < 4; ++b)
                            add(nodes[a], nodes[b], k[a][b]);
                    }
                }
            }
        }
    }
}

const std::vector<double>& RandomVector()
{
    static const std::vector<double> x = []
    {
        std::mt19937 random(42);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        std::vector<double> v(kNodes);
        for (double& e : v)
            e = value(random);
        return v;
    }();
    return x;
}

MXMatrix* AssembleMX(int model)
{
    MXMatrix* m = MXNewMatrix(kNodes, model, 0);
    AssembleLaplacian([](int i, int j, double v) { MXInc(i, j, v); });
    return m;
}

// Entries the matrix holds (a pair of model 4 counts twice): exact zeros of the element matrices
// are never stored.
long StoredEntries(const MXMatrix* m)
{
    long stored = 0;
    if (m->storage_model == 2)
    {
        for (const M2Row& row : static_cast<const M2Matrix*>(m)->rows)
            stored += row.count;
        return stored;
    }
    for (const M34Row& row : static_cast<const M34Matrix*>(m)->rows)
        stored += 2 * row.count;
    return stored + m->dimension;
}

void DestroyMX(MXMatrix* m)
{
    MXSetMatrixPointer(m);
    MXDestroyMatrix();
}

void BM_StorageAssembleMXInc(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    Coordinates();
    for (auto _ : state)
    {
        MXMatrix* m = AssembleMX(model);
        benchmark::DoNotOptimize(m);
        state.PauseTiming();
        DestroyMX(m);
        state.ResumeTiming();
    }
    state.SetLabel("model " + std::to_string(model));
}
BENCHMARK(BM_StorageAssembleMXInc)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 products after a change: the first one includes the rebuild of the product copy.
void BM_StorageMatVek100MX(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    MXMatrix* m = AssembleMX(model);
    const std::vector<double>& x = RandomVector();
    std::vector<double> y(kNodes);
    for (auto _ : state)
    {
        state.PauseTiming();
        MXMul(0, 0, 1.0);  // marks the matrix changed
        state.ResumeTiming();
        for (int k = 0; k < kProducts; ++k)
        {
            MXMatVek(x.data(), y.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetLabel("model " + std::to_string(model) + ", non-zeros " +
                   std::to_string(StoredEntries(m)));
    DestroyMX(m);
}
BENCHMARK(BM_StorageMatVek100MX)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef TRX_HAVE_EIGEN
using EigenMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;

void AssembleEigen(EigenMatrix& a)
{
    std::vector<Eigen::Triplet<double, int>> triplets;
    triplets.reserve(static_cast<std::size_t>(kNodesPerSide - 1) * (kNodesPerSide - 1) *
                     (kNodesPerSide - 1) * 6 * 16);
    AssembleLaplacian([&triplets](int i, int j, double v) { triplets.emplace_back(i, j, v); });
    a.resize(kNodes, kNodes);
    a.setFromTriplets(triplets.begin(), triplets.end());
}

void BM_StorageAssembleEigenTriplets(benchmark::State& state)
{
    Coordinates();
    for (auto _ : state)
    {
        auto a = std::make_unique<EigenMatrix>();
        AssembleEigen(*a);
        benchmark::DoNotOptimize(a->valuePtr());
        state.PauseTiming();
        a.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StorageAssembleEigenTriplets)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StorageMatVek100Eigen(benchmark::State& state)
{
    EigenMatrix a;
    AssembleEigen(a);
    const std::vector<double>& xs = RandomVector();
    const Eigen::Map<const Eigen::VectorXd> x(xs.data(), kNodes);
    Eigen::VectorXd y(kNodes);
    for (auto _ : state)
    {
        for (int k = 0; k < kProducts; ++k)
        {
            y.noalias() = a * x;
            benchmark::ClobberMemory();
        }
    }
    state.SetLabel("non-zeros " + std::to_string(a.nonZeros()));
}
BENCHMARK(BM_StorageMatVek100Eigen)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif
}  // namespace
