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
// Stores the first write v of (i, j) to a laid row whose column j lies at place p of the row's
// reserve (p >= count): the reserve columns before it are stored too, with value 0, so that every
// column keeps its place (the stored part stays in the order the row had, which the products keep
// sorted) and later writes find their entries where they were.
void StoreUpTo(MXMatrix& m, MXRowList& row, int i, int p, double v)
{
    for (int k = row.count; k <= p; ++k)
    {
        const int c = row.columns[k];
        row.values[k] = 0.0;
        row.smallest_column = c < row.smallest_column ? c : row.smallest_column;
        row.largest_column = c > row.largest_column ? c : row.largest_column;
        const int distance = i > c ? i - c : c - i;
        m.bandwidth = distance > m.bandwidth ? distance : m.bandwidth;
    }
    row.values[p] = v;
    row.count = p + 1;
}

// Adds v to entry (i, j) of a model-2 or model-6 matrix at place p of row i when p holds column j
// (stored, or in a laid row's reserve: StoreUpTo). False when p does not serve; nothing is
// changed then.
[[gnu::always_inline]] inline bool IncAtPlace(MXMatrix& m, MXRowList& row, int i, int j, int p,
                                              double v)
{
    if (static_cast<unsigned>(p) >= static_cast<unsigned>(row.capacity) || row.columns[p] != j)
        return false;
    if (p < row.count)
    {
        row.values[p] += v;
        return true;
    }
    if (!m.laid_rows)
        return false;
    StoreUpTo(m, row, i, p, v);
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
            if (static_cast<unsigned>(j) >= dimension)
            {
                MXInc(i, j, v);
                continue;
            }
            if (IncAtPlace(*m, row, i, j, pa[b], v))
                continue;
            // The place is unknown or moved: the column's place in the row as it stands.
            const int p =
                mx_detail::FindColumn(row.columns, m->laid_rows ? row.capacity : row.count, j);
            if (IncAtPlace(*m, row, i, j, p, v))
            {
                pa[b] = p;
                continue;
            }
            // Not in the row (or an unlaid row's first write): the row's own first add.
            MXInc(i, j, v);
            const int stored = mx_detail::FindColumn(row.columns, row.count, j);
            pa[b] = stored < row.count ? stored : -1;
        }
    }
}
