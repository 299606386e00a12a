// Fuzz target of the kinetics reader: the input is "<base>.krc", then
// optionally a zero byte and the reaction database "reactions.dbf", both held
// in memory and read with KRRead against a small fixed geometry (points P0,
// P1, P2 and the polyline LINE) and two components (A and the NAPL N); the
// records read are then echoed into memory.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "fuzz/fuzz_support.h"
#include "geo/geo_objects.h"
#include "geo/gli_reader.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"

namespace
{
GEOLIB::GEOObjects* geometry = nullptr;
std::string geometry_name;

void AddComponent(const std::string& name, double napl_density)
{
    auto* c = new CompProperties();
    c->name = name;
    c->number = static_cast<int>(component_registry.size());
    c->molar_density = napl_density;
    component_registry[c->number] = c;
    component_name_index[name] = c->number;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    trx::PutMemoryFile("g.gli",
                       "#POINTS\n0 0 0 0 $NAME P0\n1 1 0 0 $NAME P1\n2 2 0 0 $NAME P2\n"
                       "#POLYLINE\n $NAME\n  LINE\n $POINTS\n  0\n  1\n  2\n#STOP\n");
    geometry = new GEOLIB::GEOObjects();
    std::vector<std::string> errors;
    GEOLIB::readGLIFile("g.gli", *geometry, geometry_name, errors);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> files =
        trx::fuzz::SplitInput(reinterpret_cast<const char*>(data), size, 2);
    trx::PutMemoryFile("m.krc", std::move(files[0]));
    trx::PutMemoryFile("reactions.dbf", std::move(files[1]));
    // The components go with each input: the registry's map is destroyed at
    // exit, before the leak check.
    AddComponent("A", 0.0);
    AddComponent("N", 800.0);
    try
    {
        KRRead("m", *geometry, geometry_name);
        std::ostringstream echo;
        std::ostringstream console;
        WriteKineticsEcho(echo, console);
    }
    catch (const trx::ProgramExit&)
    {
    }
    KRDelete();
    CPDelete();
    return 0;
}
