/*
 * Advances a system of ordinary differential equations by Bulirsch-Stoer steps of adaptive size
 * and order. Step runs ModifiedMidpoint with growing substep counts, refines the results with
 * PolynomialExtrapolation and accepts the first level whose error estimate meets the tolerances.
 * With dense output, ModifiedMidpoint also saves values and derivatives around the middle of the
 * step, from which PrepareDenseOutput builds interpolation coefficients and a second error test.
 * The derivative must belong to the current state before Step is called; a successful step leaves
 * both ready for the next.
 */
#include "math/bulirsch_stoer_stepper.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMachineEpsilon = 2.220446049250313e-16;
// Marks next_step as not yet known until a step has succeeded.
constexpr double kUnsetStep = -1.0e99;
constexpr double kSmallestTolerance = 1.0e-12;

// Copies n doubles two at a time, the odd remainder by CopyDoubleRange.
void CopyDoubles(const double* source, double* destination, std::size_t n)
{
    const std::size_t pairs = n - n % 2;
    for (std::size_t i = 0; i < pairs; i += 2)
    {
        destination[i] = source[i];
        destination[i + 1] = source[i + 1];
    }
    CopyDoubleRange(source, destination, pairs, n);
}

double Square(double x)
{
    return x * x;
}
}  // namespace

// Sizes the work arrays from the state and fills the tables that depend only on the substep
// sequence, so Step merely reads them.
CBulirschStoerStepper::CBulirschStoerStepper(AlignedDoubleArray& state_,
                                             AlignedDoubleArray& derivative_, double start_x,
                                             double absolute_tolerance_, double relative_tolerance_,
                                             bool dense_output_)
    : CODEStepperBase(state_, derivative_, start_x, absolute_tolerance_, relative_tolerance_,
                      dense_output_),
      extrapolation_table(kLevels, state_.size()),
      end_derivative(state_.size()),
      midpoint_values(kSequence, state_.size()),
      saved_derivatives(kSavedDerivativeRows, state_.size()),
      dense_coefficients(static_cast<std::size_t>(kDenseBlocks) * state_.size()),
      start_state_(state_.size()),
      level_state_(state_.size()),
      error_scale_(state_.size()),
      midpoint_a_(state_.size()),
      midpoint_b_(state_.size())
{
    machine_epsilon = kMachineEpsilon;
    next_step = kUnsetStep;

    // The counts are 2, 6, 10 with dense output and 2, 4, 6 without. They are even, so the middle
    // of the step falls on a substep.
    for (int i = 0; i < kSequence; ++i)
        substep_counts[i] = dense_output ? 4 * i + 2 : 2 * (i + 1);

    // Accumulated calls of the system up to each level, plus one for the slope at an end of the
    // step: 3, 7, 13 without dense output.
    level_costs[0] = substep_counts[0] + 1;
    for (int k = 0; k + 1 < kSequence; ++k)
        level_costs[k + 1] = level_costs[k] + substep_counts[k + 1];

    // NaN tolerances fall to the smallest one; the level is clamped before
    // it becomes an int.
    const double level = 0.5 - 0.6 * std::log10(std::max(kSmallestTolerance, relative_tolerance));
    // A relative tolerance of 1e-6 gives 0.5 + 3.6 = 4.1 and so level 4, if kLevels allows it.
    target_level = static_cast<int>(std::clamp(std::trunc(level), 1.0, kLevels - 1.0));

    for (int k = 0; k < kSequence; ++k)
        for (int l = 0; l < k; ++l)
        {
            // The error of the midpoint rule has only even powers of the substep, hence the
            // squared ratio. Counts 4 and 2 give 1 / (4 - 1) = 1/3.
            const double ratio = static_cast<double>(substep_counts[k]) / substep_counts[l];
            extrapolation_coefficients[k][l] = 1.0 / (ratio * ratio - 1.0);
        }

    for (int i = 0; i + 1 < kDenseErrorFactors; ++i)
    {
        // For i = 0, e is about 0.2236 and the factor 0.2236 / 25, about 0.0089.
        const double e = 0.5 * std::sqrt((i + 1.0) / (i + 5.0));
        double product = 1.0;
        for (int j = 1; j <= i + 1; ++j)
            product *= e / j;
        dense_error_factors[i] = product / ((i + 5.0) * (i + 5.0));
    }

    // Entry i is the first saved-derivative row of level i: 0, 2, 8, 18 for the dense counts. It
    // must agree with the number of rows ModifiedMidpoint writes per level.
    derivative_offsets[0] = 0;
    for (int i = 1; i <= kSequence; ++i)
    {
        const int count = 4 * i - 2;
        derivative_offsets[i] =
            derivative_offsets[i - 1] + count + (substep_counts[i - 1] > count ? 1 : 0);
    }
}

