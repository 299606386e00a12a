// Fuzz target of the older geometry classes' readers (GEORead: points,
// polylines, surfaces, volumes, then the surfaces' rings and polygons) on one
// <base>.gli file and the files it may name, all held in memory, as in
// gli_reader_fuzz.cpp (same input layout, seeds and dictionary).

#include <cstddef>
#include <cstdint>

#include "base/program_exit.h"
#include "fuzz/fuzz_support.h"
#include "geo/gl_geo_read.h"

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
        GEORead("m");
    }
    catch (const trx::ProgramExit&)
    {
    }
    GEORemoveAll();
    return 0;
}
