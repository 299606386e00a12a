/*
 * Stores a sparse matrix as jagged diagonals: rows are ranked by descending length, and the d-th
 * entries of all rows long enough to have one lie together, in rank order. The pattern is fixed at
 * creation from the mesh connectivity that the registered source delivers, so a source must be set
 * before a matrix is created. Element access turns (row, column) into one index of the value array
 * by searching the row's own column list, and afterwards only values change. The products walk
 * diagonal by diagonal and use the row order to get back to matrix rows.
 */
#include "math/storage_model5.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

namespace
{
// Shared by all creations: each one calls it anew for the connectivity, and an empty source ends
// in the abort there.
M5ConnectivitySource connectivity_source;

constexpr const char* kNoGroundwaterMesh = "Kein Netz fuer GROUNDWATER_FLOW";

M5Matrix& CheckedEntry(const char* function, int r, int c)
{
    M5Matrix& m = M5Current(function);
    if (!mx_detail::InRange(r, c, m.dimension))
        MXError(function, kMXIndexOutOfRange);
    return m;
}

// Ends the program unless every index of the connectivity points into the list it indexes.
void CheckConnectivity(const M5Connectivity& mesh)
{
    // BuildPattern follows these index chains unchecked, so this has to run before it.
    const int n = static_cast<int>(mesh.equation_node.size());
    const int nodes = static_cast<int>(mesh.connected_nodes.size());
    const int numbered = static_cast<int>(mesh.node_equation.size());
    for (int r = 0; r < n; ++r)
    {
        const int node = mesh.equation_node[r];
        if (node < 0 || node >= nodes)
            MXError("M5CreateMatrix", kMXIndexOutOfRange);
        for (int neighbour : mesh.connected_nodes[node])
        {
            // A neighbour needs an equation of its own as well as a valid node number, because
            // that equation becomes the column; a negative one is rejected.
            if (neighbour < 0 || neighbour >= numbered || mesh.node_equation[neighbour] < 0 ||
                mesh.node_equation[neighbour] >= n)
                MXError("M5CreateMatrix", kMXIndexOutOfRange);
        }
    }
}

// Example: row lengths 2, 3, 1 give diagonal_count {3, 2, 1}, row_order {1, 0, 2}, row_rank {1, 0,
// 2} and diagonal_start {0, 3, 5, 6}. Entry 1 of row 0 then lies at 3 + 1 = 4.
void BuildPattern(M5Matrix& m, const M5Connectivity& mesh)
{
    const int n = static_cast<int>(mesh.equation_node.size());
    m.row_length.resize(n);
    int longest = 0;
    for (int r = 0; r < n; ++r)
    {
        m.row_length[r] = static_cast<int>(mesh.connected_nodes[mesh.equation_node[r]].size());
        longest = std::max(longest, m.row_length[r]);
    }
    m.diagonal_count.assign(longest, 0);
    // diagonal_count[d] becomes the number of rows longer than d. It never grows with d, so the
    // rows that have an entry d are exactly the first diagonal_count[d] of row_order.
    for (int r = 0; r < n; ++r)
    {
        for (int d = 0; d < m.row_length[r]; ++d)
            ++m.diagonal_count[d];
    }
    // Sorted as a copy, since row_length stays indexed by matrix row.
    std::vector<int> sorted_lengths = m.row_length;
    m.row_order.resize(n);
    std::iota(m.row_order.begin(), m.row_order.end(), 0);
    M5SortRowsByLength(sorted_lengths, m.row_order);
    m.row_rank.resize(n);
    for (int l = 0; l < n; ++l)
        m.row_rank[m.row_order[l]] = l;
    m.diagonal_start.assign(longest + 1, 0);
    for (int d = 0; d < longest; ++d)
        m.diagonal_start[d + 1] = m.diagonal_start[d] + m.diagonal_count[d];
    const int total = m.diagonal_start[longest];
    m.columns.resize(total);
    m.values.assign(total, 0.0);
    m.diagonal_position.assign(n, -1);
    m.scratch.assign(n, 0.0);
    m.row_column_start.assign(n + 1, 0);
    for (int r = 0; r < n; ++r)
        m.row_column_start[r + 1] = m.row_column_start[r] + m.row_length[r];
    // The columns are held a second time, row by row in connectivity order, so that a search reads
    // one contiguous stretch; both copies must describe the same pattern.
    m.row_columns.resize(total);
    int element = 0;
    for (int d = 0; d < longest; ++d)
    {
        // Visits the entries in storage order, which keeps element equal to diagonal_start[d] + l.
        for (int l = 0; l < m.diagonal_count[d]; ++l)
        {
            const int r = m.row_order[l];
            const int column = mesh.node_equation[mesh.connected_nodes[mesh.equation_node[r]][d]];
            m.columns[element] = column;
            m.row_columns[m.row_column_start[r] + d] = column;
            if (column == r)
                m.diagonal_position[r] = element;
            ++element;
        }
    }
}
}  // namespace

