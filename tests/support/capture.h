#pragma once
// Test helpers: capture what a call writes to stdout/stderr, run a call that
// may end the program, and write small fixture files.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace trx::test
{
// What a call wrote and how it ended: exit_code is set when the call ended
// the program through ExitProgram.
struct CallResult
{
    std::string out;
    std::string err;
    std::optional<int> exit_code;
};

// Runs `call`, capturing standard output and standard error (C and C++
// streams alike) and catching a ProgramExit.
CallResult Capture(const std::function<void()>& call);

// A fresh empty directory below the system temporary directory, removed
// when the object goes away.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes `text` to the file `name` inside the directory; returns its path.
    std::filesystem::path Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
}  // namespace trx::test
