#pragma once
// Global matrix interface: the matrix record every storage model shares, the table of the fifteen
// matrix operations, the switching between matrices and the error report of the layer.
//
// Assembly, boundary values, preconditioners and solvers never touch a matrix directly: they call
// the MX operations below, which act on the current matrix (MXCurrentMatrix) through the installed
// operation table. The table holds the functions of one storage model:
//   1 dense n x n, row major            (storage_model1.h)
//   2 one list of entries per row       (storage_model2.h)
//   3 diagonal + sorted lists, symmetric   4 the same, unsymmetric   (storage_model34.h)
//   5 jagged diagonals of a mesh's node connectivity                 (storage_model5.h)
//   6 row lists of model 2 multiplied over ELLPACK arrays            (storage_model6.h)
// A process selects its matrix with MXSetMatrixPointer before it assembles or solves; every
// operation then acts on that matrix until another one is selected.
//
// Row lists (models 2, 3, 4, 6) are created with room for the entries each row will get when a row
// size source knows the node connectivity of the mesh the matrix is built on (MXSetRowSizeSource),
// else with m2_row_capacity entries each. With a source the rows are also laid out: each row keeps
// the columns its node's connections will give it, not yet stored, after its stored entries (the
// row's reserve), so that the first write of such an entry only moves it into the stored part. The
// reserve is never read as stored: products, reads, exports, preconditioners and MXRandbed see the
// stored entries only, in the order and with the count the storage model gives them. MXInc, the
// operation of assembly, works on a row-list matrix without the table (the same operation as M2Inc
// and M34Inc, inline in the caller's loop).
//
// Misuse (negative dimension, no current matrix, index out of range, null vector) is reported by
// MXError as "<function>: <reason> -> Abbruch!" through LogError and ends the program with exit
// code 1. Indices are 0-based. Single-threaded: the current matrix and the table are program-wide
// state, and no operation may be entered twice at once.

#include <algorithm>
#include <functional>
#include <vector>

#include "math/equation_order.h"
#include "math/zeroed_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One row list of models 2 and 6 (storage_model2.h): its entries in the order they were first
// written, the diagonal first.
struct MXRowList
{
    int capacity = 0;         // entries the two arrays have room for
    int count = 0;            // entries stored
    int smallest_column = 0;  // smallest column written since the last reset (the row after reset)
    int largest_column = 0;   // largest such column
    int* columns = nullptr;   // capacity entries: count stored, then a laid row's reserve
    double* values = nullptr;  // count values (a reserve column has none)
};

// One list of models 3 and 4 (storage_model34.h): the entries (k, m), k < m, of row m sorted by
// ascending column.
struct MXLowerList
{
    int capacity = 0;
    int count = 0;
    int largest_partner = 0;   // largest row whose list holds this row's index as column
    int* columns = nullptr;    // count stored, ascending, all below the row; then the reserve
    double* values = nullptr;  // per entry A(k, m), then (model 4) A(m, k)
};

// Marks a free place of a laid row's reserve.
constexpr int kMXFreeColumn = -1;

// The record every storage model's matrix begins with; the models derive their own records from it
// and keep their arrays there. Matrices are created and destroyed only through the table.
struct MXMatrix
{
    int dimension = 0;      // rows = columns
    int storage_model = 0;  // 1 to 6
    int capacity = 0;       // rows for which storage is allocated (at least the dimension)
    int bandwidth = 0;      // models 1, 2, 6: largest |i - j| written since the last reset
    // Models 3 and 4: -1 after create and resize, 0 after reset, 1 after any set, add or
    // multiply, 2 once the preconditioner has factorised the values.
    int state = -1;
    // Models 2 and 6: their capacity row lists, which MXInc adds to in place when the entry is
    // stored; null for the other models.
    MXRowList* row_lists = nullptr;
    // Models 3 and 4: their capacity lists, the diagonal array and the doubles per list entry (1
    // for model 3, 2 for model 4); null and 0 for the other models.
    MXLowerList* lower_lists = nullptr;
    double* diagonal_values = nullptr;
    int lower_width = 0;
    // Row-list models: set at every change of a value or of the pattern, which makes the product
    // state stale (the sorted rows of models 2 and 6, the packed copy of models 3 and 4) and model
    // 6's ELLPACK arrays; each clears its flag when it is made again.
    bool product_stale = true;
    bool ellpack_stale = true;
    // Row-list models: true when the rows were laid out from a row size source. Every place of a
    // row's arrays beyond its count then holds a column of its reserve (not stored, distinct from
    // the stored ones) or kMXFreeColumn, the free places last.
    bool laid_rows = false;
    // Row-list models: stores the non-zero value v as the new entry (i, j), which the row does
    // not hold (MXInc's first add to an entry).
    void (*append_entry)(MXMatrix& matrix, int i, int j, double v) = nullptr;
    virtual ~MXMatrix() = default;
};

