// A 3-D linear-elastic box beside a plain program: the unit cube cut into 25^3 cubes of six
// tetrahedra each (93750 quadratic tetrahedra, 132651 nodes, 397953 unknowns), interior nodes
// moved by up to a fifth of the spacing, written as a GMSH file that both contenders read. The
// base z = 0 is fixed, the top z = 1 carries the pressure q; E = 1e7 Pa, nu = 0.25. The system is
// solved by conjugate gradients with the diagonal (Jacobi) preconditioner to 1e-8 of the
// right-hand side.
//
//   trx    the model's files set up by CSimulation as `trx box` sets them up ("setup": the model
//          input, the mid-edge nodes, the process with its equation system), then the linear
//          path of the deformation step: "assembly" the equation system of the step
//          (CQVProcessDeformation::GlobalAssembly: every element, the top load, the fixed base),
//          "solve" its solve (SpCG on storage model 2, norm type 1)
//   eigen  a plain program on the same GMSH file ("setup": one-pass reader, mid-edge nodes from
//          the sorted edge list, the fixed and loaded nodes); "assembly" the same quadratic
//          tetrahedron stiffness with the same five-point rule, through Eigen's triplets, the
//          fixed unknowns eliminated, and the consistent top load (A/3 at the mid-edge nodes of
//          each top face); "solve" Eigen's ConjugateGradient with its DiagonalPreconditioner
//
// Each contender runs in a child process of its own, in alternating rounds, so that its peak
// resident memory is its own. The counters are the smallest and the median figures of the rounds,
// the iteration counts and the mean vertical displacement of the top, which both compute from the
// same discrete problem (their difference is within the solvers' tolerance). The two CG stopping
// rules differ: trx's both-sided diagonal scaling tests the scaled residual |S r| <= tol |S b|,
// Eigen the plain residual |r| <= tol |b|; the per-iteration times are reported beside the totals.
//
//   make bench BENCH_FILTER=Deformation

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/alternate.h"
#include "bench/child_process.h"
#include "bench/plain_gmsh.h"
#include "bench/tet_laplacian.h"
#include "driver/simulation.h"
#include "driver/simulation_services.h"
#include "fem/quadrature.h"
#include "math/eqs_record.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_node.h"
#include "process/deformation_process.h"
#include "process/process.h"
#include "tests/support/tet_box.h"

#ifdef TRX_HAVE_EIGEN
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#endif

