#pragma once
// Helpers of the mesh tests: meshes read from text in a temporary directory,
// owned by the test.

#include <memory>
#include <string>
#include <vector>

#include "mesh/fem_mesh.h"
#include "tests/support/capture.h"

namespace trx::test
{
// The meshes FEMRead returns, deleted with this object.
struct ReadMeshes
{
    std::vector<std::unique_ptr<CFEMesh>> meshes;
    CallResult result;
    std::size_t size() const { return meshes.size(); }
    CFEMesh& operator[](std::size_t i) const { return *meshes[i]; }
};

// Reads "<dir>/model.msh" holding `text` through CFEMesh::FEMRead.
inline ReadMeshes ReadMeshText(const std::string& text)
{
    TempDir dir;
    dir.Write("model.msh", text);
    ReadMeshes read;
    std::vector<CFEMesh*> raw;
    read.result =
        Capture([&] { CFEMesh::FEMRead((dir.path() / "model").string(), raw, nullptr, nullptr); });
    for (CFEMesh* m : raw)
        read.meshes.emplace_back(m);
    return read;
}

// Reads a committed mesh file "<tests>/<relative path without .msh>".
inline ReadMeshes ReadMeshFile(const std::string& base_below_tests)
{
    ReadMeshes read;
    std::vector<CFEMesh*> raw;
    read.result = Capture(
        [&]
        {
            CFEMesh::FEMRead(std::string(TRX_TEST_DATA_DIR) + "/" + base_below_tests, raw, nullptr,
                             nullptr);
        });
    for (CFEMesh* m : raw)
        read.meshes.emplace_back(m);
    return read;
}
}  // namespace trx::test
