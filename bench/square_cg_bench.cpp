// The CG of the transient square model on its own: the system of one step of GROUNDWATER_FLOW on
// the unit square of 316 x 316 bilinear quadrilaterals (10^5 nodes; conductivity 1e-4 m/s, storage
// 1e-4 1/m, step 1 ms, exact element matrices of the square), head 1 fixed on the sides x = 0 and
// y = 0 by MXRandbed, in storage model 2 with its rows laid from the grid's node connections, as a
// mesh hands them over. Beside it Eigen on the same matrix (read back from the model-2 matrix, the
// zeros of the fixed rows and columns included) and right-hand side.
//
//   BM_SquareProduct  100 products y = A x: M2MatVek against a row-major Eigen SparseMatrix;
//                     counters in ms per product
//   BM_SquareCG       one solve from x = 0 to |r| <= 1e-8 |b| (norm type 1): SpCG with the
//                     diagonal preconditioner (code 1: S A S, Jacobi) against Eigen's
//                     ConjugateGradient with its DiagonalPreconditioner; counters in ms per
//                     iteration (the whole solve divided by its iterations) and the iterations
//
// The contenders alternate (bench/alternate.h): min and median of each, and of trx / Eigen.
//
//   make bench BENCH_FILTER=Square

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/alternate.h"
#include "bench/csr_pattern.h"
#include "bench/eigen_of_current.h"
#include "math/dirichlet_residual.h"
#include "math/linear_solvers.h"
#include "math/matrix_interface.h"
#include "math/preconditioners.h"

#ifdef TRX_HAVE_EIGEN
#include <Eigen/IterativeLinearSolvers>
#endif

