#pragma once
// A box of n x n x n cubes cut into tetrahedra, for tests and benchmarks that
// need a tetrahedral mesh of a given size. Node (i, j, k) of the box is
// i + (n + 1) (j + (n + 1) k).

#include <array>
#include <cstddef>
#include <vector>

namespace trx::test
{
// The corner lists of the tetrahedra, six per cube around its diagonal from
// (i, j, k) to (i + 1, j + 1, k + 1), cube by cube with i fastest.
inline std::vector<std::array<int, 4>> BoxTetrahedra(int n)
{
    // Corners numbered as the hexahedron's local nodes.
    constexpr int kCubeTets[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                                     {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
    const int side = n + 1;
    const auto at = [side](int i, int j, int k) { return i + side * (j + side * k); };
    std::vector<std::array<int, 4>> tets;
    tets.reserve(static_cast<std::size_t>(n) * n * n * 6);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                const int c[8] = {at(i, j, k),
                                  at(i + 1, j, k),
                                  at(i + 1, j + 1, k),
                                  at(i, j + 1, k),
                                  at(i, j, k + 1),
                                  at(i + 1, j, k + 1),
                                  at(i + 1, j + 1, k + 1),
                                  at(i, j + 1, k + 1)};
                for (const auto& t : kCubeTets)
                    tets.push_back({c[t[0]], c[t[1]], c[t[2]], c[t[3]]});
            }
    return tets;
}
}  // namespace trx::test
