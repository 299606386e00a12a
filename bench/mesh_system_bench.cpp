// The equation system on two meshes: the generated grid of 100^3 jittered nodes numbered row by
// row (5.8 million tetrahedra, bench/tet_laplacian.h) and the unit cube meshed by gmsh (about 10^6
// tetrahedra, bench/unit_cube.geo, made at build time) read as users read it, in the file's node
// order. Every benchmark runs its contenders in alternating rounds (bench/alternate.h) and reports
// min and median of each and the ratios against the last one.
//
//   GmshRead         the GMSH reader (CFEMesh::FEMRead) against two plain single-pass readers
//                    that keep only numbers: one with a file stream's extraction, and one that
//                    converts the text in memory (the reference); every read in a child process
//                    of its own, warm (after an untimed read in the same child) and fresh (the
//                    child's first read: every page the reader fills is new)
//   GmshTopology     ConstructGrid of the read mesh
//   Assemble         the P1 Laplacian through MXInc in models 2 and 4 (rows sized from the
//                    mesh's node connectivity), through Eigen's triplets, and the fill of the
//                    precomputed compressed-row pattern (the reference); with the boundary values
//                    of all nodes on the cube's faces through MXRandbed, whose time is given per
//                    1000 nodes
//   Solve            SpCG with the diagonal preconditioner (code 1) in models 2 and 3 against
//                    Eigen's ConjugateGradient with its DiagonalPreconditioner, |r| <= 1e-8 |b|;
//                    milliseconds per iteration
//
// The GMSH mesh is read through the mesh registry as a model run reads it, so its row sizes come
// from the mesh (MSHInstallStorageConnectivity); the grid's from its precomputed pattern.
// peak_rss_mb is the process's peak resident memory when the benchmark ends.
//
//   make bench BENCH_FILTER=MeshSystem

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/alternate.h"
#include "bench/child_process.h"
#include "bench/csr_pattern.h"
#include "bench/plain_gmsh.h"
#include "bench/tet_laplacian.h"
#include "math/dirichlet_residual.h"
#include "math/linear_solvers.h"
#include "math/matrix_interface.h"
#include "math/preconditioners.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "mesh/mesh_storage_connectivity.h"
#include "tests/support/tet_box.h"

#ifdef TRX_HAVE_EIGEN
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#endif

namespace
{
using trx::bench::Contender;
using trx::bench::Seconds;

constexpr double kTolerance = 1e-8;
constexpr int kMaxIterations = 10000;

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The resident memory now, from /proc/self/statm.
double CurrentRssMb()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    long resident = 0;
    if (f != nullptr)
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096.0 / (1024.0 * 1024.0);
}

// Runs `call` with standard output discarded (the readers and ConstructGrid report on it).
template <typename Call>
void Quietly(const Call& call)
{
    std::streambuf* out = std::cout.rdbuf(nullptr);
    std::streambuf* err = std::cerr.rdbuf(nullptr);
    call();
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
}

// ---- the GMSH file ----

bool HaveGmshMesh(benchmark::State& state)
{
    if (std::filesystem::exists(TRX_BENCH_GMSH_MESH))
        return true;
    state.SkipWithError("no GMSH mesh (install gmsh: scripts/install-deps.sh bench)");
    return false;
}

std::string GmshBase()
{
    std::string base = TRX_BENCH_GMSH_MESH;
    return base.substr(0, base.size() - 4);  // without ".msh"
}

std::unique_ptr<CFEMesh> ReadGmshMesh()
{
    std::vector<CFEMesh*> meshes;
    Quietly([&] { CFEMesh::FEMRead(GmshBase(), meshes, nullptr, nullptr); });
    if (meshes.size() != 1)
        throw std::runtime_error("expected one mesh in " + GmshBase());
    return std::unique_ptr<CFEMesh>(meshes.front());
}

using trx::bench::PlainMesh;
using trx::bench::ReadPlain;

