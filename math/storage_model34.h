#pragma once
// Storage models 3 and 4: the diagonal in an array of its own and, for each row m, a list of the
// entries (k, m) with k < m sorted by ascending column. Model 3 takes the matrix as symmetric and
// keeps one value per entry (writes to the lower triangle, j < i, are ignored; reads there return
// the mirrored value); model 4 keeps A(k, m) and A(m, k) in the same entry.
//
// The state field tells the preconditioner whether its incomplete factorisation is current: -1
// after create and resize, 0 after reset, 1 after any set, add or multiply, 2 once factorised.
// A new entry is inserted for every non-zero value; a full row grows by m2_row_increment. A new
// matrix on a mesh with known node connectivity gets rows with room for the columns below each
// row's node (MXSetRowSizeSource), laid out in ascending order in the row's reserve after its
// stored entries (matrix_interface.h); an insert takes its column out of the reserve. Else rows
// get m2_row_capacity each. MXInc adds to stored entries itself. Searches
// run along the sorted row and stop at the first larger column. Products run over a packed copy
// (sliced_ellpack.h) rebuilt at the first product after a change, with the same sums as the
// one-pass loop over the rows.

#include <cstddef>
#include <vector>

#include "math/column_index.h"
#include "math/matrix_interface.h"
#include "math/row_list_storage.h"
#include "math/sliced_ellpack.h"

// A list (matrix_interface.h).
using M34Row = MXLowerList;

// Incomplete LDU factors on the stored pattern (preconditioners.h): for every row i its list's
// columns k with U(k, i) and, in model 4, L(i, k).
struct M34Factor
{
    std::vector<std::size_t> row_start;
    std::vector<int> columns;
    std::vector<double> upper;
    std::vector<double> lower;
};

struct M34Matrix : MXMatrix
{
    explicit M34Matrix(int model) : unsymmetric(model - 3), storage(model - 2)
    {
        lower_width = model - 2;
    }
    // Doubles per list entry: 1 (model 3) or 2 (model 4).
    int width() const { return 1 + unsymmetric; }
    void MarkChanged()
    {
        state = 1;
        product_stale = true;
    }

    // The lists and the diagonal as the base record hands them to MXInc (after every change of
    // the arrays' size); the state field is the base record's.
    void ShareRows()
    {
        lower_lists = rows.data();
        diagonal_values = diagonal.data();
    }

    int unsymmetric;  // 0 for model 3, 1 for model 4
    std::vector<double> diagonal;
    std::vector<double> inverse_pivots;  // of the incomplete factorisation
    std::vector<M34Row> rows;            // capacity rows
    RowListStorage storage;
    SlicedEllpack product;  // stale while the base record's product_stale is set
    M34Factor factor;
    std::vector<int> scratch;  // product builds
    // Counts up at every change of the pattern (insert, reset, resize; a laid matrix: only when a
    // column joins or leaves the laid columns); column_index (built by MXRandbed: the rows whose
    // list holds each column, a laid matrix: whose laid columns do) belongs to one generation.
    unsigned long pattern_generation = 0;
    ColumnIndex column_index;
};

MXMatrix* M34CreateMatrix(int dimension, int storage_model, int spare);
// Frees the current matrix; MXCurrentMatrix becomes null. Returns 0.
int M34DestroyMatrix();
// New dimension n, state -1; rows above the capacity are added empty.
void M34ResizeMatrix(int dimension);
// Diagonal 0, every list emptied, state 0.
void M34ResetMatrix();
void M34Set(int i, int j, double value);
void M34Inc(int i, int j, double value);
// Multiplies the diagonal or a stored entry; an absent entry stays absent (state still 1).
void M34Mul(int i, int j, double factor);
double M34Get(int i, int j);
// One pass over the rows: y_i := A(i, i) x_i, then for every entry (k, i) of row i
// y_k += A(k, i) x_i and y_i += A(i, k) x_k; the transposed product exchanges the two values.
void M34MatVekCore(const double* x, double* y, int transposed);
void M34MatVek(const double* x, double* y);
void M34MatTVek(const double* x, double* y);

// The current matrix as a model-3 or model-4 record (ends the program when it is neither).
M34Matrix& M34Current(const char* function);
// Position of column c in the row, -1 when absent.
int M34Find(const M34Row& row, int c);
