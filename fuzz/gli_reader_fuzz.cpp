// Fuzz target: both geometry readers (the older classes and the geometry
// library) on one <base>.gli file written from the input, inside a private
// temporary directory that also holds a point-vector file and a TIN file for
// the names the input may refer to. Inputs that name paths outside that
// directory ("..") are not run; the readers only read there.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "driver/program_exit.h"
#include "geo/geo_objects.h"
#include "geo/gl_geo_read.h"
#include "geo/gli_reader.h"

namespace
{
// Swallows the readers' progress and error text.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

NullBuffer null_buffer;
std::string work_dir;

void RemoveWorkDir()
{
    std::error_code ec;
    std::filesystem::remove_all(work_dir, ec);
}

void WriteFile(const std::string& name, const std::string& text)
{
    std::ofstream out(work_dir + "/" + name, std::ios::binary);
    out << text;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string templ = (std::filesystem::temp_directory_path() / "trx-gli-fuzz-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr)
        std::abort();
    work_dir = templ;
    std::atexit(RemoveWorkDir);
    WriteFile("pv.txt", "1 2 3\n4 5 6\n7 8 9\n");
    WriteFile("t.tin", "0 0 0 0 1 0 0 0 1 0\n1 1 1 0 2 1 0 1 2 0\n");
    std::cout.rdbuf(&null_buffer);
    std::cerr.rdbuf(&null_buffer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find("..") != std::string::npos)
        return 0;
    const std::string base = work_dir + "/m";
    WriteFile("m.gli", text);
    try
    {
        GEORead(base);
        GEOLIB::GEOObjects geo;
        std::string name;
        std::vector<std::string> errors;
        GEOLIB::readGLIFile(base + ".gli", geo, name, errors);
    }
    catch (const trx::ProgramExit&)
    {
    }
    GEORemoveAll();
    return 0;
}