namespace
{
using trx::bench::Seconds;

constexpr int kCubes = 25;
constexpr double kYoungsModulus = 1e7;
constexpr double kPoisson = 0.25;
constexpr double kPressure = 1e3;
constexpr double kTolerance = 1e-8;
constexpr int kMaxIterations = 20000;
constexpr int kRounds = 3;
constexpr double kPlane = 1e-9;  // distance within which a node lies on the base or the top

// What one child reports.
struct RunFigures
{
    double setup = 0.0;
    double assembly = 0.0;
    double solve = 0.0;
    int iterations = 0;
    double top_displacement = 0.0;  // mean vertical displacement of the top nodes
    double peak_rss_mb = 0.0;
    bool ok = false;
};

// The box as a GMSH version-2 file: nodes (i, j, k) numbered from 1, the tetrahedra of
// trx::test::BoxTetrahedra in material group 0. Nodes off the faces of the cube move by up to a
// fifth of the spacing, so that no two elements are alike and the faces stay plane.
void WriteBoxGmsh(const std::filesystem::path& path)
{
    const int side = kCubes + 1;
    const double h = 1.0 / kCubes;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-0.2 * h, 0.2 * h);
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n%d\n", side * side * side);
    int number = 0;
    for (int k = 0; k < side; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
            {
                const bool inside = i > 0 && i < kCubes && j > 0 && j < kCubes && k > 0 &&
                                    k < kCubes;
                double x[3] = {i * h, j * h, k * h};
                if (inside)
                    for (double& c : x)
                        c += jitter(random);
                std::fprintf(f, "%d %.17g %.17g %.17g\n", ++number, x[0], x[1], x[2]);
            }
    const auto tets = trx::test::BoxTetrahedra(kCubes);
    std::fprintf(f, "$EndNodes\n$Elements\n%zu\n", tets.size());
    for (std::size_t e = 0; e < tets.size(); ++e)
        std::fprintf(f, "%zu 4 2 0 0 %d %d %d %d\n", e + 1, tets[e][0] + 1, tets[e][1] + 1,
                     tets[e][2] + 1, tets[e][3] + 1);
    std::fprintf(f, "$EndElements\n");
    std::fclose(f);
}

// A number with every digit a double needs.
std::string Number(double value)
{
    std::ostringstream text;
    text.precision(17);
    text << value;
    return text.str();
}

// The model files of the box, beside the GMSH file.
std::vector<std::pair<std::string, std::string>> ModelFiles()
{
    const auto bc = [](const char* variable)
    {
        return std::string("#BOUNDARY_CONDITION\n $PCS_TYPE\n  DEFORMATION\n $PRIMARY_VARIABLE\n  ") +
               variable + "\n $GEO_TYPE\n  SURFACE BASE\n $DIS_TYPE\n  CONSTANT 0.0\n";
    };
    
    return {
        {".pcs", "#PROCESS\n $PCS_TYPE\n  DEFORMATION\n#STOP\n"},
        {".gli",
         "#POINTS\n0 0 0 0\n1 1 0 0\n2 1 1 0\n3 0 1 0\n4 0 0 1\n5 1 0 1\n6 1 1 1\n7 0 1 1\n"
         "#POLYLINE\n $NAME\n  BASE_RING\n $POINTS\n  0\n  1\n  2\n  3\n  0\n"
         "#POLYLINE\n $NAME\n  TOP_RING\n $POINTS\n  4\n  5\n  6\n  7\n  4\n"
         "#SURFACE\n $NAME\n  BASE\n $TYPE\n  0\n $POLYLINES\n  BASE_RING\n"
         "#SURFACE\n $NAME\n  TOP\n $TYPE\n  0\n $POLYLINES\n  TOP_RING\n#STOP\n"},
        {".bc", bc("DISPLACEMENT_X1") + bc("DISPLACEMENT_Y1") + bc("DISPLACEMENT_Z1") + "#STOP\n"},
        {".st",
         "#SOURCE_TERM\n $PCS_TYPE\n  DEFORMATION\n $PRIMARY_VARIABLE\n  DISPLACEMENT_Z1\n"
         " $GEO_TYPE\n  SURFACE TOP\n $DIS_TYPE\n  CONSTANT_NEUMANN " +
             Number(-kPressure) + "\n#STOP\n"},
        {".msp", "#SOLID_PROPERTIES\n $ELASTICITY\n  POISSION " + Number(kPoisson) +
                     "\n  YOUNGS_MODULUS\n  1 " + Number(kYoungsModulus) + "\n#STOP\n"},
        {".mmp", "#MEDIUM_PROPERTIES\n $GEOMETRY_DIMENSION\n  3\n $POROSITY\n  1 0.2\n#STOP\n"},
        // CG (5), relative residual (1), diagonal preconditioner (1), storage model 2.
        {".num", "#NUMERICS\n $PCS_TYPE\n  DEFORMATION\n $LINEAR_SOLVER\n  5 1 " +
                     Number(kTolerance) + " " + std::to_string(kMaxIterations) +
                     " 1.0 1 2\n#STOP\n"},
        {".tim",
         "#TIME_STEPPING\n $PCS_TYPE\n  DEFORMATION\n $TIME_STEPS\n  1 1.0\n $TIME_START\n  0.0\n"
         " $TIME_END\n  1.0\n#STOP\n"},
    };
}

RunFigures RunTrx(const std::filesystem::path& dir)
{
    RunFigures f;
    std::unique_ptr<CSimulation> simulation;
    f.setup = Seconds([&] { simulation = std::make_unique<CSimulation>((dir / "box").string()); });
    if (!simulation->SetUpComplete() || process_registry.empty())
        return f;
    auto* p = dynamic_cast<process::CQVProcessDeformation*>(process_registry.front());
    if (p == nullptr)
        return f;
    // The linear path of CQVProcessDeformation::SolveTimeStep.
    p->mesh->quadratic = true;
    EQSRecord::Reset(p->eqs);
    f.assembly = Seconds([&] { p->GlobalAssembly(); });
    p->InitialGuessFromLastStep();
    int result = 0;
    f.solve = Seconds([&] { result = p->ExecuteLinearSolver(); });
    f.iterations = p->eqs->iterations;
    const std::vector<double>& x = p->eqs->x;
    double sum = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < p->mesh->nodes.size(); ++i)
        if (p->mesh->nodes[i]->z > 1.0 - kPlane)
        {
            sum += x[static_cast<std::size_t>(p->dof_shift[2]) + p->mesh->nodes[i]->eqs_index];
            ++count;
        }
    f.top_displacement = count > 0 ? sum / count : 0.0;
    f.ok = result >= 0;
    return f;
}