void M5SetConnectivitySource(M5ConnectivitySource source)
{
    connectivity_source = std::move(source);
}

void M5SortRowsByLength(std::vector<int>& lengths, std::vector<int>& rows)
{
    std::vector<int> by_length(lengths.size());
    std::iota(by_length.begin(), by_length.end(), 0);
    // Sorts indices rather than the lengths, so one permutation can be applied to both arrays;
    // rows of equal length keep their relative order.
    std::stable_sort(by_length.begin(), by_length.end(),
                     [&lengths](int a, int b) { return lengths[a] > lengths[b]; });
    std::vector<int> sorted_lengths(lengths.size());
    std::vector<int> sorted_rows(rows.size());
    for (std::size_t k = 0; k < by_length.size(); ++k)
    {
        sorted_lengths[k] = lengths[by_length[k]];
        sorted_rows[k] = rows[by_length[k]];
    }
    lengths = std::move(sorted_lengths);
    rows = std::move(sorted_rows);
}

M5Matrix& M5Current(const char* function)
{
    return static_cast<M5Matrix&>(mx_detail::Current(function, 5, 5));
}

// Linear in the row's length. The result stays inside diagonal d because a row with an entry d has
// a rank below diagonal_count[d]. Returns -1 for a column outside the pattern.
int M5Position(const M5Matrix& m, int r, int c)
{
    const int* first = m.row_columns.data() + m.row_column_start[r];
    const int length = m.row_length[r];
    for (int d = 0; d < length; ++d)
    {
        if (first[d] == c)
            return m.diagonal_start[d] + m.row_rank[r];
    }
    return -1;
}

// Ignores its arguments: the dimension is the number of equations in the connectivity.
MXMatrix* M5CreateMatrix(int /*spare_dimension*/, int /*storage_model*/, int /*spare*/)
{
    M5Connectivity mesh;
    if (!connectivity_source || !connectivity_source(mesh))
        mx_detail::Abort("M5CreateMatrix", kNoGroundwaterMesh);
    CheckConnectivity(mesh);
    auto m = std::make_unique<M5Matrix>();
    BuildPattern(*m, mesh);
    // Every node is among its own connections, so every row has its diagonal.
    for (int position : m->diagonal_position)
    {
        if (position < 0)
            MXError("M5CreateMatrix", kMXIndexOutOfRange);
    }
    m->dimension = static_cast<int>(mesh.equation_node.size());
    m->storage_model = 5;
    m->capacity = m->dimension;
    m->bandwidth = 0;
    // Ownership passes to the global pointer only once the pattern is complete; M5DestroyMatrix
    // deletes it.
    MXCurrentMatrix = m.release();
    return MXCurrentMatrix;
}

int M5DestroyMatrix()
{
    delete &M5Current("M5DestroyMatrix");
    MXCurrentMatrix = nullptr;
    return 1;
}

// The pattern belongs to one mesh, so only the present dimension is accepted, and then pattern and
// values stay as they are.
void M5ResizeMatrix(int dimension)
{
    M5Matrix& m = M5Current("M5ResizeMatrix");
    if (dimension < 0)
        MXError("M5ResizeMatrix", kMXNegativeDimension);
    if (dimension != m.dimension)
        MXError("M5ResizeMatrix", kMXIndexOutOfRange);
}

void M5ResetMatrix()
{
    M5Matrix& m = M5Current("M5ResetMatrix");
    // Only the values are cleared; the pattern remains for the next assembly.
    std::fill(m.values.begin(), m.values.end(), 0.0);
}

