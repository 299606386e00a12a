#pragma once
// Plain vector functions on arrays of three doubles (n doubles where an
// argument says so), used by the mesh geometry, the equation-system layer and
// the process code. None allocates.

// out = a x b; out must not alias a or b.
void MCrossProduct(const double* a, const double* b, double* out);
// out = a x b; returns 1.
int MVecCrossProduct(const double* a, const double* b, double* out);
// a . b of two 3-vectors.
double MDot3(const double* a, const double* b);
// Sum of a[i] * b[i] over n entries.
double MScalarProduct(const double* a, const double* b, long n);
// Divides the n entries by their Euclidean norm and returns the norm. A zero
// vector is left as it is and gives 0.
double MNormalizeVec(double* v, long n);
// Euclidean distance of two 3-D points.
double MCalcDistance(const double* p, const double* q);
// Determinant of a 3 x 3 matrix given row by row (9 doubles).
double MDeterminant3x3(const double* m);
// Area of the triangle p1 p2 p3.
double MTriangleArea(const double* p1, const double* p2, const double* p3);
// Volume of the tetrahedron p1 p2 p3 p4 (never negative).
double MTetraVolume(const double* p1, const double* p2, const double* p3, const double* p4);
