#pragma once
// Whole-program test harness: runs the built trx executable with arguments
// and standard input in a working directory and collects how it ended.
//
// Model fixtures live in tests/models/<name>/; CopyModel copies one into a
// fresh directory so the files a run writes never land in the source tree.

#include <filesystem>
#include <string>
#include <vector>

namespace trx::test
{
struct ProgramResult
{
    int exit_code = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs trx with `args` in `workdir`, feeding `input` to its standard input.
ProgramResult RunTrx(const std::vector<std::string>& args, const std::string& input,
                     const std::filesystem::path& workdir);

// Runs the program at `executable` the same way.
ProgramResult RunProgram(const std::string& executable, const std::vector<std::string>& args,
                         const std::string& input, const std::filesystem::path& workdir);

// Copies tests/models/<model> into `target` (created when missing).
void CopyModel(const std::string& model, const std::filesystem::path& target);
}  // namespace trx::test
