// Fuzz target: both geometry readers (the older classes and the geometry
// library) on one <base>.gli file and the files it may name, all held in
// memory. The input is the geometry file, then optionally a zero byte and
// the point-vector file "pv.txt", then a zero byte and the triangle file
// "t.tin"; names of other files cannot be opened.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "fuzz/fuzz_support.h"
#include "geo/geo_objects.h"
#include "geo/gl_geo_read.h"
#include "geo/gli_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> files =
        trx::fuzz::SplitInput(reinterpret_cast<const char*>(data), size, 3);
    trx::PutMemoryFile("m.gli", std::move(files[0]));
    trx::PutMemoryFile("pv.txt", std::move(files[1]));
    trx::PutMemoryFile("t.tin", std::move(files[2]));
    try
    {
        GEORead("m");
        GEOLIB::GEOObjects geo;
        std::string name;
        std::vector<std::string> errors;
        GEOLIB::readGLIFile("m.gli", geo, name, errors);
    }
    catch (const trx::ProgramExit&)
    {
    }
    GEORemoveAll();
    return 0;
}
