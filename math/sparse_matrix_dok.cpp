/*
 * Sizes one entry map per row and one list per column, and refills stored entries in place.
 */
#include "math/sparse_matrix_dok.h"

namespace Math_Group
{
// A negative count gives no maps or lists, though the count fields keep it.
SparseMatrixDOK::SparseMatrixDOK(int rows_, int columns_)
    : rows(rows_),
      rows_copy(rows_),
      columns(columns_),
      columns_copy(columns_),
      size(static_cast<std::int64_t>(rows_) * columns_),
      row_maps(static_cast<std::size_t>(rows_ > 0 ? rows_ : 0)),
      column_lists(static_cast<std::size_t>(columns_ > 0 ? columns_ : 0))
{
}

SparseMatrixDOK& SparseMatrixDOK::operator=(double value)
{
    for (auto& row : row_maps)
        for (auto& entry : row)
            entry.second = value;
    return *this;
}
}  // namespace Math_Group
