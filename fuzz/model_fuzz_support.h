#pragma once
// The fuzz targets of the model-file readers: a reader of one "m.<ext>" file
// held in memory, run once per input with its registry emptied after it. The
// condition and output readers resolve their geometry names against a small
// fixed geometry (points P0 to P3 with the polylines BOTTOM and RING and the
// surface SQUARE, read into both geometry layers) and find a GROUNDWATER_FLOW
// and a HEAT_TRANSPORT process in the process registry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/model_paths.h"
#include "base/program_exit.h"
#include "fuzz/fuzz_support.h"
#include "geo/geo_objects.h"
#include "geo/gl_geo_read.h"
#include "geo/gli_reader.h"
#include "process/process.h"

namespace trx::fuzz
{
constexpr const char* kFixedGeometry =
    "#POINTS\n"
    "0 0 0 0 $NAME P0\n"
    "1 4 0 0 $NAME P1\n"
    "2 4 1 0 $NAME P2\n"
    "3 0 1 0 $NAME P3\n"
    "#POLYLINE\n $NAME\n  BOTTOM\n $POINTS\n  0\n  1\n"
    "#POLYLINE\n $NAME\n  RING\n $POINTS\n  0\n  1\n  2\n  3\n  0\n"
    "#SURFACE\n $NAME\n  SQUARE\n $TYPE\n  0\n $POLYLINES\n  RING\n"
    "#STOP\n";

// The fixed geometry of the condition and output readers.
struct FixedModel
{
    GEOLIB::GEOObjects geo;
    std::string geo_name;
};

// Reads the fixed geometry and registers the two processes, once; they are
// freed at exit, before the leak check, as the end of a run frees them.
inline FixedModel& Model()
{
    static FixedModel* model = nullptr;
    if (model != nullptr)
        return *model;
    model = []
    {
        auto* m = new FixedModel;
        trx::PutMemoryFile("m.gli", kFixedGeometry);
        SetModelPaths("m");
        GEORead("m");
        std::vector<std::string> errors;
        GEOLIB::readGLIFile("m.gli", m->geo, m->geo_name, errors);
        for (const ProcessType type : {ProcessType::GROUNDWATER_FLOW, ProcessType::HEAT_TRANSPORT})
        {
            auto* p = new CQVProcess();
            p->setType(type);
            process_registry.push_back(p);
        }
        return m;
    }();
    std::atexit(
        []
        {
            PCSDeleteAll();
            GEORemoveAll();
            delete model;
        });
    return *model;
}

// Holds the input as "m.<extension>" and runs `read` on it; a reader that
// ends the run (a reported mistake) ends the call. `clear` then empties what
// the reader filled.
template <typename Read, typename Clear>
void ReadModelFile(const char* extension, const std::uint8_t* data, std::size_t size, Read read,
                   Clear clear)
{
    trx::PutMemoryFile(std::string("m.") + extension,
                       std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        read();
    }
    catch (const trx::ProgramExit&)
    {
    }
    clear();
}
}  // namespace trx::fuzz
