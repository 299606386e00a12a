#pragma once
// The log that every stand-in program keeps, and where it and the control
// file are. Stand-ins write it (tests/standins/standin.h); tests read it
// (tests/support/standin_scope.h).
//
// Both files sit in the stand-in folder: the folder named by the environment
// variable TRX_STANDIN_DIR, else the stand-in's working directory.
//   <folder>/<name>.log      one record per call, appended
//   <folder>/<name>.control  read at every call, written by the test
// Log record of one call:
//   call <n>          1 for the first call
//   cwd <directory>   the working directory it was started in
//   arg <text>        one line per argument, argv[0] first
//   end
// An argument's "\" is written "\\" and a line break "\n", so any argument
// survives the trip.

#include <filesystem>
#include <string>
#include <vector>

namespace trx::standin
{
constexpr const char* kFolderVariable = "TRX_STANDIN_DIR";

struct Call
{
    int number = 0;
    std::string working_directory;
    std::vector<std::string> args;
};

// The stand-in folder of this process: $TRX_STANDIN_DIR, else the working
// directory.
std::filesystem::path Folder();
std::filesystem::path LogPath(const std::filesystem::path& folder, const std::string& name);
std::filesystem::path ControlPath(const std::filesystem::path& folder, const std::string& name);

// The calls logged in `log`, in order; none when it does not exist.
std::vector<Call> ReadLog(const std::filesystem::path& log);
// Appends the record of `call` to `log`; false when it could not be written.
bool AppendToLog(const std::filesystem::path& log, const Call& call);
}  // namespace trx::standin
