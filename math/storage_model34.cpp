#include "math/storage_model34.h"

#include <algorithm>
#include <memory>

M34Matrix& M34Current(const char* function)
{
    return static_cast<M34Matrix&>(mx_detail::Current(function, 3, 4));
}

int M34Find(const M34Row& row, int c)
{
    const int* columns = row.columns;
    for (int k = 0; k < row.count; ++k)
    {
        if (columns[k] >= c)
            return columns[k] == c ? k : -1;
    }
    return -1;
}

namespace
{
M34Matrix& CheckedEntry(const char* function, int i, int j)
{
    M34Matrix& m = M34Current(function);
    if (!mx_detail::InRange(i, j, m.dimension))
        MXError(function, kMXIndexOutOfRange);
    return m;
}

// Rows first .. first+count-1 as create makes them: count 0, room for the columns below them that
// the mesh gives them, laid out as their reserve (the rows of a new matrix), or for
// m2_row_capacity (free places in a laid matrix).
void InitialiseRows(M34Matrix& m, int first, int count)
{
    M34Row* rows = m.rows.data() + first;
    MXRowPattern pattern;
    const bool laid = first == 0 && pattern.Take(count, true);
    for (int k = 0; k < count; ++k)
    {
        rows[k].capacity = laid ? pattern.Length(k) : m2_row_capacity;
        rows[k].count = 0;
        rows[k].largest_partner = 0;
    }
    mx_detail::AddInitialRows(m, m.storage, rows, count, laid, pattern);
}

// Where the value of (i, j), i != j, lives: the list of row max(i, j), column min(i, j), and the
// slot within the entry (1 for a lower-triangle access in model 4, else 0).
struct Place
{
    M34Row* row;
    int owner;
    int column;
    int slot;
};

Place Locate(M34Matrix& m, int i, int j)
{
    const int owner = std::max(i, j);
    return {&m.rows[owner], owner, std::min(i, j), (j < i && m.unsymmetric) ? 1 : 0};
}

// The place beyond the stored entries of row `owner` that column c takes: in a laid row its
// place in the reserve, else the first free place, which changes the laid pattern; in an unlaid
// row the place after the stored entries. A full row grows first.
int FreePlace(M34Matrix& m, int owner, int c)
{
    M34Row& row = m.rows[owner];
    int p = row.count;
    if (m.laid_rows)
    {
        while (p < row.capacity && row.columns[p] != c && row.columns[p] != kMXFreeColumn)
            ++p;
        if (p < row.capacity && row.columns[p] == c)
            return p;
        ++m.pattern_generation;
    }
    if (p == row.capacity)
    {
        const int room = row.capacity + m2_row_increment;
        m.storage.MoveRow(owner, row.count, m.laid_rows ? row.capacity : row.count, room, row);
        if (m.laid_rows)
            std::fill(row.columns + row.capacity, row.columns + room, kMXFreeColumn);
        row.capacity = room;
    }
    return p;
}

// Inserts column c with value v in `slot` (the other slot 0) into the row at its sorted place.
void Insert(M34Matrix& m, const Place& place, double value)
{
    M34Row& row = *place.row;
    const int w = m.width();
    const int p = FreePlace(m, place.owner, place.column);
    // The reserve column after the stored entries moves to the place the new entry leaves.
    if (p != row.count)
        row.columns[p] = row.columns[row.count];
    int k = 0;
    while (k < row.count && row.columns[k] < place.column)
        ++k;
    std::copy_backward(row.columns + k, row.columns + row.count, row.columns + row.count + 1);
    std::copy_backward(row.values + k * w, row.values + row.count * w,
                       row.values + (row.count + 1) * w);
    row.columns[k] = place.column;
    for (int s = 0; s < w; ++s)
        row.values[k * w + s] = 0.0;
    row.values[k * w + place.slot] = value;
    ++row.count;
    if (!m.laid_rows)
        ++m.pattern_generation;
    M34Row& partner = m.rows[place.column];
    partner.largest_partner = std::max(partner.largest_partner, place.owner);
}

// MXInc's insert of an absent entry (i, j) with a non-zero value.
void InsertEntry(MXMatrix& matrix, int i, int j, double value)
{
    auto& m = static_cast<M34Matrix&>(matrix);
    Insert(m, Locate(m, i, j), value);
}

// Applies `update` to the stored value of (i, j): the diagonal or the list entry; writes to the
// lower triangle of model 3 are ignored. An absent entry is inserted with `value` when it is not
// zero and kInsertAbsent is set (set, add), else it stays absent (multiply). Every call counts as
// a change.
template <bool kInsertAbsent, class Update>
void UpdateEntry(const char* function, int i, int j, double value, Update update)
{
    M34Matrix& m = CheckedEntry(function, i, j);
    m.MarkChanged();
    if (i == j)
    {
        update(m.diagonal[i]);
        return;
    }
    if (j < i && !m.unsymmetric)
        return;
    const Place place = Locate(m, i, j);
    const int k = M34Find(*place.row, place.column);
    if (k >= 0)
        update(place.row->values[k * m.width() + place.slot]);
    else if (kInsertAbsent && value != 0.0)
        Insert(m, place, value);
}

constexpr int kPrefetchRows = 8;

// Packs the rows for the products: row i holds its diagonal, then A(i, k) for the entries of its
// own list in ascending k, then A(i, m) from the lists of the rows m > i in ascending m, which is
// the order in which the one-pass loop adds them to y_i.
void RebuildProduct(M34Matrix& m)
{
    const int n = m.dimension;
    const int w = m.width();
    const int lower_slot = m.unsymmetric ? 1 : 0;
    std::vector<int>& next = m.scratch;
    next.assign(n, 0);
    for (int r = 0; r < n; ++r)
    {
        const M34Row& row = m.rows[r];
        for (int e = 0; e < row.count; ++e)
            ++next[row.columns[e]];
    }
    for (int r = 0; r < n; ++r)
        next[r] += 1 + m.rows[r].count;  // length of row r
    m.product.Shape(n, [&next](int r) { return next[r]; });
    // One pass over the lists: each entry (k, r) goes to its own row r and, as A(k, r), to row k
    // after row k's own entries, where the rows r > k arrive in ascending order.
    for (int r = 0; r < n; ++r)
        next[r] = 1 + m.rows[r].count;
    for (int r = 0; r < n; ++r)
    {
        const M34Row& row = m.rows[r];
        if (r + kPrefetchRows < n)
        {
            // The lists lie apart by their room: fetch ahead what the rows use.
            const M34Row& ahead = m.rows[r + kPrefetchRows];
            __builtin_prefetch(ahead.columns);
            for (int e = 0; e < ahead.count * w; e += 8)
                __builtin_prefetch(ahead.values + e);
        }
        m.product.Put(r, 0, r, m.diagonal[r]);
        for (int e = 0; e < row.count; ++e)
        {
            const int k = row.columns[e];
            m.product.Put(r, 1 + e, k, row.values[e * w + lower_slot]);
            m.product.Put(k, next[k]++, r, row.values[e * w]);
        }
    }
    m.product_stale = false;
}

void Product(const char* function, const double* x, double* y, bool transposed)
{
    M34Matrix& m = M34Current(function);
    if (x == nullptr || y == nullptr)
        MXError("M34Mat(T)Vek", kMXNullVector);
    if (m.product_stale)
        RebuildProduct(m);
    // Model 3 is symmetric: its transposed product is the product.
    if (transposed && m.unsymmetric)
        m.product.MultiplyTransposed(x, y);
    else
        m.product.Multiply(x, y);
}
}  // namespace

