// A transient model run beside a plain program: GROUNDWATER_FLOW on the unit square of n x n
// quadrilaterals (n = 316: 10^5 nodes, n = 1000: 10^6 nodes), head 0 at the start and 1 on the
// sides x = 0 and y = 0 from t = 0 on, conductivity 1e-4 m/s and storage 1e-4 1/m, 20 steps of
// 1 ms, each solved by CG with the diagonal preconditioner to |r| <= 1e-8 |b|.
//
//   trx    the model's files, written by the benchmark, run by CSimulation as `trx square` runs
//          them; "step" is the time loop divided by its steps (assembly, solve, velocities and
//          the bookkeeping of each step)
//   eigen  a plain program on the same mesh: the pattern of the matrix fixed once, then in every
//          step the bilinear element matrices (2 x 2 Gauss points) added at their places, the
//          fixed heads eliminated symmetrically, Eigen's ConjugateGradient with its
//          DiagonalPreconditioner started from the last heads. A fixed row keeps its own
//          diagonal d with b = d x head, as trx's rows do: with a unit diagonal and b = head the
//          bound 1e-8 |b| would be set by the fixed heads and the other rows solved far less
//          accurately (about half the iterations)
//
// Beside them the coupled model: a STEADY GROUNDWATER_FLOW from head 1 at x = 0 to 0 at x = 1
// through the square of 316 x 316 quadrilaterals carries the component "Tracer", held at 1 at
// x = 0, with dispersion lengths 0.01 and 0.001 m, 50 steps of 10 s; "transport_us_per_element" is
// the transport's solve of a step (assembly and linear solve) per element,
// "transport_assembly_us_per_element" the transport's assembly alone (one more assembly of the
// system after each solve, timed by itself and left out of the other figures), "step" the time
// loop per step.
//
// Each contender runs in a child process of its own, in alternating rounds (the round's order
// turns), so that its peak resident memory (peak_rss_mb) is its own; the counters are the min and
// the median over the rounds of the seconds per step and of the memory.
//
//   make bench BENCH_FILTER=Transient

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/alternate.h"
#include "bench/child_process.h"
#include "driver/simulation.h"
#include "driver/simulation_services.h"
#include "math/eqs_record.h"
#include "process/process.h"
#include "tests/support/mesh_texts.h"

#ifdef TRX_HAVE_EIGEN
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#endif