// Resizes state and derivative together so that they keep equal lengths; their leading values
// survive, while work arrays are replaced by zeroed ones.
void CBulirschStoerStepper::SizeArrays(std::size_t count)
{
    state.Resize(count);
    derivative.Resize(count);
    // The size of end_derivative stands for that of all work arrays.
    if (end_derivative.size() == count)
        return;
    extrapolation_table = AlignedDoubleMatrix(kLevels, count);
    end_derivative = AlignedDoubleArray(count);
    midpoint_values = AlignedDoubleMatrix(kSequence, count);
    saved_derivatives = AlignedDoubleMatrix(kSavedDerivativeRows, count);
    dense_coefficients = AlignedDoubleArray(static_cast<std::size_t>(kDenseBlocks) * count);
    step_solution = AlignedDoubleArray(count);
    step_error = AlignedDoubleArray(count);
    for (AlignedDoubleArray* work :
         {&start_state_, &level_state_, &error_scale_, &midpoint_a_, &midpoint_b_})
        *work = AlignedDoubleArray(count);
    equation_count = equation_count2 = static_cast<int>(count);
}

// A changed count also resizes the derivative, whose new entries are 0 until SetDerivative
// supplies them. The values must then not point into the old state, which the resize releases.
void CBulirschStoerStepper::SetState(const double* values, std::size_t count)
{
    if (count != state.size())
        SizeArrays(count);
    CopyDoubles(values, state.data(), count);
}

void CBulirschStoerStepper::SetDerivative(const double* values, std::size_t count)
{
    if (count != derivative.size())
        SizeArrays(count);
    CopyDoubles(values, derivative.data(), count);
}

