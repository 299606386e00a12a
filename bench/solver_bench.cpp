// Linear solvers on a large mesh: conjugate gradients and BiCGSTAB with the diagonal preconditioner
// (preconditioner code 1: CG scales both sides, S A S with S = |D|^-1/2, which is Jacobi
// preconditioning; BiCGSTAB divides the rows by their diagonal) on the P1 Laplacian of a
// tetrahedral mesh of 100^3 nodes (bench/tet_laplacian.h) in storage models 2 and 4, with the nodes
// on the cube's faces fixed by MXRandbed; beside them Eigen's ConjugateGradient and BiCGSTAB with
// its DiagonalPreconditioner on the same matrix (read back from the model-2 matrix), right-hand
// side and tolerance. Each solve starts from x = 0 and stops at |r| <= 1e-8 |b| (norm type 1;
// Eigen's criterion is the same bound on the unscaled system).
//
// Counters: iterations, milliseconds per iteration (the whole solve divided by its iterations)
// and the largest error against the known solution.
//
//   make bench BENCH_FILTER=Solver

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/eigen_of_current.h"
#include "bench/tet_laplacian.h"
#include "math/dirichlet_residual.h"
#include "math/linear_solvers.h"
#include "math/matrix_interface.h"
#include "math/preconditioners.h"

#ifdef TRX_HAVE_EIGEN
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#endif

namespace
{
using trx::bench::kNodes;
using trx::bench::kNodesPerSide;

constexpr double kTolerance = 1e-8;
constexpr int kMaxIterations = 10000;

bool OnBoundary(int node)
{
    constexpr int n = kNodesPerSide;
    const int x = node % n;
    const int y = (node / n) % n;
    const int z = node / (n * n);
    auto face = [](int c) { return c == 0 || c == n - 1; };
    return face(x) || face(y) || face(z);
}

// The known solution: the benchmarks' random vector.
const std::vector<double>& Solution()
{
    return trx::bench::RandomVector();
}

// Assembles the Laplacian into a new matrix of the model (left current), b := A x* and the
// boundary nodes fixed to x*, so that x* solves the system.
MXMatrix* AssembleSystem(int model, std::vector<double>& b)
{
    MXMatrix* m = MXNewMatrix(kNodes, model, 0);
    trx::bench::AssembleLaplacian([](int i, int j, double v) { MXInc(i, j, v); });
    b.assign(kNodes, 0.0);
    MXMatVek(Solution().data(), b.data());
    for (int i = 0; i < kNodes; ++i)
    {
        if (OnBoundary(i))
            MXRandbed(i, Solution()[i], b.data());
    }
    return m;
}

double MaxError(const double* x)
{
    double e = 0.0;
    for (int i = 0; i < kNodes; ++i)
        e = std::max(e, std::fabs(x[i] - Solution()[i]));
    return e;
}

void SetCounters(benchmark::State& state, int iterations, double seconds, double error)
{
    state.counters["iterations"] = iterations;
    state.counters["ms_per_iteration"] = 1e3 * seconds / std::max(iterations, 1);
    state.counters["max_error"] = error;
}

// One solve with the routine of the solver code on a fresh system of the model (the scaling of
// the preconditioner changes the matrix, so every solve gets its own).
void BM_SolverTrx(benchmark::State& state)
{
    const int code = static_cast<int>(state.range(0));
    const int model = static_cast<int>(state.range(1));
    std::vector<double> b;
    MXMatrix* m = AssembleSystem(model, b);
    std::vector<double> x(kNodes, 0.0);
    linear_solver_max_iterations = kMaxIterations;
    linear_solver_tolerance = kTolerance;
    linear_solver_norm = 1;
    linear_solver_precond = 1;
    int iterations = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        iterations = LinearSolverOfCode(code)(b.data(), x.data(), kNodes);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SetCounters(state, iterations, seconds, MaxError(x.data()));
    state.SetLabel(std::string(code == 5 ? "SpCG" : "SpBICGSTAB") + ", model " +
                   std::to_string(model));
    MXSetMatrixPointer(m);
    MXDestroyMatrix();
}
BENCHMARK(BM_SolverTrx)
    ->Args({5, 2})
    ->Args({5, 4})
    ->Args({2, 2})
    ->Args({2, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

#ifdef TRX_HAVE_EIGEN
using EigenMatrix = trx::bench::EigenRowMatrix;
using trx::bench::EigenSystem;

// The model-2 system as an Eigen system, with the same stored entries (zeros left by the
// boundary values included).
const EigenSystem& SharedEigenSystem()
{
    static const EigenSystem system = []
    {
        std::vector<double> b;
        AssembleSystem(2, b);
        EigenSystem s = trx::bench::EigenSystemOfCurrent(b);
        MXDestroyMatrix();
        return s;
    }();
    return system;
}

template <class Solver>
void RunEigen(benchmark::State& state, const char* label)
{
    const EigenSystem& system = SharedEigenSystem();
    Solver solver;
    solver.setTolerance(kTolerance);
    solver.setMaxIterations(kMaxIterations);
    Eigen::VectorXd x(kNodes);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        solver.compute(system.a);
        x = solver.solve(system.b);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SetCounters(state, static_cast<int>(solver.iterations()), seconds, MaxError(x.data()));
    state.SetLabel(label);
}

void BM_SolverEigenCG(benchmark::State& state)
{
    RunEigen<Eigen::ConjugateGradient<EigenMatrix, Eigen::Lower | Eigen::Upper,
                                      Eigen::DiagonalPreconditioner<double>>>(
        state, "Eigen ConjugateGradient");
}
BENCHMARK(BM_SolverEigenCG)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SolverEigenBiCGSTAB(benchmark::State& state)
{
    RunEigen<Eigen::BiCGSTAB<EigenMatrix, Eigen::DiagonalPreconditioner<double>>>(state,
                                                                                  "Eigen BiCGSTAB");
}
BENCHMARK(BM_SolverEigenBiCGSTAB)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
}  // namespace
