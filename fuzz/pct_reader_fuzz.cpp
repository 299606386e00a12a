// Fuzz target of the particles file "<base>.pct", read with PCTRead: the input is the file, held
// in memory; the particles are placed in a fixed mesh of two unit squares. What the reader keeps
// must be particles inside the mesh, each with its random number in [0, 1).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/model_fuzz_support.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "particles/random_walk.h"

namespace
{
constexpr const char* kMesh =
    "#FEM_MSH\n $NODES\n  6\n0 0 0 0\n1 1 0 0\n2 2 0 0\n3 0 1 0\n4 1 1 0\n5 2 1 0\n"
    " $ELEMENTS\n  2\n0 0 quad 0 1 4 3\n1 0 quad 1 2 5 4\n#STOP\n";

// The mesh, read once and kept in mesh_registry; freed at exit before the leak check.
CFEMesh& Mesh()
{
    if (mesh_registry.empty())
    {
        trx::PutMemoryFile("mesh.msh", kMesh);
        CFEMesh::FEMRead("mesh", mesh_registry, nullptr, nullptr);
        mesh_registry.front()->ConstructGrid();
        std::atexit([] { MSHDelete(); });
    }
    return *mesh_registry.front();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    Mesh();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFEMesh& mesh = Mesh();
    trx::fuzz::ReadModelFile(
        "pct", data, size, [] { PCTRead("m"); },
        [&]
        {
            if (const auto* tracker = dynamic_cast<const RandomWalk*>(mesh.particle_tracker.get()))
            {
                if (tracker->traces.size() != tracker->randomNumbers.size() ||
                    tracker->numOfParticles != static_cast<int>(tracker->traces.size()))
                    std::abort();
                for (std::size_t i = 0; i < tracker->traces.size(); ++i)
                {
                    const Particle& p = tracker->traces[i].Now;
                    const double u = tracker->randomNumbers[i];
                    if (p.elementIndex < 0 || p.elementIndex > 1 || !(u >= 0.0 && u < 1.0) ||
                        p.identity < 0 || p.identity > 2)
                        std::abort();
                }
            }
            mesh.particle_tracker.reset();
        });
    return 0;
}
