// Whole-program run of the component mass-balance file: a tracer diffusing
// in a closed column keeps its mass, and the file of its mass lies beside
// the model, one line per step.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"

namespace trx::test
{
namespace
{
const std::string kGroundwater = "GROUNDWATER_FLOW";
const std::string kTransport = "MASS_TRANSPORT";

// A column of [0, 0.5] m in 20 elements, porosity 0.25, at rest (the head
// fixed at 1 m on its left end and 1 m everywhere at the start). The tracer
// starts at 1 on [0, 0.25] and 0 beyond, and diffuses (1e-4 m2/s) over 20
// steps of 10 s with no flow across either end: its mass, porosity times
// the integral of the nodal profile, 0.25 x (0.25 + 0.025 / 2) = 0.065625,
// stays what it was, and the pore volume is 0.25 x 0.5.
TEST(MassBalanceModels, ClosedColumnKeepsTheTracerMass)
{
    constexpr int kSteps = 20;
    constexpr double kDt = 10.0;
    // The tracer column of the other transport models, at rest and closed.
    ModelFiles files = TracerColumn(20, kSteps, kSteps * kDt, Numerics(kTransport));
    files[".mcp"] =
        Block("#COMPONENT_PROPERTIES", {"$NAME", " Tracer", "$MOBILE", " 1", "$DIFFUSION",
                                        " 1 1.0e-4", "$OutputMassOfComponentInModel"}) +
        "#STOP\n";
    files[".gli"] =
        "#POINTS\n0 0.0 0.0 0.0 $NAME LEFT\n1 0.25 0.0 0.0\n#POLYLINE\n $NAME\n  LEFT_HALF\n"
        " $EPSILON\n  1e-3\n $POINTS\n  0\n  1\n#STOP\n";
    files[".bc"] =
        Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 1.0) + "#STOP\n";
    files[".ic"] =
        Condition("#INITIAL_CONDITION", kGroundwater, "HEAD", "DOMAIN", 1.0) +
        Condition("#INITIAL_CONDITION", kTransport, "Tracer", "DOMAIN", 0.0) +
        Condition("#INITIAL_CONDITION", kTransport, "Tracer", "POLYLINE LEFT_HALF", 1.0) +
        "#STOP\n";
    files[".out"] = DomainOutputs(kTransport, "Tracer", {kSteps * kDt});
    // The model lies in a folder of its own, run from the one above it.
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "model");
    for (const auto& [extension, text] : files)
        dir.Write("model/column" + extension, text);
    const ProgramResult r = RunTrx({"model/column"}, "", dir.path());
    ExpectNormalEnd(r);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Mass_Tracer_nodes.csv"));

    // The tracer did move: its profile at the end differs from the start.
    const auto zones =
        ReadTecplotDomain(dir.path() / "model" / "column_domain_MASS_TRANSPORT_line.tec", "Tracer");
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_GT(zones.back().nodes.back().value, 1e-3);
    EXPECT_NEAR(LineIntegral(zones.front(), 0.25), 0.065625, 1e-15);

    const std::string text = ReadFile(dir.path() / "model" / "Mass_Tracer_nodes.csv");
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Time, ComponentMass, TotalVolume");
    int count = 0;
    while (std::getline(in, line))
    {
        ++count;
        double time = 0.0, mass = 0.0, volume = 0.0;
        char comma = 0;
        std::istringstream values(line);
        values >> time >> comma >> mass >> comma >> volume;
        ASSERT_FALSE(values.fail()) << line;
        EXPECT_EQ(time, count * kDt);
        EXPECT_NEAR(mass, 0.065625, 1e-14) << line;
        EXPECT_NEAR(volume, 0.125, 1e-15) << line;
    }
    EXPECT_EQ(count, kSteps);
}
}  // namespace
}  // namespace trx::test
