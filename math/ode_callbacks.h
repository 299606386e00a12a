#pragma once
// The routine types of the ODE integrators. All vectors are addressed 1..n
// and matrices 1..n x 1..n (math/ode_arrays.h); the node number is passed
// through to the callbacks unchanged.

// Right-hand side: stores f(x, y) in dydx[1..n].
using OdeRightHandSide = void (*)(double x, double* y, double* dydx, int n, long node);

// Jacobian: stores df/dx in dfdx[1..n] and df/dy in dfdy[1..n][1..n].
using OdeJacobian = void (*)(double x, double* y, double* dfdx, double** dfdy, int n, long node);

// One controlled step from x with trial step htry: y (at x in, at the end of
// the step out), dydx = f(x, y), tolerance eps, error scale yscal. On success
// x has advanced by *hdid, *hnext is the proposed next step and the result is
// true; on failure the message is on standard output and the result is false.
using OdeStepper = bool (*)(double* y, double* dydx, int n, double* x, double htry, double eps,
                            double* yscal, double* hdid, double* hnext, OdeRightHandSide derivs,
                            long node);
