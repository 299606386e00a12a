/*
 * Advances a stiff ODE system by one error-controlled step. stifbs evaluates the Jacobian once,
 * then crosses the trial step with SemiImplicitMidpoint at growing substep counts;
 * StiffPolyExtrapolation combines the results, and its error estimate decides between accepting,
 * adding a column and retrying with a smaller step. Order control and table live in the one object
 * stiff, so a call depends on earlier ones and calls must not overlap. Vectors are indexed from 1.
 */
#include "math/stiff_stepper.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "math/lu_decomposition.h"
#include "math/ode_arrays.h"

namespace
{
constexpr int kColumns = 7;         // extrapolation columns at most
// The eighth count is never run here; it only enters a[8], which the factors for column 7 need.
constexpr int kSequenceLength = 8;  // substep counts
// Substep counts s(1..8); entry 0 is unused.
constexpr std::array<int, kSequenceLength + 1> kSubsteps = {0, 2, 6, 10, 14, 22, 34, 50, 70};
constexpr double kSafety1 = 0.25;
constexpr double kSafety2 = 0.7;
constexpr double kLargestReduction = 1.0e-5;
constexpr double kSmallestReduction = 0.7;
constexpr double kSmallestError = 1.0e-30;
constexpr double kSmallestScale = 0.1;
constexpr double kUnsetStep = -1.0e29;

struct StiffStepperState
{
    double last_tolerance = -1.0;
    int last_n = -1;
    bool first_step = true;
    int largest_column = 0;
    int optimal_column = 0;
    double last_end = 0.0;
    // Work coefficients A(1..8) and correction factors F(k, q), 1 <= k < q <= 7.
    std::array<double, kSequenceLength + 1> work{};
    std::array<std::array<double, kColumns + 1>, kColumns + 1> correction{};
    // Extrapolation table (n values per column, columns 1..7) and abscissae.
    std::vector<double> table;
    std::size_t table_n = 0;
    std::array<double, kColumns + 1> abscissae{};
    OdeJacobian jacobian = nullptr;
};

StiffStepperState stiff;

double& TableEntry(int component, int column)
{
    const std::size_t column_start = static_cast<std::size_t>(column - 1) * stiff.table_n;
    return stiff.table[column_start + static_cast<std::size_t>(component - 1)];
}

// The unset hnext and last_end make the continuation test in stifbs fail, so a new tolerance or n
// starts as a first step.
void SetUp(double eps, int n, double* hnext)
{
    *hnext = kUnsetStep;
    stiff.last_end = kUnsetStep;
    const double t1 = kSafety1 * eps;
    auto& a = stiff.work;
    auto& f = stiff.correction;
    a[1] = kSubsteps[1] + 1;
    for (int k = 1; k <= kColumns; ++k)
        a[k + 1] = a[k] + kSubsteps[k + 1];
    // The exponents are negative, so a t1 below 1 gives factors above 1: with a = 3, 9, 19, F(1,
    // 2) is t1^(-10/51). They use the counts without the Jacobian share, so they must precede the
    // rebuild of a.
    for (int q = 2; q <= kColumns; ++q)
        for (int k = 1; k < q; ++k)
            f[k][q] = std::pow(t1, (a[k + 1] - a[q + 1]) / ((a[q + 1] - a[1] + 1.0) * (2 * k + 1)));
    stiff.last_tolerance = eps;
    stiff.last_n = n;
    // The work counts from here on include the n evaluations of the Jacobian.
    a[1] = kSubsteps[1] + 1 + n;
    for (int k = 1; k <= kColumns; ++k)
        a[k + 1] = a[k] + kSubsteps[k + 1];
    int optimal = 2;
    // Moves on while the next column's work does not exceed this one's times its factor; the
    // result, 2..7, also caps the columns stifbs tries.
    while (optimal < kColumns && !(a[optimal + 1] > a[optimal] * f[optimal - 1][optimal]))
        ++optimal;
    stiff.optimal_column = optimal;
    stiff.largest_column = optimal;
}

// Largest |error / scale| over the components, at least 1e-30; NaN when an
// estimate is NaN.
double ScaledError(const double* error, const double* yscal, int n)
{
    // The floor keeps the ratio positive when all estimates are zero, so stifbs can divide by its
    // root.
    double largest = kSmallestError;
    for (int i = 1; i <= n; ++i)
    {
        const double e = std::fabs(error[i] / yscal[i]);
        if (!(e <= largest))
            largest = e;
    }
    return largest;
}
}  // namespace

