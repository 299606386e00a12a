/*
 * Stores a sparse matrix in slices of kSliceRows rows, each padded to its longest row, and
 * multiplies vectors by it or its transpose. The k-th entries of a slice's rows lie side by side,
 * so Multiply updates all sums of a slice in one short inner loop. length_ has to be set before
 * PadAndAllocate, which derives the layout from it. Multiply runs over the padding, while
 * MultiplyTransposed stops at each row's length.
 */
#include "math/sliced_ellpack.h"

#include <algorithm>

void SlicedEllpack::PadAndAllocate()
{
    const int slices = (rows_ + kSliceRows - 1) / kSliceRows;
    slice_width_.resize(slices);
    slice_start_.resize(slices + 1);
    slice_start_[0] = 0;
    for (int s = 0; s < slices; ++s)
    {
        const int first = s * kSliceRows;
        const int last = std::min(rows_, first + kSliceRows);
        int width = 0;
        for (int r = first; r < last; ++r)
            width = std::max(width, length_[r]);
        slice_width_[s] = width;
        // The last slice also reserves all its lanes. With 4 rows a slice, for example, lengths 3,
        // 1, 2 and 0 give width 3 and 12 places.
        slice_start_[s + 1] = slice_start_[s] + static_cast<std::size_t>(width) * kSliceRows;
    }
    columns_.resize(slice_start_[slices]);
    values_.resize(slice_start_[slices]);
    // Padding: zero values at a column the row's sum reads anyway (its own diagonal), and column 0
    // for the unused rows of the last slice, whose sums are never stored.
    for (int s = 0; s < slices; ++s)
    {
        for (int lane = 0; lane < kSliceRows; ++lane)
        {
            const int r = s * kSliceRows + lane;
            // Places below this count belong to the row's real entries and are not written here.
            const int used = r < rows_ ? length_[r] : 0;
            const int column = r < rows_ ? r : 0;
            for (int k = used; k < slice_width_[s]; ++k)
            {
                const std::size_t p =
                    slice_start_[s] + static_cast<std::size_t>(k) * kSliceRows + lane;
                columns_[p] = column;
                values_[p] = 0.0;
            }
        }
    }
}

void SlicedEllpack::Multiply(const double* x, double* y) const
{
    const int slices = static_cast<int>(slice_width_.size());
    const int* columns = columns_.data();
    const double* values = values_.data();
    for (int s = 0; s < slices; ++s)
    {
        // y is written slice by slice while later slices still read x, so the two must not
        // overlap.
        double sum[kSliceRows] = {};
        const int* c = columns + slice_start_[s];
        const double* a = values + slice_start_[s];
        for (int k = slice_width_[s]; k > 0; --k)
        {
            for (int lane = 0; lane < kSliceRows; ++lane)
                sum[lane] += a[lane] * x[c[lane]];
            c += kSliceRows;
            a += kSliceRows;
        }
        const int first = s * kSliceRows;
        // Storing every lane of a partly filled last slice would write past the end of y.
        if (first + kSliceRows <= rows_)
        {
            for (int lane = 0; lane < kSliceRows; ++lane)
                y[first + lane] = sum[lane];
        }
        else
        {
            for (int lane = 0; first + lane < rows_; ++lane)
                y[first + lane] = sum[lane];
        }
    }
}

void SlicedEllpack::MultiplyTransposed(const double* x, double* y) const
{
    // Each row scatters into y by column, so the sums must start at zero.
    std::fill(y, y + rows_, 0.0);
    for (int r = 0; r < rows_; ++r)
    {
        const std::size_t first = Position(r, 0);
        const double xr = x[r];
        for (int k = 0; k < length_[r]; ++k)
        {
            const std::size_t p = first + static_cast<std::size_t>(k) * kSliceRows;
            y[columns_[p]] += values_[p] * xr;
        }
    }
}