// Tries a step of size h_try and shrinks it until the tolerances hold. On success the state,
// derivative and independent variable move to the end of the step, and next_step proposes a size
// with the sign of h_try. On failure it returns false with the state restored and the independent
// variable unmoved.
bool CBulirschStoerStepper::Step(double h_try, ODESystemRef system)
{
    const std::size_t n = state.size();
    const double t = independent_variable;
    double* y_start = start_state_.data();
    double* y_level = level_state_.data();
    double* scale = error_scale_.data();
    double* y = state.data();
    // The start is kept apart because y is overwritten by each extrapolation.
    CopyDoubles(y, y_start, n);

    // Candidate sizes and work per unit step of each level (w_0 = 0).
    std::array<double, kSequence> sizes{};
    std::array<double, kSequence> work{};
    const bool forward = h_try > 0.0;
    double H = std::fabs(h_try);
    bool first_pass = true;
    bool rejected = false;
    bool had_rejection = false;
    int rejections = 0;
    double h = 0.0;
    double dense_size = 0.0;
    int k = 0;
    const auto give_up = [&]
    {
        CopyDoubles(y_start, y, n);
        step_taken = 0.0;
        return false;
    };
    while (first_pass || rejected)
    {
        // The size no longer moves the independent variable, or the
        // rejections do not end: no step meets the tolerances.
        if (!first_pass &&
            (++rejections > kMaxRejections || !(H > 0.0) || t + (forward ? H : -H) == t))
            return give_up();
        h = forward ? H : -H;
        first_pass = false;
        rejected = false;
        // Runs on across the levels of one attempt, so their saved derivatives lie one after
        // another; a new attempt starts again at row 0.
        int column = -1;
        for (k = 0; k <= target_level + 1; ++k)
        {
            ModifiedMidpoint(y_start, h, k, y_level, column, system);
            // A single result gives no error estimate. It stays in y, where the extrapolation of
            // level 1 expects it.
            if (k == 0)
            {
                CopyDoubles(y_level, y, n);
                continue;
            }
            CopyDoubles(y_level, extrapolation_table.Row(static_cast<std::size_t>(k - 1)), n);
            PolynomialExtrapolation(k, extrapolation_table, y);
            double sum = 0.0;
            for (std::size_t i = 0; i < n; ++i)
            {
                // Uses the larger magnitude of start and end, so a component passing through zero
                // is not held to a needlessly tight scale.
                scale[i] = absolute_tolerance +
                           relative_tolerance * std::max(std::fabs(y_start[i]), std::fabs(y[i]));
                // Row 0 now holds the extrapolation one order below y, and their difference
                // estimates the error.
                sum += Square((y[i] - extrapolation_table(0, i)) / scale[i]);
            }
            const double err = std::sqrt(sum / static_cast<double>(n));
            // No new size can be derived from such an error. An empty state ends here too, as 0 /
            // 0 is NaN.
            if (!std::isfinite(err))
                return give_up();
            // At level 1 the exponent is 1/3 and f_min about 0.271, so the factor lies between
            // 0.068 and 3.68. An error of 0.65 gives 0.94.
            const double e = 1.0 / (2 * k + 1);
            const double f_min = std::pow(0.02, e);
            const double factor =
                err == 0.0
                    ? 1.0 / f_min
                    : std::max(f_min / 4.0, std::min(1.0 / f_min, 0.94 / std::pow(err / 0.65, e)));
            sizes[k] = std::fabs(h * factor);
            work[k] = level_costs[k] / sizes[k];
            if (err <= 1.0)
                break;
            // Tests whether one more level could still bring the error down. With counts 2, 4, 6
            // and target level 1 the limit is (6 / 2)^2 = 9.
            const bool hopeless =
                k == target_level &&
                err > Square(static_cast<double>(substep_counts[k + 1]) / substep_counts[0]);
            if (hopeless || k == target_level + 1)
            {
                rejected = true;
                // Drops a level when that saves over a fifth of the work per unit step. Level 0 is
                // excluded because it has no size of its own.
                if (target_level > 1 && 0.8 * work[target_level] > work[target_level - 1])
                    --target_level;
                H = sizes[target_level];
                had_rejection = true;
                break;
            }
        }
        if (rejected)
            continue;
        // Evaluated once the state has passed its error test; this slope also starts the next
        // step.
        system(t + h, y, end_derivative.data());
        if (dense_output)
        {
            const double err_d = PrepareDenseOutput(h, end_derivative.data(), y_start, scale, k);
            // The size may grow at most a hundredfold. At k = 1 the root is the fifth, so an
            // interpolation error of 32 halves the step.
            dense_size = h / std::max(std::pow(err_d, 1.0 / (2 * k + 3)), 0.01);
            if (!std::isfinite(err_d))
                return give_up();
            // A good end value is not enough: the step is repeated with the smaller size when the
            // interpolation is too inaccurate.
            if (err_d > 10.0)
            {
                H = std::fabs(dense_size);
                rejected = true;
                had_rejection = true;
            }
        }
    }

    // Has to wait until here, because repeated attempts and PrepareDenseOutput still read the
    // slope at the start.
    CopyDoubles(end_derivative.data(), derivative.data(), n);
    previous_variable = t;
    independent_variable = t + h;
    step_taken = h;

    // Level of the next step.
    int k_next = k;
    // Level 1 has no lower level with a work figure to compare, so the next step simply tries
    // level 2.
    if (k == 1)
        k_next = 2;
    else if (k <= target_level)
    {
        // With work 10 at level k, a value of 7 one level below lowers the level, since 8 > 7, and
        // a value of 12 raises it, since 10.8 > 10.
        if (0.8 * work[k] > work[k - 1])
            k_next = k - 1;
        else if (0.9 * work[k - 1] > work[k])
            k_next = std::min(k + 1, kLevels - 1);
    }
    else
    {
        // The step needed the extra level beyond the target, so the choice starts one below it.
        k_next = k - 1;
        if (k > 2 && 0.8 * work[k - 1] > work[k - 2])
            k_next = k - 2;
        if (0.9 * work[k_next] > work[k])
            k_next = std::min(k, kLevels - 1);
    }

    if (had_rejection)
    {
        // After a rejection neither the level nor the size may grow in the next step.
        target_level = std::min(k_next, k);
        next_step = std::min(std::fabs(h), sizes[target_level]);
    }
    else
    {
        // A level that was computed has its own size. For a higher one the size is scaled by the
        // cost ratio, as from level 1 to 2 with costs 7 and 13: sizes[1] * 13 / 7.
        if (k_next <= k)
            next_step = sizes[k_next];
        else if (k < target_level && 0.9 * work[k - 1] > work[k])
            next_step = sizes[k] * level_costs[k_next + 1] / level_costs[k];
        else
            next_step = sizes[k] * level_costs[k_next] / level_costs[k];
        target_level = k_next;
    }
    if (dense_output)
        next_step = std::min(next_step, std::fabs(dense_size));
    if (!forward)
        next_step = -next_step;
    return true;
}

