// Node-value access of a process as element loops do it: for every element
// of a tetrahedral box of 100^3 nodes, the four corner values of one slot are
// gathered and summed, once through CQVProcess::NodeValueAt and once from a
// plain array of the same values. The two should run at the same speed.
//
//   make bench BENCH_FILTER=NodeValues

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "process/process.h"

namespace
{
constexpr long kNodesPerSide = 100;
constexpr long kNodes = kNodesPerSide * kNodesPerSide * kNodesPerSide;

// Corner nodes of the five tetrahedra of every cube of the box.
std::vector<std::array<long, 4>> Tetrahedra()
{
    std::vector<std::array<long, 4>> tets;
    const auto id = [](long i, long j, long k)
    { return (k * kNodesPerSide + j) * kNodesPerSide + i; };
    for (long k = 0; k + 1 < kNodesPerSide; ++k)
        for (long j = 0; j + 1 < kNodesPerSide; ++j)
            for (long i = 0; i + 1 < kNodesPerSide; ++i)
            {
                const long c[8] = {id(i, j, k),         id(i + 1, j, k),        id(i, j + 1, k),
                                   id(i + 1, j + 1, k), id(i, j, k + 1),        id(i + 1, j, k + 1),
                                   id(i, j + 1, k + 1), id(i + 1, j + 1, k + 1)};
                tets.push_back({c[0], c[1], c[2], c[4]});
                tets.push_back({c[1], c[2], c[3], c[7]});
                tets.push_back({c[1], c[4], c[5], c[7]});
                tets.push_back({c[2], c[4], c[6], c[7]});
                tets.push_back({c[1], c[2], c[4], c[7]});
            }
    return tets;
}

const std::vector<std::array<long, 4>>& Elements()
{
    static const std::vector<std::array<long, 4>> tets = Tetrahedra();
    return tets;
}

void BM_NodeValuesThroughTheProcess(benchmark::State& state)
{
    CQVProcess process;
    process.AddPrimaryVariable("PRESSURE1", "Pa");
    process.AddSecondaryVariable("DENSITY1", "kg/m3", 1);
    process.AllocateValueTables(kNodes, 0);
    const int slot = process.FindNodeValueSlot("PRESSURE1", true);
    for (long n = 0; n < kNodes; ++n)
        process.SetNodeValueAt(n, slot, 1e-3 * static_cast<double>(n % 1000));
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const auto& tet : Elements())
            for (long node : tet)
                sum += process.NodeValueAt(node, slot);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Elements().size()));
}
BENCHMARK(BM_NodeValuesThroughTheProcess)->Unit(benchmark::kMillisecond);

void BM_NodeValuesFromAPlainArray(benchmark::State& state)
{
    std::vector<double> values(static_cast<std::size_t>(kNodes));
    for (long n = 0; n < kNodes; ++n)
        values[static_cast<std::size_t>(n)] = 1e-3 * static_cast<double>(n % 1000);
    const double* v = values.data();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const auto& tet : Elements())
            for (long node : tet)
                sum += v[node];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Elements().size()));
}
BENCHMARK(BM_NodeValuesFromAPlainArray)->Unit(benchmark::kMillisecond);
}  // namespace
