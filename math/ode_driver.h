#pragma once
// odeint: the adaptive ODE driver that the kinetic reactions use to
// integrate the reaction equations of one mesh node over one time step, with
// the stiff stepper (kind 1, stifbs) or the Runge-Kutta stepper (kind 2,
// rkqs). Integration failures are reported on standard output and make the
// result false; the caller decides what to do.

#include "math/ode_callbacks.h"

constexpr int kOdeStiffStepper = 1;
constexpr int kOdeRungeKuttaStepper = 2;
// Steps odeint takes at most.
constexpr int kOdeMaxSteps = 20000;

// Integrates y' = derivs(x, y) from x1 to x2 (backwards when x2 < x1)
// starting from ystart[1..n], with tolerance eps and first step |h1| in the
// direction of x2 - x1. On success ystart holds the state at x2, *next_step
// the step the stepper proposes after the last one, *good_steps and
// *bad_steps count the steps made with the trial size and with a reduced
// one, and the result is true. On failure ystart is unchanged and the result
// is false, after "Step size too small in odeint" (a proposed step of at
// most hmin in size, also any stepper kind other than 1 and 2), "Too many
// steps in routine odeint" (more than 20000 steps) or the stepper's message.
// From x1 == x2 nothing is integrated and the result is true.
bool odeint(double* ystart, int n, double x1, double x2, double eps, double h1, double hmin,
            double* next_step, int* good_steps, int* bad_steps, OdeRightHandSide derivs,
            OdeStepper stiff_stepper, OdeStepper runge_kutta_stepper, long node, int kind);