// Crosses the step in m equal substeps and leaves the smoothed end value in out, which also serves
// as the slope buffer on the way. For y' = y, y = 1, H = 1 and m = 2 the values are 1.5 and 2.5,
// and the result is 0.5 * (1.5 + 2.5 + 1.25) = 2.625.
void CBulirschStoerStepper::ModifiedMidpoint(const double* start, double H, int k, double* out,
                                             int& column, ODESystemRef system)
{
    const std::size_t n = state.size();
    const int m = substep_counts[k];
    const int half = m / 2;
    const int window = 2 * k + 1;
    const double d = H / m;
    const double* f0 = derivative.data();
    double* ya = midpoint_a_.data();
    double* yb = midpoint_b_.data();
    CopyDoubles(start, ya, n);
    // An Euler step supplies the second point that the two-step midpoint rule needs.
    for (std::size_t i = 0; i < n; ++i)
        yb[i] = start[i] + d * f0[i];
    double tau = independent_variable + d;
    system(tau, yb, out);
    for (int i = 1; i < m; ++i)
    {
        // At the top of pass i, yb and out hold the value and slope at substep i, so the copies
        // must precede the update.
        if (dense_output && i == half)
            CopyDoubles(yb, midpoint_values.Row(static_cast<std::size_t>(k)), n);
        if (dense_output && std::abs(i - half) <= window)
            CopyDoubles(out, saved_derivatives.Row(static_cast<std::size_t>(++column)), n);
        for (std::size_t c = 0; c < n; ++c)
        {
            const double next = ya[c] + 2.0 * d * out[c];
            ya[c] = yb[c];
            yb[c] = next;
        }
        tau += d;
        system(tau, yb, out);
    }
    // The loop stops before saving the slope at the last substep, so it is saved here if the
    // window reaches it.
    if (dense_output && half <= window)
        CopyDoubles(out, saved_derivatives.Row(static_cast<std::size_t>(++column)), n);
    for (std::size_t c = 0; c < n; ++c)
        out[c] = 0.5 * (ya[c] + yb[c] + d * out[c]);
}