#ifdef TRX_HAVE_EIGEN
// The plain program's quadratic tetrahedron: corners 0 to 3, then the mid-edge nodes of the
// edges (0 1), (0 2), (0 3), (1 2), (1 3), (2 3).
constexpr int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// The 30 x 30 stiffness of one quadratic tetrahedron (unknown 3 a + c for node a, component c):
// the five-point rule, B^T D B with the isotropic D of (lambda, mu).
void QuadraticTetStiffness(const std::array<const double*, 4>& p, double lambda, double mu,
                           double (&k)[30][30])
{
    // Gradients of the volume coordinates L0 .. L3.
    double gl[4][3];
    const double det = trx::bench::VolumeCoordinateGradients(p, gl);
    for (auto& row : k)
        std::fill(std::begin(row), std::end(row), 0.0);
    const double volume6 = std::fabs(det);
    for (int g = 0; g < 5; ++g)
    {
        double point[4];
        FiniteElement::SamplePointTet5(g, point);
        const double L[4] = {1.0 - point[0] - point[1] - point[2], point[0], point[1], point[2]};
        const double w = point[3] * volume6;
        // Gradients of the ten shape functions.
        double gn[10][3];
        for (int a = 0; a < 4; ++a)
            for (int c = 0; c < 3; ++c)
                gn[a][c] = (4.0 * L[a] - 1.0) * gl[a][c];
        for (int e = 0; e < 6; ++e)
        {
            const int a = kEdges[e][0];
            const int b = kEdges[e][1];
            for (int c = 0; c < 3; ++c)
                gn[4 + e][c] = 4.0 * (L[a] * gl[b][c] + L[b] * gl[a][c]);
        }
        // K_ab(c, d) = w (lambda g_a,c g_b,d + mu g_a,d g_b,c + mu delta_cd g_a . g_b).
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b)
            {
                const double dot =
                    gn[a][0] * gn[b][0] + gn[a][1] * gn[b][1] + gn[a][2] * gn[b][2];
                for (int c = 0; c < 3; ++c)
                    for (int d = 0; d < 3; ++d)
                        k[3 * a + c][3 * b + d] +=
                            w * (lambda * gn[a][c] * gn[b][d] + mu * gn[a][d] * gn[b][c] +
                                 (c == d ? mu * dot : 0.0));
            }
    }
}

