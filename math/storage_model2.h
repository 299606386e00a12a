#pragma once
// Storage model 2 (and the row lists of model 6): one list of (column, value) entries per row, the
// diagonal entry first.
//
// After a reset every row holds only its diagonal entry (value 0); assembly appends the other
// entries in the order they are first written, so columns are unique within a row. A row list
// starts with room for m2_row_capacity entries and grows by m2_row_increment when an append finds
// it full; rows never shrink until the matrix is destroyed. Where the matrix is a mesh's and the
// mesh's node connectivity is known before assembly (MXSetRowSizeSource), each row is created with
// room for exactly the entries its node will get instead, and laid out: the diagonal first, then
// the other columns of its connections in ascending order, all in the row's reserve (not stored)
// until they are first written. A first write moves the column from its place in the reserve to
// the end of the stored entries (the reserve column there takes its place), so the stored entries
// are the same, in the same order, as without the layout; a reset leaves every column in the row.
// A column that the reserve does not hold takes a free place or grows the row. A search for a
// column is linear in the row; a column outside the row's smallest..largest written column is
// known absent from the stored entries without one. Exactly zero values are never appended; every
// non-zero value is.
//
// MXRandbed finds the rows that hold a column from the row of the same number when the pattern is
// symmetric, and from a column index (column_index.h) when it is not; it checks the pattern once
// (a laid matrix: the laid columns, which hold every stored one) and again only after an assembly
// has put an entry outside the checked pattern.
//
// Products run over the row lists themselves: the first product after any change puts the stored
// entries of every row after its diagonal in ascending column (M2SortRows: in place; the diagonal
// keeps the first place, a laid row keeps its reserve), and each row is summed in its stored
// order, starting from zero. Where every row is full (count = capacity) and the rows follow each
// other in one slab (the rows are packed: a new matrix whose rows were laid from a row size
// source, once its pattern is written), the products walk that slab as compressed rows, with only
// the row ends as index; otherwise they take each row's arrays from its record. The sums are the
// same either way. The matrix is held once: there is no copy for the products. MXInc adds to a
// stored entry itself (matrix_interface.h) and hands a first one to the append here; M2Inc is the
// same operation through the table.

#include <vector>

#include "math/column_index.h"
#include "math/matrix_interface.h"
#include "math/row_list_storage.h"

// A row list (matrix_interface.h).
using M2Row = MXRowList;

struct M2Matrix : MXMatrix
{
    std::vector<M2Row> rows;  // capacity rows
    RowListStorage storage{1};
    // Every change of a value or of the pattern marks the rows unsorted for the product and
    // model 6's ELLPACK arrays stale (the flags are the base record's, which MXInc sets); a
    // product sorts the rows, or fills the arrays, before it runs.
    void MarkChanged()
    {
        product_stale = true;
        ellpack_stale = true;
    }
    // The rows as the base record hands them to MXInc (after every change of `rows`' size).
    void ShareRows() { row_lists = rows.data(); }
    // What MXRandbed knows of the pattern, from a check of all rows: the row lengths at the check
    // (empty before the first; a laid row's capacity), whether the pattern was symmetric then,
    // and, when it was not, the rows that held each column. A reset keeps what was checked: the
    // rows keep the checked columns beyond their count, and as long as every append puts the
    // column back that the checked pattern had in that place (a laid matrix: takes it from the
    // reserve), the pattern stays within the checked one. An append of anything else, or a
    // resize, sets pattern_extended, and the next MXRandbed checks again.
    std::vector<int> checked_length;
    bool pattern_extended = false;
    bool pattern_symmetric = false;
    ColumnIndex column_index;
    // Set by M2SortRows where the rows are packed (above): row r holds the entries
    // row_ends[r - 1] .. row_ends[r] - 1 (row_ends[-1] taken as 0) of the slab that begins at row
    // 0's arrays; dimension entries. Empty where the rows are not packed.
    std::vector<int> row_ends;
    // Model 6: ELLPACK arrays of width K, slice d holding entry d of row j at d * n + j.
    int ellpack_width = 0;
    std::vector<double> ellpack_values;
    std::vector<int> ellpack_columns;
};

// A new matrix of n empty rows, current; MXNewMatrix's reset then puts the diagonals in.
MXMatrix* M2CreateMatrix(int dimension, int storage_model, int spare);
// Frees the current matrix; MXCurrentMatrix becomes null. Returns 0.
int M2DestroyMatrix();
// New dimension n; rows above the capacity are added empty (count 0) and rows beyond a smaller n
// stay untouched.
void M2ResizeMatrix(int dimension);
void M2ResetMatrix();
// Widens the row's column range to j, then stores v; an absent entry is appended unless v is 0.
void M2Set(int i, int j, double value);
// Adds v; 0 changes nothing; an absent entry is appended.
void M2Inc(int i, int j, double value);
// Multiplies a stored entry; an absent one stays absent.
void M2Mul(int i, int j, double factor);
double M2Get(int i, int j);
// Puts the stored entries of every row after its diagonal in ascending column, sets row_ends
// where the rows are packed, and clears the matrix's product_stale (the products do it when it is
// set).
void M2SortRows(M2Matrix& m);
void M2MatVek(const double* x, double* y);
// y := A x as M2MatVek, and returns x . y summed as MScalarProduct sums it (vector3_helpers.h),
// in the same pass.
double M2MatVekDot(const double* x, double* y);
void M2MatTVek(const double* x, double* y);
// Compressed rows from the row lists: the diagonal, then the other entries in list order.
int M2ToCSR(double* values, int* row_starts, int* columns, int spare1, int spare2, int spare3,
            const double* in1, double* out1, const double* in2, double* out2);

// The current matrix as a model-2 or model-6 record (ends the program when it is neither).
M2Matrix& M2Current(const char* function);
// Position of column j in the row, -1 when absent.
int M2Find(const M2Row& row, int j);
