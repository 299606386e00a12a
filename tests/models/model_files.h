#pragma once
// Whole-program runs on models written by the test: the keyword blocks of
// the model files, a run of trx in a directory of its own, and the checks
// every analytic model shares (a normal end, the largest node error, the
// order of convergence between two meshes).
//
//   ModelRun run("column", {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " GROUNDWATER_FLOW"}) +
//                                      "#STOP\n"}, {".msh", LineMesh(10, 1.0)}, ...});
//   ExpectNormalEnd(run.result);

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/model_results.h"
#include "tests/support/capture.h"
#include "tests/support/run_program.h"

namespace trx::test
{
// Model files by extension (".pcs", ".msh", ...).
using ModelFiles = std::map<std::string, std::string>;

// Water of constant density and viscosity.
constexpr const char* kWater =
    "#FLUID_PROPERTIES\n $FLUID_TYPE\n  LIQUID\n $DENSITY\n  1 1000.0\n $VISCOSITY\n  1 1.0e-3\n"
    "#STOP\n";

// A number as the model files hold it: every digit a double needs.
inline std::string Number(double value)
{
    std::ostringstream text;
    text.precision(17);
    text << value;
    return text.str();
}

// A keyword block: the header line and one line per field or value.
inline std::string Block(const std::string& header, const std::vector<std::string>& fields)
{
    std::string text = header + "\n";
    for (const std::string& f : fields)
        text += " " + f + "\n";
    return text;
}

// A boundary condition, initial condition or source term of constant value.
inline std::string Condition(const char* kind, const std::string& type, const std::string& variable,
                             const std::string& geometry, double value)
{
    return Block(kind, {"$PCS_TYPE", " " + type, "$PRIMARY_VARIABLE", " " + variable, "$GEO_TYPE",
                        " " + geometry, "$DIS_TYPE", " CONSTANT " + Number(value)});
}

// Points along x with names: the geometry of a line model.
inline std::string NamedPoints(const std::vector<std::pair<std::string, double>>& points)
{
    std::string text = "#POINTS\n";
    for (std::size_t i = 0; i < points.size(); ++i)
        text += std::to_string(i) + " " + Number(points[i].second) + " 0.0 0.0 $NAME " +
                points[i].first + "\n";
    return text + "#STOP\n";
}

// A steady groundwater flow that carries one mobile component, "Tracer",
// without diffusion: the process file and the component file.
inline std::string SteadyFlowAndTransport()
{
    return Block("#PROCESS", {"$PCS_TYPE", " GROUNDWATER_FLOW", "$TIM_TYPE", " STEADY"}) +
           Block("#PROCESS", {"$PCS_TYPE", " MASS_TRANSPORT"}) + "#STOP\n";
}

inline std::string TracerComponent()
{
    return Block("#COMPONENT_PROPERTIES",
                 {"$NAME", " Tracer", "$MOBILE", " 1", "$DIFFUSION", " 1 0.0"}) +
           "#STOP\n";
}

// BiCGSTAB to 1e-14; one Picard iteration whose change may be as large as
// `tolerance`, the scale of the model's values (without it the changes are
// measured against 1.0, and the consistent mass of the finest meshes
// overshoots the inlet value of 1 in the first steps).
inline std::string Numerics(const std::string& type, double tolerance = 10.0)
{
    return Block("#NUMERICS",
                 {"$PCS_TYPE", " " + type, "$LINEAR_SOLVER", " 2 1 1.0e-14 1000 1.0 1 2",
                  "$NON_LINEAR_ITERATIONS", " PICARD LMAX 1 0.0 " + Number(tolerance)});
}

// `steps` equal steps from 0 to `end`.
inline std::string TimeSteps(const std::string& type, int steps, double end)
{
    return Block("#TIME_STEPPING", {"$PCS_TYPE", " " + type, "$TIME_STEPS",
                                    " " + std::to_string(steps) + " " + Number(end / steps),
                                    "$TIME_START", " 0.0", "$TIME_END", " " + Number(end)});
}

// A tracer column: steady groundwater flow through [0, 0.5] m of `n` line
// elements (heads 0.5 and 0, conductivity 1e-4 m/s, porosity 0.25: pore
// velocity 4e-4 m/s) carries "Tracer", held at 1 at the inlet, with
// dispersion lengths 0.02 and 0.002 m; `steps` equal steps to `end`. The
// transport's numerics block is given; no output.
inline ModelFiles TracerColumn(int n, int steps, double end, const std::string& transport_numerics)
{
    const std::string flow = "GROUNDWATER_FLOW";
    const std::string transport = "MASS_TRANSPORT";
    return {{".pcs", SteadyFlowAndTransport()},
            {".mcp", TracerComponent()},
            {".msh", LineMesh(n, 0.5)},
            {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 0.5}})},
            {".bc", Condition("#BOUNDARY_CONDITION", flow, "HEAD", "POINT LEFT", 0.5) +
                        Condition("#BOUNDARY_CONDITION", flow, "HEAD", "POINT RIGHT", 0.0) +
                        Condition("#BOUNDARY_CONDITION", transport, "Tracer", "POINT LEFT", 1.0) +
                        "#STOP\n"},
            {".ic", Condition("#INITIAL_CONDITION", flow, "HEAD", "DOMAIN", 0.0) +
                        Condition("#INITIAL_CONDITION", transport, "Tracer", "DOMAIN", 0.0) +
                        "#STOP\n"},
            {".mmp",
             Block("#MEDIUM_PROPERTIES",
                   {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY", " 1 0.25",
                    "$STORAGE", " 1 0.0", "$TORTUOSITY", " 1 1.0", "$PERMEABILITY_TENSOR",
                    " ISOTROPIC 1.0e-4", "$MASS_DISPERSION", " 1 0.02 0.002"}) +
                 "#STOP\n"},
            {".mfp", kWater},
            {".num", Numerics(flow) + transport_numerics + "#STOP\n"},
            {".tim", TimeSteps(flow, steps, end) + TimeSteps(transport, steps, end) + "#STOP\n"}};
}

