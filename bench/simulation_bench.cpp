// A whole model run beside a plain program: steady liquid flow through the unit cube meshed by
// gmsh (about 10^6 tetrahedra, bench/unit_cube.geo, made at build time), pressure 1 Pa on the
// face x = 0 and 0 on the face x = 1, read, assembled and solved (CG, diagonal preconditioner,
// |r| <= 1e-8 |b|).
//
//   trx    the model's files run by CSimulation as `trx cube` runs them: "read" is the model
//          input (the mesh with its topology and search grid), "setup" the rest of the set-up
//          (process creation, conditions on the face nodes), "step" the one time step
//          (assembly and solve), "after_step" the rest of the time loop (the flow step's
//          velocities, the bookkeeping of the accepted step), "velocities" the part of it spent
//          on Gauss-point, element and nodal velocities
//   eigen  a plain program on the same GMSH file: one-pass reader, P1 Laplacian assembled with
//          Eigen's triplets, the face values eliminated, Eigen's ConjugateGradient with its
//          DiagonalPreconditioner; a face row keeps its own diagonal d with b = d x value, as
//          trx's rows do (with a unit diagonal the bound 1e-8 |b| would be set by the face
//          values alone)
//
// Each contender runs in a child process of its own, in alternating rounds, so that its peak
// resident memory (peak_rss_mb) is its own; the counters are the smallest figures of the rounds
// and the medians of the totals and peak memories. Both report the largest deviation of their
// pressure from the exact solution 1 - x (linear, so the elements reproduce it up to the solver's
// tolerance), the CG iterations of their solve and the time per iteration of a CG solve of that
// system alone. The argument says whether trx's equation system keeps its own bandwidth-reducing
// order (1, as the program runs) or the mesh's (0).
//
//   make bench BENCH_FILTER=Simulation

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/alternate.h"
#include "bench/child_process.h"
#include "bench/plain_gmsh.h"
#include "bench/tet_laplacian.h"
#include "driver/simulation.h"
#include "driver/simulation_services.h"
#include "math/eqs_record.h"
#include "math/equation_order.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_node.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"

#ifdef TRX_HAVE_EIGEN
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#endif

