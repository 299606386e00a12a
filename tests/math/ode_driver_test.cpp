/*
 * Runs odeint on equations with known solutions and on inputs that make it fail. The last argument
 * picks the stepper: 1 takes stifbs, which needs a Jacobian installed through SetStiffJacobian,
 * and 2 takes rkqs. Vectors and Jacobians are indexed from 1, so element 0 of each y is unused.
 * The right-hand sides record where they were called in file-level variables, which have to be
 * reset before each run that is examined.
 */
#include "math/ode_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/runge_kutta_stepper.h"
#include "math/stiff_stepper.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

// Range of x at which the right-hand side was called.
double lowest_x = 0.0;
double highest_x = 0.0;
// Node number of the last recorded call; -1 means that no recording right-hand side has run since
// the reset.
long seen_node = -1;

void ResetRecord()
{
    // Starting from the opposite infinities lets the first recorded x set both ends of the range.
    lowest_x = std::numeric_limits<double>::infinity();
    highest_x = -std::numeric_limits<double>::infinity();
    seen_node = -1;
}

void Record(double x, long node)
{
    lowest_x = std::min(lowest_x, x);
    highest_x = std::max(highest_x, x);
    seen_node = node;
}

// y' = -y
void DecayRhs(double x, double* y, double* dydx, int, long node)
{
    Record(x, node);
    dydx[1] = -y[1];
}
void DecayJacobian(double, double*, double* dfdx, double** dfdy, int, long)
{
    // The equation does not contain x, so its derivative by x is 0. In dfdy the first index is the
    // equation and the second the unknown.
    dfdx[1] = 0.0;
    dfdy[1][1] = -1.0;
}

// y' = A y, A = [[-501, 499], [499, -501]] with eigenvalues -2 and -1000:
// from y(0) = (2, 0), y(x) = e^-2x (1, 1) + e^-1000x (1, -1).
void StiffRhs(double x, double* y, double* dydx, int, long node)
{
    Record(x, node);
    dydx[1] = -501.0 * y[1] + 499.0 * y[2];
    dydx[2] = 499.0 * y[1] - 501.0 * y[2];
}
void StiffJacobian(double, double*, double* dfdx, double** dfdy, int, long)
{
    dfdx[1] = dfdx[2] = 0.0;
    dfdy[1][1] = dfdy[2][2] = -501.0;
    dfdy[1][2] = dfdy[2][1] = 499.0;
}

void NanRhs(double, double*, double* dydx, int, long)
{
    // No error estimate made from NaN can meet a tolerance, so both steppers are expected to give
    // up with a step size underflow.
    dydx[1] = std::nan("");
}
void NanJacobian(double, double*, double* dfdx, double** dfdy, int, long)
{
    dfdx[1] = 0.0;
    dfdy[1][1] = 0.0;
}

// A stepper that always makes a tiny step.
bool CrawlingStepper(double*, double*, int, double* x, double, double, double*, double* hdid,
                     double* hnext, OdeRightHandSide, long)
{
    *x += 1e-6;
    *hdid = 1e-6;
    *hnext = 1e-6;
    // Reports success with real progress, so only the driver's step limit can end the run: 0 to 1
    // would take a million steps of 1e-6.
    return true;
}

class OdeDriver : public ::testing::Test
{
protected:
    void SetUp() override { ResetRecord(); }
    // The Jacobian is a global setting. Clearing it after each test lets the test for a missing
    // Jacobian pass in whatever order the tests run.
    void TearDown() override { SetStiffJacobian(nullptr); }

    struct Result
    {
        bool ok;
        double next;
        int good;
        int bad;
    };
    Result Run(double* y, int n, double x1, double x2, double eps, double h1, double hmin,
               OdeRightHandSide derivs, int kind)
    {
        Result r{};
        // Passes both steppers and lets kind choose. Node 7 is an arbitrary mark that must reach
        // the right-hand side unchanged.
        r.ok = odeint(y, n, x1, x2, eps, h1, hmin, &r.next, &r.good, &r.bad, derivs, stifbs, rkqs,
                      7, kind);
        return r;
    }
};

