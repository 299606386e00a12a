#include "math/dirichlet_residual.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>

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

// The columns MXRandbed's check takes of a row of models 2 to 4: the stored ones, or in a laid
// matrix all of the row's places (free places hold kMXFreeColumn, which every caller skips).
template <class Row>
int CheckedColumns(const MXMatrix& m, const Row& row)
{
    return m.laid_rows ? row.capacity : row.count;
}

// True when the checked columns of the row hold column c (c >= 0: the free places of a laid row,
// which hold kMXFreeColumn, never match).
bool HoldsColumn(const M2Matrix& m, const M2Row& row, int c)
{
    if (!m.laid_rows)
        return M2Find(row, c) >= 0;
    return mx_detail::FindColumn(row.columns, row.capacity, c) < row.capacity;
}

// Checks the pattern of models 2 and 6 unless it lies within the one checked before: symmetric
// when every off-diagonal entry (r, c) has its mirror (c, r), counted as as many entries above the
// diagonal as below and every one above mirrored. An unsymmetric pattern gets a column index. The
// pattern of a laid matrix is its laid columns, which hold every stored one.
void CheckRowListPattern(M2Matrix& m)
{
    const int n = m.dimension;
    if (!m.pattern_extended && static_cast<int>(m.checked_length.size()) == n)
        return;
    long above = 0;
    long below = 0;
    long mirrored = 0;
    m.checked_length.resize(n);
    // The mirrors lie in rows all over the matrix in a mesh's own node order: their row records
    // are fetched ahead by two rows' worth, their lists by one.
    constexpr int kRecordsAhead = 8;
    constexpr int kListsAhead = 4;
    const M2Row* rows = m.rows.data();
    for (int r = 0; r < n; ++r)
    {
        if (r + kRecordsAhead < n)
        {
            const M2Row& ahead = rows[r + kRecordsAhead];
            for (int e = 0; e < CheckedColumns(m, ahead); ++e)
                __builtin_prefetch(rows + std::clamp(ahead.columns[e], 0, n - 1));
        }
        if (r + kListsAhead < n)
        {
            const M2Row& ahead = rows[r + kListsAhead];
            for (int e = 0; e < CheckedColumns(m, ahead); ++e)
            {
                const int c = ahead.columns[e];
                if (c > r + kListsAhead && c < n)
                    __builtin_prefetch(rows[c].columns);
            }
        }
        const M2Row& row = m.rows[r];
        const int length = CheckedColumns(m, row);
        for (int e = 0; e < length; ++e)
        {
            const int c = row.columns[e];
            if (c == r || c < 0 || c >= n)
                continue;
            if (c < r)
            {
                ++below;
                continue;
            }
            ++above;
            mirrored += HoldsColumn(m, m.rows[c], r) ? 1 : 0;
        }
        m.checked_length[r] = length;
    }
    m.pattern_symmetric = mirrored == above && above == below;
    m.pattern_extended = false;
    if (m.pattern_symmetric)
    {
        m.column_index.Clear();
        return;
    }
    m.column_index.Build(n, 0,
                         [&m, rows](int r, int& count)
                         {
                             count = CheckedColumns(m, rows[r]);
                             return rows[r].columns;
                         });
}

// Models 2 and 6: every row k != i within the bandwidth whose list holds column i after its first
// place gives up that entry. The rows that may hold column i are the columns of row i in the
// checked pattern when that is symmetric (the row keeps them beyond its count), else those of the
// column index; each is searched for the column as it is now.
void FixRowLists(M2Matrix& m, int i, double value, double* b)
{
    const int n = m.dimension;
    const int w = m.bandwidth;
    const auto move_to_right_hand_side = [&m, i, value, b, n, w](int k)
    {
        if (k == i || k < 0 || k >= n || std::abs(k - i) > w)
            return;
        M2Row& row = m.rows[k];
        const int e = M2Find(row, i);
        if (e > 0)
        {
            b[k] -= row.values[e] * value;
            row.values[e] = 0.0;
        }
    };
    CheckRowListPattern(m);
    M2Row& own = m.rows[i];
    if (m.pattern_symmetric)
    {
        const int checked = std::max(own.count, m.checked_length[i]);
        for (int e = 0; e < checked; ++e)
            move_to_right_hand_side(own.columns[e]);
    }
    else
    {
        for (const int* k = m.column_index.RowsBegin(i); k != m.column_index.RowsEnd(i); ++k)
            move_to_right_hand_side(*k);
    }
    std::fill(own.values, own.values + own.count, 0.0);
    m.MarkChanged();
}

// Models 3 and 4: row i's own list, the diagonal, then the rows m from i+1 up to row i's largest
// partner whose list holds column i, found through the column index of the pattern (a laid
// matrix: of its laid columns).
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
    if (!m.column_index.IsFor(m.pattern_generation))
    {
        const M34Row* rows = m.rows.data();
        m.column_index.Build(m.dimension, m.pattern_generation,
                             [&m, rows](int r, int& count)
                             {
                                 count = CheckedColumns(m, rows[r]);
                                 return rows[r].columns;
                             });
    }
    for (const int* k = m.column_index.RowsBegin(i); k != m.column_index.RowsEnd(i); ++k)
    {
        const int r = *k;
        if (r <= i || r > last)
            continue;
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
