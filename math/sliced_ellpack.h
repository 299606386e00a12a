#pragma once
// Packed copy of a sparse matrix for fast products: the rows are cut into slices of eight, and
// each slice stores its rows' entries column by column (entry k of the slice's eight rows side by
// side), padded to the slice's longest row with zero values.
//
// Storage models 3 and 4 keep one beside their lists and rebuild it at the first product
// after a change, so a solver's many products stream through contiguous memory. Each row's sum
// runs over its entries in the order they were put in, starting from zero, so the product equals
// the plain row-by-row loop over that order exactly.

#include <cstddef>
#include <vector>

class SlicedEllpack
{
public:
    static constexpr int kSliceRows = 8;

    // Lays the copy out for `rows` rows, row r holding length(r) entries; the entries then go in
    // through Put. The arrays of an earlier build are reused.
    template <class Length>
    void Shape(int rows, Length length);
    // Entry k (0-based, k < length(row)) of the row.
    void Put(int row, int k, int column, double value)
    {
        const std::size_t p = Position(row, k);
        columns_[p] = column;
        values_[p] = value;
    }

    // y := A x over the rows.
    void Multiply(const double* x, double* y) const;
    // y := A^T x over the rows (the matrix is square); y is zeroed first, and the entries are
    // added row by row in their order.
    void MultiplyTransposed(const double* x, double* y) const;

    int rows() const { return rows_; }

private:
    std::size_t Position(int row, int k) const
    {
        return slice_start_[row / kSliceRows] + static_cast<std::size_t>(k) * kSliceRows +
               row % kSliceRows;
    }
    void PadAndAllocate();

    int rows_ = 0;
    std::vector<int> length_;               // entries of each row
    std::vector<int> slice_width_;          // longest row of each slice
    std::vector<std::size_t> slice_start_;  // first position of each slice, one past the last
    std::vector<int> columns_;
    std::vector<double> values_;
};

// Copies the `count` entries of a row into columns_out and values_out in ascending column (the
// columns of a row are distinct). Products over rows in column order read x in the same order in
// neighbouring rows, which the caches like better than the order of assembly.
void SortEntriesByColumn(int count, const int* columns, const double* values, int* columns_out,
                         double* values_out);

template <class Length>
void SlicedEllpack::Shape(int rows, Length length)
{
    rows_ = rows;
    length_.resize(rows);
    for (int r = 0; r < rows; ++r)
        length_[r] = length(r);
    PadAndAllocate();
}
