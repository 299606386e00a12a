#pragma once
// The mesh files of simple generated models, as text: a line of elements
// along x and a strip of quadrilaterals. For the whole-program tests and the
// model benchmarks; no test framework needed.

#include <sstream>
#include <string>

namespace trx::test
{
// A mesh file of `n` line elements on [0, length] along x.
inline std::string LineMesh(int n, double length)
{
    std::ostringstream text;
    text.precision(17);
    text << "#FEM_MSH\n $NODES\n  " << n + 1 << "\n";
    for (int i = 0; i <= n; ++i)
        text << i << " " << length * i / n << " 0.0 0.0\n";
    text << " $ELEMENTS\n  " << n << "\n";
    for (int i = 0; i < n; ++i)
        text << i << " 0 line " << i << " " << i + 1 << "\n";
    text << "#STOP\n";
    return text.str();
}

// The nodes of an n x m grid on [0, length] x [0, height] of a mesh file,
// node (i, j) numbered j (n + 1) + i, after the "#FEM_MSH" line.
inline void GridNodes(std::ostringstream& text, int n, int m, double length, double height)
{
    text << " $NODES\n  " << (n + 1) * (m + 1) << "\n";
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i)
            text << j * (n + 1) + i << " " << length * i / n << " " << height * j / m << " 0.0\n";
}

// A mesh file of n x m quadrilaterals on [0, length] x [0, height].
inline std::string QuadStripMesh(int n, int m, double length, double height)
{
    std::ostringstream text;
    text.precision(17);
    text << "#FEM_MSH\n";
    GridNodes(text, n, m, length, height);
    text << " $ELEMENTS\n  " << n * m << "\n";
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
        {
            const int a = j * (n + 1) + i;
            text << j * n + i << " 0 quad " << a << " " << a + 1 << " " << a + n + 2 << " "
                 << a + n + 1 << "\n";
        }
    text << "#STOP\n";
    return text.str();
}

// The same squares, each split into two triangles along its diagonal.
inline std::string TriangleStripMesh(int n, int m, double length, double height)
{
    std::ostringstream text;
    text.precision(17);
    text << "#FEM_MSH\n";
    GridNodes(text, n, m, length, height);
    text << " $ELEMENTS\n  " << 2 * n * m << "\n";
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
        {
            const int a = j * (n + 1) + i;
            const int k = 2 * (j * n + i);
            text << k << " 0 tri " << a << " " << a + 1 << " " << a + n + 2 << "\n"
                 << k + 1 << " 0 tri " << a << " " << a + n + 2 << " " << a + n + 1 << "\n";
        }
    text << "#STOP\n";
    return text.str();
}
}  // namespace trx::test
