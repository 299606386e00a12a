#pragma once
// Storage model 5: jagged diagonals over the node connectivity of the GROUNDWATER_FLOW mesh.
//
// Row r is the equation of one mesh node and its columns are the equations of the node's connected
// nodes (itself included), in the order of the node's connection list. Rows are sorted by
// decreasing number of connections (equal lengths keep their order), and jagged diagonal d gathers
// the d-th connection of every row that has more than d, so the product runs over long contiguous
// runs. The pattern is fixed when the matrix is created: an entry outside it reads 0, and a
// non-zero value written outside it ends the program ("Feldgrenzenueberschreitung").
//
// The mesh is reached through a connectivity source that the mesh code installs
// (M5SetConnectivitySource); M5CreateMatrix asks it for the GROUNDWATER_FLOW mesh's connectivity.

#include <functional>
#include <vector>

#include "math/matrix_interface.h"

// Node connectivity of the mesh a model-5 matrix is built on.
struct M5Connectivity
{
    std::vector<int> equation_node;  // node index of each equation; its size is the node count N
    std::vector<int> node_equation;  // equation index of each node
    // Connected nodes of each node (node indices, ascending, the node itself among them).
    std::vector<std::vector<int>> connected_nodes;
};

// Fills the connectivity of the GROUNDWATER_FLOW mesh; false when there is no such mesh.
using M5ConnectivitySource = std::function<bool(M5Connectivity&)>;
// Installs the source M5CreateMatrix asks (an empty function removes it).
void M5SetConnectivitySource(M5ConnectivitySource source);

struct M5Matrix : MXMatrix
{
    std::vector<int> row_length;      // connections of each row
    std::vector<int> row_order;       // rows by decreasing length
    std::vector<int> row_rank;        // place of each row in row_order
    std::vector<int> diagonal_count;  // rows with more than d connections
    std::vector<int> diagonal_start;  // first element of each diagonal, one past the last
    std::vector<int> columns;         // diagonal by diagonal, rows in sorted order
    std::vector<double> values;
    std::vector<int> diagonal_position;  // element of each row's diagonal
    std::vector<double> scratch;         // product sums in sorted row order
    // Columns of each row in connection order, for the search of an entry's diagonal.
    std::vector<int> row_column_start;
    std::vector<int> row_columns;
};

// Builds the pattern from the GROUNDWATER_FLOW mesh (the dimension argument is not used: the node
// count is) and makes the matrix current. No source, no mesh, or a connectivity whose indices
// leave their lists or whose node is missing from its own connections ends the program.
MXMatrix* M5CreateMatrix(int spare_dimension, int storage_model, int spare);
// Frees the current matrix; MXCurrentMatrix becomes null. Returns 1.
int M5DestroyMatrix();
// The pattern is the mesh's: only the node count itself is accepted.
void M5ResizeMatrix(int dimension);
void M5ResetMatrix();
void M5Set(int r, int c, double value);
void M5Inc(int r, int c, double value);
void M5Mul(int r, int c, double factor);
double M5Get(int r, int c);
void M5MatVek(const double* x, double* y);
void M5MatTVek(const double* x, double* y);
// Compressed rows: the diagonal, then the other entries of the row in connection order.
int M5ToCSR(double* values, int* row_starts, int* columns, int spare1, int spare2, int spare3,
            const double* in1, double* out1, const double* in2, double* out2);

// Sorts the row numbers by decreasing length, keeping the order of equal lengths; lengths are
// moved along.
void M5SortRowsByLength(std::vector<int>& lengths, std::vector<int>& rows);

// The current matrix as a model-5 record (ends the program when it is none).
M5Matrix& M5Current(const char* function);
// Element of entry (r, c), -1 when c is not among the row's columns.
int M5Position(const M5Matrix& m, int r, int c);