namespace
{
using trx::bench::Seconds;

constexpr int kSteps = 20;
constexpr double kStep = 1e-3;
constexpr double kConductivity = 1e-4;
constexpr double kStorage = 1e-4;
constexpr double kTolerance = 1e-8;
constexpr int kMaxIterations = 10000;
constexpr int kRounds = 3;

struct RunFigures
{
    double per_step = 0.0;   // seconds
    double transport = 0.0;  // the transport's solve per step, seconds
    double assembly = 0.0;   // the transport's assembly alone per step, seconds
    double total = 0.0;
    double peak_rss_mb = 0.0;
    bool ok = false;
};

// The unit square of n x n quadrilaterals.
std::string SquareMesh(int n)
{
    return trx::test::QuadStripMesh(n, n, 1.0, 1.0);
}

void WriteModel(const std::filesystem::path& dir, int n)
{
    const std::string step = std::to_string(kStep);
    const std::pair<const char*, std::string> files[] = {
        {".pcs", "#PROCESS\n $PCS_TYPE\n  GROUNDWATER_FLOW\n#STOP\n"},
        {".msh", SquareMesh(n)},
        {".gli",
         "#POINTS\n0 1.0 0.0 0.0\n1 0.0 0.0 0.0\n2 0.0 1.0 0.0\n#POLYLINE\n $NAME\n  SIDES\n"
         " $EPSILON\n  1e-9\n $POINTS\n  0\n  1\n  2\n#STOP\n"},
        {".bc",
         "#BOUNDARY_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
         " $GEO_TYPE\n  POLYLINE SIDES\n $DIS_TYPE\n  CONSTANT 1.0\n#STOP\n"},
        {".ic",
         "#INITIAL_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
         " $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  CONSTANT 0.0\n#STOP\n"},
        {".mmp",
         "#MEDIUM_PROPERTIES\n $GEOMETRY_DIMENSION\n  2\n $GEOMETRY_AREA\n  1.0\n $POROSITY\n"
         "  1 0.2\n $STORAGE\n  1 " +
             std::to_string(kStorage) + "\n $PERMEABILITY_TENSOR\n  ISOTROPIC " +
             std::to_string(kConductivity) + "\n#STOP\n"},
        {".mfp",
         "#FLUID_PROPERTIES\n $FLUID_TYPE\n  LIQUID\n $DENSITY\n  1 1000.0\n $VISCOSITY\n"
         "  1 1.0e-3\n#STOP\n"},
        {".num",
         "#NUMERICS\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $LINEAR_SOLVER\n  5 1 1.0e-8 10000 1.0 1 2\n"
         " $ELE_GAUSS_POINTS\n  2\n $NON_LINEAR_ITERATIONS\n  PICARD LMAX 1 0.0 10.0\n#STOP\n"},
        {".tim", "#TIME_STEPPING\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $TIME_STEPS\n  " +
                     std::to_string(kSteps) + " " + step + "\n $TIME_START\n  0.0\n $TIME_END\n  " +
                     std::to_string(kSteps * kStep) + "\n#STOP\n"},
    };
    for (const auto& [extension, text] : files)
        std::ofstream(dir / (std::string("square") + extension)) << text;
}

// The coupled model's files, in `dir` as "coupled.*".
constexpr int kCoupledSide = 316;
constexpr int kCoupledSteps = 50;
constexpr double kCoupledStep = 10.0;

void WriteCoupledModel(const std::filesystem::path& dir)
{
    const std::string end = std::to_string(kCoupledSteps * kCoupledStep);
    const std::string steps = "\n $TIME_STEPS\n  " + std::to_string(kCoupledSteps) + " " +
                              std::to_string(kCoupledStep) +
                              "\n $TIME_START\n  0.0\n $TIME_END\n  " + end + "\n";
    const auto condition = [](const char* kind, const char* type, const char* variable,
                              const char* where, double value)
    {
        return std::string(kind) + "\n $PCS_TYPE\n  " + type + "\n $PRIMARY_VARIABLE\n  " +
               variable + "\n $GEO_TYPE\n  POLYLINE " + where + "\n $DIS_TYPE\n  CONSTANT " +
               std::to_string(value) + "\n";
    };
    const std::pair<const char*, std::string> files[] = {
        {".pcs",
         "#PROCESS\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $TIM_TYPE\n  STEADY\n"
         "#PROCESS\n $PCS_TYPE\n  MASS_TRANSPORT\n#STOP\n"},
        {".mcp",
         "#COMPONENT_PROPERTIES\n $NAME\n  Tracer\n $MOBILE\n  1\n $DIFFUSION\n  1 0.0\n#STOP\n"},
        {".msh", SquareMesh(kCoupledSide)},
        {".gli",
         "#POINTS\n0 0.0 0.0 0.0\n1 0.0 1.0 0.0\n2 1.0 0.0 0.0\n3 1.0 1.0 0.0\n"
         "#POLYLINE\n $NAME\n  WEST\n $EPSILON\n  1e-9\n $POINTS\n  0\n  1\n"
         "#POLYLINE\n $NAME\n  EAST\n $EPSILON\n  1e-9\n $POINTS\n  2\n  3\n#STOP\n"},
        {".bc", condition("#BOUNDARY_CONDITION", "GROUNDWATER_FLOW", "HEAD", "WEST", 1.0) +
                    condition("#BOUNDARY_CONDITION", "GROUNDWATER_FLOW", "HEAD", "EAST", 0.0) +
                    condition("#BOUNDARY_CONDITION", "MASS_TRANSPORT", "Tracer", "WEST", 1.0) +
                    "#STOP\n"},
        {".ic",
         "#INITIAL_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
         " $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  CONSTANT 0.0\n"
         "#INITIAL_CONDITION\n $PCS_TYPE\n  MASS_TRANSPORT\n $PRIMARY_VARIABLE\n  Tracer\n"
         " $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  CONSTANT 0.0\n#STOP\n"},
        {".mmp",
         "#MEDIUM_PROPERTIES\n $GEOMETRY_DIMENSION\n  2\n $GEOMETRY_AREA\n  1.0\n $POROSITY\n"
         "  1 0.25\n $STORAGE\n  1 0.0\n $TORTUOSITY\n  1 1.0\n $PERMEABILITY_TENSOR\n"
         "  ISOTROPIC 1.0e-4\n $MASS_DISPERSION\n  1 0.01 0.001\n#STOP\n"},
        {".mfp",
         "#FLUID_PROPERTIES\n $FLUID_TYPE\n  LIQUID\n $DENSITY\n  1 1000.0\n $VISCOSITY\n"
         "  1 1.0e-3\n#STOP\n"},
        {".num",
         "#NUMERICS\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $LINEAR_SOLVER\n  5 1 1.0e-8 10000 1.0 1 2\n"
         " $ELE_GAUSS_POINTS\n  2\n $NON_LINEAR_ITERATIONS\n  PICARD LMAX 1 0.0 10.0\n"
         "#NUMERICS\n $PCS_TYPE\n  MASS_TRANSPORT\n $LINEAR_SOLVER\n  2 1 1.0e-8 10000 1.0 1 2\n"
         " $ELE_GAUSS_POINTS\n  2\n $NON_LINEAR_ITERATIONS\n  PICARD LMAX 1 0.0 10.0\n#STOP\n"},
        {".tim", "#TIME_STEPPING\n $PCS_TYPE\n  GROUNDWATER_FLOW" + steps +
                     "#TIME_STEPPING\n $PCS_TYPE\n  MASS_TRANSPORT" + steps + "#STOP\n"},
    };
    for (const auto& [extension, text] : files)
        std::ofstream(dir / (std::string("coupled") + extension)) << text;
}

// The services of a real run, timing the transport's solves and, after each, one more assembly
// of the transport's system by itself (the system is reset before and after it, as the next
// solve resets it).
class TransportTimer : public SimulationServices
{
public:
    TransportTimer(double& seconds, double& assembly_seconds)
        : seconds_(seconds), assembly_seconds_(assembly_seconds)
    {
    }
    double SolveNonLinear(CQVProcess& p, int loop_number, bool banner) override
    {
        double result = 0.0;
        const double s =
            Seconds([&] { result = SimulationServices::SolveNonLinear(p, loop_number, banner); });
        if (p.getType() != ProcessType::MASS_TRANSPORT)
            return result;
        seconds_ += s;
        EQSRecord::Reset(p.eqs);
        assembly_seconds_ += Seconds([&] { p.GlobalAssembly(); });
        EQSRecord::Reset(p.eqs);
        return result;
    }

private:
    double& seconds_;
    double& assembly_seconds_;
};

// A run of the model `name` in `dir`: the loop per step, the transport's solve and its assembly
// per step.
RunFigures RunTrx(const std::filesystem::path& dir, const char* name, int steps)
{
    RunFigures f;
    double transport_seconds = 0.0;
    double assembly_seconds = 0.0;
    std::unique_ptr<CSimulation> simulation;
    f.total = Seconds(
        [&]
        {
            simulation = std::make_unique<CSimulation>(
                (dir / name).string(),
                std::make_unique<TransportTimer>(transport_seconds, assembly_seconds));
            f.per_step = Seconds([&] { simulation->RunTimeLoop(); });
        });
    // The extra assemblies are no part of the run.
    f.total -= assembly_seconds;
    f.per_step = (f.per_step - assembly_seconds) / steps;
    f.ok = simulation->SetUpComplete() && simulation->last_step_accepted;
    f.transport = transport_seconds / steps;
    f.assembly = assembly_seconds / steps;
    return f;
}

#ifdef TRX_HAVE_EIGEN
// Stiffness (conductivity) and mass (storage) of the bilinear square of side h at 2 x 2 Gauss
// points, nodes counter-clockwise from the lower left corner.
void SquareMatrices(double h, double k[4][4], double m[4][4])
{
    const double xi[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const double g = 1.0 / std::sqrt(3.0);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            k[a][b] = m[a][b] = 0.0;
    for (int p = 0; p < 4; ++p)
    {
        const double u = xi[p][0] * g;
        const double v = xi[p][1] * g;
        double shape[4], dx[4], dy[4];
        for (int a = 0; a < 4; ++a)
        {
            shape[a] = 0.25 * (1 + xi[a][0] * u) * (1 + xi[a][1] * v);
            dx[a] = 0.25 * xi[a][0] * (1 + xi[a][1] * v) * 2.0 / h;
            dy[a] = 0.25 * xi[a][1] * (1 + xi[a][0] * u) * 2.0 / h;
        }
        const double w = 0.25 * h * h;  // weight 1 x det J
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
            {
                k[a][b] += w * kConductivity * (dx[a] * dx[b] + dy[a] * dy[b]);
                m[a][b] += w * kStorage * shape[a] * shape[b];
            }
    }
}

RunFigures RunEigen(int n)
{
    using EigenMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;
    RunFigures f;
    f.total = Seconds(
        [&]
        {
            const int side = n + 1;
            const int nodes = side * side;
            const double h = 1.0 / n;
            std::vector<std::array<int, 4>> elements(static_cast<std::size_t>(n) * n);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                {
                    const int a = j * side + i;
                    elements[static_cast<std::size_t>(j) * n + i] = {a, a + 1, a + side + 1,
                                                                     a + side};
                }
            std::vector<signed char> fixed(nodes, 0);
            for (int v = 0; v < nodes; ++v)
                fixed[v] = v % side == 0 || v / side == 0;
            // The pattern, once: every pair of an element's nodes, a fixed row only its diagonal.
            std::vector<Eigen::Triplet<double, int>> triplets;
            triplets.reserve(elements.size() * 16);
            for (const auto& e : elements)
                for (int a = 0; a < 4; ++a)
                    for (int b = 0; b < 4; ++b)
                        if (!fixed[e[a]] && !fixed[e[b]])
                            triplets.emplace_back(e[a], e[b], 1.0);
            for (int v = 0; v < nodes; ++v)
                if (fixed[v])
                    triplets.emplace_back(v, v, 1.0);
            EigenMatrix a(nodes, nodes);
            a.setFromTriplets(triplets.begin(), triplets.end());
            std::vector<Eigen::Triplet<double, int>>().swap(triplets);
            // The place of each element entry among the matrix's values (-1: not stored).
            std::vector<int> place(elements.size() * 16, -1);
            for (std::size_t e = 0; e < elements.size(); ++e)
                for (int r = 0; r < 4; ++r)
                {
                    const int row = elements[e][r];
                    if (fixed[row])
                        continue;
                    const int* begin = a.innerIndexPtr() + a.outerIndexPtr()[row];
                    const int* end = a.innerIndexPtr() + a.outerIndexPtr()[row + 1];
                    for (int c = 0; c < 4; ++c)
                    {
                        const int column = elements[e][c];
                        const int* at = std::lower_bound(begin, end, column);
                        if (at != end && *at == column)
                            place[e * 16 + r * 4 + c] = static_cast<int>(at - a.innerIndexPtr());
                    }
                }
            Eigen::VectorXd head = Eigen::VectorXd::Zero(nodes);
            for (int v = 0; v < nodes; ++v)
                if (fixed[v])
                    head[v] = 1.0;
            Eigen::VectorXd b(nodes);
            std::vector<double> diagonal(nodes, 0.0);  // the fixed rows' own diagonal
            Eigen::ConjugateGradient<EigenMatrix, Eigen::Lower | Eigen::Upper,
                                     Eigen::DiagonalPreconditioner<double>>
                solver;
            solver.setTolerance(kTolerance);
            solver.setMaxIterations(kMaxIterations);
            bool ok = true;
            f.per_step = Seconds(
                             [&]
                             {
                                 for (int step = 0; step < kSteps; ++step)
                                 {
                                     std::fill(a.valuePtr(), a.valuePtr() + a.nonZeros(), 0.0);
                                     b.setZero();
                                     std::fill(diagonal.begin(), diagonal.end(), 0.0);
                                     for (std::size_t e = 0; e < elements.size(); ++e)
                                     {
                                         const auto& nodes_of = elements[e];
                                         double k[4][4], m[4][4];
                                         SquareMatrices(h, k, m);
                                         for (int r = 0; r < 4; ++r)
                                         {
                                             const int row = nodes_of[r];
                                             if (fixed[row])
                                             {
                                                 diagonal[row] += m[r][r] / kStep + k[r][r];
                                                 continue;
                                             }
                                             for (int c = 0; c < 4; ++c)
                                             {
                                                 const double lhs = m[r][c] / kStep + k[r][c];
                                                 const int column = nodes_of[c];
                                                 b[row] += m[r][c] / kStep * head[column];
                                                 if (fixed[column])
                                                     b[row] -= lhs * head[column];
                                                 else
                                                     a.valuePtr()[place[e * 16 + r * 4 + c]] += lhs;
                                             }
                                         }
                                     }
                                     for (int v = 0; v < nodes; ++v)
                                         if (fixed[v])
                                         {
                                             a.coeffRef(v, v) = diagonal[v];
                                             b[v] = diagonal[v] * head[v];
                                         }
                                     solver.compute(a);
                                     head = solver.solveWithGuess(b, head);
                                     ok = ok && solver.info() == Eigen::Success;
                                 }
                             }) /
                         kSteps;
            f.ok = ok;
        });
    return f;
}
#endif

template <class Run>
RunFigures InChild(Run run)
{
    return trx::bench::FiguresInChild<RunFigures>(run);
}

void Report(benchmark::State& state, const std::string& name, const std::vector<RunFigures>& runs,
            double nodes)
{
    std::vector<double> step, memory;
    for (const RunFigures& f : runs)
    {
        step.push_back(f.per_step);
        memory.push_back(f.peak_rss_mb);
    }
    const trx::bench::MinMedian s = trx::bench::OfRounds(step);
    const trx::bench::MinMedian m = trx::bench::OfRounds(memory);
    state.counters[name + "_step_us_per_node_min"] = 1e6 * s.min / nodes;
    state.counters[name + "_step_s_min"] = s.min;
    state.counters[name + "_step_s_median"] = s.median;
    state.counters[name + "_peak_rss_mb_min"] = m.min;
    state.counters[name + "_peak_rss_mb_median"] = m.median;
}

void BM_TransientGroundwaterSquare(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trx-bench-square-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    WriteModel(dir, n);
    std::vector<RunFigures> trx_runs, eigen_runs;
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            const bool trx_first = round % 2 == 0;
            for (int turn = 0; turn < 2; ++turn)
            {
                if ((turn == 0) == trx_first)
                    trx_runs.push_back(InChild([&] { return RunTrx(dir, "square", kSteps); }));
#ifdef TRX_HAVE_EIGEN
                else
                    eigen_runs.push_back(InChild([&] { return RunEigen(n); }));
#endif
            }
        }
        state.SetIterationTime(trx_runs.front().total);
    }
    std::filesystem::remove_all(dir);
    for (const RunFigures& f : trx_runs)
        if (!f.ok)
            state.SkipWithError("a trx run did not end with an accepted step");
    const double nodes = static_cast<double>(n + 1) * (n + 1);
    Report(state, "trx", trx_runs, nodes);
#ifdef TRX_HAVE_EIGEN
    Report(state, "eigen", eigen_runs, nodes);
    std::vector<double> ratios;
    for (std::size_t r = 0; r < trx_runs.size() && r < eigen_runs.size(); ++r)
        if (eigen_runs[r].per_step > 0.0)
            ratios.push_back(trx_runs[r].per_step / eigen_runs[r].per_step);
    const trx::bench::MinMedian ratio = trx::bench::OfRounds(ratios);
    state.counters["step_ratio_min"] = ratio.min;
    state.counters["step_ratio_median"] = ratio.median;
#endif
}
BENCHMARK(BM_TransientGroundwaterSquare)
    ->Arg(316)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void BM_CoupledFlowAndTransportSquare(benchmark::State& state)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trx-bench-coupled-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    WriteCoupledModel(dir);
    std::vector<RunFigures> runs;
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            runs.push_back(InChild([&] { return RunTrx(dir, "coupled", kCoupledSteps); }));
        }
        state.SetIterationTime(runs.front().total);
    }
    std::filesystem::remove_all(dir);
    for (const RunFigures& f : runs)
        if (!f.ok)
            state.SkipWithError("a trx run did not end with an accepted step");
    const double nodes = static_cast<double>(kCoupledSide + 1) * (kCoupledSide + 1);
    Report(state, "trx", runs, nodes);
    std::vector<double> transport, assembly;
    for (const RunFigures& f : runs)
    {
        transport.push_back(f.transport);
        assembly.push_back(f.assembly);
    }
    const trx::bench::MinMedian t = trx::bench::OfRounds(transport);
    const trx::bench::MinMedian a = trx::bench::OfRounds(assembly);
    const double elements = static_cast<double>(kCoupledSide) * kCoupledSide;
    state.counters["transport_us_per_element_min"] = 1e6 * t.min / elements;
    state.counters["transport_us_per_element_median"] = 1e6 * t.median / elements;
    state.counters["transport_assembly_us_per_element_min"] = 1e6 * a.min / elements;
    state.counters["transport_assembly_us_per_element_median"] = 1e6 * a.median / elements;
}
BENCHMARK(BM_CoupledFlowAndTransportSquare)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
}  // namespace
