#pragma once
// Dirichlet values and the residual of the current matrix.
//
// MXRandbed builds a prescribed value of one unknown into the current matrix and a right-hand
// side: the known column moves to the right-hand side of the other equations, the equation's row
// and column are cleared, and the equation becomes d x_i = d value, which keeps a symmetric system
// symmetric. MXResiduum computes r = b - A x for the preconditioners and solvers.

// Fixes unknown i of the current matrix to `value`; b is the right-hand side (dimension entries).
// d is A(i, i), or when that is below DBL_MIN in magnitude the nearest diagonal above it (i+1
// before i-1, then i+2 before i-2, ...), else DBL_EPSILON. Only the equations that hold column i
// are visited, with the result of a scan of the rows within the bandwidth (models 1, 2, 6) or up to
// the row's largest partner (models 3, 4): model 1 scans its band, models 2 and 6 take the columns
// of row i when their pattern is symmetric, else a column index, models 3 and 4 a column index of
// their lists (each built once per pattern), model 5 the node's connections. A matrix of an
// unknown storage model ends the program.
void MXRandbed(int i, double value, double* b);
// r := b - A x over the dimension; returns 1. A null vector or r equal to b ends the program;
// r may not be x either (the products read x while they write).
int MXResiduum(const double* x, const double* b, double* r);
