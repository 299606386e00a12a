// Fuzz target of the GMSH reader: the input is a GMSH file, read with
// MSHReadGMSH into an empty mesh. The file lives in a private temporary
// directory.

#include <cstddef>
#include <cstdint>

#include "base/program_exit.h"
#include "fuzz/mesh_fuzz_support.h"
#include "mesh/fem_mesh.h"
#include "mesh/gmsh_interface.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::QuietStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const trx::fuzz::FuzzDir dir("mesh");
    const std::string file = dir.Write("model.msh", reinterpret_cast<const char*>(data), size);
    CFEMesh mesh;
    try
    {
        MSHReadGMSH(file, &mesh);
    }
    catch (const trx::ProgramExit&)
    {
        return 0;
    }
    trx::fuzz::ExerciseMesh(mesh);
    return 0;
}
