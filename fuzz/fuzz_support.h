#pragma once
// Shared parts of the fuzz targets: inputs handed to the readers as files
// held in memory (nothing is written to disk, and no file outside memory can
// be opened, so an input cannot make a reader open a file of the machine),
// the split of one input into several files, and quiet standard streams.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/input_files.h"

namespace trx::fuzz
{
// From now on only files held in memory can be opened.
inline void UseMemoryFilesOnly()
{
    trx::SetMemoryFilesOnly(true);
}

// The parts of the input between zero bytes, at most `count` (the last one
// keeps the rest); missing parts are empty.
inline std::vector<std::string> SplitInput(const char* data, std::size_t size, std::size_t count)
{
    std::vector<std::string> parts;
    std::string_view rest(data, size);
    while (parts.size() + 1 < count)
    {
        const std::size_t zero = rest.find('\0');
        if (zero == std::string_view::npos)
            break;
        parts.emplace_back(rest.substr(0, zero));
        rest.remove_prefix(zero + 1);
    }
    parts.emplace_back(rest);
    parts.resize(count);
    return parts;
}

// The geometry targets' input: "m.gli", then after a zero byte the
// point-vector file "pv.txt", then after a zero byte the triangle file
// "t.tin", each held in memory.
inline void PutGeometryFiles(const char* data, std::size_t size)
{
    std::vector<std::string> files = SplitInput(data, size, 3);
    trx::PutMemoryFile("m.gli", std::move(files[0]));
    trx::PutMemoryFile("pv.txt", std::move(files[1]));
    trx::PutMemoryFile("t.tin", std::move(files[2]));
}

// The readers report on standard output and the error stream; the fuzzer
// keeps its own reports on stderr.
inline void QuietStreams()
{
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    std::cerr.rdbuf(nullptr);
}

// What every target does first.
inline void StartTarget()
{
    UseMemoryFilesOnly();
    QuietStreams();
}
}  // namespace trx::fuzz
