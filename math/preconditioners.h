#pragma once
// Preconditioners of the storage models, the MXVorkond slot of the operation table.
//
// The iterative solvers call MXVorkond(phase, x, b) in four phases, and the decimal code
// linear_solver_precond selects the techniques digit by digit:
//   units    (code % 10 != 0)        diagonal scaling of the rows of A and b       phase 0
//                                    (model 3, which stores one value per pair, and every
//                                    model while linear_solver_symmetric_scaling is set,
//                                    scale both sides: S A S y = S b with
//                                    s_i = |A(i, i)|^-1/2, x = S y taken back in phase 1)
//   tens     ((code % 100) / 10 != 0) correction form: solve A dx = b - A x0 from dx = 0, then
//                                    add x0 back                                   phases 0, 1
//   hundreds ((code % 1000) / 100 != 0) factorisation M of A: complete LU (model 1), incomplete
//                                    LDU on the stored pattern (models 3, 4); none
//                                    for models 2, 5, 6                            phases 2, 3
// Phase 0 (x start vector, b right-hand side): correction form, then scaling. Phase 1 (x solution):
// ends a both-sided scaling, then the correction form (model 1 also drops its factor). Phase 2: x
// := M^-1 b. Phase 3: x := M^-T b (x and b may be the same array). A phase above 3 does nothing.
// The routines return the phase. A null vector ends the program, and so does a near-zero diagonal
// under scaling in models 1, 2, 5 and 6 (models 3 and 4 leave such a row unscaled).

#include <functional>
#include <string>

// Preconditioner code, copied from the process's numerics settings before every solve.
extern int linear_solver_precond;
// Set by the routines that need a symmetric matrix (SpCG) around their phases 0 and 1: the scaling
// digit then scales both sides in every model (Jacobi preconditioning), so a symmetric matrix
// stays symmetric; the solution keeps its meaning and the stopping bound is taken on S b and S r.
extern bool linear_solver_symmetric_scaling;

// Names an equation row of the current system for the report of its near-zero diagonal (its
// process and node, for instance); set by the caller of a solve, empty when it names none.
extern std::function<std::string(int row)> linear_solver_row_name;
// The caller's number of an equation row of the current system (the mesh's equation of a row of
// a system in its own order) for the same report; empty: the row itself.
extern std::function<long(int row)> linear_solver_row_number;

int M1Vorkond(int phase, double* x, double* b);
// Models 2 and 6.
int M2Vorkond(int phase, double* x, double* b);
// Models 3 and 4.
int M34Vorkond(int phase, double* x, double* b);
int M5Vorkond(int phase, double* x, double* b);
