#pragma once
// The plain reader of a GMSH version-2 ASCII file that the benchmarks set
// beside trx's reader: one pass over the text in memory, no checks, keeping
// only what a finite-element program needs of a tetrahedral mesh.

#include <array>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace trx::bench
{
// What a plain reader of the file keeps: node numbers and coordinates, and the tetrahedra's node
// numbers. One pass over the text in memory, no checks.
struct PlainMesh
{
    std::vector<int> numbers;
    std::vector<double> xyz;
    std::vector<std::array<int, 4>> tets;
};

inline PlainMesh ReadPlain(const std::string& path)
{
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        throw std::runtime_error("cannot open " + path);
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    std::fclose(f);
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto skip_line = [&]
    {
        while (p < end && *p != '\n')
            ++p;
        ++p;
    };
    const auto skip_blank = [&]
    {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    };
    const auto next_int = [&]
    {
        skip_blank();
        int v = 0;
        p = std::from_chars(p, end, v).ptr;
        return v;
    };
    const auto next_double = [&]
    {
        skip_blank();
        double v = 0.0;
        p = std::from_chars(p, end, v).ptr;
        return v;
    };
    for (int k = 0; k < 4; ++k)
        skip_line();  // $MeshFormat, version, $EndMeshFormat, $Nodes
    PlainMesh m;
    const int nodes = next_int();
    m.numbers.resize(nodes);
    m.xyz.resize(3 * static_cast<std::size_t>(nodes));
    for (int k = 0; k < nodes; ++k)
    {
        m.numbers[k] = next_int();
        for (int c = 0; c < 3; ++c)
            m.xyz[3 * static_cast<std::size_t>(k) + c] = next_double();
    }
    skip_line();
    skip_line();  // $EndNodes
    skip_line();  // $Elements
    const int elements = next_int();
    m.tets.reserve(elements);
    for (int k = 0; k < elements; ++k)
    {
        next_int();
        const int type = next_int();
        const int tags = next_int();
        for (int t = 0; t < tags; ++t)
            next_int();
        if (type != 4)
        {
            skip_line();
            continue;
        }
        std::array<int, 4> tet;
        for (int& v : tet)
            v = next_int();
        m.tets.push_back(tet);
    }
    return m;
}

}  // namespace trx::bench
