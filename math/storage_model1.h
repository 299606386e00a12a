#pragma once
// Storage model 1: the dense matrix, one array of capacity x capacity doubles read row major with
// the current dimension as stride (A(i, j) is element i * n + j).
//
// The functions fill slot by slot the operation table of matrix_interface.h and act on
// MXCurrentMatrix. Index and dimension misuse ends the program through MXError with the function's
// name ("M1Get: Feldgrenzenueberschreitung -> Abbruch!").

#include <memory>

#include "math/matrix_interface.h"

struct M1Matrix : MXMatrix
{
    std::unique_ptr<double[]> values;  // capacity x capacity, the leading n x n in use
};

// A new n x n matrix, current; its values are not zeroed until MXResetMatrix.
MXMatrix* M1CreateMatrix(int dimension, int storage_model, int spare);
// Frees the current matrix; MXCurrentMatrix becomes null. Returns 0.
int M1DestroyMatrix();
// New dimension n; only an n above the capacity allocates a new (not zeroed) array, a smaller n
// keeps the array and reads it with the new stride.
void M1ResizeMatrix(int dimension);
void M1ResetMatrix();
// Set and add widen the bandwidth to |i - j|, also with a zero value; multiply does not.
void M1Set(int i, int j, double value);
void M1Inc(int i, int j, double value);
void M1Mul(int i, int j, double factor);
double M1Get(int i, int j);
void M1MatVek(const double* x, double* y);
void M1MatTVek(const double* x, double* y);

// The current matrix as a model-1 record (ends the program when it is none).
M1Matrix& M1Current(const char* function);
