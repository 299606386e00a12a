#include "math/storage_model2.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "math/sliced_ellpack.h"

M2Matrix& M2Current(const char* function)
{
    return static_cast<M2Matrix&>(mx_detail::Current(function, 2, 6));
}

int M2Find(const M2Row& row, int j)
{
    if (j < row.smallest_column || j > row.largest_column)
        return -1;
    const int k = mx_detail::FindColumn(row.columns, row.count, j);
    return k < row.count ? k : -1;
}

namespace
{
// The current matrix for an entry operation, without a call on the common path.
inline M2Matrix& CheckedEntry(const char* function, int i, int j)
{
    MXMatrix* current = MXCurrentMatrix;
    M2Matrix& m = current != nullptr && (current->storage_model == 2 || current->storage_model == 6)
                      ? static_cast<M2Matrix&>(*current)
                      : M2Current(function);
    if (!mx_detail::InRange(i, j, m.dimension))
        MXError(function, kMXIndexOutOfRange);
    return m;
}

// MXInc's first-add path (below).
void AppendEntry(MXMatrix& matrix, int i, int j, double value);

// Rows first .. first+count-1 as create makes them: count 0, room for the entries the mesh gives
// them, laid out as its reserve (the rows of a new matrix), or for m2_row_capacity (free places in
// a laid matrix).
void InitialiseRows(M2Matrix& m, int first, int count)
{
    M2Row* rows = m.rows.data() + first;
    MXRowPattern pattern;
    const bool laid = first == 0 && pattern.Take(count, false);
    for (int k = 0; k < count; ++k)
    {
        rows[k].capacity = laid ? pattern.Length(k) : m2_row_capacity;
        rows[k].count = 0;
        rows[k].smallest_column = first + k;
        rows[k].largest_column = first + k;
    }
    mx_detail::AddInitialRows(m, m.storage, rows, count, laid, pattern);
}

// Gives row i room for m2_row_increment more entries (free places in a laid matrix).
void GrowRow(M2Matrix& m, int i)
{
    M2Row& row = m.rows[i];
    const int room = row.capacity + m2_row_increment;
    m.storage.MoveRow(i, row.count, m.laid_rows ? row.capacity : row.count, room, row);
    if (m.laid_rows)
        std::fill(row.columns + row.capacity, row.columns + room, kMXFreeColumn);
    row.capacity = room;
}

// The place of a laid row that column j takes when it is stored: its place in the reserve, else
// the first free place (the row grows when it has none), which changes the laid pattern.
int ReservePlace(M2Matrix& m, int i, int j)
{
    M2Row& row = m.rows[i];
    int p = row.count;
    while (p < row.capacity && row.columns[p] != j && row.columns[p] != kMXFreeColumn)
        ++p;
    if (p < row.capacity && row.columns[p] == j)
        return p;
    if (p == row.capacity)
        GrowRow(m, i);
    m.pattern_extended = true;
    return p;
}

// Appends (j, v) to row i, growing the row when it is full; in a laid row the entry moves out of
// the reserve. Notes an entry outside the pattern MXRandbed checked.
void Append(M2Matrix& m, int i, int j, double value)
{
    M2Row& row = m.rows[i];
    if (m.laid_rows)
    {
        const int p = ReservePlace(m, i, j);
        if (p != row.count)
            row.columns[p] = row.columns[row.count];
    }
    else
    {
        if (!m.pattern_extended && !m.checked_length.empty() &&
            (row.count >= m.checked_length[i] || row.columns[row.count] != j))
            m.pattern_extended = true;
        if (row.count == row.capacity)
            GrowRow(m, i);
    }
    row.columns[row.count] = j;
    row.values[row.count] = value;
    ++row.count;
    m.bandwidth = std::max(m.bandwidth, std::abs(i - j));
}

void WidenColumnRange(M2Row& row, int j)
{
    row.smallest_column = std::min(row.smallest_column, j);
    row.largest_column = std::max(row.largest_column, j);
}

}  // namespace

MXMatrix* M2CreateMatrix(int dimension, int storage_model, int /*spare*/)
{
    if (dimension < 0)
        MXError("M2CreateMatrix", kMXNegativeDimension);
    auto m = std::make_unique<M2Matrix>();
    m->dimension = dimension;
    m->storage_model = storage_model == 6 ? 6 : 2;
    m->capacity = dimension;
    m->bandwidth = 0;
    m->rows.resize(dimension);
    m->ShareRows();
    m->append_entry = AppendEntry;
    InitialiseRows(*m, 0, dimension);
    MXCurrentMatrix = m.release();
    return MXCurrentMatrix;
}

int M2DestroyMatrix()
{
    delete &M2Current("M2DestroyMatrix");
    MXCurrentMatrix = nullptr;
    return 0;
}

