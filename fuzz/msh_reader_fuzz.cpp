// Fuzz target of the mesh file reader: the input is the whole "<base>.msh"
// file, read through CFEMesh::FEMRead (own keyword format, older headerless
// format, or GMSH). The file lives in a private temporary directory.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/program_exit.h"
#include "fuzz/mesh_fuzz_support.h"
#include "mesh/fem_mesh.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::QuietStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const trx::fuzz::FuzzDir dir("mesh");
    dir.Write("model.msh", reinterpret_cast<const char*>(data), size);
    std::vector<CFEMesh*> meshes;
    try
    {
        CFEMesh::FEMRead(dir.Path("model"), meshes, nullptr, nullptr);
    }
    catch (const trx::ProgramExit&)
    {
        // A malformed file ends the run; the reader keeps nothing.
        if (!meshes.empty())
            std::abort();
    }
    for (CFEMesh* mesh : meshes)
    {
        trx::fuzz::ExerciseMesh(*mesh);
        delete mesh;
    }
    return 0;
}
