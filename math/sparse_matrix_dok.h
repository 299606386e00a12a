#pragma once
// Math_Group::SparseMatrixDOK: a sparse matrix of doubles that stores only
// the entries that have been accessed, one ordered map from column to value
// per row ("dictionary of keys").
//
// The flux-corrected transport keeps one per process: assembly adds into
// entries by reference, and clearing with operator=(double) keeps the
// pattern, so the entries made by the first assembly are reused by every
// later one without new insertions. Access is logarithmic in the number of
// entries of a row; indices are checked in debug builds only.

#include <cassert>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

namespace Math_Group
{
class SparseMatrixDOK
{
public:
    // rows x columns empty matrix.
    SparseMatrixDOK(int rows, int columns);
    virtual ~SparseMatrixDOK() = default;

    // The entry (row, column), inserted with value 0 when it is not stored yet.
    double& operator()(int row, int column)
    {
        assert(row >= 0 && row < rows && "SparseMatrixDOK: row out of range");
        assert(column >= 0 && column < columns && "SparseMatrixDOK: column out of range");
        return row_maps[static_cast<std::size_t>(row)][column];
    }

    // Sets every stored entry to `value`; no entry is added or removed.
    SparseMatrixDOK& operator=(double value);

    int rows;
    int rows_copy;
    int columns;
    int columns_copy;
    // rows x columns, held in 64 bits: a node-by-node matrix of a mesh with
    // more than 46340 nodes has more entries than a 32-bit int can count.
    std::int64_t size;
    // Bookkeeping words of the record: zero at construction, unchanged here.
    int reserved_count = 0;
    bool reserved_flag = false;
    int reserved_count2 = 0;
    std::vector<std::map<int, double>> row_maps;  // stored entries, by row
    std::vector<std::list<int>> column_lists;     // one (empty) list per column
};
}  // namespace Math_Group
