#pragma once
// Linear solvers of the equation-system layer: twelve routines solving A x = b for the current
// matrix (matrix_interface.h) through the MX operations only, so every routine serves every
// storage model.
//
// The equation-system record (eqs_record.h) holds the routine chosen by the solver code of the
// numerics settings; the caller copies the iteration limit, tolerance, norm type and preconditioner
// code into the settings below before each solve and calls the routine with (b, x, n): b the
// right-hand side, x the start vector on entry and the solution on return, n the dimension of the
// current matrix. The result is the number of iterations made, 0 when the start vector already
// meets the stopping bound.
//
// Codes 2 to 10 share one frame: preconditioner phase 0 (preconditioners.h) when the code is not 0,
// r := b - A x, the stopping bound eps of the norm type, the iterations (each ending with the test
// eps >= |r| and the iteration limit), preconditioner phase 1. Norm types:
//   0 tol   1 tol |b|   2 tol |r0|   3 tol |r0| when |r0| > 1, else tol
//   4 tol |x|, recomputed after every iteration   5 tol max(|b|, |x|, |r0|)
//   6 tol max(|b|, |A x|, |r0|)
// A norm type outside 0 to 6 ends the program (exit 1). A set hundreds digit of the preconditioner
// code makes the Krylov methods precondition from the left (every product A v is followed by
// M^-1, the transposed products use A^T M^-T).
//
// Failures are reported, never passed on as numbers: a zero denominator of a Krylov method (a
// breakdown), a start residual that is not finite and a zero diagonal in SpJOR and SpSOR write a
// line naming the routine and return -1 after phase 1, with x holding the last iterate (the start
// vector for a zero diagonal); a zero pivot in SpGauss does the same and leaves x unchanged.
// Reaching the iteration limit is not an error here: the caller compares the result with its
// limit.
// Single-threaded: the routines act on the one current matrix.

// The form of every solver routine.
using LinearSolverRoutine = int (*)(double* b, double* x, long n);

// Iteration limit m; the iterative routines make at most max(m, 0) iterations, and at least one
// after a start that does not meet the bound (SpBICGSTAB none when m <= 0).
extern int linear_solver_max_iterations;
extern double linear_solver_tolerance;
// Norm type 0 to 6 of the stopping bound.
extern int linear_solver_norm;
// Relaxation factor w of SpRichardson, SpJOR and SpSOR. It starts at 1 (Richardson, Jacobi and
// Gauss-Seidel), and a value of 0, with which these methods would never move, is taken as 1.
extern double linear_solver_relaxation;

// The failure result of a routine.
constexpr int kLinearSolverFailed = -1;

// Gaussian elimination with row pivoting, in place: the current matrix holds the LU factors and b
// the solution afterwards; returns 0. Ignores the settings. A zero pivot (a singular matrix)
// returns -1; a storage model-3 matrix, which keeps only one triangle, ends the program.
int SpGauss(double* b, double* x, long n);
// BiCGSTAB with one restart; writes "\t  SpBICGSTAB iteration: k/m \n" when it ends. Stopped by
// the limit it returns max(m, 0) + 1.
int SpBICGSTAB(double* b, double* x, long n);
int SpBICG(double* b, double* x, long n);
// BiCGSTAB with quasi-minimal residual smoothing.
int SpQMRCGSTAB(double* b, double* x, long n);
// Conjugate gradients; writes "\t  SpCG iteration: k/m \n" after iterating. Its diagonal scaling
// is both-sided in every storage model (Jacobi preconditioning), so CG runs on a symmetric matrix.
int SpCG(double* b, double* x, long n);
// Conjugate gradients on the normal equations A^T A x = A^T b.
int SpCGNR(double* b, double* x, long n);
int SpCGS(double* b, double* x, long n);
// x := x + w r until the bound is met or m iterations are made.
int SpRichardson(double* b, double* x, long n);
// Jacobi over-relaxation; -1 on a diagonal not above DBL_EPSILON.
int SpJOR(double* b, double* x, long n);
// Successive over-relaxation, rows in ascending order; -1 on a diagonal not above DBL_EPSILON.
int SpSOR(double* b, double* x, long n);
// Not part of this build: write their message and end the program (exit 1).
int SpAMG1R5(double* b, double* x, long n);
int SpUMF(double* b, double* x, long n);

// The routine of solver code 1 to 12; null for any other code.
LinearSolverRoutine LinearSolverOfCode(int code);
