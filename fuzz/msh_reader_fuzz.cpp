// Fuzz target of the mesh file reader: the input is the whole "<base>.msh"
// file, held in memory and read through CFEMesh::FEMRead (own keyword
// format, older headerless format, or GMSH); the meshes read are then
// searched (mesh_fuzz_support.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "fuzz/mesh_fuzz_support.h"
#include "mesh/fem_mesh.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::PutMemoryFile("model.msh", std::string(reinterpret_cast<const char*>(data), size));
    std::vector<CFEMesh*> meshes;
    try
    {
        CFEMesh::FEMRead("model", meshes, nullptr, nullptr);
    }
    catch (const trx::ProgramExit&)
    {
        // A malformed file ends the run; the reader keeps nothing.
        if (!meshes.empty())
            std::abort();
    }
    for (CFEMesh* mesh : meshes)
    {
        // A mesh that was read has nodes.
        if (mesh->nodes.empty())
            std::abort();
        trx::fuzz::ExerciseMesh(*mesh);
        delete mesh;
    }
    return 0;
}
