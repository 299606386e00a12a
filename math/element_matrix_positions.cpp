#include "math/element_matrix_positions.h"

#include <algorithm>

#include "math/matrix_interface.h"

void MXElementPositions::Make(std::size_t elements, int entries)
{
    elements_ = elements;
    stride_ = std::max(entries, 0);
    places_.assign(elements * static_cast<std::size_t>(stride_), kMXUnknownPlace);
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
    if (p >= row.capacity || row.columns[p] != j)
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

// Adds row a of the element matrix (values ka[0 .. cols)) to row i of a model-2 or model-6 matrix.
// With kKept, pa holds the entries' kept places: each is tried first, and the place of every entry
// that had to be searched is kept (when MXPlace holds it). Without kKept the row is laid: each
// entry is searched and goes to the place of its column, so that the row keeps its layout's order
// as with a table.
template <bool kKept>
void AddRow(MXMatrix& m, int i, const int* col_eqs, int cols, int col_shift, const double* ka,
            MXPlace* pa)
{
    const unsigned dimension = static_cast<unsigned>(m.dimension);
    MXRowList& row = m.row_lists[i];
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
        if (kKept && IncAtPlace(m, row, i, j, pa[b], v))
            continue;
        // The place is unknown or moved: the column's place in the row as it stands.
        int p = mx_detail::FindColumn(row.columns, m.laid_rows ? row.capacity : row.count, j);
        if (!IncAtPlace(m, row, i, j, p, v))
        {
            // Not in the row (or an unlaid row's first write): the row's own first add.
            MXInc(i, j, v);
            p = mx_detail::FindColumn(row.columns, row.count, j);
            p = p < row.count ? p : kMXUnknownPlace;
        }
        if (kKept)
            pa[b] = p < kMXUnknownPlace ? static_cast<MXPlace>(p) : kMXUnknownPlace;
    }
}
}  // namespace

void MXAddElementMatrix(const int* row_eqs, int rows, int row_shift, const int* col_eqs, int cols,
                        int col_shift, const double* k, int stride, MXPlace* places)
{
    MXMatrix* m = MXCurrentMatrix;
    // Without a table an unlaid row takes its entries in the order MXInc gives them.
    if (m == nullptr || m->row_lists == nullptr || (places == nullptr && !m->laid_rows))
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
        if (static_cast<unsigned>(i) >= dimension)
        {
            for (int b = 0; b < cols; ++b)
                MXInc(i, col_eqs[b] + col_shift, ka[b]);
            continue;
        }
        if (places != nullptr)
            AddRow<true>(*m, i, col_eqs, cols, col_shift, ka, places + a * cols);
        else
            AddRow<false>(*m, i, col_eqs, cols, col_shift, ka, nullptr);
    }
}
