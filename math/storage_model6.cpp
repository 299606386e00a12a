/*
 * Turns the row lists of a model 2 matrix into padded slices and multiplies with them. The product
 * refills the arrays only when they are marked stale, so a change to the row lists must set that
 * flag before the next product, or old values are used.
 */
#include "math/storage_model6.h"

#include <algorithm>
#include <cstddef>
#include <vector>

void M6FillEllpack(M2Matrix& m)
{
    const int n = m.dimension;
    int width = 0;
    for (int r = 0; r < n; ++r)
        width = std::max(width, m.rows[r].count);
    const std::size_t size = static_cast<std::size_t>(width) * n;
    m.ellpack_width = width;
    m.ellpack_values.resize(size);
    m.ellpack_columns.resize(size);
    // Each row in the order of model 2's product (M2SortRows), so both give the same sums.
    if (m.product_stale)
        M2SortRows(m);
    for (int r = 0; r < n; ++r)
    {
        const M2Row& row = m.rows[r];
        for (int d = 0; d < width; ++d)
        {
            // With n = 4, entry d = 2 of row 1 lands at 2 * 4 + 1 = 9.
            const std::size_t p = static_cast<std::size_t>(d) * n + r;
            const bool stored = d < row.count;
            m.ellpack_values[p] = stored ? row.values[d] : 0.0;
            // Padding names the row's own column, which keeps the read of x in range and adds zero
            // for finite x.
            m.ellpack_columns[p] = stored ? row.columns[d] : r;
        }
    }
    m.ellpack_stale = false;
}

void M6MatVek(const double* x, double* y)
{
    M2Matrix& m = static_cast<M2Matrix&>(mx_detail::Current("M6MatVek", 6, 6));
    if (x == nullptr || y == nullptr)
        MXError("M6MatVek", kMXNullVector);
    if (m.ellpack_stale)
        M6FillEllpack(m);
    const int n = m.dimension;
    std::fill(y, y + n, 0.0);
    for (int d = 0; d < m.ellpack_width; ++d)
    {
        const double* values = m.ellpack_values.data() + static_cast<std::size_t>(d) * n;
        const int* columns = m.ellpack_columns.data() + static_cast<std::size_t>(d) * n;
        for (int j = 0; j < n; ++j)
            y[j] += values[j] * x[columns[j]];
    }
}
