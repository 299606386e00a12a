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
// else with m2_row_capacity entries each. MXInc, the operation of assembly, works on a model-2 or
// model-6 matrix without the table (the same operation as M2Inc, inline in the caller's loop).
//
// Misuse (negative dimension, no current matrix, index out of range, null vector) is reported by
// MXError as "<function>: <reason> -> Abbruch!" through LogError and ends the program with exit
// code 1. Indices are 0-based. Single-threaded: the current matrix and the table are program-wide
// state, and no operation may be entered twice at once.

#include <functional>
#include <vector>

// One row list of models 2 and 6 (storage_model2.h): its entries in the order they were first
// written, the diagonal first.
struct MXRowList
{
    int capacity = 0;         // entries the two arrays have room for
    int count = 0;            // entries stored
    int smallest_column = 0;  // smallest column written since the last reset (the row after reset)
    int largest_column = 0;   // largest such column
    int* columns = nullptr;
    double* values = nullptr;
};

// The record every storage model's matrix begins with; the models derive their own records from it
// and keep their arrays there. Matrices are created and destroyed only through the table.
struct MXMatrix
{
    int dimension = 0;      // rows = columns
    int storage_model = 0;  // 1 to 6
    int capacity = 0;       // rows for which storage is allocated (at least the dimension)
    int bandwidth = 0;      // models 1, 2, 6: largest |i - j| written since the last reset
    // Models 2 and 6: their capacity row lists, which MXInc adds to in place when the entry is
    // stored; null for the other models.
    MXRowList* row_lists = nullptr;
    // Row-list models: set at every change of a value or of the pattern, which makes their packed
    // product copy (models 2 to 4 and 6) and model 6's ELLPACK arrays stale; each copy clears its
    // flag when it is made again.
    bool product_stale = true;
    bool ellpack_stale = true;
    // Models 2 and 6: appends the non-zero value v as the new entry (i, j) of row i, which does not
    // hold column j (MXInc's first add to an entry).
    void (*append_entry)(MXMatrix& matrix, int i, int j, double v) = nullptr;
    // Models 2 and 6: true when MXInc may append into a row with room itself (false while the
    // model follows its appends against a checked pattern, storage_model2.h).
    bool append_in_place = false;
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
// returns it. An unknown model ends the program ("MXNewMatrix", kMXUnknownStorageModel).
MXMatrix* MXNewMatrix(int dimension, int storage_model, int spare);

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
// On a model-2 or model-6 matrix the add is made here, without the table: a search of the row, then
// the add in place or the first-add path that appends the entry. Everything else goes through the
// table.
inline void MXInc(int i, int j, double value)
{
    MXMatrix* m = MXCurrentMatrix;
    if (m == nullptr || m->row_lists == nullptr ||
        static_cast<unsigned>(i) >= static_cast<unsigned>(m->dimension) ||
        static_cast<unsigned>(j) >= static_cast<unsigned>(m->dimension))
    {
        mx_operations.inc(i, j, value);
        return;
    }
    if (value == 0.0)
        return;
    MXRowList& row = m->row_lists[i];
    if (j >= row.smallest_column && j <= row.largest_column)
    {
        const int* columns = row.columns;
        for (int k = 0, count = row.count; k < count; ++k)
        {
            if (columns[k] == j)
            {
                row.values[k] += value;
                m->product_stale = true;
                m->ellpack_stale = true;
                return;
            }
        }
    }
    if (m->append_in_place && row.count < row.capacity)
    {
        row.columns[row.count] = j;
        row.values[row.count] = value;
        ++row.count;
        if (j < row.smallest_column)
            row.smallest_column = j;
        else if (j > row.largest_column)
            row.largest_column = j;
        const int distance = i > j ? i - j : j - i;
        if (distance > m->bandwidth)
            m->bandwidth = distance;
        m->product_stale = true;
        m->ellpack_stale = true;
        return;
    }
    m->append_entry(*m, i, j, value);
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

// Node connectivity of the mesh a matrix is built on, by equation index of the node: the number of
// connected nodes (the node itself included) and how many of them have a smaller equation index.
struct MXNodeConnections
{
    std::vector<int> connections;
    std::vector<int> below;
};
// Fills the connections of the N nodes of a mesh when `dimension` is a multiple k N of its node
// count (k unknowns per node, equation u N + v for unknown u of node v); false when it knows no
// such mesh.
using MXRowSizeSource = std::function<bool(int dimension, MXNodeConnections&)>;
// Installs the source the row-list models ask when they create rows (an empty function removes it).
void MXSetRowSizeSource(MXRowSizeSource source);
// The room of each of `dimension` new rows from the source: equation u N + v gets k connections(v)
// entries, or with `lower_only` (the lists of models 3 and 4, columns below the row)
// u connections(v) + below(v). False (lengths untouched) without a source or an answer.
bool MXExpectedRowLengths(int dimension, bool lower_only, std::vector<int>& lengths);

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
// Copies in1 to out1 and in2 to out2 over n entries (the vector part of the export).
void CopyExportVectors(int n, const double* in1, double* out1, const double* in2, double* out2);
}  // namespace mx_detail