TEST_F(OdeDriver, ExponentialDecayForwardAndBackward)
{
    SetStiffJacobian(DecayJacobian);
    struct Case
    {
        int kind;
        double x1, x2, y1, y2;
    };
    const double e1 = std::exp(-1.0);
    const Case cases[] = {
        {2, 0.0, 1.0, 1.0, e1},
        {1, 0.0, 1.0, 1.0, e1},
        {2, 1.0, 0.0, e1, 1.0},
        {1, 1.0, 0.0, e1, 1.0},
    };
    for (const auto& c : cases)
    {
        ResetRecord();
        double y[2] = {0, c.y1};
        // The initial step 0.1 is positive in the backward cases too; odeint has to take its
        // direction from x1 and x2.
        const Result r = Run(y, 1, c.x1, c.x2, 1e-6, 0.1, 0.0, DecayRhs, c.kind);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " from " << c.x1);
        ASSERT_TRUE(r.ok);
        // Relative error, so that ending at e^-1 and ending at 1 are held to the same accuracy.
        EXPECT_NEAR(y[1] / c.y2, 1.0, 5e-6);
        EXPECT_GT(r.good, 0);
        // Every evaluation lies inside the interval: the first step went
        // towards x2, and the last one was cut to end there.
        // (The midpoint rule adds its substeps up, hence the rounding margin.)
        EXPECT_GE(lowest_x, std::min(c.x1, c.x2) - 1e-12);
        EXPECT_LE(highest_x, std::max(c.x1, c.x2) + 1e-12);
        EXPECT_EQ(seen_node, 7);
        // The proposed next step carries the direction: negative when integrating from 1 down to
        // 0.
        EXPECT_EQ(std::signbit(r.next), c.x2 < c.x1);
    }
}

TEST_F(OdeDriver, StiffSystemNeedsFewStiffSteps)
{
    SetStiffJacobian(StiffJacobian);
    const double slow = std::exp(-2.0);
    // Indexed by stepper kind, so slot 0 stays unused.
    int steps[3] = {0, 0, 0};
    for (int kind : {1, 2})
    {
        double y[3] = {0, 2.0, 0.0};
        const Result r = Run(y, 2, 0.0, 1.0, 1e-6, 1e-3, 0.0, StiffRhs, kind);
        ASSERT_TRUE(r.ok) << kind;
        // At x = 1 the e^-1000x part has vanished and both components equal e^-2, about 0.1353.
        EXPECT_NEAR(y[1], slow, 5e-6) << kind;
        EXPECT_NEAR(y[2], slow, 5e-6) << kind;
        // Rejected attempts cost work as well, so they count.
        steps[kind] = r.good + r.bad;
    }
    // Stability holds the explicit stepper to steps of a few thousandths.
    EXPECT_GT(steps[2], 200);
    EXPECT_LT(steps[1], 30);
}

TEST_F(OdeDriver, FailuresLeaveStateUnchanged)
{
    // Installed so that the stifbs case gets past the check for a Jacobian and fails on the NaN
    // instead.
    SetStiffJacobian(NanJacobian);
    struct Case
    {
        OdeRightHandSide rhs;
        int kind;
        double hmin;
        const char* message;
    };
    // The first case starts with a step of 0.01 below the minimum of 1.0. Kind 3 names no stepper
    // and ends with the same message.
    const Case cases[] = {
        {DecayRhs, 2, 1.0, "Step size too small in odeint\n"},
        {NanRhs, 2, 0.0, "step size underflow in rkqs\n"},
        {NanRhs, 1, 0.0, "step size underflow in stifbs\n"},
        {DecayRhs, 3, 0.0, "Step size too small in odeint\n"},
    };
    for (const auto& c : cases)
    {
        double y[2] = {0, 1.0};
        Result r{};
        const auto out =
            Capture([&] { r = Run(y, 1, 0.0, 10.0, 1e-6, 0.01, c.hmin, c.rhs, c.kind); });
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(out.out, c.message);
        // The caller's y must still hold the start value, as results are handed back only on
        // success.
        EXPECT_EQ(y[1], 1.0) << c.message;
    }
}

TEST_F(OdeDriver, StepCountIsBounded)
{
    double y[2] = {0, 1.0};
    double next = 0.0;
    int good = 0, bad = 0;
    bool ok = true;
    const auto out = Capture(
        [&]
        {
            // Kind 2 uses the second stepper argument, where the crawling stepper takes the place
            // of rkqs.
            ok = odeint(y, 1, 0.0, 1.0, 1e-6, 0.1, 0.0, &next, &good, &bad, DecayRhs, stifbs,
                        CrawlingStepper, 0, 2);
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(out.out, "Too many steps in routine odeint\n");
    // Each step is counted as either good or bad, so the sum equals the limit.
    EXPECT_EQ(good + bad, kOdeMaxSteps);
    EXPECT_EQ(y[1], 1.0);
}

TEST_F(OdeDriver, EmptyIntervalIsIntegratedAtOnce)
{
    for (int kind : {1, 2})
    {
        double y[2] = {0, 3.0};
        Result r{};
        // No Jacobian is installed, so for kind 1 this succeeds only if stifbs takes no step at
        // all.
        const auto out = Capture([&] { r = Run(y, 1, 2.0, 2.0, 1e-6, 0.1, 0.0, DecayRhs, kind); });
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(out.out, "");
        EXPECT_EQ(y[1], 3.0);
    }
}

TEST_F(OdeDriver, StiffStepperWithoutJacobianIsFatal)
{
    double y[2] = {0, 1.0};
    const auto out = Capture([&] { Run(y, 1, 0.0, 1.0, 1e-6, 0.1, 0.0, DecayRhs, 1); });
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_NE(out.err.find("stifbs: no Jacobian routine is installed"), std::string::npos);
}
}  // namespace
