#pragma once
// LU decomposition with implicit partial pivoting (Crout's method) and the
// forward and back substitution that solves with its factors. Matrices and
// vectors are addressed 1..n (math/ode_arrays.h).

// Replaces the square matrix a[1..n][1..n] by its LU factors (L with a unit
// diagonal that is not stored, and U), records the pivot row of every column
// in index[1..n] and sets parity to +1 or -1 for an even or odd number of row
// interchanges. A row of zeros prints "Singular matrix in routine ludcmp" and
// returns false; a zero pivot in any other case becomes 1e-30.
bool ludcmp(double** a, int n, int* index, double* parity);

// Solves A x = b with the factors from ludcmp; b[1..n] receives x.
void LUBackSubstitution(double** a, int n, const int* index, double* b);
