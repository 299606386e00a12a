#pragma once
// Vector helpers of the equation-system layer on plain arrays of doubles with
// an explicit length, and the small point-line and point-plane helpers.
//
// Misuse is reported in German, as everywhere in this layer: the size checks
// of the matrix-vector products and the null test of MCopyVec write through
// LogError and go on (never reading or writing outside the given arrays);
// the geometric helpers print "\n FEHLER IN <name>: ..." to standard output
// and end the program with exit code 1 on a degenerate line or plane.

// z_i := a x_i + b y_i for i < n (a product with a factor within DBL_EPSILON
// of 1 is taken as the plain entry); z may be x or y. Returns 1.
int MVecCombine(const double* x, double a, const double* y, double b, double* z, long n);
// Euclidean norm, summed in index order.
double MVecNorm(const double* v, long n);
// Sum over k < n of a[k * stride] * b[k].
double MStridedScalarProduct(const double* a, long stride, const double* b, long n);
// x_i += a y_i for i < n.
void MVecAxpy(double* x, double a, const double* y, long n);
// Copies n doubles; a null source or destination is reported and nothing is
// copied.
void MCopyVec(const double* source, double* destination, long n);
// Sets n doubles to 0 when n is positive.
void MZeroVec(double* v, long n);
// Sets rows * columns doubles to 0 when the product is positive.
void MZeroMat(double* A, long rows, long columns);
// a when a > b, else b.
double MMax(double a, double b);
// a when a < b, else b.
double MMin(double a, double b);
// low when low > x, else high when x > high, else x.
double MClamp(double low, double x, double high);
// r := A v for the row-major rows x columns matrix A; returns 1. Mismatched
// lengths are reported; the product is then formed as if A were padded or cut
// with zeros to the given lengths of v and r.
int MMultMatVec(const double* A, long rows, long columns, const double* v, long v_length, double* r,
                long r_length);
// r := v A (r := 0, then r_j += v_i A(i, j)); returns 1. Mismatched lengths
// are reported and treated as in MMultMatVec.
int MMultVecMat(const double* v, long v_length, const double* A, long rows, long columns, double* r,
                long r_length);
// The Langevin function coth(x) - 1/x (a series near 0, 1 from 20 on, odd in
// x); NaN gives 0.
double MLangevin(double x);
// Distance of the 3-D point p from the line through a and b.
double CalcDistancePointToLine(const double* p, const double* a, const double* b);
// Signed distance of p from the plane through a, b, c, positive on the side
// into which (b - a) x (c - a) points.
double CalcDistancePointToPlane(const double* p, const double* a, const double* b, const double* c);
// Writes into q the foot of p on the line through a and b; returns |q - p|.
double MCalcProjectionOfPointOnLine(const double* p, const double* a, const double* b, double* q);
