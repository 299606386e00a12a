#pragma once
// A large test matrix for the benchmarks: the P1 Laplacian of a tetrahedral mesh of 100^3 nodes (a
// grid with jittered nodes, 6 tetrahedra per cube: 5.8 million elements, 14.8 million non-zeros),
// handed out entry by entry of its element matrices, and a reproducible random vector of the same
// length.

#include <array>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace trx::bench
{
constexpr int kNodesPerSide = 100;
constexpr int kNodes = kNodesPerSide * kNodesPerSide * kNodesPerSide;

using ElementMatrix = std::array<std::array<double, 4>, 4>;

// The gradients of the four volume coordinates (the P1 shape functions) of a tetrahedron into
// grad; returns the determinant of its Jacobian (six times its signed volume).
inline double VolumeCoordinateGradients(const std::array<const double*, 4>& p,
                                        double (&grad)[4][3])
{
    double j[3][3];
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            j[r][c] = p[r + 1][c] - p[0][c];
    }
    const double c00 = j[1][1] * j[2][2] - j[1][2] * j[2][1];
    const double c01 = j[1][2] * j[2][0] - j[1][0] * j[2][2];
    const double c02 = j[1][0] * j[2][1] - j[1][1] * j[2][0];
    const double det = j[0][0] * c00 + j[0][1] * c01 + j[0][2] * c02;
    // Columns of the inverse are the gradients of phi_1 .. phi_3.
    const double inv[3][3] = {{c00 / det, (j[0][2] * j[2][1] - j[0][1] * j[2][2]) / det,
                               (j[0][1] * j[1][2] - j[0][2] * j[1][1]) / det},
                              {c01 / det, (j[0][0] * j[2][2] - j[0][2] * j[2][0]) / det,
                               (j[0][2] * j[1][0] - j[0][0] * j[1][2]) / det},
                              {c02 / det, (j[0][1] * j[2][0] - j[0][0] * j[2][1]) / det,
                               (j[0][0] * j[1][1] - j[0][1] * j[1][0]) / det}};
    for (int c = 0; c < 3; ++c)
    {
        grad[0][c] = 0.0;
        for (int a = 1; a < 4; ++a)
        {
            grad[a][c] = inv[c][a - 1];
            grad[0][c] -= grad[a][c];
        }
    }
    return det;
}

// Stiffness of the P1 Laplacian on a tetrahedron: volume * grad(phi_a) . grad(phi_b).
inline ElementMatrix Stiffness(const std::array<const double*, 4>& p)
{
    double grad[4][3];
    const double det = VolumeCoordinateGradients(p, grad);
    const double volume = std::fabs(det) / 6.0;
    ElementMatrix k{};
    for (int a = 0; a < 4; ++a)
    {
        for (int b = 0; b < 4; ++b)
            k[a][b] = volume *
                      (grad[a][0] * grad[b][0] + grad[a][1] * grad[b][1] + grad[a][2] * grad[b][2]);
    }
    return k;
}

// Node coordinates of the unit cube's grid, every node moved by up to a fifth of the spacing in
// each direction, so that no element matrix has the zeros of a regular grid and every row holds
// its node and all its neighbours.
inline const std::vector<double>& Coordinates()
{
    static const std::vector<double> xyz = []
    {
        constexpr int n = kNodesPerSide;
        const double h = 1.0 / (n - 1);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> jitter(-0.2 * h, 0.2 * h);
        std::vector<double> v(3 * static_cast<std::size_t>(kNodes));
        for (int z = 0; z < n; ++z)
        {
            for (int y = 0; y < n; ++y)
            {
                for (int x = 0; x < n; ++x)
                {
                    double* p = &v[3 * static_cast<std::size_t>(x + n * (y + n * z))];
                    p[0] = x * h + jitter(random);
                    p[1] = y * h + jitter(random);
                    p[2] = z * h + jitter(random);
                }
            }
        }
        return v;
    }();
    return xyz;
}

// Calls add(row, column, value) for every entry of every element matrix, element by element. Each
// cube is cut along its main diagonal into six tetrahedra, one per order of the axes: corner 0,
// then one step along each axis in turn (corners as bit masks x = 1, y = 2, z = 4).
template <class Add>
void AssembleLaplacian(Add add)
{
    constexpr int n = kNodesPerSide;
    constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                   {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const double* xyz = Coordinates().data();
    int offset[6][4];
    for (int t = 0; t < 6; ++t)
    {
        int corner = 0;
        offset[t][0] = 0;
        for (int step = 0; step < 3; ++step)
        {
            corner |= 1 << kOrders[t][step];
            offset[t][step + 1] =
                (corner & 1) + ((corner >> 1) & 1) * n + ((corner >> 2) & 1) * n * n;
        }
    }
    for (int z = 0; z + 1 < n; ++z)
    {
        for (int y = 0; y + 1 < n; ++y)
        {
            for (int x = 0; x + 1 < n; ++x)
            {
                const int base = x + n * (y + n * z);
                for (int t = 0; t < 6; ++t)
                {
                    int nodes[4];
                    std::array<const double*, 4> points;
                    for (int a = 0; a < 4; ++a)
                    {
                        nodes[a] = base + offset[t][a];
                        points[a] = xyz + 3 * static_cast<std::size_t>(nodes[a]);
                    }
                    const ElementMatrix k = Stiffness(points);
                    for (int a = 0; a < 4; ++a)
                    {
                        for (int b = 0; b < 4; ++b)
                            add(nodes[a], nodes[b], k[a][b]);
                    }
                }
            }
        }
    }
}

inline const std::vector<double>& RandomVector()
{
    static const std::vector<double> x = []
    {
        std::mt19937 random(42);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        std::vector<double> v(kNodes);
        for (double& e : v)
            e = value(random);
        return v;
    }();
    return x;
}
}  // namespace trx::bench