void M5Set(int r, int c, double value)
{
    // Set reports under the name of get.
    M5Matrix& m = CheckedEntry("M5Get", r, c);
    const int p = M5Position(m, r, c);
    // Outside the pattern a zero is dropped silently, while a non-zero value is an error because
    // no entry can be added.
    if (p >= 0)
        m.values[p] = value;
    else if (value != 0.0)
        MXError("M5Get", kMXIndexOutOfRange);
}

void M5Inc(int r, int c, double value)
{
    M5Matrix& m = CheckedEntry("M5Inc", r, c);
    // Comes after the range check, so adding zero outside the pattern is harmless but a bad index
    // is still reported.
    if (value == 0.0)
        return;
    const int p = M5Position(m, r, c);
    if (p < 0)
        MXError("M5Inc", kMXIndexOutOfRange);
    m.values[p] += value;
}

void M5Mul(int r, int c, double factor)
{
    M5Matrix& m = CheckedEntry("M5Mul", r, c);
    const int p = M5Position(m, r, c);
    // An absent entry counts as zero and stays so under any factor.
    if (p >= 0)
        m.values[p] *= factor;
}

double M5Get(int r, int c)
{
    M5Matrix& m = CheckedEntry("M5Get", r, c);
    const int p = M5Position(m, r, c);
    return p >= 0 ? m.values[p] : 0.0;
}

// x and y must not overlap, as y is cleared before x is read.
void M5MatVek(const double* x, double* y)
{
    M5Matrix& m = M5Current("M5MatVek");
    if (x == nullptr || y == nullptr)
        MXError("M5MatVek", kMXNullVector);
    const int n = m.dimension;
    double* sum = m.scratch.data();
    std::fill(y, y + n, 0.0);
    std::fill(sum, sum + n, 0.0);
    const int diagonals = static_cast<int>(m.diagonal_count.size());
    for (int d = 0; d < diagonals; ++d)
    {
        const int* columns = m.columns.data() + m.diagonal_start[d];
        const double* values = m.values.data() + m.diagonal_start[d];
        const int count = m.diagonal_count[d];
        // Sums are gathered by rank, so l runs straight through values and sum; each diagonal
        // covers a leading part of sum.
        for (int l = 0; l < count; ++l)
            sum[l] += x[columns[l]] * values[l];
    }
    // row_order is a permutation, so every row receives its sum exactly once.
    for (int l = 0; l < n; ++l)
        y[m.row_order[l]] = sum[l];
}

void M5MatTVek(const double* x, double* y)
{
    M5Matrix& m = M5Current("M5MatTVek");
    if (x == nullptr || y == nullptr)
        MXError("M5MatTVek", kMXNullVector);
    const int n = m.dimension;
    std::fill(y, y + n, 0.0);
    const int diagonals = static_cast<int>(m.diagonal_count.size());
    for (int d = 0; d < diagonals; ++d)
    {
        const int* columns = m.columns.data() + m.diagonal_start[d];
        const double* values = m.values.data() + m.diagonal_start[d];
        const int count = m.diagonal_count[d];
        // The entry in row row_order[l] contributes to y at its column, so the results are already
        // in matrix order and need no scratch array.
        for (int l = 0; l < count; ++l)
            y[columns[l]] += values[l] * x[m.row_order[l]];
    }
}

// Writes 1-based indices, the diagonal first in each row and the others in connectivity order, not
// sorted by column. A first row of 3 entries gives row_starts 1 and then 4; row_starts needs
// dimension + 1 places.
int M5ToCSR(double* values, int* row_starts, int* columns, int /*spare1*/, int /*spare2*/,
            int /*spare3*/, const double* in1, double* out1, const double* in2, double* out2)
{
    M5Matrix& m = M5Current("M5ToCSR");
    int p = 0;
    for (int j = 0; j < m.dimension; ++j)
    {
        row_starts[j] = p + 1;
        const int diagonal = m.diagonal_position[j];
        values[p] = diagonal >= 0 ? m.values[diagonal] : 0.0;
        columns[p] = j + 1;
        ++p;
        for (int d = 0; d < m.row_length[j]; ++d)
        {
            const int column = m.row_columns[m.row_column_start[j] + d];
            // Already written at the head of the row.
            if (column == j)
                continue;
            values[p] = m.values[m.diagonal_start[d] + m.row_rank[j]];
            columns[p] = column + 1;
            ++p;
        }
    }
    row_starts[m.dimension] = p + 1;
    mx_detail::CopyExportVectors(m.dimension, in1, out1, in2, out2);
    return 0;
}