// The same reading written with a file stream and its number extraction, line by line.
PlainMesh ReadStream(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    for (int k = 0; k < 4; ++k)
        std::getline(in, line);
    PlainMesh m;
    int nodes = 0;
    in >> nodes;
    m.numbers.resize(nodes);
    m.xyz.resize(3 * static_cast<std::size_t>(nodes));
    for (int k = 0; k < nodes; ++k)
        in >> m.numbers[k] >> m.xyz[3 * k] >> m.xyz[3 * k + 1] >> m.xyz[3 * k + 2];
    std::getline(in, line);
    std::getline(in, line);  // $EndNodes
    std::getline(in, line);  // $Elements
    int elements = 0;
    in >> elements;
    m.tets.reserve(elements);
    for (int k = 0; k < elements; ++k)
    {
        int number = 0;
        int type = 0;
        int tags = 0;
        in >> number >> type >> tags;
        for (int t = 0, tag = 0; t < tags; ++t)
            in >> tag;
        if (type != 4)
        {
            std::getline(in, line);
            continue;
        }
        std::array<int, 4> tet;
        in >> tet[0] >> tet[1] >> tet[2] >> tet[3];
        m.tets.push_back(tet);
    }
    return m;
}

// Seconds of one read by each reader, each in a child process of its own, so that no reader
// finds memory another one left: warm, the child has read the file just before (untimed), as a
// program that reads a mesh again; fresh, it has filled no memory yet, as a program's first read.
double TrxReadSeconds()
{
    std::unique_ptr<CFEMesh> mesh;
    return Seconds([&] { mesh = ReadGmshMesh(); });
}

template <class Reader>
double PlainReadSeconds(Reader reader)
{
    PlainMesh m;
    const double s = Seconds([&] { m = reader(TRX_BENCH_GMSH_MESH); });
    benchmark::DoNotOptimize(m.tets.data());
    return s;
}

template <class Read>
Contender InChild(const std::string& name, bool warm, Read read)
{
    return {name, [warm, read]
            {
                return trx::bench::SecondsInChild(
                    [warm, read]
                    {
                        if (warm)
                            read();
                        return read();
                    });
            }};
}

void BM_MeshSystemGmshRead(benchmark::State& state)
{
    if (!HaveGmshMesh(state))
        return;
    const bool warm = state.range(0) == 1;
    std::vector<Contender> contenders = {InChild("trx", warm, TrxReadSeconds)};
    if (warm)
        contenders.push_back(InChild("stream", warm, [] { return PlainReadSeconds(ReadStream); }));
    contenders.push_back(InChild("plain", warm, [] { return PlainReadSeconds(ReadPlain); }));
    trx::bench::Alternate(state, 5, contenders);
    // Counted in a child as well: a read in this process would leave its freed memory to the
    // children of the next rounds, whose "fresh" pages would then be copies of it.
    double elements = 0.0;
    trx::bench::RunInChild<double>(
        [] { return static_cast<double>(ReadGmshMesh()->elements.size()); }, elements);
    state.counters["elements"] = elements;
    state.SetLabel(warm ? "warm" : "fresh");
}
BENCHMARK(BM_MeshSystemGmshRead)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void BM_MeshSystemGmshTopology(benchmark::State& state)
{
    if (!HaveGmshMesh(state))
        return;
    trx::bench::Alternate(state, 3,
                          {{"construct_grid", []
                            {
                                std::unique_ptr<CFEMesh> mesh = ReadGmshMesh();
                                return Seconds([&] { Quietly([&] { mesh->ConstructGrid(); }); });
                            }}});
}
BENCHMARK(BM_MeshSystemGmshTopology)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// ---- the two meshes as element lists ----

struct MeshData
{
    std::string name;
    int nodes = 0;
    std::vector<double> xyz;
    std::vector<std::array<int, 4>> tets;
    std::vector<int> boundary;  // nodes on the cube's faces
    trx::bench::CsrPattern pattern;
    std::vector<double> solution;  // the known solution, random
};

void FinishMeshData(MeshData& d)
{
    for (int v = 0; v < d.nodes; ++v)
    {
        const double* p = &d.xyz[3 * static_cast<std::size_t>(v)];
        bool face = false;
        for (int c = 0; c < 3; ++c)
            face = face || std::fabs(p[c]) < 1e-9 || std::fabs(p[c] - 1.0) < 1e-9;
        if (face)
            d.boundary.push_back(v);
    }
    d.pattern = trx::bench::PatternOf(d.nodes,
                                      [&d](auto add)
                                      {
                                          for (const auto& t : d.tets)
                                              for (int a : t)
                                                  for (int b : t)
                                                      add(a, b, 0.0);
                                      });
    std::mt19937 random(42);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    d.solution.resize(d.nodes);
    for (double& v : d.solution)
        v = value(random);
}

