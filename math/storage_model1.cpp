/*
 * Keeps a square matrix as a dense row-major array and acts on the matrix MXCurrentMatrix points
 * to. Creating one, or growing it past its capacity, leaves the values undefined, so
 * M1ResetMatrix, or M1Set on every entry, must come before anything that reads them.
 */
#include "math/storage_model1.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

M1Matrix& M1Current(const char* function)
{
    return static_cast<M1Matrix&>(mx_detail::Current(function, 1, 1));
}

namespace
{
M1Matrix& CheckedEntry(const char* function, int i, int j)
{
    M1Matrix& m = M1Current(function);
    if (!mx_detail::InRange(i, j, m.dimension))
        MXError(function, kMXIndexOutOfRange);
    return m;
}

// The stride is the current dimension, not the capacity: with n = 4, A(2, 3) is element 11.
double& Entry(M1Matrix& m, int i, int j)
{
    return m.values[static_cast<std::size_t>(i) * m.dimension + j];
}

// Only ever widens, so entry (1, 4) makes it at least 3; M1ResetMatrix returns it to 0.
void WidenBandwidth(M1Matrix& m, int i, int j)
{
    m.bandwidth = std::max(m.bandwidth, std::abs(i - j));
}
}  // namespace

MXMatrix* M1CreateMatrix(int dimension, int /*storage_model*/, int /*spare*/)
{
    if (dimension < 0)
        MXError("M1CreateMatrix", kMXNegativeDimension);
    auto m = std::make_unique<M1Matrix>();
    m->values.reset(new double[static_cast<std::size_t>(dimension) * dimension]);
    m->dimension = dimension;
    m->storage_model = 1;
    m->capacity = dimension;
    m->bandwidth = 0;
    // The global pointer now owns the record. The matrix current before is not freed, so its
    // pointer must be kept elsewhere.
    MXCurrentMatrix = m.release();
    return MXCurrentMatrix;
}

int M1DestroyMatrix()
{
    delete &M1Current("M1DestroyMatrix");
    MXCurrentMatrix = nullptr;
    return 0;
}

void M1ResizeMatrix(int dimension)
{
    M1Matrix& m = M1Current("M1ResizeMatrix");
    if (dimension < 0)
        MXError("M1ResizeMatrix", kMXNegativeDimension);
    if (dimension > m.capacity)
    {
        m.values.reset(new double[static_cast<std::size_t>(dimension) * dimension]);
        m.capacity = dimension;
    }
    // Entries do not keep their places: after shrinking from 3 to 2, A(1, 0) reads what was A(0,
    // 2).
    m.dimension = dimension;
}

void M1ResetMatrix()
{
    M1Matrix& m = M1Current("M1ResetMatrix");
    const std::size_t n = m.dimension;
    std::fill(m.values.get(), m.values.get() + n * n, 0.0);
    m.bandwidth = 0;
}

void M1Set(int i, int j, double value)
{
    M1Matrix& m = CheckedEntry("M1Set", i, j);
    Entry(m, i, j) = value;
    WidenBandwidth(m, i, j);
}

void M1Inc(int i, int j, double value)
{
    M1Matrix& m = CheckedEntry("M1Inc", i, j);
    Entry(m, i, j) += value;
    WidenBandwidth(m, i, j);
}

void M1Mul(int i, int j, double factor)
{
    M1Matrix& m = CheckedEntry("M1Mul", i, j);
    Entry(m, i, j) *= factor;
}

double M1Get(int i, int j)
{
    M1Matrix& m = CheckedEntry("M1Get", i, j);
    return Entry(m, i, j);
}

// Reads whole rows, whatever the bandwidth. y must not overlap x, which later rows still read.
void M1MatVek(const double* x, double* y)
{
    M1Matrix& m = M1Current("M1MatVek");
    if (x == nullptr || y == nullptr)
        MXError("M1MatVek", kMXNullVector);
    const int n = m.dimension;
    for (int i = 0; i < n; ++i)
    {
        const double* row = &Entry(m, i, 0);
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            sum += row[j] * x[j];
        y[i] = sum;
    }
}

void M1MatTVek(const double* x, double* y)
{
    M1Matrix& m = M1Current("M1MatTVek");
    if (x == nullptr || y == nullptr)
        MXError("M1MatTVek", kMXNullVector);
    const int n = m.dimension;
    // The rows add into y, so it starts at zero; this would wipe x if both were one array.
    std::fill(y, y + n, 0.0);
    // Row by row, so the array is read in storage order.
    for (int j = 0; j < n; ++j)
    {
        const double* row = &Entry(m, j, 0);
        const double xj = x[j];
        for (int i = 0; i < n; ++i)
            y[i] += row[i] * xj;
    }
}
