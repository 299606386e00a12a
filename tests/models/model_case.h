#pragma once
// Whole-program test cases: one row per run of the built trx.
//
// A case names a model folder below tests/models (copied into a fresh
// working directory), the arguments and the standard input, and what the run
// must give: its exit code, its standard output (exact, or pieces it must or
// must not hold, or its end) and the files it must write. Add a model by
// adding its folder and a row to a table in a tests/models/*_test.cpp:
//
//   ModelCase("steady_column").In("column").Args({"column"}).Exits(0)
//       .Writes("column_domain_line.tec")
//
// and instantiate the table with INSTANTIATE_TEST_SUITE_P over RunsAsExpected
// (see startup_test.cpp); model_case_test.cpp runs every instantiated row.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/run_program.h"

namespace trx::test
{
struct ModelCase
{
    std::string name;   // test name: letters, digits and "_"
    std::string model;  // folder below tests/models; empty for an empty directory
    std::vector<std::string> args;
    std::string input;
    int exit_code = 0;
    std::optional<std::string> out;  // the whole standard output
    std::vector<std::string> out_holds;
    std::vector<std::string> out_lacks;
    std::string out_ends_with;
    std::vector<std::string> files;  // paths relative to the working directory
    bool writes_nothing = false;

    explicit ModelCase(std::string case_name) : name(std::move(case_name)) {}
    ModelCase& In(std::string folder) { return model = std::move(folder), *this; }
    ModelCase& Args(std::vector<std::string> a) { return args = std::move(a), *this; }
    ModelCase& Input(std::string text) { return input = std::move(text), *this; }
    ModelCase& Exits(int code) { return exit_code = code, *this; }
    ModelCase& Prints(std::string text) { return out = std::move(text), *this; }
    ModelCase& PrintsAlso(std::string text) { return out_holds.push_back(std::move(text)), *this; }
    ModelCase& NeverPrints(std::string text) { return out_lacks.push_back(std::move(text)), *this; }
    ModelCase& EndsWith(std::string text) { return out_ends_with = std::move(text), *this; }
    ModelCase& Writes(std::string path) { return files.push_back(std::move(path)), *this; }
    ModelCase& WritesNothing() { return writes_nothing = true, *this; }
};

// Shows a case by its name in test listings.
inline void PrintTo(const ModelCase& c, std::ostream* os)
{
    *os << c.name;
}

inline std::set<std::filesystem::path> FilesBelow(const std::filesystem::path& dir)
{
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        files.insert(std::filesystem::relative(entry.path(), dir));
    return files;
}

// Runs the case in a fresh directory and checks every expectation it holds.
inline void RunModelCase(const ModelCase& c)
{
    TempDir work;
    if (!c.model.empty())
        CopyModel(c.model, work.path());
    const std::set<std::filesystem::path> before = FilesBelow(work.path());

    const ProgramResult r = RunTrx(c.args, c.input, work.path());

    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    if (c.out)
    {
        EXPECT_EQ(r.out, *c.out);
    }
    for (const std::string& piece : c.out_holds)
        EXPECT_NE(r.out.find(piece), std::string::npos) << "missing: " << piece << "\n" << r.out;
    for (const std::string& piece : c.out_lacks)
        EXPECT_EQ(r.out.find(piece), std::string::npos) << "unwanted: " << piece << "\n" << r.out;
    if (!c.out_ends_with.empty())
    {
        const std::string& e = c.out_ends_with;
        EXPECT_TRUE(r.out.size() >= e.size() && std::equal(e.rbegin(), e.rend(), r.out.rbegin()))
            << "output does not end with: " << e << "\n"
            << r.out;
    }
    for (const std::string& f : c.files)
        EXPECT_TRUE(std::filesystem::exists(work.path() / f)) << "not written: " << f;
    if (c.writes_nothing)
    {
        EXPECT_EQ(FilesBelow(work.path()), before);
    }
}

class RunsAsExpected : public testing::TestWithParam<ModelCase>
{
};

inline std::string CaseName(const testing::TestParamInfo<ModelCase>& info)
{
    return info.param.name;
}
}  // namespace trx::test