// Works in place from the newest result in row k - 1 down to row 0, then combines row 0 with v.
// With counts 2 and 4 the values 2.625 and 2.6914 for y' = y give 2.6914 + 0.0664 / 3, about
// 2.7135, against e = 2.7183.
void CBulirschStoerStepper::PolynomialExtrapolation(int k, AlignedDoubleMatrix& table, double* v)
{
    const std::size_t n = table.columns();
    for (int j = k - 1; j > 0; --j)
    {
        const double e = extrapolation_coefficients[k][j];
        const double* upper = table.Row(static_cast<std::size_t>(j));
        double* lower = table.Row(static_cast<std::size_t>(j - 1));
        for (std::size_t i = 0; i < n; ++i)
            lower[i] = upper[i] + e * (upper[i] - lower[i]);
    }
    const double e = extrapolation_coefficients[k][0];
    const double* base = table.Row(0);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = base[i] + e * (base[i] - v[i]);
}

// Fills the blocks with the end values, the scaled end slopes, the middle value and the middle
// derivatives up to order 2k - 1, then converts them to coefficients. Returns the scaled
// interpolation error. The saved rows are used up in the process.
double CBulirschStoerStepper::PrepareDenseOutput(double h, const double* end_slope,
                                                 const double* start, const double* scale, int k)
{
    const std::size_t n = state.size();
    const int mu = 2 * k - 1;
    dense_degree = mu;
    double* D = dense_coefficients.data();
    const auto block = [&](int b) { return D + static_cast<std::size_t>(b) * n; };
    const auto Y = [&](int l) { return midpoint_values.Row(static_cast<std::size_t>(l)); };
    const auto F = [&](int l) { return saved_derivatives.Row(static_cast<std::size_t>(l)); };
    // Y_(l-1) = Y_l + (Y_l - Y_(l-1)) / ((n_i / n_(l-1))^2 - 1) for l = i .. low + 1.
    const auto extrapolate = [&](int i, int low)
    {
        for (int l = i; l > low; --l)
        {
            const double q =
                1.0 /
                (Square(static_cast<double>(substep_counts[i]) / substep_counts[l - 1]) - 1.0);
            double* lower = Y(l - 1);
            const double* upper = Y(l);
            for (std::size_t c = 0; c < n; ++c)
                lower[c] = upper[c] + (upper[c] - lower[c]) * q;
        }
    };
    // F_l -= F_(l-2) for l = first, first - 2, ... while l >= last.
    const auto difference = [&](int first, int last)
    {
        // Runs downwards so that row l - 2 still holds its old value when it is subtracted.
        for (int l = first; l >= last; l -= 2)
        {
            double* f = F(l);
            const double* g = F(l - 2);
            for (std::size_t c = 0; c < n; ++c)
                f[c] -= g[c];
        }
    };

    CopyDoubles(start, block(0), n);
    CopyDoubles(state.data(), block(2), n);
    for (std::size_t c = 0; c < n; ++c)
    {
        block(1)[c] = h * derivative[c];
        block(3)[c] = h * end_slope[c];
    }
    for (int j = 1; j <= k; ++j)
        extrapolate(j, 0);
    // Copied out now because the loop below reuses the same rows for derivatives.
    CopyDoubles(Y(0), block(4), n);

    for (int j = 1; j <= mu; ++j)
    {
        // Lower levels have too few saved slopes for a difference of this order and are left out.
        const int j0 = (j - 1) / 2;
        for (int kk = j0; kk <= k; ++kk)
        {
            // Each difference spans two substeps, so dividing by that distance brings in a factor
            // of half the substep count per order, in units of the step.
            const double factor = std::pow(substep_counts[kk] / 2.0, j - 1);
            const double* f = F(derivative_offsets[kk + 1] - 2 * kk + j - 3);
            double* y = Y(kk);
            for (std::size_t c = 0; c < n; ++c)
                y[c] = f[c] * factor;
        }
        for (int i = j0 + 1; i <= k; ++i)
            extrapolate(i, j0);
        for (std::size_t c = 0; c < n; ++c)
            block(j + 4)[c] = h * Y(j0)[c];
        if (j == mu)
            break;
        for (int kk = j / 2; kk <= k; ++kk)
        {
            const int last = derivative_offsets[kk] + j + (j == 1 ? 2 : 0);
            difference(derivative_offsets[kk + 1] - 1, last);
            if (j == 1)
            {
                // The slope at the start is not among the saved rows, so substep 2 subtracts it
                // separately, after substep 4 has used the unchanged row.
                double* f = F(last - 2);
                for (std::size_t c = 0; c < n; ++c)
                    f[c] -= derivative[c];
            }
        }
        for (int kk = j / 2; kk <= k; ++kk)
            difference(derivative_offsets[kk + 1] - 2, derivative_offsets[kk] + j + 1);
    }
    DenseInterpolationCoefficients(n, D, mu);
    if (mu == 0)
        return 0.0;
    double sum = 0.0;
    // The highest coefficient measures how much the interpolation would still change with another
    // order.
    for (std::size_t c = 0; c < n; ++c)
        sum += Square(block(mu + 4)[c] / scale[c]);
    return dense_error_factors[static_cast<std::size_t>(mu - 1)] *
           std::sqrt(sum / static_cast<double>(n));
}