namespace
{
using trx::bench::Seconds;

constexpr double kTolerance = 1e-8;
constexpr int kMaxIterations = 10000;
constexpr int kRounds = 3;

// What one child reports.
struct RunFigures
{
    double read = 0.0;
    double setup = 0.0;
    double step = 0.0;
    double velocities = 0.0;  // Gauss-point, element and nodal velocities after the step
    double after_step = 0.0;  // the time loop without the solve
    double total = 0.0;
    double max_error = 0.0;  // largest |p - (1 - x)|
    double peak_rss_mb = 0.0;
    int cg_iterations = 0;    // of the run's solve
    double cg_seconds = 0.0;  // of a CG solve of the run's system, alone
    int cg_timed_iterations = 0;  // of that solve
    bool ok = false;
};

// The model files of the cube, beside a link to the GMSH file.
constexpr const char* kModelFiles[][2] = {
    {".pcs", "#PROCESS\n $PCS_TYPE\n  LIQUID_FLOW\n $TIM_TYPE\n  STEADY\n#STOP\n"},
    {".gli",
     "#POINTS\n0 0 0 0\n1 0 1 0\n2 0 1 1\n3 0 0 1\n4 1 0 0\n5 1 1 0\n6 1 1 1\n7 1 0 1\n"
     "#POLYLINE\n $NAME\n  WEST_RING\n $POINTS\n  0\n  1\n  2\n  3\n  0\n"
     "#POLYLINE\n $NAME\n  EAST_RING\n $POINTS\n  4\n  5\n  6\n  7\n  4\n"
     "#SURFACE\n $NAME\n  WEST\n $TYPE\n  0\n $POLYLINES\n  WEST_RING\n"
     "#SURFACE\n $NAME\n  EAST\n $TYPE\n  0\n $POLYLINES\n  EAST_RING\n#STOP\n"},
    {".bc",
     "#BOUNDARY_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n"
     " $GEO_TYPE\n  SURFACE WEST\n $DIS_TYPE\n  CONSTANT 1.0\n"
     "#BOUNDARY_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n"
     " $GEO_TYPE\n  SURFACE EAST\n $DIS_TYPE\n  CONSTANT 0.0\n#STOP\n"},
    {".ic",
     "#INITIAL_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n"
     " $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  CONSTANT 0.0\n#STOP\n"},
    // The mesh's physical volume is material group 1.
    {".mmp",
     "#MEDIUM_PROPERTIES\n $GEOMETRY_DIMENSION\n  3\n $POROSITY\n  1 0.2\n $STORAGE\n  1 0.0\n"
     " $PERMEABILITY_TENSOR\n  ISOTROPIC 1.0e-12\n"
     "#MEDIUM_PROPERTIES\n $GEOMETRY_DIMENSION\n  3\n $POROSITY\n  1 0.2\n $STORAGE\n  1 0.0\n"
     " $PERMEABILITY_TENSOR\n  ISOTROPIC 1.0e-12\n#STOP\n"},
    // No gravity term, so the pressure is linear (the fluid reader refuses a density of 0).
    {".mfp",
     "#FLUID_PROPERTIES\n $FLUID_TYPE\n  LIQUID\n $DENSITY\n  1 1000.0\n $NON_GRAVITY\n"
     " $VISCOSITY\n  1 1.0e-3\n#STOP\n"},
    // CG (5), relative residual (1), 1e-8, diagonal preconditioner (1), storage model 2; one
    // Picard iteration.
    {".num",
     "#NUMERICS\n $PCS_TYPE\n  LIQUID_FLOW\n $LINEAR_SOLVER\n  5 1 1.0e-8 10000 1.0 1 2\n"
     " $NON_LINEAR_ITERATIONS\n  PICARD LMAX 1 0.0 10.0\n#STOP\n"},
    {".tim",
     "#TIME_STEPPING\n $PCS_TYPE\n  LIQUID_FLOW\n $TIME_STEPS\n  1 1.0\n $TIME_START\n  0.0\n"
     " $TIME_END\n  1.0\n#STOP\n"},
};

// The services of a real run, timing the model input and the step.
class TimedServices : public SimulationServices
{
public:
    explicit TimedServices(RunFigures& figures) : figures_(figures) {}
    void ReadOlderGeometry(const std::string& base_name) override
    {
        input_start_ = std::chrono::steady_clock::now();
        SimulationServices::ReadOlderGeometry(base_name);
    }
    void ReadCurves(const std::string& base_name) override
    {
        SimulationServices::ReadCurves(base_name);
        figures_.read = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                      input_start_)
                            .count();
    }
    double SolveNonLinear(CQVProcess& p, int loop_number, bool banner) override
    {
        double result = 0.0;
        figures_.step += Seconds([&] { result = SimulationServices::SolveNonLinear(p, loop_number, banner); });
        // The pressure against 1 - x, before the shutdown releases it.
        const int slot = p.FindNodeValueSlot("PRESSURE1", false) + 1;
        for (std::size_t i = 0; i < p.mesh->nodes.size(); ++i)
            figures_.max_error = std::max(
                figures_.max_error,
                std::fabs(p.NodeValueAt(static_cast<long>(i), slot) - (1.0 - p.mesh->nodes[i]->x)));
        return result;
    }

    void CalcGaussPointVelocities(CQVProcess& p) override
    {
        figures_.velocities += Seconds([&] { SimulationServices::CalcGaussPointVelocities(p); });
    }
    void CalcELEVelocities(CQVProcess& p) override
    {
        figures_.velocities += Seconds([&] { SimulationServices::CalcELEVelocities(p); });
    }
    void AverageNodalVelocities(CQVProcess& p) override
    {
        figures_.velocities += Seconds([&] { SimulationServices::AverageNodalVelocities(p); });
    }

private:
    RunFigures& figures_;
    std::chrono::steady_clock::time_point input_start_;
};

RunFigures RunTrx(const std::filesystem::path& dir)
{
    RunFigures f;
    const std::string base = (dir / "cube").string();
    std::unique_ptr<CSimulation> simulation;
    const double construct = Seconds(
        [&] { simulation = std::make_unique<CSimulation>(base, std::make_unique<TimedServices>(f)); });
    f.setup = construct - f.read;
    const double loop = Seconds([&] { simulation->RunTimeLoop(); });
    f.after_step = loop - f.step;
    f.total = construct + loop;
    f.ok = simulation->SetUpComplete() && simulation->last_step_accepted;
    // The solve once more on the system the run left (its solver settings still in force), for
    // the time of CG alone.
    if (!process_registry.empty() && process_registry.front()->eqs != nullptr)
    {
        EQSRecord* eqs = process_registry.front()->eqs;
        f.cg_iterations = eqs->iterations;
        EQSRecord::Select(eqs);
        std::fill(eqs->x.begin(), eqs->x.end(), 0.0);
        f.cg_seconds = Seconds(
            [&]
            { f.cg_timed_iterations = eqs->solver(eqs->b.data(), eqs->x.data(), eqs->dimension); });
    }
    simulation.reset();
    return f;
}