// Reason codes of MXError.
enum MXErrorReason
{
    kMXNegativeDimension = 0,    // create or resize with a negative dimension
    kMXNoCurrentMatrix = 1,      // an operation while no matrix is current
    kMXIndexOutOfRange = 2,      // i or j outside 0 .. dimension-1 (or outside a fixed pattern)
    kMXNullVector = 3,           // a null vector given to a product, preconditioner or residual
    kMXUnknownStorageModel = 4,  // a matrix whose storage model the operation cannot treat
    kMXBadArguments = 5,         // MXResiduum with the result equal to the right-hand side
};

// Writes "<function>: <reason text> -> Abbruch!" through LogError and ends the program (exit 1).
[[noreturn]] void MXError(const char* function, int reason);

// The operation table, in slot order.
struct MXOperations
{
    MXMatrix* (*create_matrix)(int dimension, int storage_model, int spare);
    int (*destroy_matrix)();
    void (*resize_matrix)(int dimension);
    void (*reset_matrix)();
    void (*set)(int i, int j, double value);
    void (*inc)(int i, int j, double value);
    void (*dec)(int i, int j, double value);
    void (*mul)(int i, int j, double factor);
    void (*div)(int i, int j, double divisor);
    double (*get)(int i, int j);
    void (*copy)(int i1, int j1, int i2, int j2);
    void (*mat_vek)(const double* x, double* y);
    void (*mat_t_vek)(const double* x, double* y);
    int (*vorkond)(int phase, double* x, double* b);
    int (*to_csr)(double* values, int* row_starts, int* columns, int spare1, int spare2, int spare3,
                  const double* in1, double* out1, const double* in2, double* out2);
};

// The matrix every operation acts on; null before the first matrix exists.
extern MXMatrix* MXCurrentMatrix;
// The installed table; it starts with model 2's functions.
extern MXOperations mx_operations;

// Fills the table for storage model 1 to 6 and returns 1; any other code changes nothing and
// returns 0.
int MXSetFunctionPointers(int storage_model);
// Makes the matrix current and installs the operations of its storage model.
void MXSetMatrixPointer(MXMatrix* matrix);
// Creates a matrix of the model, makes it current, installs its operations, resets it to zero and
// returns it. An unknown model ends the program ("MXNewMatrix", kMXUnknownStorageModel). With an
// order of the row size source's nodes (equation_order.h), a row-list model lays its rows out for
// the system in that order: row u N + order.row_of_node[v] holds the columns of node v's
// connections, each in its row of the order.
MXMatrix* MXNewMatrix(int dimension, int storage_model, int spare,
                      const MXNodeOrder* order = nullptr);

// The operations, acting on MXCurrentMatrix through the table.
inline MXMatrix* MXCreateMatrix(int dimension, int storage_model, int spare)
{
    return mx_operations.create_matrix(dimension, storage_model, spare);
}
inline int MXDestroyMatrix()
{
    return mx_operations.destroy_matrix();
}
inline void MXResizeMatrix(int dimension)
{
    mx_operations.resize_matrix(dimension);
}
// Sets every stored value to zero.
inline void MXResetMatrix()
{
    mx_operations.reset_matrix();
}
inline void MXSet(int i, int j, double value)
{
    mx_operations.set(i, j, value);
}
namespace mx_detail
{
// Columns a row-list allocation holds beyond its room, so that FindColumn may read a whole group
// of four at the end of any row (they hold kMXFreeColumn).
constexpr int kColumnPadding = 3;

// Position of column j among columns[0] .. columns[count-1] (count when absent). It compares four
// columns at a time, reading up to three beyond the count (padding or the row's room).
[[gnu::always_inline]] inline int FindColumn(const int* columns, int count, int j)
{
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi32(j);
    for (int k = 0; k < count; k += 4)
    {
        const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + k));
        const int found = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(group, key)));
        if (found != 0)
        {
            const int p = k + __builtin_ctz(static_cast<unsigned>(found));
            return p < count ? p : count;
        }
    }
    return count;
#else
    int k = 0;
    while (k < count && columns[k] != j)
        ++k;
    return k;
#endif
}

