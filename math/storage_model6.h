#pragma once
// Storage model 6: the row lists of model 2 (storage_model2.h, every other operation is model 2's)
// with a product over ELLPACK arrays.
//
// The arrays are the matrix's own: width K (the longest row), and K slices of n entries, slice d
// holding the d-th entry of every row j in the order of model 2's product at d * n + j, rows
// shorter than K padded with zero values. They are filled from the row lists at the first product
// after a change.

#include "math/storage_model2.h"

// y := 0, then y_j += value[d * n + j] * x[column[d * n + j]] for every slice d and row j; the same
// sums as model 2's product.
void M6MatVek(const double* x, double* y);
// Fills the ELLPACK arrays of the matrix from its row lists.
void M6FillEllpack(M2Matrix& m);