// Replaces values and derivatives by polynomial coefficients, one component at a time and in
// place, so each input is read before its block is overwritten.
void CBulirschStoerStepper::DenseInterpolationCoefficients(std::size_t n, double* coefficients,
                                                           int m)
{
    std::array<double, kDenseBlocks> a{};
    for (std::size_t c = 0; c < n; ++c)
    {
        const auto D = [&](int b) -> double&
        { return coefficients[static_cast<std::size_t>(b) * n + c]; };
        const double ys = D(0), ye = D(2), zs = D(1), ze = D(3);
        const double delta = ye - ys;
        const double alpha = delta - ze;
        const double beta = zs - delta;
        D(1) = delta;
        D(2) = alpha;
        D(3) = beta;
        // The phi values are the middle value and the first three derivatives there of the cubic
        // through both end values and slopes. Only the remainder goes into the higher
        // coefficients.
        const double phi0 = 0.5 * (ys + ye) + 0.125 * (alpha + beta);
        const double phi1 = delta + 0.25 * (alpha - beta);
        const double phi2 = ze - zs;
        const double phi3 = 6.0 * (beta - alpha);
        if (m >= 1)
            a[1] = 16.0 * (D(5) - phi1);
        if (m >= 3)
            a[3] = 16.0 * (D(7) - phi3 + 3.0 * a[1]);
        // Each coefficient depends on those two and four places below, so odd and even orders are
        // solved separately, in ascending order.
        for (int i = 5; i <= m; i += 2)
        {
            const double g1 = i * (i - 1) / 2.0;
            const double g2 = g1 * (i - 2) * (i - 3) * 2.0;
            a[i] = 16.0 * (D(i + 4) + g1 * a[i - 2] - g2 * a[i - 4]);
        }
        // The factor 16 undoes x^2 * (1 - x)^2, which is 1/16 in the middle. For a straight line
        // the middle value equals phi0 and the coefficient is 0.
        a[0] = 16.0 * (D(4) - phi0);
        if (m >= 2)
            a[2] = 16.0 * (D(6) - phi2 + a[0]);
        for (int i = 4; i <= m; i += 2)
        {
            const double g1 = i * (i - 1) / 2.0;
            const double g2 = static_cast<double>(i) * (i - 1) * (i - 2) * (i - 3);
            a[i] = 16.0 * (D(i + 4) + g1 * a[i - 2] - g2 * a[i - 4]);
        }
        // Written back last, because the recurrences above still read the derivatives in these
        // blocks.
        for (int i = 0; i <= m; ++i)
            D(i + 4) = a[i];
    }
}
