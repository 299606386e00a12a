#pragma once
// Backing memory of the row lists of storage models 2, 3 and 4.
//
// Every row list has room for a number of entries, each a column (int) and `width` doubles held in
// two arrays of the row. The rows made together (by a create or a resize) share one slab, each
// with its own room, so neighbouring rows lie next to each other in memory; a row that outgrows
// its room moves into arrays of its own, and the slab part it leaves stays unused until the
// storage goes away. Nothing is allocated while a row has room. The slabs are not written before
// the rows fill them (or a laid row's columns are put in), so room that is never used costs no
// memory pages. Every column array ends with the padding that MXInc's search may read
// (mx_detail::kColumnPadding places holding kMXFreeColumn).

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "math/matrix_interface.h"

class RowListStorage
{
public:
    explicit RowListStorage(int width) : width_(width) {}

    // Makes room for `count` new rows in one slab, row k with room(k) entries, and sets the
    // `columns` and `values` arrays of rows[0] .. rows[count-1].
    template <class Row, class Room>
    void AddRows(int count, Room room, Row* rows);

    // Gives row r arrays with room for `room` entries, keeping the values of its first `used`
    // entries and its first `columns_kept` columns (at least `used`: a laid row keeps its reserve).
    template <class Row>
    void MoveRow(int r, int used, int columns_kept, int room, Row& row);

    int width() const { return width_; }

private:
    int width_;
    std::vector<std::unique_ptr<int[]>> column_slabs_;
    std::vector<std::unique_ptr<double[]>> value_slabs_;
    // Arrays of the rows that outgrew their slab room, by row (empty until the first move).
    std::vector<std::unique_ptr<int[]>> own_columns_;
    std::vector<std::unique_ptr<double[]>> own_values_;
};

template <class Row, class Room>
void RowListStorage::AddRows(int count, Room room, Row* rows)
{
    if (count <= 0)
        return;
    std::size_t total = 0;
    for (int k = 0; k < count; ++k)
        total += static_cast<std::size_t>(room(k));
    column_slabs_.emplace_back(new int[total + mx_detail::kColumnPadding]);
    value_slabs_.emplace_back(new double[total * width_]);
    int* columns = column_slabs_.back().get();
    std::fill(columns + total, columns + total + mx_detail::kColumnPadding, kMXFreeColumn);
    double* values = value_slabs_.back().get();
    std::size_t offset = 0;
    for (int k = 0; k < count; ++k)
    {
        rows[k].columns = columns + offset;
        rows[k].values = values + offset * width_;
        offset += static_cast<std::size_t>(room(k));
    }
}

template <class Row>
void RowListStorage::MoveRow(int r, int used, int columns_kept, int room, Row& row)
{
    if (static_cast<std::size_t>(r) >= own_columns_.size())
    {
        own_columns_.resize(r + 1);
        own_values_.resize(r + 1);
    }
    std::unique_ptr<int[]> columns(new int[room + mx_detail::kColumnPadding]);
    std::unique_ptr<double[]> values(new double[static_cast<std::size_t>(room) * width_]);
    std::fill(columns.get() + room, columns.get() + room + mx_detail::kColumnPadding,
              kMXFreeColumn);
    for (int k = 0; k < columns_kept; ++k)
        columns[k] = row.columns[k];
    for (int k = 0; k < used * width_; ++k)
        values[k] = row.values[k];
    row.columns = columns.get();
    row.values = values.get();
    own_columns_[r] = std::move(columns);
    own_values_[r] = std::move(values);
}