#ifdef TRX_HAVE_EIGEN
RunFigures RunEigen()
{
    using EigenMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;
    RunFigures f;
    const auto start = std::chrono::steady_clock::now();
    trx::bench::PlainMesh mesh;
    f.read = Seconds([&] { mesh = trx::bench::ReadPlain(TRX_BENCH_GMSH_MESH); });
    const int n = static_cast<int>(mesh.numbers.size());
    Eigen::VectorXd x(n);
    f.step = Seconds(
        [&]
        {
            // Node numbers to positions; the face values of x = 0 and x = 1.
            const int largest = *std::max_element(mesh.numbers.begin(), mesh.numbers.end());
            std::vector<int> position(static_cast<std::size_t>(largest) + 1, -1);
            for (int k = 0; k < n; ++k)
                position[mesh.numbers[k]] = k;
            std::vector<signed char> fixed(n, 0);
            std::vector<double> value(n, 0.0);
            for (int k = 0; k < n; ++k)
            {
                const double px = mesh.xyz[3 * static_cast<std::size_t>(k)];
                if (px < 1e-9 || px > 1.0 - 1e-9)
                {
                    fixed[k] = 1;
                    value[k] = px < 0.5 ? 1.0 : 0.0;
                }
            }
            std::vector<Eigen::Triplet<double, int>> triplets;
            triplets.reserve(mesh.tets.size() * 16);
            Eigen::VectorXd b = Eigen::VectorXd::Zero(n);
            std::vector<double> diagonal(n, 0.0);  // the fixed rows' own diagonal
            for (const auto& t : mesh.tets)
            {
                const int v[4] = {position[t[0]], position[t[1]], position[t[2]], position[t[3]]};
                const std::array<const double*, 4> points = {
                    &mesh.xyz[3 * static_cast<std::size_t>(v[0])],
                    &mesh.xyz[3 * static_cast<std::size_t>(v[1])],
                    &mesh.xyz[3 * static_cast<std::size_t>(v[2])],
                    &mesh.xyz[3 * static_cast<std::size_t>(v[3])]};
                const trx::bench::ElementMatrix k = trx::bench::Stiffness(points);
                for (int a = 0; a < 4; ++a)
                {
                    if (fixed[v[a]])
                    {
                        diagonal[v[a]] += k[a][a];
                        continue;
                    }
                    for (int c = 0; c < 4; ++c)
                    {
                        if (fixed[v[c]])
                            b[v[a]] -= k[a][c] * value[v[c]];
                        else
                            triplets.emplace_back(v[a], v[c], k[a][c]);
                    }
                }
            }
            for (int k = 0; k < n; ++k)
                if (fixed[k])
                {
                    triplets.emplace_back(k, k, diagonal[k]);
                    b[k] = diagonal[k] * value[k];
                }
            EigenMatrix a(n, n);
            a.setFromTriplets(triplets.begin(), triplets.end());
            std::vector<Eigen::Triplet<double, int>>().swap(triplets);
            Eigen::ConjugateGradient<EigenMatrix, Eigen::Lower | Eigen::Upper,
                                     Eigen::DiagonalPreconditioner<double>>
                solver;
            solver.setTolerance(kTolerance);
            solver.setMaxIterations(kMaxIterations);
            solver.compute(a);
            f.cg_seconds = Seconds([&] { x = solver.solve(b); });
            f.cg_iterations = static_cast<int>(solver.iterations());
            f.cg_timed_iterations = f.cg_iterations;
            f.ok = solver.info() == Eigen::Success;
        });
    f.total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int k = 0; k < n; ++k)
        f.max_error = std::max(f.max_error, std::fabs(x[k] - (1.0 - mesh.xyz[3 * static_cast<std::size_t>(k)])));
    return f;
}
#endif

// Runs `run` in a child process (bench/child_process.h); its peak resident memory comes from the
// kernel.
template <class Run>
RunFigures InChild(Run run)
{
    return trx::bench::FiguresInChild<RunFigures>(run);
}

