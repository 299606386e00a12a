// Global equation-system storage on a large mesh: the P1 Laplacian of a tetrahedral mesh of 100^3
// nodes (bench/tet_laplacian.h), assembled element by element through MXInc into storage models 2
// and 4, then 100 products y = A x; beside them the same assembly with Eigen's triplet list and the
// same products with an Eigen row-major SparseMatrix. BM_StorageMatVekVersusEigen alternates the
// two products in one run and reports their ratio, which is steadier than two separate runs on a
// shared machine. BM_StorageAssembleVersusPattern alternates the assembly through MXInc (rows
// sized from the grid's node connectivity, as a mesh hands them over) with the fill of the same
// pattern precomputed in compressed rows (bench/csr_pattern.h), and reports min and median of
// each and their ratio.
//
//   make bench BENCH_FILTER=Storage

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/alternate.h"
#include "bench/csr_pattern.h"
#include "bench/tet_laplacian.h"
#include "math/matrix_interface.h"
#include "math/storage_model2.h"
#include "math/storage_model34.h"

#ifdef TRX_HAVE_EIGEN
#include <Eigen/SparseCore>
#endif

namespace
{
using trx::bench::AssembleLaplacian;
using trx::bench::Coordinates;
using trx::bench::kNodes;
using trx::bench::kNodesPerSide;
using trx::bench::RandomVector;

constexpr int kProducts = 100;

// The grid's pattern, made once; its node connections size the rows of the MX matrices.
const trx::bench::CsrPattern& GridPattern()
{
    static const trx::bench::CsrPattern pattern = []
    {
        auto p = trx::bench::PatternOf(kNodes, [](auto add) { AssembleLaplacian(add); });
        return p;
    }();
    return pattern;
}

MXMatrix* AssembleMX(int model, bool sized = true)
{
    if (sized)
        trx::bench::InstallRowSizes(GridPattern());
    else
        MXSetRowSizeSource(nullptr);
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

// Assembly into a new matrix; range(1) 1: rows sized from the grid's connections, 0: every row
// created with m2_row_capacity.
void BM_StorageAssembleMXInc(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    const bool sized = state.range(1) != 0;
    Coordinates();
    GridPattern();
    for (auto _ : state)
    {
        MXMatrix* m = AssembleMX(model, sized);
        benchmark::DoNotOptimize(m);
        state.PauseTiming();
        DestroyMX(m);
        state.ResumeTiming();
    }
    state.SetLabel("model " + std::to_string(model) + (sized ? ", rows sized" : ", rows of 33"));
}
BENCHMARK(BM_StorageAssembleMXInc)
    ->Args({2, 1})
    ->Args({2, 0})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// MXInc into a new matrix against the fill of the precomputed pattern, in alternating rounds.
void BM_StorageAssembleVersusPattern(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    Coordinates();
    const trx::bench::CsrPattern& pattern = GridPattern();
    trx::bench::Alternate(
        state, 5,
        {{"mxinc",
          [model]
          {
              MXMatrix* m = nullptr;
              const double s = trx::bench::Seconds([&] { m = AssembleMX(model); });
              DestroyMX(m);
              return s;
          }},
         {"pattern", [&pattern]
          {
              // Made and filled in the timing, released after it, as the MX matrix.
              std::unique_ptr<trx::bench::CsrFill> fill;
              return trx::bench::Seconds(
                  [&]
                  {
                      fill = std::make_unique<trx::bench::CsrFill>(pattern);
                      trx::bench::CsrFill& f = *fill;
                      AssembleLaplacian([&f](int i, int j, double v) { f.Add(i, j, v); });
                      benchmark::DoNotOptimize(f.values().data());
                  });
          }}});
    state.SetLabel("model " + std::to_string(model));
}
BENCHMARK(BM_StorageAssembleVersusPattern)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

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

// The ratio of the two products measured under the same conditions: 100 products of each, in
// alternating rounds of ten, after a change of the MX matrix (so its copy is rebuilt once). The
// reported time is MX's; the counters give Eigen's time and MX / Eigen. Both matrices must give
// the same product.
void BM_StorageMatVekVersusEigen(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int model = static_cast<int>(state.range(0));
    EigenMatrix a;
    AssembleEigen(a);
    MXMatrix* m = AssembleMX(model);
    const std::vector<double>& xs = RandomVector();
    const Eigen::Map<const Eigen::VectorXd> x(xs.data(), kNodes);
    Eigen::VectorXd y_eigen(kNodes);
    std::vector<double> y(kNodes);
    y_eigen.noalias() = a * x;
    MXMatVek(xs.data(), y.data());
    double deviation = 0.0;
    for (int i = 0; i < kNodes; ++i)
        deviation = std::max(deviation, std::fabs(y[i] - y_eigen[i]));
    if (deviation > 1e-9)
        state.SkipWithError("the MX and Eigen products differ");
    double mx_seconds = 0.0;
    double eigen_seconds = 0.0;
    for (auto _ : state)
    {
        MXMul(0, 0, 1.0);  // marks the matrix changed
        double mx = 0.0;
        for (int round = 0; round < kProducts / 10; ++round)
        {
            const auto t0 = Clock::now();
            for (int k = 0; k < 10; ++k)
            {
                MXMatVek(xs.data(), y.data());
                benchmark::ClobberMemory();
            }
            const auto t1 = Clock::now();
            for (int k = 0; k < 10; ++k)
            {
                y_eigen.noalias() = a * x;
                benchmark::ClobberMemory();
            }
            const auto t2 = Clock::now();
            mx += std::chrono::duration<double>(t1 - t0).count();
            eigen_seconds += std::chrono::duration<double>(t2 - t1).count();
        }
        mx_seconds += mx;
        state.SetIterationTime(mx);
    }
    state.counters["eigen_ms"] = 1e3 * eigen_seconds / state.iterations();
    state.counters["ratio"] = mx_seconds / eigen_seconds;
    state.SetLabel("model " + std::to_string(model));
    DestroyMX(m);
}
BENCHMARK(BM_StorageMatVekVersusEigen)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
#endif
}  // namespace
