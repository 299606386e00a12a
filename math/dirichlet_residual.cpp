#include "math/dirichlet_residual.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

#include "math/matrix_interface.h"
#include "math/storage_model1.h"
#include "math/storage_model2.h"
#include "math/storage_model34.h"
#include "math/storage_model5.h"
#include "math/vector_helpers.h"

namespace
{
// The diagonal value the fixed equation gets.
double NewDiagonal(int i, int n)
{
    const double own = MXGet(i, i);
    if (std::fabs(own) >= DBL_MIN)
        return own;
    for (int distance = 1; distance < n; ++distance)
    {
        for (int k : {i + distance, i - distance})
        {
            if (k < 0 || k >= n)
                continue;
            const double candidate = MXGet(k, k);
            if (std::fabs(candidate) > DBL_MIN)
                return candidate;
        }
    }
    return DBL_EPSILON;
}

void FixDense(M1Matrix& m, int i, double value, double* b)
{
    const int n = m.dimension;
    const int w = m.bandwidth;
    double* a = m.values.get();
    const std::size_t stride = n;
    for (int k = std::max(0, i - w); k < std::min(n, i + 1 + w); ++k)
    {
        b[k] -= a[k * stride + i] * value;
        a[i * stride + k] = 0.0;
        a[k * stride + i] = 0.0;
    }
}

void FixRowLists(M2Matrix& m, int i, double value, double* b)
{
    const int n = m.dimension;
    const int w = m.bandwidth;
    for (int k = std::max(0, i - w); k < std::min(n, i + 1 + w); ++k)
    {
        if (k == i)
            continue;
        M2Row& row = m.rows[k];
        const int e = M2Find(row, i);
        if (e > 0)
        {
            b[k] -= row.values[e] * value;
            row.values[e] = 0.0;
        }
    }
    M2Row& own = m.rows[i];
    std::fill(own.values, own.values + own.count, 0.0);
    m.MarkChanged();
}

void FixDiagonalPlusLists(M34Matrix& m, int i, double value, double d, double* b)
{
    const int w = m.width();
    M34Row& own = m.rows[i];
    for (int e = 0; e < own.count; ++e)
    {
        b[own.columns[e]] -= own.values[e * w] * value;
        for (int s = 0; s < w; ++s)
            own.values[e * w + s] = 0.0;
    }
    m.diagonal[i] = d;
    b[i] = d * value;
    const int lower_slot = m.unsymmetric ? 1 : 0;
    const int last = std::min(own.largest_partner, m.dimension - 1);
    for (int r = i + 1; r <= last; ++r)
    {
        M34Row& row = m.rows[r];
        const int e = M34Find(row, i);
        if (e < 0)
            continue;
        b[r] -= row.values[e * w + lower_slot] * value;
        for (int s = 0; s < w; ++s)
            row.values[e * w + s] = 0.0;
    }
    m.MarkChanged();
}

void FixJaggedDiagonals(M5Matrix& m, int i, double value, double d, double* b)
{
    const int* columns = m.row_columns.data() + m.row_column_start[i];
    for (int c = 0; c < m.row_length[i]; ++c)
    {
        const int j = columns[c];
        if (j == i)
            continue;
        m.values[M5Position(m, i, j)] = 0.0;
        const int p = M5Position(m, j, i);
        if (p >= 0)
        {
            b[j] -= m.values[p] * value;
            m.values[p] = 0.0;
        }
    }
    m.values[m.diagonal_position[i]] = d;
    b[i] = d * value;
}
}  // namespace

void MXRandbed(int i, double value, double* b)
{
    MXMatrix* matrix = MXCurrentMatrix;
    if (matrix == nullptr)
        MXError("MXRandbed", kMXNoCurrentMatrix);
    const int model = matrix->storage_model;
    if (model < 1 || model > 6)
        MXError("MXRandbed", kMXUnknownStorageModel);
    const double d = NewDiagonal(i, matrix->dimension);
    switch (model)
    {
        case 1:
            FixDense(static_cast<M1Matrix&>(*matrix), i, value, b);
            break;
        case 2:
        case 6:
            FixRowLists(static_cast<M2Matrix&>(*matrix), i, value, b);
            break;
        case 3:
        case 4:
            FixDiagonalPlusLists(static_cast<M34Matrix&>(*matrix), i, value, d, b);
            return;
        case 5:
            FixJaggedDiagonals(static_cast<M5Matrix&>(*matrix), i, value, d, b);
            return;
        default:
            break;
    }
    b[i] = d * value;
    MXSet(i, i, d);
}

int MXResiduum(const double* x, const double* b, double* r)
{
    if (x == nullptr || b == nullptr || r == nullptr)
        MXError("MXResiduum", kMXNullVector);
    if (r == b)
        MXError("MXResiduum", kMXBadArguments);
    MXMatVek(x, r);
    MVecCombine(r, -1.0, b, 1.0, r, MXCurrentMatrix->dimension);
    return 1;
}
