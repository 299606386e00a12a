#include "math/element_matrix_positions.h"

#include <algorithm>

#include "math/matrix_interface.h"

void MXElementPositions::Make(std::size_t elements, int entries)
{
    elements_ = elements;
    stride_ = std::max(entries, 0);
    places_.assign(elements * static_cast<std::size_t>(stride_), -1);
}

namespace
{
// Adds v to entry (i, j) of a model-2 or model-6 matrix at place p of row i when p holds column j:
// a stored entry, or, in a laid row, the reserve column right after the stored ones (the first
// write since the reset, which stores it in its place as MXInc would). False when p does not
// serve; nothing is changed then.
[[gnu::always_inline]] inline bool IncAtPlace(MXMatrix& m, MXRowList& row, int i, int j, int p,
                                              double v)
{
    const int count = row.count;
    if (static_cast<unsigned>(p) > static_cast<unsigned>(count) || row.columns[p] != j)
        return false;
    if (p < count)
    {
        row.values[p] += v;
        return true;
    }
    if (!m.laid_rows || p >= row.capacity)
        return false;
    row.values[p] = v;
    row.count = count + 1;
    row.smallest_column = j < row.smallest_column ? j : row.smallest_column;
    row.largest_column = j > row.largest_column ? j : row.largest_column;
    const int distance = i > j ? i - j : j - i;
    m.bandwidth = distance > m.bandwidth ? distance : m.bandwidth;
    return true;
}
}  // namespace

void MXAddElementMatrix(const int* row_eqs, int rows, int row_shift, const int* col_eqs, int cols,
                        int col_shift, const double* k, int stride, int* places)
{
    MXMatrix* m = MXCurrentMatrix;
    if (places == nullptr || m == nullptr || m->row_lists == nullptr)
    {
        for (int a = 0; a < rows; ++a)
        {
            const int i = row_eqs[a] + row_shift;
            const double* ka = k + a * stride;
            for (int b = 0; b < cols; ++b)
                MXInc(i, col_eqs[b] + col_shift, ka[b]);
        }
        return;
    }
    const unsigned dimension = static_cast<unsigned>(m->dimension);
    m->product_stale = true;
    m->ellpack_stale = true;
    for (int a = 0; a < rows; ++a)
    {
        const int i = row_eqs[a] + row_shift;
        const double* ka = k + a * stride;
        int* pa = places + a * cols;
        if (static_cast<unsigned>(i) >= dimension)
        {
            for (int b = 0; b < cols; ++b)
                MXInc(i, col_eqs[b] + col_shift, ka[b]);
            continue;
        }
        MXRowList& row = m->row_lists[i];
        for (int b = 0; b < cols; ++b)
        {
            const double v = ka[b];
            if (v == 0.0)
                continue;
            const int j = col_eqs[b] + col_shift;
            if (static_cast<unsigned>(j) < dimension && IncAtPlace(*m, row, i, j, pa[b], v))
                continue;
            MXInc(i, j, v);
            // The row may have moved or grown: its place as it stands now.
            const int p = mx_detail::FindColumn(row.columns, row.count, j);
            pa[b] = p < row.count ? p : -1;
        }
    }
}
