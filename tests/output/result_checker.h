#pragma once
// Reads a result file written by a test with standard readers (VTK, meshio,
// and a Tecplot grammar check) through tests/output/check_result_files.py,
// run by the system's Python 3 (/usr/bin/python3 with Debian's python3-vtk9
// and python3-meshio).

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

namespace trx::test
{
// Empty when the file reads as expected; otherwise what the checker found.
// `kind` is "vtu", "vtk", "polydata", "pvd" or "tecplot"; `expected` a JSON object of
// the checks (see the checker's usage text).
inline std::string CheckResultFile(const std::string& kind, const std::filesystem::path& file,
                                   const std::string& expected)
{
    const std::string script = std::string(TRX_TEST_DATA_DIR) + "/output/check_result_files.py";
    const ProgramResult r = RunProgram("/usr/bin/python3", {script, kind, file.string(), expected},
                                       "", file.parent_path());
    if (r.exit_code == 0)
        return std::string();
    return "checker exit " + std::to_string(r.exit_code) + ":\n" + r.out + r.err;
}
}  // namespace trx::test