OdeJacobian SetStiffJacobian(OdeJacobian jacobian)
{
    const OdeJacobian previous = stiff.jacobian;
    stiff.jacobian = jacobian;
    return previous;
}

// Columns must arrive in order from 1, since each call reads the abscissae and differences left by
// earlier ones. value starts at the newest estimate and gains one correction per earlier column;
// the last correction is the error. Estimates 9 at abscissa 4 and 6 at abscissa 1 give delta -3,
// correction -1 and value 5.
void StiffPolyExtrapolation(int column, double abscissa, const double* estimate, double* value,
                            double* error, int n)
{
    if (stiff.table_n != static_cast<std::size_t>(n) || stiff.table.empty())
    {
        stiff.table_n = static_cast<std::size_t>(n);
        stiff.table.assign(stiff.table_n * kColumns, 0.0);
    }
    stiff.abscissae[static_cast<std::size_t>(column)] = abscissa;
    for (int i = 1; i <= n; ++i)
        value[i] = error[i] = estimate[i];
    if (column == 1)
    {
        for (int i = 1; i <= n; ++i)
            TableEntry(i, 1) = estimate[i];
        return;
    }
    OdeVector c(n);
    for (int i = 1; i <= n; ++i)
        c[i] = estimate[i];
    for (int j = 1; j < column; ++j)
    {
        const double earlier = stiff.abscissae[static_cast<std::size_t>(column - j)];
        const double g = 1.0 / (earlier - abscissa);
        const double g1 = abscissa * g;
        const double g2 = earlier * g;
        for (int i = 1; i <= n; ++i)
        {
            double& entry = TableEntry(i, j);
            const double q = entry;
            entry = error[i];
            const double delta = c[i] - q;
            error[i] = g1 * delta;
            c[i] = g2 * delta;
            value[i] += error[i];
        }
    }
    for (int i = 1; i <= n; ++i)
        TableEntry(i, column) = error[i];
}

// One factorisation of I - d J serves every substep. delta carries the increment, trial the state,
// and yout is in turn right-hand side, solution and derivative. For y' = -y from y = 1, total step
// 1 and 2 substeps, trial runs 2/3, 1/3 and the result is 4/9.
bool SemiImplicitMidpoint(const double* y, const double* dydx, const double* dfdx, double** dfdy,
                          int n, double start, double total_step, int substeps, double* yout,
                          OdeRightHandSide derivs, long node)
{
    const double d = total_step / substeps;
    OdeMatrix m(n);
    for (int i = 1; i <= n; ++i)
    {
        for (int j = 1; j <= n; ++j)
            m[i][j] = -d * dfdy[i][j];
        m[i][i] += 1.0;
    }
    std::vector<int> pivots(static_cast<std::size_t>(n) + 1);
    double parity = 0.0;
    if (!ludcmp(m.get(), n, pivots.data(), &parity))
        return false;
    OdeVector delta(n), trial(n);
    for (int i = 1; i <= n; ++i)
        yout[i] = d * (dydx[i] + d * dfdx[i]);
    LUBackSubstitution(m.get(), n, pivots.data(), yout);
    for (int i = 1; i <= n; ++i)
        trial[i] = y[i] + (delta[i] = yout[i]);
    double x = start + d;
    derivs(x, trial.get(), yout, n, node);
    for (int step = 2; step <= substeps; ++step)
    {
        for (int i = 1; i <= n; ++i)
            yout[i] = d * yout[i] - delta[i];
        LUBackSubstitution(m.get(), n, pivots.data(), yout);
        for (int i = 1; i <= n; ++i)
            trial[i] += (delta[i] += 2.0 * yout[i]);
        x += d;
        derivs(x, trial.get(), yout, n, node);
    }
    for (int i = 1; i <= n; ++i)
        yout[i] = d * yout[i] - delta[i];
    LUBackSubstitution(m.get(), n, pivots.data(), yout);
    for (int i = 1; i <= n; ++i)
        yout[i] += trial[i];
    return true;
}

