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

// A mesh file of n x m quadrilaterals on [0, length] x [0, height].
inline std::string QuadStripMesh(int n, int m, double length, double height)
{
    std::ostringstream text;
    text.precision(17);
    text << "#FEM_MSH\n $NODES\n  " << (n + 1) * (m + 1) << "\n";
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i)
            text << j * (n + 1) + i << " " << length * i / n << " " << height * j / m << " 0.0\n";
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
}  // namespace trx::test