// MXInc on a model-2 or model-6 matrix: the search of the row's stored entries (and of its
// reserve when laid), then the add; a first write that the reserve holds moves the column to the
// end of the stored entries (the reserve column there takes its place); any other absent entry
// goes to the model's first add.
[[gnu::always_inline]] inline void IncRowList(MXMatrix& m, int i, int j, double value)
{
    if (value == 0.0)
        return;
    MXRowList& row = m.row_lists[i];
    const int count = row.count;
    const int end = m.laid_rows ? row.capacity : count;
    const int k = FindColumn(row.columns, end, j);
    m.product_stale = true;
    m.ellpack_stale = true;
    if (k < count)
    {
        row.values[k] += value;
        return;
    }
    if (k == end)
    {
        m.append_entry(m, i, j, value);
        return;
    }
    row.columns[k] = row.columns[count];
    row.columns[count] = j;
    row.values[count] = value;
    row.count = count + 1;
    row.smallest_column = j < row.smallest_column ? j : row.smallest_column;
    row.largest_column = j > row.largest_column ? j : row.largest_column;
    const int distance = i > j ? i - j : j - i;
    m.bandwidth = distance > m.bandwidth ? distance : m.bandwidth;
}

// MXInc on a model-3 or model-4 matrix: the diagonal, or the search of the list of row max(i, j)
// for column min(i, j); an absent entry goes to the model's insert.
[[gnu::always_inline]] inline void IncLowerList(MXMatrix& m, int i, int j, double value)
{
    m.state = 1;
    m.product_stale = true;
    if (i == j)
    {
        m.diagonal_values[i] += value;
        return;
    }
    const int width = m.lower_width;
    // Model 3 ignores writes to the lower triangle.
    if (j < i && width == 1)
        return;
    MXLowerList& row = m.lower_lists[i > j ? i : j];
    const int k = FindColumn(row.columns, row.count, i > j ? j : i);
    if (k < row.count)
        row.values[k * width + (j < i ? 1 : 0)] += value;
    else if (value != 0.0)
        m.append_entry(m, i, j, value);
}
}  // namespace mx_detail

// On a row-list matrix (models 2, 3, 4, 6) the add is made here, without the table: a search of the
// row, then the add in place or the first-add path that stores the entry. Everything else
// (another model, an index out of range) goes through the table.
inline void MXInc(int i, int j, double value)
{
    MXMatrix* m = MXCurrentMatrix;
    if (m == nullptr || static_cast<unsigned>(i) >= static_cast<unsigned>(m->dimension) ||
        static_cast<unsigned>(j) >= static_cast<unsigned>(m->dimension))
    {
        mx_operations.inc(i, j, value);
        return;
    }
    if (m->row_lists != nullptr)
        mx_detail::IncRowList(*m, i, j, value);
    else if (m->lower_lists != nullptr)
        mx_detail::IncLowerList(*m, i, j, value);
    else
        mx_operations.inc(i, j, value);
}
inline void MXDec(int i, int j, double value)
{
    mx_operations.dec(i, j, value);
}
inline void MXMul(int i, int j, double factor)
{
    mx_operations.mul(i, j, factor);
}
inline void MXDiv(int i, int j, double divisor)
{
    mx_operations.div(i, j, divisor);
}
// A(i, j); 0 for an entry that is not stored.
inline double MXGet(int i, int j)
{
    return mx_operations.get(i, j);
}
// A(i1, j1) := A(i2, j2).
inline void MXCopy(int i1, int j1, int i2, int j2)
{
    mx_operations.copy(i1, j1, i2, j2);
}
// y := A x over the dimension; x and y must be different arrays.
inline void MXMatVek(const double* x, double* y)
{
    mx_operations.mat_vek(x, y);
}
// y := A^T x over the dimension; x and y must be different arrays.
inline void MXMatTVek(const double* x, double* y)
{
    mx_operations.mat_t_vek(x, y);
}
// Preconditioning in four phases (preconditioners.h).
inline int MXVorkond(int phase, double* x, double* b)
{
    return mx_operations.vorkond(phase, x, b);
}
// Exports the current matrix in compressed rows (1-based): per row the diagonal first, then the
// other entries; row_starts gets dimension + 1 positions. Copies in1 to out1 and in2 to out2 over
// the dimension (when both of a pair are given). Returns 0.
inline int MXToCSR(double* values, int* row_starts, int* columns, int spare1, int spare2,
                   int spare3, const double* in1, double* out1, const double* in2, double* out2)
{
    return mx_operations.to_csr(values, row_starts, columns, spare1, spare2, spare3, in1, out1, in2,
                                out2);
}

// The operations every model builds on others.
void MXDecViaInc(int i, int j, double value);          // MXInc(i, j, -value)
void MXDivViaMul(int i, int j, double divisor);        // MXMul(i, j, 1 / divisor); 0 is not refused
void MXCopyViaGetSet(int i1, int j1, int i2, int j2);  // MXSet(i1, j1, MXGet(i2, j2))
// Compressed-row export through MXGet: the other entries of a row are all non-zero values in
// increasing column.
int MXToCSRViaGet(double* values, int* row_starts, int* columns, int spare1, int spare2, int spare3,
                  const double* in1, double* out1, const double* in2, double* out2);

