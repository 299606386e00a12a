// Mesh reading, topology construction and node searches on a box of about
// 10^6 tetrahedra.
//
// At start the benchmark writes a structured 55 x 55 x 55 box, every cube
// split into 6 tetrahedra (998250 elements, 175616 nodes), into a temporary
// directory, once in the own keyword format and once as a GMSH version-2
// file; the directory is removed at the end. The readers go through
// CFEMesh::FEMRead, as a model run does. The search runs 10^6 queries at
// random points of the box through the node grid, and a sample of queries
// through a scan of all nodes for comparison.
//
// ConstructGrid runs on the large box and on one of 28 x 28 x 28 cubes
// (131712 elements, about an eighth), built in memory before each run; the
// time per element shows whether the construction grows linearly. The
// polyline and surface queries run on the large box after ConstructGrid:
// the nodes along a polyline across the bottom face (its node cache made
// afresh each time) and the nodes on the box's top face as a surface of
// two triangles.

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "geo/point.h"
#include "geo/polyline.h"
#include "geo/surface.h"
#include "mesh/fem_mesh.h"
#include "mesh/polyline_node_cache.h"
#include "tests/support/tet_box.h"

namespace
{
constexpr int kCubesPerSide = 55;
constexpr int kNodesPerSide = kCubesPerSide + 1;
constexpr std::size_t kQueries = 1000000;
// The scan visits all 175616 nodes for each query, so it gets a thousandth of the queries the grid
// gets: 1000 queries already cost about 1.8 * 10^8 distance computations.
constexpr std::size_t kBruteForceQueries = 1000;

// to_chars writes no terminating zero; the pointer it returns marks the end of the digits and
// bounds the append. 24 characters hold any 64-bit value (a sign and 19 digits).
void Append(std::string& out, long v)
{
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// Without a precision, to_chars gives the shortest text that reads back as the same double, at
// most 24 characters, so the files lose nothing of the coordinates.
void Append(std::string& out, double v)
{
    char buffer[32];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// Node records "number x y z" (numbers from `first`) and element corner
// lists of the box.
void BoxRecords(std::string& nodes, std::vector<std::array<int, 4>>& tets)
{
    const double h = 1.0 / kCubesPerSide;
    // x runs fastest and z slowest, so the record of grid point (i, j, k) is number i + 56 * (j +
    // 56 * k), counted from 0. The corner lists use this numbering, as at() in BoxMesh does;
    // another loop order would tie the elements to the wrong nodes.
    for (int k = 0; k < kNodesPerSide; ++k)
        for (int j = 0; j < kNodesPerSide; ++j)
            for (int i = 0; i < kNodesPerSide; ++i)
            {
                // The leading blank lets the caller put a node number directly in front of the
                // record.
                nodes.push_back(' ');
                Append(nodes, i * h);
                nodes.push_back(' ');
                Append(nodes, j * h);
                nodes.push_back(' ');
                Append(nodes, k * h);
                nodes.push_back('\n');
            }
    tets = trx::test::BoxTetrahedra(kCubesPerSide);
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size())
        throw std::runtime_error("cannot write " + path.string());
    std::fclose(f);
}

// The two files of the box in a temporary directory, removed at exit.
class BoxFiles
{
public:
    BoxFiles()
    {
        std::string templ =
            (std::filesystem::temp_directory_path() / "trx-mesh-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer;
        // afterwards templ holds the name of the directory made.
        if (mkdtemp(templ.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary directory");
        dir_ = templ;

        std::string coordinates;
        std::vector<std::array<int, 4>> tets;
        BoxRecords(coordinates, tets);
        // The braces make the first factor a long, so the whole product is computed in long.
        const long node_count = long{kNodesPerSide} * kNodesPerSide * kNodesPerSide;

        std::string own = "#FEM_MSH\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $NODES\n  ";
        std::string gmsh = "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n";
        Append(own, node_count);
        Append(gmsh, node_count);
        own.push_back('\n');
        gmsh.push_back('\n');
        std::size_t line_start = 0;
        // The coordinates are formatted once and copied into both texts; only the node numbers
        // differ, from 0 in the own format and from 1 in the GMSH file.
        for (long n = 0; n < node_count; ++n)
        {
            // The record is taken with its line break, hence the + 1, and the next one starts
            // right behind it. The view points into coordinates, which must not change during this
            // loop.
            const std::size_t end = coordinates.find('\n', line_start) + 1;
            const std::string_view record(coordinates.data() + line_start, end - line_start);
            Append(own, n);
            own.append(record);
            Append(gmsh, n + 1);
            gmsh.append(record);
            line_start = end;
        }
        own += " $ELEMENTS\n  ";
        gmsh += "$EndNodes\n$Elements\n";
        Append(own, static_cast<long>(tets.size()));
        Append(gmsh, static_cast<long>(tets.size()));
        own.push_back('\n');
        gmsh.push_back('\n');
        for (std::size_t e = 0; e < tets.size(); ++e)
        {
            Append(own, static_cast<long>(e));
            own += " 0 tet";
            Append(gmsh, static_cast<long>(e + 1));
            // After the element number: type 4 (tetrahedron with four nodes), two tags, and the
            // tags 1 and 1. Element 0 thus starts as "1 4 2 1 1", followed by its four corners.
            gmsh += " 4 2 1 1";
            for (const int v : tets[e])
            {
                own.push_back(' ');
                Append(own, static_cast<long>(v));
                gmsh.push_back(' ');
                // Shifted by one like the node numbers above; the two shifts must stay together,
                // or the GMSH elements would refer to the wrong nodes.
                Append(gmsh, static_cast<long>(v + 1));
            }
            own.push_back('\n');
            gmsh.push_back('\n');
        }
        own += "#STOP\n";
        gmsh += "$EndElements\n";
        WriteFile(dir_ / "own.msh", own);
        WriteFile(dir_ / "gmsh.msh", gmsh);
        element_count_ = tets.size();
    }
    ~BoxFiles()
    {
        // The overload with an error code reports a failed removal through ec instead of throwing,
        // which in a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // The path carries no ".msh", since FEMRead is given the base name of a mesh file.
    std::string Base(const char* name) const { return (dir_ / name).string(); }
    std::size_t ElementCount() const { return element_count_; }

private:
    std::filesystem::path dir_;
    std::size_t element_count_ = 0;
};

// The files are written at the first call, so a run filtered to benchmarks that don't read them
// never creates them. Static destruction at normal exit removes the directory.
const BoxFiles& Files()
{
    static const BoxFiles files;
    return files;
}

// FEMRead hands back raw pointers; the single mesh expected passes to the caller's unique_ptr,
// which deletes it.
std::unique_ptr<CFEMesh> ReadMesh(const std::string& base)
{
    std::vector<CFEMesh*> meshes;
    CFEMesh::FEMRead(base, meshes, nullptr, nullptr);
    if (meshes.size() != 1)
        throw std::runtime_error("expected one mesh in " + base);
    return std::unique_ptr<CFEMesh>(meshes.front());
}

void ReadBenchmark(benchmark::State& state, const char* name)
{
    // Fetched before the loop so that writing the files stays out of the measured time.
    const BoxFiles& files = Files();
    for (auto _ : state)
    {
        // The mesh dies at the end of each iteration, so the time covers freeing it as well as
        // reading it.
        const auto mesh = ReadMesh(files.Base(name));
        if (mesh->elements.size() != files.ElementCount())
            state.SkipWithError("wrong element count");
        benchmark::DoNotOptimize(mesh->elements.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(files.ElementCount()));
}

void BM_ReadOwnFormat(benchmark::State& state)
{
    ReadBenchmark(state, "own");
}
void BM_ReadGmshFormat(benchmark::State& state)
{
    ReadBenchmark(state, "gmsh");
}

// Read and linked once, then shared by the three search benchmarks; they get it const and must
// leave it as it is.
const CFEMesh& SearchMesh()
{
    static const std::unique_ptr<CFEMesh> mesh = []
    {
        auto m = ReadMesh(Files().Base("own"));
        m->ConstructGrid();
        return m;
    }();
    return *mesh;
}

std::vector<std::array<double, 3>> QueryPoints(std::size_t n)
{
    // The fixed seed makes every run ask the same points, and the 1000 points of the scan are the
    // first 1000 of the grid's million.
    std::mt19937 random(2024);
    // The range reaches 0.05 beyond the box on each side. Only (1 / 1.1)^3, about 75 %, of the
    // points fall inside, so searches from outside are measured too.
    std::uniform_real_distribution<double> u(-0.05, 1.05);
    std::vector<std::array<double, 3>> points(n);
    for (auto& p : points)
        p = {u(random), u(random), u(random)};
    return points;
}

void BM_BuildNodeGrid(benchmark::State& state)
{
    const CFEMesh& mesh = SearchMesh();
    for (auto _ : state)
    {
        GEOLIB::Grid<MeshLib::CNode> grid(mesh.nodes, kNodesPerGridCell);
        benchmark::DoNotOptimize(&grid);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(mesh.nodes.size()));
}

void BM_NearestNodeGrid(benchmark::State& state)
{
    const CFEMesh& mesh = SearchMesh();
    const auto points = QueryPoints(kQueries);
    for (auto _ : state)
        for (const auto& p : points)
            benchmark::DoNotOptimize(mesh.NodeGrid()->getNearestPoint(p.data()));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}

void BM_NearestNodeBruteForce(benchmark::State& state)
{
    const CFEMesh& mesh = SearchMesh();
    const auto points = QueryPoints(kBruteForceQueries);
    std::size_t disagreements = 0;
    for (auto _ : state)
        for (const auto& p : points)
        {
            const MeshLib::CNode* best = nullptr;
            double best_sqr = 0.0;
            for (const MeshLib::CNode* n : mesh.nodes)
            {
                const double dx = n->x - p[0];
                const double dy = n->y - p[1];
                const double dz = n->z - p[2];
                const double d = dx * dx + dy * dy + dz * dz;
                // The null test accepts the first node whatever its distance, so the starting
                // value of best_sqr is never compared.
                if (best == nullptr || d < best_sqr)
                {
                    best = n;
                    best_sqr = d;
                }
            }
            const MeshLib::CNode* grid = mesh.NodeGrid()->getNearestPoint(p.data());
            const double gx = grid->x - p[0], gy = grid->y - p[1], gz = grid->z - p[2];
            // Distances are compared, not nodes: with two nodes equally near, the grid may rightly
            // return the other one. The exact comparison relies on both sides using the same
            // formula on the same coordinates.
            disagreements += gx * gx + gy * gy + gz * gz != best_sqr;
        }
    if (disagreements > 0)
        state.SkipWithError("the grid and the scan disagree");
    state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}

// The box of n x n x n cubes in memory, as a reader leaves it.
std::unique_ptr<CFEMesh> BoxMesh(int n)
{
    auto mesh = std::make_unique<CFEMesh>();
    const int side = n + 1;
    const double h = 1.0 / n;
    // For n = 28 a side has 29 nodes, and grid point (1, 2, 3) gets index 1 + 29 * (2 + 29 * 3) =
    // 2582.
    const auto at = [side](int i, int j, int k) { return i + side * (j + side * k); };
    mesh->nodes.reserve(static_cast<std::size_t>(side) * side * side);
    for (int k = 0; k < side; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                mesh->AddNode(at(i, j, k), i * h, j * h, k * h);
    const std::vector<std::array<int, 4>> tets = trx::test::BoxTetrahedra(n);
    mesh->elements.reserve(tets.size());
    for (const auto& corners : tets)
    {
        // The size before the push is the element's index, so the elements are numbered 0, 1, 2
        // and so on in list order.
        auto* e = new MeshLib::CElem(static_cast<int>(mesh->elements.size()));
        e->setElementProperties(MshElemType::TETRAHEDRON);
        for (int v = 0; v < 4; ++v)
            e->node_indices[v] = corners[v];
        e->ResetNeighboursAndEdges();
        mesh->elements.push_back(e);
    }
    // The box has corner nodes only, none on edge midpoints, so both counts are the same.
    mesh->linear_node_count = mesh->all_node_count = static_cast<int>(mesh->nodes.size());
    return mesh;
}

// Runs `call` with standard output discarded (ConstructGrid reports on it).
template <typename Call>
void Quietly(const Call& call)
{
    // A stream without a buffer goes into the bad state and drops its output; setting the old
    // buffer again also clears that state.
    std::streambuf* out = std::cout.rdbuf(nullptr);
    call();
    std::cout.rdbuf(out);
}

void BM_ConstructGrid(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::size_t elements = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each iteration needs a new mesh because ConstructGrid changes the one it works on;
        // building it is not timed.
        auto mesh = BoxMesh(n);
        elements = mesh->elements.size();
        state.ResumeTiming();
        Quietly([&] { mesh->ConstructGrid(); });
        state.PauseTiming();
        // Six box faces of n * n squares with two triangles each: 9408 faces for n = 28, 36300 for
        // n = 55.
        if (mesh->faces.size() != static_cast<std::size_t>(12 * n * n))
            state.SkipWithError("wrong number of boundary faces");
        // Freed here while the clock stands; left to the end of the scope, the deletion would fall
        // after ResumeTiming and be counted.
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["elements"] = static_cast<double>(elements);
    // The rate is elements * 1e-9 per second of one iteration, and kInvert turns it into
    // nanoseconds per element. If 998250 elements took 2 s, the rate would be about 0.0005 and the
    // counter about 2003.
    state.counters["ns_per_element"] = benchmark::Counter(
        static_cast<double>(elements) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Built in memory, so the polyline and surface benchmarks need no files. It is not const, and
// separate from SearchMesh, because the polyline benchmark empties its caches.
CFEMesh& LinkedBox()
{
    static const std::unique_ptr<CFEMesh> mesh = []
    {
        auto m = BoxMesh(kCubesPerSide);
        Quietly([&] { m->ConstructGrid(); });
        return m;
    }();
    return *mesh;
}

void BM_NodesOnPolyline(benchmark::State& state)
{
    CFEMesh& mesh = LinkedBox();
    // Across the bottom face, through a node row and off the grid lines.
    std::vector<GEOLIB::Point> corners = {{0, 0, 0}, {1, 1, 0}, {0.3, 1, 0}};
    // These point into corners, which must not grow or go away while the polyline is in use. The
    // first leg passes the nodes with i = j; the second follows the edge y = 1 and ends at 0.3 *
    // 55 = 16.5, halfway between two nodes.
    std::vector<GEOLIB::Point*> points = {&corners[0], &corners[1], &corners[2]};
    GEOLIB::Polyline polyline(points);
    for (std::size_t i = 0; i < points.size(); ++i)
        polyline.addPoint(i);
    std::vector<long> ids;
    for (auto _ : state)
    {
        // Without this, iterations after the first could be answered from the cache made by the
        // one before.
        mesh.polyline_node_caches.clear();
        mesh.GetNodeIDsOnPolyline(polyline, ids);
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["nodes_found"] = static_cast<double>(ids.size());
    // The rate counts the nodes of the whole mesh, not those found, which have their own counter.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(mesh.nodes.size()));
}

void BM_NodesOnSurface(benchmark::State& state)
{
    CFEMesh& mesh = LinkedBox();
    std::vector<GEOLIB::Point> corners = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::vector<GEOLIB::Point*> points = {&corners[0], &corners[1], &corners[2], &corners[3]};
    GEOLIB::Surface top(points);
    // The two triangles share the diagonal from corner 0 to corner 2, so nodes on it belong to
    // both.
    top.appendTriangle(0, 1, 2);
    top.appendTriangle(0, 2, 3);
    std::vector<long> nodes;
    for (auto _ : state)
    {
        mesh.GetNodesOnGeoSurface(top, nodes);
        benchmark::DoNotOptimize(nodes.data());
    }
    // The top face has 56 * 56 = 3136 nodes. Diagonal nodes listed twice, nodes missed, or a list
    // that kept growing between iterations would all show here.
    if (nodes.size() != static_cast<std::size_t>(kNodesPerSide) * kNodesPerSide)
        state.SkipWithError("wrong number of top-face nodes");
    state.SetItemsProcessed(state.iterations() * static_cast<long>(mesh.nodes.size()));
}
}  // namespace

// The counts are 131712 and 998250 elements, a factor of about 7.6; with linear growth
// ns_per_element stays about the same for both. The iteration count is fixed because the untimed
// mesh building would otherwise be repeated as often as the library chose.
BENCHMARK(BM_ConstructGrid)
    ->Arg(28)
    ->Arg(kCubesPerSide)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_NodesOnPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodesOnSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOwnFormat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadGmshFormat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildNodeGrid)->Unit(benchmark::kMillisecond);
// One iteration runs all 10^6 queries, so the time shown is for the whole batch; the item rate
// gives the queries per second.
BENCHMARK(BM_NearestNodeGrid)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NearestNodeBruteForce)->Unit(benchmark::kMillisecond)->Iterations(1);