namespace
{
constexpr int kSide = 316;  // elements per side
constexpr int kRowNodes = kSide + 1;
constexpr int kNodes = kRowNodes * kRowNodes;
constexpr double kConductivity = 1e-4;
constexpr double kStorage = 1e-4;
constexpr double kStep = 1e-3;
constexpr double kTolerance = 1e-8;
constexpr int kMaxIterations = 10000;
constexpr int kProducts = 100;
constexpr int kRounds = 7;

// Hands every entry of the element matrices K + M / dt to add(i, j, v): on the square of side h
// K = k/6 [4 -1 -2 -1; ...] and M = s h^2/36 [4 2 1 2; ...], nodes counter-clockwise.
template <class Add>
void AssembleSquare(Add add)
{
    constexpr double kLaplace[4][4] = {
        {4, -1, -2, -1}, {-1, 4, -1, -2}, {-2, -1, 4, -1}, {-1, -2, -1, 4}};
    constexpr double kMass[4][4] = {{4, 2, 1, 2}, {2, 4, 2, 1}, {1, 2, 4, 2}, {2, 1, 2, 4}};
    const double h = 1.0 / kSide;
    double e[4][4];
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            e[a][b] = kConductivity / 6.0 * kLaplace[a][b] +
                      kStorage * h * h / 36.0 * kMass[a][b] / kStep;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
        {
            const int first = j * kRowNodes + i;
            const int nodes[4] = {first, first + 1, first + kRowNodes + 1, first + kRowNodes};
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    add(nodes[a], nodes[b], e[a][b]);
        }
}

bool Fixed(int node)
{
    return node % kRowNodes == 0 || node / kRowNodes == 0;
}

const trx::bench::CsrPattern& SquarePattern()
{
    static const trx::bench::CsrPattern pattern =
        trx::bench::PatternOf(kNodes, [](auto add) { AssembleSquare(add); });
    return pattern;
}

// The step's system in a new model-2 matrix (left current) and its right-hand side b.
MXMatrix* AssembleSystem(std::vector<double>& b)
{
    trx::bench::InstallRowSizes(SquarePattern());
    MXMatrix* m = MXNewMatrix(kNodes, 2, 0);
    AssembleSquare([](int i, int j, double v) { MXInc(i, j, v); });
    b.assign(kNodes, 0.0);
    for (int i = 0; i < kNodes; ++i)
    {
        if (Fixed(i))
            MXRandbed(i, 1.0, b.data());
    }
    return m;
}

void DestroySystem(MXMatrix* m)
{
    MXSetMatrixPointer(m);
    MXDestroyMatrix();
    MXSetRowSizeSource(nullptr);
}

// One SpCG solve of a fresh system (the scaling changes the matrix); seconds of the solve.
double SolveTrx(int& iterations)
{
    std::vector<double> b;
    MXMatrix* m = AssembleSystem(b);
    std::vector<double> x(kNodes, 0.0);
    linear_solver_max_iterations = kMaxIterations;
    linear_solver_tolerance = kTolerance;
    linear_solver_norm = 1;
    linear_solver_precond = 1;
    const double seconds =
        trx::bench::Seconds([&] { iterations = SpCG(b.data(), x.data(), kNodes); });
    DestroySystem(m);
    return seconds;
}

#ifdef TRX_HAVE_EIGEN
using EigenMatrix = trx::bench::EigenRowMatrix;
using trx::bench::EigenSystem;

const EigenSystem& SharedEigenSystem()
{
    static const EigenSystem system = []
    {
        std::vector<double> b;
        MXMatrix* m = AssembleSystem(b);
        EigenSystem s = trx::bench::EigenSystemOfCurrent(b);
        DestroySystem(m);
        return s;
    }();
    return system;
}

void BM_SquareProduct(benchmark::State& state)
{
    const EigenSystem& system = SharedEigenSystem();
    std::vector<double> b;
    MXMatrix* m = AssembleSystem(b);
    std::vector<double> x(kNodes), y(kNodes);
    for (int i = 0; i < kNodes; ++i)
        x[i] = std::sin(0.1 * i);
    const Eigen::Map<const Eigen::VectorXd> ex(x.data(), kNodes);
    Eigen::VectorXd ey(kNodes);
    MXMatVek(x.data(), y.data());  // the rows are sorted once after the assembly
    ey.noalias() = system.a * ex;
    for (int i = 0; i < kNodes; ++i)
    {
        if (std::fabs(y[i] - ey[i]) > 1e-12 * (1.0 + std::fabs(ey[i])))
        {
            state.SkipWithError("the trx and Eigen products differ");
            DestroySystem(m);
            return;
        }
    }
    const auto per_product = [](auto product)
    {
        return trx::bench::Seconds(
                   [&]
                   {
                       for (int k = 0; k < kProducts; ++k)
                       {
                           product();
                           benchmark::ClobberMemory();
                       }
                   }) /
               kProducts;
    };
    trx::bench::Alternate(
        state, kRounds,
        {{"trx", [&] { return per_product([&] { MXMatVek(x.data(), y.data()); }); }},
         {"eigen", [&] { return per_product([&] { ey.noalias() = system.a * ex; }); }}});
    DestroySystem(m);
}
BENCHMARK(BM_SquareProduct)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_SquareCG(benchmark::State& state)
{
    const EigenSystem& system = SharedEigenSystem();
    int trx_iterations = 0;
    int eigen_iterations = 0;
    Eigen::ConjugateGradient<EigenMatrix, Eigen::Lower | Eigen::Upper,
                             Eigen::DiagonalPreconditioner<double>>
        solver;
    solver.setTolerance(kTolerance);
    solver.setMaxIterations(kMaxIterations);
    Eigen::VectorXd x(kNodes);
    trx::bench::Alternate(state, kRounds,
                          {{"trx",
                            [&]
                            {
                                const double s = SolveTrx(trx_iterations);
                                return s / std::max(trx_iterations, 1);
                            }},
                           {"eigen", [&]
                            {
                                const double s = trx::bench::Seconds(
                                    [&]
                                    {
                                        solver.compute(system.a);
                                        x = solver.solve(system.b);
                                    });
                                eigen_iterations = static_cast<int>(solver.iterations());
                                return s / std::max(eigen_iterations, 1);
                            }}});
    state.counters["trx_iterations"] = trx_iterations;
    state.counters["eigen_iterations"] = eigen_iterations;
}
BENCHMARK(BM_SquareCG)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
#endif
}  // namespace
