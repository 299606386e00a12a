/*
 * Runs a call with its output diverted and reports the text and any program exit as values, and
 * supplies temporary directories and whole-file reading. Capture relies on GoogleTest's stream
 * capture, which must be started and ended in pairs around the call.
 */
#include "tests/support/capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/program_exit.h"

namespace trx::test
{
CallResult Capture(const std::function<void()>& call)
{
    CallResult result;
    // Text still buffered from before would otherwise end up in the captured output.
    std::fflush(stdout);
    std::fflush(stderr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try
    {
        call();
    }
    catch (const ProgramExit& e)
    {
        result.exit_code = e.code;
    }
    catch (...)
    {
        // Both captures must end before the exception leaves, because GoogleTest refuses to start
        // a second capture of the same stream.
        std::cout.flush();
        std::fflush(stdout);
        std::fflush(stderr);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        throw;
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
}

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "trx-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so templ holds the real name afterwards.
    if (mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary directory");
    path_ = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload reports failure without a filesystem exception, which must not
    // escape a destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& text) const
{
    const std::filesystem::path p = path_ / name;
    // Lets name contain subfolders, such as "a/b.txt".
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
    return p;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace trx::test