void M2ResizeMatrix(int dimension)
{
    M2Matrix& m = M2Current("M2ResizeMatrix");
    if (dimension < 0)
        MXError("M2ResizeMatrix", kMXNegativeDimension);
    if (dimension > m.capacity)
    {
        const int old = m.capacity;
        m.rows.resize(dimension);
        m.ShareRows();
        InitialiseRows(m, old, dimension - old);
        m.capacity = dimension;
    }
    m.dimension = dimension;
    m.pattern_extended = true;
    m.MarkChanged();
}

namespace
{
// Puts the diagonal back into the first place of laid row r. The column there changes places with
// r when the row holds r, else moves to the first free place or, when there is none, leaves the
// laid pattern.
void RestoreLaidDiagonal(M2Matrix& m, int r)
{
    M2Row& row = m.rows[r];
    int* columns = row.columns;
    int p = 1;
    while (p < row.capacity && columns[p] != r && columns[p] != kMXFreeColumn)
        ++p;
    if (p < row.capacity)
        columns[p] = columns[0];
    else if (columns[0] != kMXFreeColumn)
        m.pattern_extended = true;
    columns[0] = r;
}
}  // namespace

void M2ResetMatrix()
{
    M2Matrix& m = M2Current("M2ResetMatrix");
    // Only the diagonal entry stays; the values beyond the count are never read again before an
    // append writes them, and the columns of the other entries stay where they are (a laid row's
    // reserve, or the pattern MXRandbed checked).
    for (int r = 0; r < m.dimension; ++r)
    {
        M2Row& row = m.rows[r];
        if (m.laid_rows)
        {
            if (row.columns[0] != r)
                RestoreLaidDiagonal(m, r);
        }
        else if (row.count > 0 && row.columns[0] != r)
        {
            m.pattern_extended = true;
        }
        row.count = 1;
        row.columns[0] = r;
        row.values[0] = 0.0;
        row.smallest_column = r;
        row.largest_column = r;
    }
    m.bandwidth = 0;
    m.MarkChanged();
}

void M2Set(int i, int j, double value)
{
    M2Matrix& m = CheckedEntry("M2Set", i, j);
    M2Row& row = m.rows[i];
    WidenColumnRange(row, j);
    const int k = M2Find(row, j);
    if (k >= 0)
    {
        row.values[k] = value;
        m.MarkChanged();
    }
    else if (value != 0.0)
    {
        Append(m, i, j, value);
        m.MarkChanged();
    }
}

namespace
{
// The first add to (i, j) since the last reset: the entry goes at the end of the row.
[[gnu::noinline]] void IncAbsent(M2Matrix& m, int i, int j, double value)
{
    m.MarkChanged();
    WidenColumnRange(m.rows[i], j);
    Append(m, i, j, value);
}

// MXInc's first-add path.
void AppendEntry(MXMatrix& matrix, int i, int j, double value)
{
    IncAbsent(static_cast<M2Matrix&>(matrix), i, j, value);
}

// An add that the common path of M2Inc does not take: no model-2 matrix, or an index out of range.
[[gnu::noinline, gnu::cold]] void IncChecked(int i, int j, double value)
{
    M2Matrix& m = CheckedEntry("M2Inc", i, j);
    if (value == 0.0)
        return;
    m.MarkChanged();
    const int k = M2Find(m.rows[i], j);
    if (k >= 0)
        m.rows[i].values[k] += value;
    else
        IncAbsent(m, i, j, value);
}
}  // namespace

// The assembly's operation, written as a short path without a stack frame: the checks of
// CheckedEntry, then the scan of the row, with everything else out of line.
void M2Inc(int i, int j, double value)
{
    MXMatrix* current = MXCurrentMatrix;
    if (current == nullptr || (current->storage_model != 2 && current->storage_model != 6) ||
        !mx_detail::InRange(i, j, current->dimension))
    {
        IncChecked(i, j, value);
        return;
    }
    if (value == 0.0)
        return;
    M2Matrix& m = static_cast<M2Matrix&>(*current);
    m.MarkChanged();
    M2Row& row = m.rows[i];
    if (j >= row.smallest_column && j <= row.largest_column)
    {
        const int* columns = row.columns;
        const int count = row.count;
        for (int k = 0; k < count; ++k)
        {
            if (columns[k] == j)
            {
                row.values[k] += value;
                return;
            }
        }
    }
    IncAbsent(m, i, j, value);
}

void M2Mul(int i, int j, double factor)
{
    M2Matrix& m = CheckedEntry("M2Mul", i, j);
    M2Row& row = m.rows[i];
    const int k = M2Find(row, j);
    if (k >= 0)
    {
        row.values[k] *= factor;
        m.MarkChanged();
    }
}

double M2Get(int i, int j)
{
    M2Matrix& m = CheckedEntry("M2Get", i, j);
    const M2Row& row = m.rows[i];
    const int k = M2Find(row, j);
    return k >= 0 ? row.values[k] : 0.0;
}

