// Whole-program runs of models that lack optional files. The analytic and
// source-term models leave out others: the steady column its initial
// conditions and numerics; the pumping well and the Neumann inflow also their
// time stepping (the defaults run one step to t = 1); the tracer injection the
// tracer's boundary and initial conditions; solid properties only the heat
// models and the sorbing tracer have, components only the tracer models,
// source terms only the source-term models. Here: a model without outputs,
// and one of a process and a mesh only.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/models/model_files.h"

namespace trx::test
{
namespace
{
const std::string kGroundwater = "GROUNDWATER_FLOW";

// The files of the model directory after a run.
std::set<std::filesystem::path> FilesOf(const ModelRun& run)
{
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(run.dir.path()))
        files.insert(entry.path().filename());
    return files;
}

std::set<std::filesystem::path> Named(const std::string& base, const ModelFiles& files)
{
    std::set<std::filesystem::path> names;
    for (const auto& file : files)
        names.insert(base + file.first);
    return names;
}

const std::string kProcess =
    Block("#PROCESS", {"$PCS_TYPE", " " + kGroundwater, "$TIM_TYPE", " STEADY"}) + "#STOP\n";

// Without .out the column is computed and nothing is written.
TEST(OptionalModelFiles, WithoutOutputsNothingIsWritten)
{
    const ModelFiles files = {
        {".pcs", kProcess},
        {".msh", LineMesh(4, 1.0)},
        {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 1.0}})},
        {".bc", Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 1.0) +
                    Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT RIGHT", 0.0) +
                    "#STOP\n"},
        {".mmp",
         "#MEDIUM_PROPERTIES\n $GEOMETRY_DIMENSION\n  1\n $STORAGE\n  1 0.0\n"
         " $PERMEABILITY_TENSOR\n  ISOTROPIC 1.0e-4\n#STOP\n"},
        {".mfp", kWater},
        {".num", Numerics(kGroundwater) + "#STOP\n"}};
    ModelRun run("column", files);
    ExpectNormalEnd(run.result);
    EXPECT_NE(run.result.out.find("This step is accepted.\n"), std::string::npos);
    EXPECT_EQ(FilesOf(run), Named("column", files));
}

// A process and a mesh alone: the mesh's material group has no medium, the
// set-up stops, no step runs and nothing is written.
TEST(OptionalModelFiles, WithoutMediaTheSetUpStops)
{
    const ModelFiles files = {{".pcs", kProcess}, {".msh", LineMesh(4, 1.0)}};
    ModelRun run("bare", files);
    EXPECT_EQ(run.result.exit_code, 1) << run.result.out << run.result.err;
    EXPECT_NE(run.result.out.find("Error: not enough MMP data"), std::string::npos)
        << run.result.out;
    EXPECT_EQ(run.result.out.find("Time step: "), std::string::npos) << run.result.out;
    EXPECT_EQ(FilesOf(run), Named("bare", files));
}
}  // namespace
}  // namespace trx::test
