// The equation order never shows in a file: a model whose mesh lists its nodes in a scrambled
// order is solved in the equation system's own order, and every file it writes (Tecplot, VTU,
// the primary values) is the one the mesh's order gives, node for node in the mesh's order.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/clock_times.h"
#include "base/model_paths.h"
#include "driver/simulation.h"
#include "math/eqs_record.h"
#include "math/equation_order.h"
#include "process/process.h"
#include "tests/models/model_case.h"
#include "tests/models/model_files.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
namespace
{
const std::string kGroundwater = "GROUNDWATER_FLOW";
constexpr int kColumns = 8;  // quadrilaterals along x, of 1 m
constexpr int kRows = 4;     // along y

// The node numbers of the mesh file: node j (i + 1) + i of the strip, counted row by row, is
// written as number_of[j (i + 1) + i]; a fixed shuffle, or none.
std::vector<int> NodeNumbers(bool scrambled)
{
    const int n = (kColumns + 1) * (kRows + 1);
    std::vector<int> numbers(n);
    for (int k = 0; k < n; ++k)
        numbers[k] = k;
    std::mt19937 draw(41);
    for (int k = n - 1; scrambled && k > 0; --k)
        std::swap(numbers[k], numbers[draw() % static_cast<std::uint32_t>(k + 1)]);
    return numbers;
}

// The strip of kColumns x kRows unit squares with its nodes numbered by `number_of`, listed in
// that order.
std::string StripMesh(const std::vector<int>& number_of)
{
    const int n = static_cast<int>(number_of.size());
    std::vector<int> strip_node(n);
    for (int k = 0; k < n; ++k)
        strip_node[number_of[k]] = k;
    std::ostringstream text;
    text << "#FEM_MSH\n $NODES\n  " << n << "\n";
    for (int v = 0; v < n; ++v)
        text << v << " " << strip_node[v] % (kColumns + 1) << " " << strip_node[v] / (kColumns + 1)
             << " 0.0\n";
    text << " $ELEMENTS\n  " << kColumns * kRows << "\n";
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i)
        {
            const int a = j * (kColumns + 1) + i;
            text << j * kColumns + i << " 0 quad " << number_of[a] << " " << number_of[a + 1] << " "
                 << number_of[a + kColumns + 2] << " " << number_of[a + kColumns + 1] << "\n";
        }
    text << "#STOP\n";
    return text.str();
}

// Transient groundwater flow on the strip: heads fixed at two corners, a well inside, three
// steps written as Tecplot and VTU files and as primary values after every step.
ModelFiles StripModel(const std::vector<int>& number_of)
{
    return {
        {".pcs",
         Block("#PROCESS", {"$PCS_TYPE", " " + kGroundwater, "$RELOAD", " 1 1"}) + "#STOP\n"},
        {".msh", StripMesh(number_of)},
        {".gli",
         "#POINTS\n0 0.0 0.0 0.0 $NAME LEFT\n1 8.0 4.0 0.0 $NAME RIGHT\n"
         "2 3.0 2.0 0.0 $NAME WELL\n#STOP\n"},
        {".bc", Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 1.0) +
                    Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT RIGHT", 0.0) +
                    "#STOP\n"},
        {".st", Condition("#SOURCE_TERM", kGroundwater, "HEAD", "POINT WELL", -1e-5) + "#STOP\n"},
        {".mmp", Block("#MEDIUM_PROPERTIES",
                       {"$GEOMETRY_DIMENSION", " 2", "$GEOMETRY_AREA", " 1.0", "$STORAGE",
                        " 1 1.0e-4", "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-4"}) +
                     "#STOP\n"},
        {".mfp", kWater},
        {".num", Numerics(kGroundwater) + "#STOP\n"},
        {".tim", TimeSteps(kGroundwater, 3, 30.0) + "#STOP\n"},
        {".out", DomainOutputs(kGroundwater, "HEAD", {10.0, 20.0, 30.0})}};
}

