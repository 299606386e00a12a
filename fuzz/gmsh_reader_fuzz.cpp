// Fuzz target of the GMSH reader: the input is a GMSH file, held in memory
// as "model.msh" and read with MSHReadGMSH into an empty mesh; a mesh that
// was read is then searched (mesh_fuzz_support.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/program_exit.h"
#include "fuzz/mesh_fuzz_support.h"
#include "mesh/fem_mesh.h"
#include "mesh/gmsh_interface.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::PutMemoryFile("model.msh", std::string(reinterpret_cast<const char*>(data), size));
    CFEMesh mesh;
    try
    {
        MSHReadGMSH("model.msh", &mesh);
    }
    catch (const trx::ProgramExit&)
    {
        return 0;
    }
    trx::fuzz::ExerciseMesh(mesh);
    return 0;
}
