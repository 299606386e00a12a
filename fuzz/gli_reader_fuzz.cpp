// Fuzz target of the geometry library reader (GEOLIB::readGLIFile) on one
// <base>.gli file and the files it may name, all held in memory. The input
// is the geometry file, then optionally a zero byte and the point-vector file
// "pv.txt", then a zero byte and the triangle file "t.tin"; names of other
// files cannot be opened. The older geometry classes read the same input in
// gl_geo_read_fuzz.cpp.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "fuzz/fuzz_support.h"
#include "geo/geo_objects.h"
#include "geo/gli_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::fuzz::PutGeometryFiles(reinterpret_cast<const char*>(data), size);
    try
    {
        GEOLIB::GEOObjects geo;
        std::string name;
        std::vector<std::string> errors;
        GEOLIB::readGLIFile("m.gli", geo, name, errors);
    }
    catch (const trx::ProgramExit&)
    {
    }
    return 0;
}