// Domain output of one variable at the given times, as Tecplot and as VTK.
inline std::string DomainOutputs(const std::string& type, const std::string& variable,
                                 const std::vector<double>& times)
{
    std::vector<std::string> time_lines;
    for (double t : times)
        time_lines.push_back(" " + Number(t));
    std::string text;
    for (const char* format : {"TECPLOT", "PVD"})
    {
        std::vector<std::string> fields = {"$NOD_VALUES", " " + variable, "$GEO_TYPE", " DOMAIN",
                                           "$PCS_TYPE",   " " + type,     "$TIM_TYPE"};
        fields.insert(fields.end(), time_lines.begin(), time_lines.end());
        fields.insert(fields.end(), {"$DAT_TYPE", std::string(" ") + format});
        text += Block("#OUTPUT", fields);
    }
    return text + "#STOP\n";
}

// The files of examples/quickstart.
inline ModelFiles Quickstart()
{
    ModelFiles files;
    const std::filesystem::path dir =
        std::filesystem::path(TRX_TEST_DATA_DIR) / ".." / "examples" / "quickstart";
    for (const char* extension :
         {".pcs", ".gli", ".msh", ".bc", ".ic", ".mmp", ".mfp", ".num", ".tim", ".out"})
    {
        std::ifstream in(dir / (std::string("quickstart") + extension));
        std::ostringstream text;
        text << in.rdbuf();
        files[extension] = text.str();
    }
    return files;
}

// The files <base>.* of the shipped example examples/<name>, by extension
// (a README and other files are left out).
inline ModelFiles ExampleFiles(const std::string& name, const std::string& base)
{
    ModelFiles files;
    const std::filesystem::path dir =
        std::filesystem::path(TRX_TEST_DATA_DIR) / ".." / "examples" / name;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().stem() == base)
        {
            std::ifstream in(entry.path());
            std::ostringstream text;
            text << in.rdbuf();
            files[entry.path().extension().string()] = text.str();
        }
    return files;
}

// Replaces the first `from` of `text` by `to`; a text without `from` fails
// the test.
inline void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in\n" << text;
    text.replace(at, from.size(), to);
}

// A model run in a directory of its own.
struct ModelRun
{
    TempDir dir;
    ProgramResult result;

    ModelRun(const std::string& base, const ModelFiles& files)
    {
        for (const auto& [extension, text] : files)
            dir.Write(base + extension, text);
        result = RunTrx({base}, "", dir.path());
    }
    std::filesystem::path File(const std::string& name) const { return dir.path() / name; }
};

// The largest difference between the nodes' values and `exact` at x.
inline double MaxError(const ResultZone& zone, const std::function<double(double)>& exact)
{
    double error = 0.0;
    for (const NodeValue& node : zone.nodes)
        error = std::max(error, std::fabs(node.value - exact(node.x)));
    return error;
}

// The order of convergence between two meshes whose element sizes differ by
// the factor 2.
inline double Order(double coarse_error, double fine_error)
{
    return std::log2(coarse_error / fine_error);
}

// Porosity times the integral of the node values over a line: the
// trapezoidal rule is exact for linear elements.
inline double LineIntegral(const ResultZone& zone, double porosity)
{
    double sum = 0.0;
    for (std::size_t i = 1; i < zone.nodes.size(); ++i)
        sum += 0.5 * (zone.nodes[i].value + zone.nodes[i - 1].value) *
               (zone.nodes[i].x - zone.nodes[i - 1].x);
    return porosity * sum;
}

// Exit code 0, the normal-termination line, the run time, and no error
// message. The "NR-Error" column heading of a Newton iteration table is no
// message.
inline void ExpectNormalEnd(const ProgramResult& r)
{
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\n^O^: Your simulation is terminated normally ^O^ \n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Simulation time: "), std::string::npos);
    std::string out = r.out;
    const std::string heading = "NR-Error";
    for (std::size_t at = out.find(heading); at != std::string::npos; at = out.find(heading, at))
        out.erase(at, heading.size());
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << r.out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << r.out;
}
}  // namespace trx::test