// dydx must hold the derivative at (*x, y) on entry. On a false return *x and *hdid are unchanged,
// but y may already hold an extrapolated trial, as the table writes into it.
bool stifbs(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal,
            double* hdid, double* hnext, OdeRightHandSide derivs, long node)
{
    if (stiff.jacobian == nullptr)
        NumericalError("stifbs: no Jacobian routine is installed");
    if (eps != stiff.last_tolerance || n != stiff.last_n)
        SetUp(eps, n, hnext);
    const auto& a = stiff.work;
    const auto& f = stiff.correction;

    double h = htry;
    OdeVector saved(n), estimate(n), error(n), dfdx(n);
    OdeMatrix dfdy(n);
    for (int i = 1; i <= n; ++i)
        saved[i] = y[i];
    stiff.jacobian(*x, y, dfdx.get(), dfdy.get(), n, node);
    // Only a call that resumes at the last end with the step proposed there keeps the learned
    // order; other starts let every column from 2 on be judged.
    if (*x != stiff.last_end || h != *hnext)
    {
        stiff.first_step = true;
        stiff.optimal_column = stiff.largest_column;
    }

    std::array<double, kColumns + 1> column_error{};
    bool reduced = false;
    bool done = false;
    int k = 0;
    for (;;)
    {
        double reduction = kSmallestReduction;
        for (k = 1; k <= stiff.largest_column; ++k)
        {
            stiff.last_end = *x + h;
            if (stiff.last_end == *x || !std::isfinite(stiff.last_end))
            {
                std::printf("step size underflow in stifbs\n");
                return false;
            }
            if (!SemiImplicitMidpoint(saved.get(), dydx, dfdx.get(), dfdy.get(), n, *x, h,
                                      kSubsteps[static_cast<std::size_t>(k)], estimate.get(),
                                      derivs, node))
                return false;
            // The midpoint rule's error runs in even powers of the substep, hence the square: h =
            // 1 gives 1/4, then 1/36.
            const double z = (h / kSubsteps[static_cast<std::size_t>(k)]) *
                             (h / kSubsteps[static_cast<std::size_t>(k)]);
            StiffPolyExtrapolation(k, z, estimate.get(), y, error.get(), n);
            if (k == 1)
                continue;
            const double ratio = ScaledError(error.get(), yscal, n) / eps;
            const int km = k - 1;
            // e tells how many times too long h is for this column: ratio 2 at km = 1 gives
            // 8^(1/3) = 2.
            const double e = std::pow(ratio / kSafety1, 1.0 / (2 * km + 1));
            column_error[static_cast<std::size_t>(km)] = e;
            const int opt = stiff.optimal_column;
            // After the first step, columns below opt - 1 are not judged. The tests that follow
            // give up early when e exceeds what further columns are expected to make up; the
            // largest column always leaves the loop.
            if (k >= opt - 1 || stiff.first_step)
            {
                if (ratio < 1.0)
                {
                    done = true;
                    break;
                }
                if (k == stiff.largest_column || k == opt + 1)
                {
                    reduction = kSafety2 / e;
                    break;
                }
                if (k == opt && f[opt - 1][opt] < e)
                {
                    reduction = 1.0 / e;
                    break;
                }
                if (opt == stiff.largest_column && f[km][stiff.largest_column - 1] < e)
                {
                    reduction = f[km][stiff.largest_column - 1] * kSafety2 / e;
                    break;
                }
                if (f[km][opt] < e)
                {
                    reduction = f[km][opt - 1] / e;
                    break;
                }
            }
        }
        if (done)
            break;
        // A NaN factor (NaN error estimates) takes the strongest reduction.
        if (!(reduction >= kLargestReduction))
            reduction = kLargestReduction;
        else if (reduction > kSmallestReduction)
            reduction = kSmallestReduction;
        // The factor is at most 0.7, so h shrinks on each retry until a column converges or an
        // exit above returns false.
        h *= reduction;
        reduced = true;
    }

    *x = stiff.last_end;
    *hdid = h;
    stiff.first_step = false;
    const int km = k - 1;
    double smallest_work = 1.0e35;
    double scale = 1.0;
    // Picks the column with the least work per unit of step. The 0.1 floor limits the growth of
    // the next step to tenfold.
    for (int c = 1; c <= km; ++c)
    {
        const double w = std::fmax(column_error[static_cast<std::size_t>(c)], kSmallestScale);
        const double work = w * a[static_cast<std::size_t>(c + 1)];
        if (work < smallest_work)
        {
            scale = w;
            smallest_work = work;
            stiff.optimal_column = c + 1;
        }
    }
    *hnext = h / scale;
    const int opt = stiff.optimal_column;
    // When the last column run was the cheapest, one more may be cheaper still; its step factor is
    // predicted through f. A step that had to be reduced does not raise the order.
    if (opt >= k && opt != stiff.largest_column && !reduced)
    {
        const double w = std::fmax(scale / f[opt - 1][opt], kSmallestScale);
        if (a[static_cast<std::size_t>(opt + 1)] * w <= smallest_work)
        {
            *hnext = h / w;
            stiff.optimal_column = opt + 1;
        }
    }
    return true;
}