RunFigures RunEigen(const std::filesystem::path& mesh_file)
{
    using EigenMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;
    RunFigures f;
    trx::bench::PlainMesh mesh;
    // Nodes: the corners, then one per edge; the ten nodes of every element.
    std::vector<std::array<int, 10>> elements;
    std::vector<double> xyz;
    std::vector<signed char> fixed;
    std::vector<std::array<int, 6>> top_faces;  // corners, then the mid-edge nodes (01, 12, 20)
    int nodes = 0;
    f.setup = Seconds(
        [&]
        {
            mesh = trx::bench::ReadPlain(mesh_file.string());
            const int corners = static_cast<int>(mesh.numbers.size());
            const int largest = *std::max_element(mesh.numbers.begin(), mesh.numbers.end());
            std::vector<int> position(static_cast<std::size_t>(largest) + 1, -1);
            for (int k = 0; k < corners; ++k)
                position[mesh.numbers[k]] = k;
            // Every edge once, from the sorted list of (smaller, larger, element, local edge).
            std::vector<std::array<int, 4>> edges;
            edges.reserve(mesh.tets.size() * 6);
            elements.resize(mesh.tets.size());
            for (std::size_t e = 0; e < mesh.tets.size(); ++e)
            {
                for (int a = 0; a < 4; ++a)
                    elements[e][a] = position[mesh.tets[e][a]];
                for (int l = 0; l < 6; ++l)
                {
                    const int a = elements[e][kEdges[l][0]];
                    const int b = elements[e][kEdges[l][1]];
                    edges.push_back({std::min(a, b), std::max(a, b), static_cast<int>(e), l});
                }
            }
            std::sort(edges.begin(), edges.end());
            xyz = mesh.xyz;
            nodes = corners;
            for (std::size_t i = 0; i < edges.size(); ++i)
            {
                if (i == 0 || edges[i][0] != edges[i - 1][0] || edges[i][1] != edges[i - 1][1])
                {
                    for (int c = 0; c < 3; ++c)
                        xyz.push_back(0.5 * (xyz[3 * static_cast<std::size_t>(edges[i][0]) + c] +
                                             xyz[3 * static_cast<std::size_t>(edges[i][1]) + c]));
                    ++nodes;
                }
                elements[static_cast<std::size_t>(edges[i][2])][4 + edges[i][3]] = nodes - 1;
            }
            fixed.assign(3 * static_cast<std::size_t>(nodes), 0);
            for (int v = 0; v < nodes; ++v)
                if (xyz[3 * static_cast<std::size_t>(v) + 2] < kPlane)
                    fixed[3 * v] = fixed[3 * v + 1] = fixed[3 * v + 2] = 1;
            // The faces of three corners on the top: (1 2 3) of the corner order is the face
            // opposite corner 0, and so on.
            constexpr int kFaces[4][6] = {{1, 2, 3, 7, 9, 8},
                                          {0, 2, 3, 5, 9, 6},
                                          {0, 1, 3, 4, 8, 6},
                                          {0, 1, 2, 4, 7, 5}};
            for (const auto& element : elements)
                for (const auto& face : kFaces)
                {
                    bool on_top = true;
                    for (int a = 0; a < 3 && on_top; ++a)
                        on_top = xyz[3 * static_cast<std::size_t>(element[face[a]]) + 2] >
                                 1.0 - kPlane;
                    if (on_top)
                        top_faces.push_back({element[face[0]], element[face[1]], element[face[2]],
                                             element[face[3]], element[face[4]], element[face[5]]});
                }
        });

    const int n = 3 * nodes;
    Eigen::VectorXd x(n);
    EigenMatrix a(n, n);
    Eigen::VectorXd b = Eigen::VectorXd::Zero(n);
    const double mu = kYoungsModulus / (2.0 * (1.0 + kPoisson));
    const double lambda =
        kYoungsModulus * kPoisson / ((1.0 + kPoisson) * (1.0 - 2.0 * kPoisson));
    f.assembly = Seconds(
        [&]
        {
            std::vector<Eigen::Triplet<double, int>> triplets;
            triplets.reserve(elements.size() * 900);
            double k[30][30];
            for (const auto& element : elements)
            {
                const std::array<const double*, 4> points = {
                    &xyz[3 * static_cast<std::size_t>(element[0])],
                    &xyz[3 * static_cast<std::size_t>(element[1])],
                    &xyz[3 * static_cast<std::size_t>(element[2])],
                    &xyz[3 * static_cast<std::size_t>(element[3])]};
                QuadraticTetStiffness(points, lambda, mu, k);
                int rows[30];
                for (int v = 0; v < 10; ++v)
                    for (int c = 0; c < 3; ++c)
                        rows[3 * v + c] = 3 * element[v] + c;
                // The fixed values are 0: their rows and columns are left out.
                for (int r = 0; r < 30; ++r)
                {
                    if (fixed[rows[r]])
                        continue;
                    for (int c = 0; c < 30; ++c)
                        if (!fixed[rows[c]])
                            triplets.emplace_back(rows[r], rows[c], k[r][c]);
                }
            }
            for (int r = 0; r < n; ++r)
                if (fixed[r])
                    triplets.emplace_back(r, r, 1.0);
            // The pressure on a quadratic triangle goes to its mid-edge nodes, A/3 each.
            for (const auto& face : top_faces)
            {
                const double* p0 = &xyz[3 * static_cast<std::size_t>(face[0])];
                const double* p1 = &xyz[3 * static_cast<std::size_t>(face[1])];
                const double* p2 = &xyz[3 * static_cast<std::size_t>(face[2])];
                const double area =
                    0.5 * std::fabs((p1[0] - p0[0]) * (p2[1] - p0[1]) -
                                    (p1[1] - p0[1]) * (p2[0] - p0[0]));
                for (int m = 3; m < 6; ++m)
                    b[3 * face[m] + 2] -= kPressure * area / 3.0;
            }
            a.setFromTriplets(triplets.begin(), triplets.end());
        });
    f.solve = Seconds(
        [&]
        {
            Eigen::ConjugateGradient<EigenMatrix, Eigen::Lower | Eigen::Upper,
                                     Eigen::DiagonalPreconditioner<double>>
                solver;
            solver.setTolerance(kTolerance);
            solver.setMaxIterations(kMaxIterations);
            solver.compute(a);
            x = solver.solve(b);
            f.ok = solver.info() == Eigen::Success;
            f.iterations = static_cast<int>(solver.iterations());
        });
    double sum = 0.0;
    int count = 0;
    for (int v = 0; v < nodes; ++v)
        if (xyz[3 * static_cast<std::size_t>(v) + 2] > 1.0 - kPlane)
        {
            sum += x[3 * v + 2];
            ++count;
        }
    f.top_displacement = count > 0 ? sum / count : 0.0;
    return f;
}
#endif