// Row-list constants of models 2, 3, 4 and 6: the room a row list is created with and the number of
// entries by which a full list grows. They start at the three-dimensional values.
extern int m2_row_capacity;
extern int m2_row_increment;
// Sets both constants from the dimension code of the mesh's coordinate system (0, 1 or 2 for one,
// two or three spatial dimensions): 3/1, 11/2, 33/6. Any other code changes nothing and returns
// false. The set-up calls it with mesh_max_dim after the mesh is read.
bool M2SetStorageConstants(int mesh_max_dim);

// What a row size source tells of the mesh a matrix is built on: its node count N and, for each
// node, the nodes connected to it (the node itself included), all by equation index.
struct MXNodeConnections
{
    int node_count = 0;
    // The nodes connected to node v (0 <= v < node_count), ascending and distinct, `count` of them
    // (the array stays valid until the next call). Called while the matrix is created only.
    std::function<const int*(int v, int& count)> connected_nodes;
};
// Fills the connections of the N nodes of a mesh when `dimension` is a multiple k N of its node
// count (k unknowns per node, equation u N + v for unknown u of node v); false when it knows no
// such mesh.
using MXRowSizeSource = std::function<bool(int dimension, MXNodeConnections&)>;
// Installs the source the row-list models ask when they create rows (an empty function removes it).
void MXSetRowSizeSource(MXRowSizeSource source);
// Asks the installed source about a matrix of `dimension` equations; false without a source, an
// answer, or a node count that divides the dimension.
bool MXAskRowSizeSource(int dimension, MXNodeConnections& out);

// The rows of a new matrix as the row size source gives them: row r = u N + v holds the columns
// u' N + w for every unknown u' and every node w connected to node v; the lists of models 3 and 4
// (`lower_only`) only those below r. In the order MXNewMatrix was given, v and w are the rows of
// the source's nodes in that order. A source that breaks its contract (nodes out of order,
// repeated, outside the mesh, or a node's list without the node) gives rows with other or repeated
// columns, never more than Length(r) of them.
class MXRowPattern
{
public:
    // Asks the source about a matrix of `dimension` equations; false without a source or an answer.
    bool Take(int dimension, bool lower_only);
    // Number of columns of row r (lower_only: below r; else all, the diagonal included).
    int Length(int r) const;
    // Writes row r's Length(r) columns: lower_only ascending, else r first, then the others
    // ascending.
    void Lay(int r, int* columns) const;

private:
    // The connected nodes of the node in row v of a block, by their rows, ascending (count of
    // them).
    const int* RowNodes(int v, int& count) const;

    MXNodeConnections nodes_;
    const MXNodeOrder* order_ = nullptr;  // the order being laid out; null: the source's own
    int unknowns_ = 0;
    bool lower_only_ = false;
    std::vector<int> connections_;  // per row of a block: connected nodes
    std::vector<int> below_;        // per row of a block, lower_only: connected nodes before it
    // In an order: RowNodes' lists, row after row, row v's from row_start_[v] (pages of their
    // own, which go back to the system whole once the matrix is made).
    std::vector<std::size_t> row_start_;
    trx::ZeroedArray<int> row_nodes_;
};

// Helpers of the model functions.
namespace mx_detail
{
// True when i and j both lie in 0 .. n-1.
inline bool InRange(int i, int j, int n)
{
    return static_cast<unsigned>(i) < static_cast<unsigned>(n) &&
           static_cast<unsigned>(j) < static_cast<unsigned>(n);
}
// The current matrix; ends the program with kMXNoCurrentMatrix when there is none and with
// kMXUnknownStorageModel when its model is neither `model` nor `other_model`.
MXMatrix& Current(const char* function, int model, int other_model);
// Writes "<function>: <reason> -> Abbruch!" through LogError and ends the program (exit 1).
[[noreturn]] void Abort(const char* function, const char* reason);
// Gives rows[0 .. count) the room of their capacities in `storage`'s slab and, in a matrix whose
// rows are laid out, their columns: the pattern's when `laid` (the rows of a new matrix), else
// free places.
template <class Storage, class Row>
void AddInitialRows(MXMatrix& m, Storage& storage, Row* rows, int count, bool laid,
                    const MXRowPattern& pattern)
{
    storage.AddRows(count, [rows](int k) { return rows[k].capacity; }, rows);
    if (laid)
        m.laid_rows = true;
    for (int k = 0; m.laid_rows && k < count; ++k)
    {
        if (laid)
            pattern.Lay(k, rows[k].columns);
        else
            std::fill(rows[k].columns, rows[k].columns + rows[k].capacity, kMXFreeColumn);
    }
}
// Copies in1 to out1 and in2 to out2 over n entries (the vector part of the export).
void CopyExportVectors(int n, const double* in1, double* out1, const double* in2, double* out2);
}  // namespace mx_detail
