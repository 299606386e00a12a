#pragma once
// The explicit Runge-Kutta stepper of the ODE driver: the Cash-Karp embedded
// 4(5) pair with error control. For non-stiff systems (stepper kind 2 of
// odeint).

#include "math/ode_callbacks.h"

// One controlled step (the OdeStepper contract). A rejected step shrinks to
// 0.9 h E^-0.25 with E the error ratio, but never below a tenth of h; an
// accepted one proposes 0.9 h E^-0.2, or 5 h when E <= 1.89e-4. Fails with
// "step size underflow in rkqs" when x + h no longer differs from x.
bool rkqs(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal,
          double* hdid, double* hnext, OdeRightHandSide derivs, long node);

// One Cash-Karp step of size h from (x, y) with dydx = f(x, y): yout is the
// fifth-order solution, yerr its difference to the fourth-order one.
void CashKarpStep(const double* y, const double* dydx, int n, double x, double h, double* yout,
                  double* yerr, OdeRightHandSide derivs, long node);
