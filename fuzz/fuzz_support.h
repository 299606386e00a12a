#pragma once
// Shared parts of the fuzz targets: a private temporary directory for the
// files a target writes from its input (removed with the object), and quiet
// standard streams.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace trx::fuzz
{
class FuzzDir
{
public:
    // A new directory "trx-<tag>-fuzz-XXXXXX" in the system's temporary
    // directory; the target aborts when it cannot be made.
    explicit FuzzDir(const char* tag)
    {
        std::string templ =
            (std::filesystem::temp_directory_path() / (std::string("trx-") + tag + "-fuzz-XXXXXX"))
                .string();
        if (mkdtemp(templ.data()) == nullptr)
            std::abort();
        path_ = templ;
    }
    ~FuzzDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    FuzzDir(const FuzzDir&) = delete;
    FuzzDir& operator=(const FuzzDir&) = delete;

    // Writes the file `name` and returns its path.
    std::string Write(const char* name, const char* data, std::size_t size) const
    {
        const std::filesystem::path p = path_ / name;
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
        return p.string();
    }
    std::string Write(const char* name, const std::string& text) const
    {
        return Write(name, text.data(), text.size());
    }
    std::string Path(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The readers report on standard output and the error stream; the fuzzer
// keeps its own reports on stderr.
inline void QuietStreams()
{
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    std::cerr.rdbuf(nullptr);
}
}  // namespace trx::fuzz