// The generated grid; its boundary nodes are those of the box's faces (jittered inside).
const MeshData& Grid()
{
    static const MeshData data = []
    {
        MeshData d;
        d.name = "grid";
        d.nodes = trx::bench::kNodes;
        d.xyz = trx::bench::Coordinates();
        d.tets = trx::test::BoxTetrahedra(trx::bench::kNodesPerSide - 1);
        // The jitter moves face nodes off the faces: put them back.
        constexpr int n = trx::bench::kNodesPerSide;
        for (int v = 0; v < d.nodes; ++v)
        {
            const int index[3] = {v % n, (v / n) % n, v / (n * n)};
            for (int c = 0; c < 3; ++c)
            {
                if (index[c] == 0 || index[c] == n - 1)
                    d.xyz[3 * static_cast<std::size_t>(v) + c] = index[c] == 0 ? 0.0 : 1.0;
            }
        }
        FinishMeshData(d);
        return d;
    }();
    return data;
}

// The GMSH cube as read, with its topology, in the mesh registry (so the row-list models take
// their row sizes from it).
const MeshData& Gmsh()
{
    static const MeshData data = []
    {
        CFEMesh* mesh = ReadGmshMesh().release();
        Quietly([&] { mesh->ConstructGrid(); });
        mesh_registry.push_back(mesh);
        MeshData d;
        d.name = "gmsh";
        d.nodes = static_cast<int>(mesh->nodes.size());
        for (const MeshLib::CNode* node : mesh->nodes)
            d.xyz.insert(d.xyz.end(), {node->x, node->y, node->z});
        for (const MeshLib::CElem* e : mesh->elements)
            d.tets.push_back({e->node_indices[0], e->node_indices[1], e->node_indices[2],
                              e->node_indices[3]});
        FinishMeshData(d);
        return d;
    }();
    return data;
}

const MeshData& MeshOf(benchmark::State& state)
{
    return state.range(0) == 0 ? Grid() : Gmsh();
}

// Hands the matrices of the mesh's dimension their row sizes as a model run does.
void InstallRowSizes(const MeshData& d)
{
    if (d.name == "gmsh")
        MSHInstallStorageConnectivity();
    else
        trx::bench::InstallRowSizes(d.pattern);
}

template <class Add>
void AssembleOn(const MeshData& d, Add add)
{
    for (const auto& t : d.tets)
    {
        const std::array<const double*, 4> points = {
            &d.xyz[3 * static_cast<std::size_t>(t[0])], &d.xyz[3 * static_cast<std::size_t>(t[1])],
            &d.xyz[3 * static_cast<std::size_t>(t[2])], &d.xyz[3 * static_cast<std::size_t>(t[3])]};
        const trx::bench::ElementMatrix k = trx::bench::Stiffness(points);
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                add(t[a], t[b], k[a][b]);
    }
}

struct MXSystem
{
    MXMatrix* matrix = nullptr;
    std::vector<double> b;
    double assembly_seconds = 0.0;
    double randbed_seconds = 0.0;
    ~MXSystem()
    {
        if (matrix != nullptr)
        {
            MXSetMatrixPointer(matrix);
            MXDestroyMatrix();
        }
    }
};

// A new matrix of the model assembled through MXInc (timed), b := A x*, and the boundary nodes
// fixed to x* through MXRandbed (timed), so that x* solves the system.
std::unique_ptr<MXSystem> AssembleMX(const MeshData& d, int model)
{
    auto s = std::make_unique<MXSystem>();
    InstallRowSizes(d);
    s->assembly_seconds = Seconds(
        [&]
        {
            s->matrix = MXNewMatrix(d.nodes, model, 0);
            AssembleOn(d, [](int i, int j, double v) { MXInc(i, j, v); });
        });
    s->b.assign(d.nodes, 0.0);
    MXMatVek(d.solution.data(), s->b.data());
    s->randbed_seconds = Seconds(
        [&]
        {
            for (int v : d.boundary)
                MXRandbed(v, d.solution[v], s->b.data());
        });
    return s;
}

