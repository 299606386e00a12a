#pragma once
// Test helpers for whole-program runs on generated models: the mesh texts of
// simple line and quadrilateral meshes (tests/support/mesh_texts.h), and the
// node values a run wrote, read back from its Tecplot domain file and its
// point curves (parsed here) and from its VTK collection (read with meshio
// through tests/models/pvd_point_values.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/mesh_texts.h"
#include "tests/support/run_program.h"

namespace trx::test
{
// One node of a result: its coordinates and the value of one variable.
struct NodeValue
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double value = 0.0;
};

// Node values of one output time.
struct ResultZone
{
    double time = 0.0;
    std::vector<NodeValue> nodes;
};

// The names of a Tecplot VARIABLES line (after "=", quoted or not, separated
// by commas or blanks): how many there are, and the position of `name` among them
// in `column` (unchanged when absent).
inline int TecplotVariables(const std::string& line, const std::string& name, int& column)
{
    int count = 0;
    const std::size_t size = line.size();
    for (std::size_t at = line.find('=') + 1; at < size;)
    {
        const char c = line[at];
        if (c == ' ' || c == ',' || c == '\t' || c == '\r')
        {
            ++at;
            continue;
        }
        std::size_t end;
        std::string word;
        if (c == '"')
        {
            end = line.find('"', at + 1);
            if (end == std::string::npos)
                end = size;
            word = line.substr(at + 1, end - at - 1);
            ++end;
        }
        else
        {
            end = line.find_first_of(" ,\t\r", at);
            if (end == std::string::npos)
                end = size;
            word = line.substr(at, end - at);
        }
        const std::size_t first = word.find_first_not_of(' ');
        const std::size_t last = word.find_last_not_of(' ');
        if (first != std::string::npos && word.substr(first, last - first + 1) == name)
            column = count;
        ++count;
        at = end;
    }
    return count;
}

// The zones of a Tecplot domain file of the finite-element form, with the
// value of the variable `name` at every node.
inline std::vector<ResultZone> ReadTecplotDomain(const std::filesystem::path& file,
                                                 const std::string& name)
{
    std::ifstream in(file);
    std::vector<ResultZone> zones;
    std::string line;
    int column = -1;
    int variables = 0;
    while (std::getline(in, line))
    {
        if (line.rfind("VARIABLES", 0) == 0)
        {
            variables = TecplotVariables(line, name, column);
            continue;
        }
        if (line.rfind("ZONE", 0) != 0)
            continue;
        ResultZone zone;
        const long n = std::stol(line.substr(line.find("N=") + 2));
        const long e = std::stol(line.substr(line.find("E=") + 2));
        std::getline(in, line);  // STRANDID=..., SOLUTIONTIME=t
        zone.time = std::stod(line.substr(line.find("SOLUTIONTIME=") + 13));
        for (long k = 0; k < n && std::getline(in, line); ++k)
        {
            std::istringstream row(line);
            std::vector<double> v(static_cast<std::size_t>(variables));
            for (double& x : v)
                row >> x;
            zone.nodes.push_back({v[0], v[1], v[2], column >= 0 ? v[column] : 0.0});
        }
        for (long k = 0; k < e && std::getline(in, line); ++k)
        {
        }
        zones.push_back(zone);
    }
    EXPECT_GE(column, 0) << file << " has no variable " << name;
    return zones;
}

// One value of a time curve.
struct TimeValue
{
    double time = 0.0;
    double value = 0.0;
};

// The curve of the variable `name` of a point output file (one line per
// output call: the time, then the values in the order of its VARIABLES).
inline std::vector<TimeValue> ReadTimeCurve(const std::filesystem::path& file,
                                            const std::string& name)
{
    std::ifstream in(file);
    std::vector<TimeValue> curve;
    std::string line;
    int column = -1;
    while (std::getline(in, line))
    {
        if (line.find("VARIABLES") != std::string::npos)
        {
            TecplotVariables(line, name, column);
            continue;
        }
        std::istringstream row(line);
        std::vector<double> v;
        for (double x = 0.0; row >> x;)
            v.push_back(x);
        if (column > 0 && static_cast<int>(v.size()) > column)
            curve.push_back({v[0], v[static_cast<std::size_t>(column)]});
    }
    EXPECT_GT(column, 0) << file << " has no variable " << name;
    return curve;
}

// What a run's log says of the non-linear iterations of its steps: every
// process step (from its "->Process" banner) whose last iteration error is
// above its tolerance (a "PCS error" above 1) and whether that step was
// reported as not converged ("Max number of non-linear iterations
// reached.", "Non-linear iteration stabilized." or a rejection).
struct IterationEnds
{
    int above_tolerance = 0;  // steps whose last error was above 1
    int unreported = 0;       // of those, the steps without a report
    int reported = 0;         // reports of unconverged steps
};

inline IterationEnds ReadIterationEnds(const std::string& out)
{
    IterationEnds ends;
    const std::string banner = "->Process ";
    std::size_t at = out.find(banner);
    while (at != std::string::npos)
    {
        const std::size_t next = out.find(banner, at + 1);
        const std::string step = out.substr(at, next == std::string::npos ? next : next - at);
        double last = 0.0;
        for (std::size_t e = step.find("PCS error"); e != std::string::npos;
             e = step.find("PCS error", e + 1))
        {
            const std::size_t colon = step.find(": ", e);
            if (colon == std::string::npos)
                break;
            const double v = std::stod(step.substr(colon + 2));
            // Several unknowns: the largest of the iteration's lines.
            last = step.compare(e, 13, "PCS error DOF") == 0 && step.compare(e, 16, "PCS error DOF[0]") != 0
                       ? std::max(last, v)
                       : v;
        }
        const bool report = step.find("Max number of non-linear iterations reached.") !=
                                std::string::npos ||
                            step.find("Non-linear iteration stabilized.") != std::string::npos ||
                            step.find("did not converge: the step is rejected.") != std::string::npos;
        ends.reported += report ? 1 : 0;
        if (last > 1.0)
        {
            ++ends.above_tolerance;
            ends.unreported += report ? 0 : 1;
        }
        at = next;
    }
    return ends;
}

// The node values of `name` at the last time of a VTK collection.
inline ResultZone ReadPvdLastValues(const std::filesystem::path& collection,
                                    const std::string& name)
{
    const std::string script = std::string(TRX_MODELS_DIR) + "/pvd_point_values.py";
    const ProgramResult r = RunProgram("/usr/bin/python3", {script, collection.string(), name}, "",
                                       collection.parent_path());
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    ResultZone zone;
    std::istringstream in(r.out);
    std::string word;
    in >> word >> zone.time;
    NodeValue node;
    while (in >> node.x >> node.y >> node.z >> node.value)
        zone.nodes.push_back(node);
    return zone;
}
}  // namespace trx::test