void M2SortRows(M2Matrix& m)
{
    std::vector<int> columns;
    std::vector<double> values;
    // The rows are packed while each is full and begins where the one before it ends.
    bool packed = m.dimension > 0;
    const int* next_columns = packed ? m.rows[0].columns : nullptr;
    const double* next_values = packed ? m.rows[0].values : nullptr;
    long end = 0;
    m.row_ends.clear();
    for (int r = 0; r < m.dimension; ++r)
    {
        M2Row& row = m.rows[r];
        if (packed)
        {
            end += row.count;
            packed = row.count == row.capacity && row.columns == next_columns &&
                     row.values == next_values && end <= std::numeric_limits<int>::max();
            next_columns = row.columns + row.capacity;
            next_values = row.values + row.capacity;
            if (packed && r == 0)
                m.row_ends.reserve(m.dimension);
            if (packed)
                m.row_ends.push_back(static_cast<int>(end));
        }
        const int first = row.count > 0 && row.columns[0] == r ? 1 : 0;
        int* c = row.columns + first;
        double* v = row.values + first;
        const int count = row.count - first;
        if (std::is_sorted(c, c + count))
            continue;
        columns.assign(c, c + count);
        values.assign(v, v + count);
        SortEntriesByColumn(count, columns.data(), values.data(), c, v);
    }
    if (!packed)
        std::vector<int>().swap(m.row_ends);
    m.product_stale = false;
}

namespace
{
// Calls row(r, columns, values, begin, end) for every row r in order, its stored entries at
// columns[k] and values[k] for begin <= k < end: in the packed slab where the rows are packed,
// else in the row's own arrays. Sorts the rows first where a change left them unsorted.
template <class Row>
void ForEachRow(M2Matrix& m, Row row)
{
    if (m.product_stale)
        M2SortRows(m);
    const int n = m.dimension;
    if (!m.row_ends.empty())
    {
        const int* columns = m.rows[0].columns;
        const double* values = m.rows[0].values;
        const int* ends = m.row_ends.data();
        int begin = 0;
        for (int r = 0; r < n; ++r)
        {
            const int end = ends[r];
            row(r, columns, values, begin, end);
            begin = end;
        }
        return;
    }
    const M2Row* rows = m.rows.data();
    for (int r = 0; r < n; ++r)
        row(r, rows[r].columns, rows[r].values, 0, rows[r].count);
}

// y := A x; with kDot also x . y, summed as MScalarProduct sums it (entry i in partial sum i mod 4,
// the entries after the last whole group of four in the first).
template <bool kDot>
double Product(const double* x, double* y)
{
    M2Matrix& m = M2Current("M2MatVek");
    if (x == nullptr || y == nullptr)
        MXError("M2MatVek", kMXNullVector);
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    const int groups_end = m.dimension - m.dimension % 4;
    ForEachRow(m,
               [x, y, &sums, groups_end](int r, const int* c, const double* v, int begin, int end)
               {
                   double sum = 0.0;
                   for (int k = begin; k < end; ++k)
                       sum += v[k] * x[c[k]];
                   y[r] = sum;
                   if (kDot)
                       sums[r < groups_end ? (r & 3) : 0] += x[r] * sum;
               });
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}
}  // namespace

void M2MatVek(const double* x, double* y)
{
    Product<false>(x, y);
}

double M2MatVekDot(const double* x, double* y)
{
    return Product<true>(x, y);
}

void M2MatTVek(const double* x, double* y)
{
    M2Matrix& m = M2Current("M2MatTVek");
    if (x == nullptr || y == nullptr)
        MXError("M2MatTVek", kMXNullVector);
    std::fill(y, y + m.dimension, 0.0);
    ForEachRow(m,
               [x, y](int r, const int* c, const double* v, int begin, int end)
               {
                   const double xr = x[r];
                   for (int k = begin; k < end; ++k)
                       y[c[k]] += v[k] * xr;
               });
}

int M2ToCSR(double* values, int* row_starts, int* columns, int /*spare1*/, int /*spare2*/,
            int /*spare3*/, const double* in1, double* out1, const double* in2, double* out2)
{
    M2Matrix& m = M2Current("M2ToCSR");
    int p = 0;
    for (int j = 0; j < m.dimension; ++j)
    {
        const M2Row& row = m.rows[j];
        row_starts[j] = p + 1;
        const int diagonal = M2Find(row, j);
        values[p] = diagonal >= 0 ? row.values[diagonal] : 0.0;
        columns[p] = j + 1;
        ++p;
        for (int k = 0; k < row.count; ++k)
        {
            if (row.columns[k] == j)
                continue;
            values[p] = row.values[k];
            columns[p] = row.columns[k] + 1;
            ++p;
        }
    }
    row_starts[m.dimension] = p + 1;
    mx_detail::CopyExportVectors(m.dimension, in1, out1, in2, out2);
    return 0;
}