void BM_MeshSystemAssemble(benchmark::State& state)
{
    const MeshData& d = MeshOf(state);
    if (d.name == "gmsh" && !HaveGmshMesh(state))
        return;
    std::vector<double> randbed[2];
    std::vector<Contender> contenders;
    for (int model : {2, 4})
    {
        contenders.push_back({"mx" + std::to_string(model),
                              [&d, &randbed, model]
                              {
                                  const auto s = AssembleMX(d, model);
                                  randbed[model == 2 ? 0 : 1].push_back(s->randbed_seconds);
                                  return s->assembly_seconds;
                              }});
    }
#ifdef TRX_HAVE_EIGEN
    contenders.push_back({"eigen_triplets",
                          [&d]
                          {
                              Eigen::SparseMatrix<double, Eigen::RowMajor, int> a;
                              return Seconds(
                                  [&]
                                  {
                                      std::vector<Eigen::Triplet<double, int>> triplets;
                                      triplets.reserve(16 * d.tets.size());
                                      AssembleOn(d, [&triplets](int i, int j, double v)
                                                 { triplets.emplace_back(i, j, v); });
                                      a.resize(d.nodes, d.nodes);
                                      a.setFromTriplets(triplets.begin(), triplets.end());
                                  });
                          }});
#endif
    contenders.push_back({"pattern",
                          [&d]
                          {
                              std::unique_ptr<trx::bench::CsrFill> fill;
                              return Seconds(
                                  [&]
                                  {
                                      fill = std::make_unique<trx::bench::CsrFill>(d.pattern);
                                      trx::bench::CsrFill& f = *fill;
                                      AssembleOn(d, [&f](int i, int j, double v) { f.Add(i, j, v); });
                                      benchmark::DoNotOptimize(f.values().data());
                                  });
                          }});
    trx::bench::Alternate(state, 8, contenders);
    for (int k = 0; k < 2; ++k)
    {
        const trx::bench::MinMedian r = trx::bench::OfRounds(randbed[k]);
        const std::string name = k == 0 ? "randbed2" : "randbed4";
        state.counters[name + "_min_ms"] = 1e3 * r.min;
        state.counters[name + "_median_ms"] = 1e3 * r.median;
        state.counters[name + "_per_1000_nodes_ms"] = 1e3 * r.median * 1000.0 / d.boundary.size();
    }
    state.counters["boundary_nodes"] = static_cast<double>(d.boundary.size());
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.SetLabel(d.name);
}
BENCHMARK(BM_MeshSystemAssemble)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void BM_MeshSystemSolve(benchmark::State& state)
{
    const MeshData& d = MeshOf(state);
    if (d.name == "gmsh" && !HaveGmshMesh(state))
        return;
    linear_solver_max_iterations = kMaxIterations;
    linear_solver_tolerance = kTolerance;
    linear_solver_norm = 1;
    linear_solver_precond = 1;
    std::vector<Contender> contenders;
    std::vector<int> iterations;
    std::vector<double> errors;
    const auto max_error = [&d](const double* x)
    {
        double e = 0.0;
        for (int v = 0; v < d.nodes; ++v)
            e = std::max(e, std::fabs(x[v] - d.solution[v]));
        return e;
    };
    for (int model : {2, 3})
    {
        const std::size_t slot = iterations.size();
        iterations.push_back(0);
        errors.push_back(0.0);
        contenders.push_back({"cg_model" + std::to_string(model),
                              [&, model, slot]
                              {
                                  const auto s = AssembleMX(d, model);
                                  std::vector<double> x(d.nodes, 0.0);
                                  int its = 0;
                                  const double seconds = Seconds(
                                      [&]
                                      {
                                          Quietly([&]
                                                  { its = SpCG(s->b.data(), x.data(), d.nodes); });
                                      });
                                  iterations[slot] = its;
                                  errors[slot] = max_error(x.data());
                                  return seconds;
                              }});
    }
#ifdef TRX_HAVE_EIGEN
    using EigenMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;
    // The model-2 system (boundary values in) as an Eigen matrix.
    EigenMatrix a;
    Eigen::VectorXd b;
    {
        const auto s = AssembleMX(d, 2);
        std::vector<Eigen::Triplet<double, int>> triplets;
        const auto& m = *s->matrix;
        for (int i = 0; i < m.dimension; ++i)
            for (std::size_t e = d.pattern.start[i]; e < d.pattern.start[i + 1]; ++e)
            {
                const double v = MXGet(i, d.pattern.columns[e]);
                if (v != 0.0)
                    triplets.emplace_back(i, d.pattern.columns[e], v);
            }
        a.resize(d.nodes, d.nodes);
        a.setFromTriplets(triplets.begin(), triplets.end());
        b = Eigen::Map<const Eigen::VectorXd>(s->b.data(), d.nodes);
    }
    iterations.push_back(0);
    errors.push_back(0.0);
    contenders.push_back(
        {"eigen_cg",
         [&]
         {
             Eigen::ConjugateGradient<EigenMatrix, Eigen::Lower | Eigen::Upper,
                                      Eigen::DiagonalPreconditioner<double>>
                 solver;
             solver.setTolerance(kTolerance);
             solver.setMaxIterations(kMaxIterations);
             Eigen::VectorXd x;
             const double seconds = Seconds(
                 [&]
                 {
                     solver.compute(a);
                     x = solver.solve(b);
                 });
             iterations.back() = static_cast<int>(solver.iterations());
             errors.back() = max_error(x.data());
             return seconds;
         }});
#endif
    trx::bench::Alternate(state, 3, contenders);
    for (std::size_t c = 0; c < contenders.size(); ++c)
    {
        const std::string& name = contenders[c].name;
        state.counters[name + "_iterations"] = iterations[c];
        state.counters[name + "_max_error"] = errors[c];
        state.counters[name + "_ms_per_iteration"] =
            state.counters[name + "_min_ms"] / std::max(iterations[c], 1);
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.SetLabel(d.name);
}
// MXRandbed on the boundary nodes of a re-assembled system (reset, the same assembly again: the
// pattern check of model 2 is reused) in models 2 and 4, against one iteration of SpCG on the
// model-2 system (20 iterations timed). The per-1000-nodes counters give the boundary values'
// time per 1000 nodes in units of one CG iteration.
void BM_MeshSystemRandbed(benchmark::State& state)
{
    const MeshData& d = MeshOf(state);
    if (d.name == "gmsh" && !HaveGmshMesh(state))
        return;
    constexpr int kIterations = 20;
    const auto model2 = AssembleMX(d, 2);
    const auto model4 = AssembleMX(d, 4);
    const auto reassembled_randbed = [&d](MXSystem& s)
    {
        MXSetMatrixPointer(s.matrix);
        MXResetMatrix();
        AssembleOn(d, [](int i, int j, double v) { MXInc(i, j, v); });
        MXMatVek(d.solution.data(), s.b.data());
        return Seconds(
            [&]
            {
                for (int v : d.boundary)
                    MXRandbed(v, d.solution[v], s.b.data());
            });
    };
    trx::bench::Alternate(
        state, 5,
        {{"randbed2", [&] { return reassembled_randbed(*model2); }},
         {"randbed4", [&] { return reassembled_randbed(*model4); }},
         {"cg_iteration",
          [&]
          {
              MXSetMatrixPointer(model2->matrix);
              linear_solver_max_iterations = kIterations;
              linear_solver_tolerance = 1e-30;
              linear_solver_norm = 1;
              linear_solver_precond = 1;
              std::vector<double> x(d.nodes, 0.0);
              std::vector<double> b = model2->b;
              return Seconds([&] { Quietly([&] { SpCG(b.data(), x.data(), d.nodes); }); }) /
                     kIterations;
          }}});
    for (const char* name : {"randbed2", "randbed4"})
    {
        state.counters[std::string(name) + "_per_1000_nodes_in_cg_iterations"] =
            state.counters[std::string(name) + "_ratio_median"] * 1000.0 / d.boundary.size();
    }
    state.counters["boundary_nodes"] = static_cast<double>(d.boundary.size());
    state.SetLabel(d.name);
}
BENCHMARK(BM_MeshSystemRandbed)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// The memory of one model-2 system on the mesh: matrix, right-hand side and solution, assembled
// with boundary values and solved by SpCG. Run it alone (--benchmark_filter=Memory) for a peak
// that belongs to it: system_peak_mb is the peak resident memory less the resident memory before
// the system was made (the mesh data of the benchmark).
void BM_MeshSystemMemory(benchmark::State& state)
{
    const MeshData& d = MeshOf(state);
    if (d.name == "gmsh" && !HaveGmshMesh(state))
        return;
    linear_solver_max_iterations = kMaxIterations;
    linear_solver_tolerance = kTolerance;
    linear_solver_norm = 1;
    linear_solver_precond = 1;
    const double before = CurrentRssMb();
    int iterations = 0;
    for (auto _ : state)
    {
        const auto s = AssembleMX(d, 2);
        std::vector<double> x(d.nodes, 0.0);
        Quietly([&] { iterations = SpCG(s->b.data(), x.data(), d.nodes); });
    }
    state.counters["iterations"] = iterations;
    state.counters["rss_before_mb"] = before;
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.counters["system_peak_mb"] = PeakRssMb() - before;
    state.SetLabel(d.name);
}
BENCHMARK(BM_MeshSystemMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_MeshSystemSolve)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
}  // namespace