// The smallest of each figure over the rounds.
void KeepSmallest(RunFigures& best, const RunFigures& f, bool first)
{
    if (first)
    {
        best = f;
        return;
    }
    best.read = std::min(best.read, f.read);
    best.setup = std::min(best.setup, f.setup);
    best.step = std::min(best.step, f.step);
    best.velocities = std::min(best.velocities, f.velocities);
    best.after_step = std::min(best.after_step, f.after_step);
    best.total = std::min(best.total, f.total);
    best.peak_rss_mb = std::min(best.peak_rss_mb, f.peak_rss_mb);
    best.max_error = std::max(best.max_error, f.max_error);
    best.cg_iterations = f.cg_iterations;
    if (f.cg_timed_iterations > 0 && f.cg_seconds / f.cg_timed_iterations <
                                         best.cg_seconds / std::max(best.cg_timed_iterations, 1))
    {
        best.cg_seconds = f.cg_seconds;
        best.cg_timed_iterations = f.cg_timed_iterations;
    }
    best.ok = best.ok && f.ok;
}

void Report(benchmark::State& state, const std::string& name, const RunFigures& f)
{
    state.counters[name + "_read_s"] = f.read;
    if (name == "trx")
        state.counters[name + "_setup_s"] = f.setup;
    state.counters[name + "_step_s"] = f.step;
    if (name == "trx")
    {
        state.counters[name + "_after_step_s"] = f.after_step;
        state.counters[name + "_velocities_s"] = f.velocities;
    }
    state.counters[name + "_total_s"] = f.total;
    state.counters[name + "_peak_rss_mb"] = f.peak_rss_mb;
    state.counters[name + "_max_error"] = f.max_error;
    state.counters[name + "_cg_iterations"] = f.cg_iterations;
    if (f.cg_timed_iterations > 0)
        state.counters[name + "_cg_ms_per_iteration"] = 1e3 * f.cg_seconds / f.cg_timed_iterations;
}

// Argument 1: the equation system numbers its unknowns in its own order (the program's way);
// 0: in the mesh's order.
void BM_SimulationSteadyLiquidCube(benchmark::State& state)
{
    equation_order_enabled = state.range(0) != 0;
    if (!std::filesystem::exists(TRX_BENCH_GMSH_MESH))
    {
        state.SkipWithError("no GMSH mesh (install gmsh: scripts/install-deps.sh bench)");
        return;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trx-bench-cube-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& [extension, text] : kModelFiles)
        std::ofstream(dir / (std::string("cube") + extension)) << text;
    std::filesystem::create_symlink(TRX_BENCH_GMSH_MESH, dir / "cube.msh");

    RunFigures trx_best;
    RunFigures eigen_best;
    // The totals and peak memories of the rounds, for their medians.
    std::vector<double> trx_totals, trx_peaks, eigen_totals, eigen_peaks;
    const auto keep = [](RunFigures& best, const RunFigures& f, bool first,
                         std::vector<double>& totals, std::vector<double>& peaks)
    {
        KeepSmallest(best, f, first);
        totals.push_back(f.total);
        peaks.push_back(f.peak_rss_mb);
    };
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            keep(trx_best, InChild([&] { return RunTrx(dir); }), round == 0, trx_totals, trx_peaks);
#ifdef TRX_HAVE_EIGEN
            keep(eigen_best, InChild([] { return RunEigen(); }), round == 0, eigen_totals,
                 eigen_peaks);
#endif
        }
        state.SetIterationTime(trx_best.total);
    }
    state.counters["trx_total_s_median"] = trx::bench::OfRounds(trx_totals).median;
    state.counters["trx_peak_rss_mb_median"] = trx::bench::OfRounds(trx_peaks).median;
    std::filesystem::remove_all(dir);
    if (!trx_best.ok)
        state.SkipWithError("the trx run did not end with an accepted step");
    Report(state, "trx", trx_best);
#ifdef TRX_HAVE_EIGEN
    Report(state, "eigen", eigen_best);
    state.counters["eigen_total_s_median"] = trx::bench::OfRounds(eigen_totals).median;
    state.counters["eigen_peak_rss_mb_median"] = trx::bench::OfRounds(eigen_peaks).median;
    if (eigen_best.total > 0.0)
        state.counters["trx_over_eigen"] = trx_best.total / eigen_best.total;
#endif
}
BENCHMARK(BM_SimulationSteadyLiquidCube)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
}  // namespace
