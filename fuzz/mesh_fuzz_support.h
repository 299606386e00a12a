#pragma once
// Shared parts of the mesh-reader fuzz targets: a private temporary
// directory for the input file, quiet standard streams, and a pass over a
// mesh that was read (search grid and nearest-node queries), so that what
// the readers accept is also safe to use.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "mesh/fem_mesh.h"

namespace trx::fuzz
{
class FuzzDir
{
public:
    FuzzDir()
    {
        std::string templ =
            (std::filesystem::temp_directory_path() / "trx-mesh-fuzz-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr)
            std::abort();
        path_ = templ;
    }
    ~FuzzDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    FuzzDir(const FuzzDir&) = delete;
    FuzzDir& operator=(const FuzzDir&) = delete;

    // Writes the file `name` and returns its path.
    std::string Write(const char* name, const char* data, std::size_t size) const
    {
        const std::filesystem::path p = path_ / name;
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
        return p.string();
    }
    std::string Path(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The readers report on standard output and the error stream; the fuzzer
// keeps its own reports on stderr.
inline void QuietStreams()
{
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    std::cerr.rdbuf(nullptr);
}

// Builds the node search grid and asks for the node nearest to every node
// and to a few points around the mesh; the answer must be at distance 0 for
// the nodes themselves.
inline void ExerciseMesh(CFEMesh& mesh)
{
    mesh.ConstructGrid();
    const double points[][3] = {{0, 0, 0}, {1e9, -1e9, 3}, {-0.5, 0.5, 1e-300}};
    for (const auto& p : points)
        if (mesh.node_grid->getNearestPoint(p) == nullptr && !mesh.nodes.empty())
            std::abort();
    for (const MeshLib::CNode* node : mesh.nodes)
    {
        const double p[3] = {node->x, node->y, node->z};
        const MeshLib::CNode* found = mesh.node_grid->getNearestPoint(p);
        if (found == nullptr || (found->x - p[0]) * (found->x - p[0]) +
                                        (found->y - p[1]) * (found->y - p[1]) +
                                        (found->z - p[2]) * (found->z - p[2]) !=
                                    0.0)
            std::abort();
    }
}
}  // namespace trx::fuzz
