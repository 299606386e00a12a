#pragma once
// Driving the stand-in programs (tests/standins/standin.h) from a test.
//
//   TempDir dir;
//   StandInScope standins(dir.path());              // logs and control files go to dir
//   standins.Control("phreeqc", "silent_calls 2\n"); // <dir>/phreeqc.control
//   ... run trx, or the coupling, which starts "phreeqc" found on PATH,
//       or the program at standins.Program("dumux") ...
//   const auto calls = standins.Calls("phreeqc");    // what each call was given
//
// While the scope lives, TRX_STANDIN_DIR names the folder and the stand-in
// bin folder comes first on PATH; both are restored when it ends. Programs
// that trx starts (and trx run by RunTrx) inherit the two.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/standins/standin_log.h"

namespace trx::test
{
class StandInScope
{
public:
    explicit StandInScope(const std::filesystem::path& folder);
    ~StandInScope();
    StandInScope(const StandInScope&) = delete;
    StandInScope& operator=(const StandInScope&) = delete;

    // The absolute path of the stand-in program `name`.
    static std::filesystem::path Program(const std::string& name);
    // Replaces the control file of `name` with `text`.
    void Control(const std::string& name, const std::string& text) const;
    // The calls of `name` logged so far.
    std::vector<standin::Call> Calls(const std::string& name) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::optional<std::string> old_path_;
    std::optional<std::string> old_folder_;
};
}  // namespace trx::test
