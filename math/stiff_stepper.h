#pragma once
// The stiff stepper of the ODE driver (stepper kind 1 of odeint): the
// semi-implicit midpoint rule with polynomial extrapolation towards zero
// substep size, and order and step-size control over at most 7 columns.
//
// The stepper keeps its set-up (work coefficients and correction factors of
// the order control, last step end, optimal column) between calls, shared by
// every caller; it is recomputed when the tolerance or n changes. It calls
// the Jacobian routine installed with SetStiffJacobian once per step.

#include "math/ode_callbacks.h"

// Installs the Jacobian routine that stifbs calls (the kinetics installs its
// reaction Jacobian); returns the one installed before.
OdeJacobian SetStiffJacobian(OdeJacobian jacobian);

// One controlled step (the OdeStepper contract). Fails with "step size
// underflow in stifbs" when x + h no longer differs from x, and when the
// matrix of the midpoint rule is singular.
bool stifbs(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal,
            double* hdid, double* hnext, OdeRightHandSide derivs, long node);

// `substeps` semi-implicit midpoint substeps over `total_step` from
// (start, y) with dydx = f(start, y), dfdx = df/dx and dfdy = J there; the
// result goes to yout. False when I - d J is singular (d the substep).
bool SemiImplicitMidpoint(const double* y, const double* dydx, const double* dfdx, double** dfdy,
                          int n, double start, double total_step, int substeps, double* yout,
                          OdeRightHandSide derivs, long node);

// Adds the estimate `estimate` at abscissa `abscissa` as column `column`
// (1..7) of the extrapolation table and extrapolates the columns so far to
// abscissa 0: the value goes to `value`, its error estimate to `error`.
// Column 1 starts a new table.
void StiffPolyExtrapolation(int column, double abscissa, const double* estimate, double* value,
                            double* error, int n);