// A run of the model's files in `dir` in this process, as the program runs them, with or without
// the equation system's own order; true when it ended normally. `ordered` tells whether the
// flow's system took an order.
bool RunInProcess(const TempDir& dir, const ModelFiles& files, bool order, bool& ordered)
{
    for (const auto& [extension, text] : files)
        dir.Write("strip" + extension, text);
    const FreshModel model;
    const std::string base = (dir.path() / "strip").string();
    SetModelPaths(base);
    equation_order_enabled = order;
    bool ended = false;
    const CallResult r = Capture(
        [&]
        {
            CSimulation simulation(base);
            ordered = !process_registry.empty() && process_registry.front()->eqs != nullptr &&
                      !process_registry.front()->eqs->order.empty();
            simulation.RunTimeLoop();
            ended = simulation.SetUpComplete() && simulation.last_step_accepted;
        });
    // The clock times of the run, which the program's entry leaves.
    DeleteClockTimes();
    equation_order_enabled = true;
    return ended && !r.exit_code.has_value();
}

// The words of a file; a number is compared by value.
std::vector<std::string> Words(const std::filesystem::path& file)
{
    std::istringstream in(ReadFile(file));
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Equal words, or numbers equal to rounding (the two orders add in another sequence).
bool SameWord(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::size_t used_a = 0, used_b = 0;
    try
    {
        const double x = std::stod(a, &used_a);
        const double y = std::stod(b, &used_b);
        return used_a == a.size() && used_b == b.size() &&
               std::fabs(x - y) <= 1e-10 * (1.0 + std::fabs(x));
    }
    catch (const std::exception&)
    {
        return false;
    }
}

TEST(EquationOrderModels, TheEquationOrderNeverShowsInAFile)
{
    const ModelFiles scrambled = StripModel(NodeNumbers(true));
    TempDir own_order, mesh_order;
    bool ordered = false, unordered = true;
    ASSERT_TRUE(RunInProcess(own_order, scrambled, true, ordered));
    ASSERT_TRUE(RunInProcess(mesh_order, scrambled, false, unordered));
    // The scrambled mesh is solved in the system's own order; switched off, in the mesh's.
    EXPECT_TRUE(ordered);
    EXPECT_FALSE(unordered);

    // The same files with the same words, numbers to rounding; the model's own files aside.
    const auto files = FilesBelow(mesh_order.path());
    EXPECT_EQ(FilesBelow(own_order.path()), files);
    int compared = 0;
    for (const std::filesystem::path& file : files)
    {
        const std::string name = file.string();
        if (name.rfind("strip.", 0) == 0)
            continue;
        const std::vector<std::string> expected = Words(mesh_order.path() / file);
        const std::vector<std::string> words = Words(own_order.path() / file);
        ASSERT_EQ(words.size(), expected.size()) << name;
        for (std::size_t k = 0; k < words.size(); ++k)
            ASSERT_TRUE(SameWord(words[k], expected[k]))
                << name << ", word " << k << ": " << words[k] << " against " << expected[k];
        ++compared;
    }
    // Tecplot, the VTU collection and its pieces, the primary values at least.
    EXPECT_GE(compared, 6);

    // Node for node the values of the same model on its mesh in order, by the program itself:
    // the files list the scrambled mesh's nodes in its own order.
    const std::vector<int> number_of = NodeNumbers(true);
    const ModelRun in_order("strip", StripModel(NodeNumbers(false)));
    ExpectNormalEnd(in_order.result);
    const std::string tecplot = "strip_domain_GROUNDWATER_FLOW_quad.tec";
    const auto expected = ReadTecplotDomain(in_order.File(tecplot), "HEAD");
    const auto zones = ReadTecplotDomain(own_order.path() / tecplot, "HEAD");
    ASSERT_EQ(zones.size(), 4u);
    ASSERT_EQ(expected.size(), zones.size());
    for (std::size_t t = 0; t < zones.size(); ++t)
    {
        ASSERT_EQ(zones[t].nodes.size(), number_of.size());
        ASSERT_EQ(expected[t].nodes.size(), number_of.size());
        for (std::size_t k = 0; k < number_of.size(); ++k)
        {
            const NodeValue& node = zones[t].nodes[static_cast<std::size_t>(number_of[k])];
            EXPECT_EQ(node.x, expected[t].nodes[k].x);
            EXPECT_EQ(node.y, expected[t].nodes[k].y);
            EXPECT_NEAR(node.value, expected[t].nodes[k].value, 1e-10) << "node " << k;
        }
    }
}
}  // namespace
}  // namespace trx::test
