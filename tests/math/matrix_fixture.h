#pragma once
// Test fixtures of the equation-system layer: a matrix that is destroyed with the scope, model-5
// connectivities, row size sources, and the dense picture of the current matrix.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "math/matrix_interface.h"
#include "math/storage_model5.h"

namespace trx::test
{
// A matrix made through MXNewMatrix and destroyed when the scope ends (also after a captured
// program exit); Select makes it current again.
class ScopedMatrix
{
public:
    ScopedMatrix(int dimension, int storage_model)
        : matrix_(MXNewMatrix(dimension, storage_model, 0))
    {
    }
    ~ScopedMatrix()
    {
        MXSetMatrixPointer(matrix_);
        MXDestroyMatrix();
        MXCurrentMatrix = nullptr;
    }
    ScopedMatrix(const ScopedMatrix&) = delete;
    ScopedMatrix& operator=(const ScopedMatrix&) = delete;
    void Select() const { MXSetMatrixPointer(matrix_); }
    MXMatrix* get() const { return matrix_; }

private:
    MXMatrix* matrix_;
};

// Installs a model-5 connectivity source for the scope. Each node's connections are given by
// equation index; equation r is node node_of_equation[r] (the identity when empty).
class ScopedConnectivity
{
public:
    explicit ScopedConnectivity(const std::vector<std::vector<int>>& connections,
                                std::vector<int> node_of_equation = {})
    {
        const int n = static_cast<int>(connections.size());
        if (node_of_equation.empty())
        {
            for (int r = 0; r < n; ++r)
                node_of_equation.push_back(r);
        }
        M5Connectivity mesh;
        mesh.equation_node = node_of_equation;
        mesh.node_equation.assign(n, 0);
        mesh.connected_nodes.assign(n, {});
        for (int r = 0; r < n; ++r)
            mesh.node_equation[node_of_equation[r]] = r;
        for (int r = 0; r < n; ++r)
        {
            std::vector<int>& nodes = mesh.connected_nodes[node_of_equation[r]];
            for (int c : connections[r])
                nodes.push_back(node_of_equation[c]);
            std::sort(nodes.begin(), nodes.end());
        }
        M5SetConnectivitySource(
            [mesh](M5Connectivity& out)
            {
                out = mesh;
                return true;
            });
    }
    ~ScopedConnectivity() { M5SetConnectivitySource(nullptr); }
    ScopedConnectivity(const ScopedConnectivity&) = delete;
    ScopedConnectivity& operator=(const ScopedConnectivity&) = delete;
};

// The current matrix read through MXGet, row major.
inline std::vector<double> DenseOfCurrent()
{
    const int n = MXCurrentMatrix->dimension;
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
            a[static_cast<std::size_t>(i) * n + j] = MXGet(i, j);
    }
    return a;
}

// Row-major dense matrix from its rows.
inline std::vector<double> Dense(const std::vector<std::vector<double>>& rows)
{
    std::vector<double> a;
    for (const auto& row : rows)
        a.insert(a.end(), row.begin(), row.end());
    return a;
}

// A x, or A^T x, for a dense row-major square matrix.
inline std::vector<double> DenseProduct(const std::vector<double>& a, const std::vector<double>& x,
                                        bool transposed)
{
    const std::size_t n = x.size();
    std::vector<double> y(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
    {
        for (std::size_t j = 0; j < n; ++j)
            y[i] += (transposed ? a[j * n + i] : a[i * n + j]) * x[j];
    }
    return y;
}

// Loads a dense row-major matrix into the current matrix through MXInc, leaving zeros out.
inline void IncFromDense(const std::vector<double>& a)
{
    const int n = MXCurrentMatrix->dimension;
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            const double v = a[static_cast<std::size_t>(i) * n + j];
            if (v != 0.0)
                MXInc(i, j, v);
        }
    }
}
// Installs, for the scope, a row size source serving these node lists (ascending, each with its
// node) for every dimension that is a multiple of their count.
class ScopedRowSource
{
public:
    explicit ScopedRowSource(std::vector<std::vector<int>> nodes) : nodes_(std::move(nodes))
    {
        MXSetRowSizeSource(
            [this](int dimension, MXNodeConnections& out)
            {
                const int n = static_cast<int>(nodes_.size());
                if (dimension % n != 0)
                    return false;
                out.node_count = n;
                out.connected_nodes = [this](int v, int& count)
                {
                    count = static_cast<int>(nodes_[v].size());
                    return nodes_[v].data();
                };
                return true;
            });
    }
    ~ScopedRowSource() { MXSetRowSizeSource(nullptr); }
    ScopedRowSource(const ScopedRowSource&) = delete;
    ScopedRowSource& operator=(const ScopedRowSource&) = delete;

private:
    std::vector<std::vector<int>> nodes_;
};
}  // namespace trx::test