MXMatrix* M34CreateMatrix(int dimension, int storage_model, int /*spare*/)
{
    if (dimension < 0)
        MXError("M34CreateMatrix", kMXNegativeDimension);
    const int model = storage_model == 3 ? 3 : 4;
    auto m = std::make_unique<M34Matrix>(model);
    m->dimension = dimension;
    m->storage_model = model;
    m->capacity = dimension;
    m->state = -1;
    m->diagonal.assign(dimension, 0.0);
    m->inverse_pivots.assign(dimension, 0.0);
    m->rows.resize(dimension);
    m->ShareRows();
    m->append_entry = InsertEntry;
    InitialiseRows(*m, 0, dimension);
    MXCurrentMatrix = m.release();
    return MXCurrentMatrix;
}

int M34DestroyMatrix()
{
    delete &M34Current("M34DestroyMatrix");
    MXCurrentMatrix = nullptr;
    return 0;
}

void M34ResizeMatrix(int dimension)
{
    M34Matrix& m = M34Current("M34ResizeMatrix");
    if (dimension < 0)
        MXError("M34ResizeMatrix", kMXNegativeDimension);
    if (dimension > m.capacity)
    {
        const int old = m.capacity;
        m.diagonal.resize(dimension, 0.0);
        m.inverse_pivots.resize(dimension, 0.0);
        m.rows.resize(dimension);
        m.ShareRows();
        InitialiseRows(m, old, dimension - old);
        m.capacity = dimension;
    }
    m.dimension = dimension;
    m.state = -1;
    m.product_stale = true;
    ++m.pattern_generation;
}

void M34ResetMatrix()
{
    M34Matrix& m = M34Current("M34ResetMatrix");
    for (int r = 0; r < m.dimension; ++r)
    {
        m.diagonal[r] = 0.0;
        m.rows[r].count = 0;
        m.rows[r].largest_partner = r;
    }
    m.state = 0;
    m.product_stale = true;
    // A laid matrix keeps every column in its rows.
    if (!m.laid_rows)
        ++m.pattern_generation;
}

void M34Set(int i, int j, double value)
{
    UpdateEntry<true>("M34Set", i, j, value, [value](double& v) { v = value; });
}

void M34Inc(int i, int j, double value)
{
    UpdateEntry<true>("M34Inc", i, j, value, [value](double& v) { v += value; });
}

void M34Mul(int i, int j, double factor)
{
    UpdateEntry<false>("M34Mul", i, j, factor, [factor](double& v) { v *= factor; });
}

double M34Get(int i, int j)
{
    M34Matrix& m = CheckedEntry("M34Get", i, j);
    if (i == j)
        return m.diagonal[i];
    const Place place = Locate(m, i, j);
    const int k = M34Find(*place.row, place.column);
    return k >= 0 ? place.row->values[k * m.width() + place.slot] : 0.0;
}

void M34MatVekCore(const double* x, double* y, int transposed)
{
    Product(transposed ? "M34MatTVek" : "M34MatVek", x, y, transposed != 0);
}

void M34MatVek(const double* x, double* y)
{
    Product("M34MatVek", x, y, false);
}

void M34MatTVek(const double* x, double* y)
{
    Product("M34MatTVek", x, y, true);
}