// The figures of the rounds of one contender.
struct Rounds
{
    std::vector<double> setup, assembly, solve, peak;
    RunFigures last;
    bool ok = true;

    void Add(const RunFigures& f)
    {
        setup.push_back(f.setup);
        assembly.push_back(f.assembly);
        solve.push_back(f.solve);
        peak.push_back(f.peak_rss_mb);
        last = f;
        ok = ok && f.ok;
    }
    void Report(benchmark::State& state, const std::string& name) const
    {
        const auto put = [&](const std::string& what, const std::vector<double>& values)
        {
            const trx::bench::MinMedian m = trx::bench::OfRounds(values);
            state.counters[name + "_" + what + "_min"] = m.min;
            state.counters[name + "_" + what + "_median"] = m.median;
        };
        put("setup_s", setup);
        put("assembly_s", assembly);
        put("solve_s", solve);
        put("peak_rss_mb", peak);
        state.counters[name + "_iterations"] = last.iterations;
        if (last.iterations > 0)
            state.counters[name + "_ms_per_iteration"] =
                1e3 * trx::bench::OfRounds(solve).min / last.iterations;
        state.counters[name + "_top_uz"] = last.top_displacement;
    }
};

void BM_DeformationElasticBox(benchmark::State& state)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trx-bench-box-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    WriteBoxGmsh(dir / "box.msh");
    for (const auto& [extension, text] : ModelFiles())
        std::ofstream(dir / ("box" + extension)) << text;

    Rounds trx_rounds;
    Rounds eigen_rounds;
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            // Round r starts with contender r mod 2 (bench/alternate.h).
            const auto run_trx = [&]
            { trx_rounds.Add(trx::bench::FiguresInChild<RunFigures>([&] { return RunTrx(dir); })); };
#ifdef TRX_HAVE_EIGEN
            const auto run_eigen = [&]
            {
                eigen_rounds.Add(trx::bench::FiguresInChild<RunFigures>(
                    [&] { return RunEigen(dir / "box.msh"); }));
            };
            if (round % 2 == 1)
                run_eigen();
            run_trx();
            if (round % 2 == 0)
                run_eigen();
#else
            run_trx();
#endif
        }
        state.SetIterationTime(trx::bench::OfRounds(trx_rounds.solve).min);
    }
    std::filesystem::remove_all(dir);
    if (!trx_rounds.ok)
        state.SkipWithError("a trx run did not assemble and solve the box");
    trx_rounds.Report(state, "trx");
#ifdef TRX_HAVE_EIGEN
    if (!eigen_rounds.ok)
        state.SkipWithError("an Eigen run did not solve the box");
    eigen_rounds.Report(state, "eigen");
    const auto ratio = [&](const char* what, const std::vector<double>& t,
                           const std::vector<double>& e)
    {
        const double reference = trx::bench::OfRounds(e).min;
        if (reference > 0.0)
            state.counters[std::string("ratio_") + what] =
                trx::bench::OfRounds(t).min / reference;
    };
    ratio("assembly", trx_rounds.assembly, eigen_rounds.assembly);
    ratio("solve", trx_rounds.solve, eigen_rounds.solve);
    ratio("peak_rss", trx_rounds.peak, eigen_rounds.peak);
    if (eigen_rounds.last.top_displacement != 0.0)
        state.counters["top_uz_relative_difference"] =
            std::fabs(trx_rounds.last.top_displacement / eigen_rounds.last.top_displacement -
                      1.0);
#endif
}
BENCHMARK(BM_DeformationElasticBox)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
}  // namespace
