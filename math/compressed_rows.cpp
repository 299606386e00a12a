/*
 * Flattens whichever storage model the current matrix uses into one row-by-row layout. The entry
 * function empties the caller's arrays, then picks one reader by the model number. The readers for
 * the sparse models first leave each row's entry count one slot ahead in `row_start`, turn these
 * counts into starts, and then fill the entry arrays by position. The dense reader instead appends
 * entries as it meets them.
 */
#include "math/compressed_rows.h"

#include <cstddef>

#include "math/matrix_interface.h"
#include "math/storage_model1.h"
#include "math/storage_model2.h"
#include "math/storage_model34.h"
#include "math/storage_model5.h"

namespace
{
// Turns per-row counts in row_start[r + 1] into starts and sizes the entry arrays.
void StartsFromCounts(CompressedRows& rows)
{
    // A running sum over the counts; slot 0 must already be 0. Counts of 2, 0 and 3 arrive as {0,
    // 2, 0, 3} and become {0, 2, 2, 5}: row 1 is empty and five entries are allocated.
    for (std::size_t r = 1; r < rows.row_start.size(); ++r)
        rows.row_start[r] += rows.row_start[r - 1];
    rows.columns.resize(rows.row_start.back());
    rows.values.resize(rows.row_start.back());
}

void ReadDense(const M1Matrix& m, CompressedRows& rows)
{
    const int n = m.dimension;
    for (int i = 0; i < n; ++i)
    {
        const double* row = m.values.get() + static_cast<std::size_t>(i) * n;
        for (int j = 0; j < n; ++j)
        {
            // The diagonal is kept even when it is zero, so that each row has a diagonal entry.
            if (row[j] != 0.0 || j == i)
            {
                rows.columns.push_back(j);
                rows.values.push_back(row[j]);
            }
        }
        rows.row_start[i + 1] = static_cast<long>(rows.columns.size());
    }
}

void ReadRowLists(const M2Matrix& m, CompressedRows& rows)
{
    const int n = m.dimension;
    for (int i = 0; i < n; ++i)
        rows.row_start[i + 1] = m.rows[i].count;
    StartsFromCounts(rows);
    for (int i = 0; i < n; ++i)
    {
        const M2Row& row = m.rows[i];
        const long first = rows.row_start[i];
        for (int k = 0; k < row.count; ++k)
        {
            rows.columns[first + k] = row.columns[k];
            rows.values[first + k] = row.values[k];
        }
    }
}

// Row m's list holds the pairs (k, m) with k < m: A(k, m) first, then (model 4) A(m, k).
void ReadDiagonalPlusLists(const M34Matrix& m, CompressedRows& rows)
{
    const int n = m.dimension;
    const int w = m.width();
    for (int r = 0; r < n; ++r)
    {
        const M34Row& row = m.rows[r];
        // Row r gets its diagonal and one entry per pair; the other half of each pair counts
        // towards row k. Both add to the counter, because row k's own count is already in it when
        // a later row refers to k.
        rows.row_start[r + 1] += 1 + row.count;
        for (int e = 0; e < row.count; ++e)
            ++rows.row_start[row.columns[e] + 1];
    }
    StartsFromCounts(rows);
    // A separate write position per row, so that `row_start` keeps the starts while entries arrive
    // out of row order.
    std::vector<long> next(rows.row_start.begin(), rows.row_start.end() - 1);
    auto put = [&](int i, int j, double v)
    {
        rows.columns[next[i]] = j;
        rows.values[next[i]++] = v;
    };
    for (int r = 0; r < n; ++r)
    {
        put(r, r, m.diagonal[r]);
        const M34Row& row = m.rows[r];
        for (int e = 0; e < row.count; ++e)
        {
            const int k = row.columns[e];
            put(k, r, row.values[e * w]);
            // With w = 1 both indices are e, so one stored value serves both halves; with w = 2
            // and e = 3 they are 6 and 7.
            put(r, k, row.values[e * w + w - 1]);
        }
    }
}

void ReadJaggedDiagonals(const M5Matrix& m, CompressedRows& rows)
{
    const int n = m.dimension;
    for (int r = 0; r < n; ++r)
        rows.row_start[r + 1] = m.row_length[r];
    StartsFromCounts(rows);
    for (int r = 0; r < n; ++r)
    {
        const int* columns = m.row_columns.data() + m.row_column_start[r];
        const long first = rows.row_start[r];
        for (int d = 0; d < m.row_length[r]; ++d)
        {
            rows.columns[first + d] = columns[d];
            // Values lie diagonal by diagonal: entry d of row r is found at the row's rank within
            // diagonal d.
            rows.values[first + d] = m.values[m.diagonal_start[d] + m.row_rank[r]];
        }
    }
}
}  // namespace

void ReadCompressedRows(CompressedRows& rows)
{
    MXMatrix* m = MXCurrentMatrix;
    if (m == nullptr)
        MXError("CompressedRows", kMXNoCurrentMatrix);
    // The zeros matter, since the pair-list reader increments these slots; the dense reader relies
    // on the cleared arrays because it appends.
    rows.row_start.assign(static_cast<std::size_t>(m->dimension) + 1, 0);
    rows.columns.clear();
    rows.values.clear();
    switch (m->storage_model)
    {
        case 1:
            ReadDense(static_cast<const M1Matrix&>(*m), rows);
            break;
        case 2:
        case 6:
            ReadRowLists(static_cast<const M2Matrix&>(*m), rows);
            break;
        case 3:
        case 4:
            ReadDiagonalPlusLists(static_cast<const M34Matrix&>(*m), rows);
            break;
        case 5:
            ReadJaggedDiagonals(static_cast<const M5Matrix&>(*m), rows);
            break;
        default:
            MXError("CompressedRows", kMXUnknownStorageModel);
    }
}
