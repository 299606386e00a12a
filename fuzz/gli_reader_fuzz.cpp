// Fuzz target: both geometry readers (the older classes and the geometry
// library) on one <base>.gli file written from the input, inside a private
// temporary directory that also holds a point-vector file and a TIN file for
// the names the input may refer to. Inputs that name paths outside that
// directory ("..") are not run; the readers only read there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "fuzz/fuzz_support.h"
#include "geo/geo_objects.h"
#include "geo/gl_geo_read.h"
#include "geo/gli_reader.h"

namespace
{
const trx::fuzz::FuzzDir& WorkDir()
{
    static const trx::fuzz::FuzzDir dir("gli");
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WorkDir().Write("pv.txt", "1 2 3\n4 5 6\n7 8 9\n");
    WorkDir().Write("t.tin", "0 0 0 0 1 0 0 0 1 0\n1 1 1 0 2 1 0 1 2 0\n");
    trx::fuzz::QuietStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find("..") != std::string::npos)
        return 0;
    const std::string base = WorkDir().Path("m");
    WorkDir().Write("m.gli", text);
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
