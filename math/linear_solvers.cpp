/*
 * Solves A x = b for MXCurrentMatrix, either with one of nine iterative routines or by Gaussian
 * elimination, under the global settings defined below. An iterative routine copies its settings,
 * runs phase 0 of the preconditioner on x and b, and measures the start residual against a bound.
 * It then iterates in place on x and passes through phase 1 on its way out, after a failure as
 * well. The result is an iteration count, 0 when the start already meets the bound, or
 * kLinearSolverFailed. Elimination skips this frame and overwrites the matrix and b.
 * LinearSolverOfCode gives callers the routine for a numeric code.
 */
#include "math/linear_solvers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/message_log.h"
#include "base/program_exit.h"
#include "math/compressed_rows.h"
#include "math/dirichlet_residual.h"
#include "math/matrix_interface.h"
#include "math/numeric_helpers.h"
#include "math/preconditioners.h"
#include "math/storage_model2.h"
#include "math/vector3_helpers.h"
#include "math/vector_helpers.h"

// A negative value counts as 0. With a limit of 0 the loops that test it after the work still do
// one iteration when the start misses the bound, while SpBICGSTAB tests it first and does none.
int linear_solver_max_iterations = 0;
// Each norm type returns this value or a multiple of it. At the initial 0.0 the bound is therefore
// zero, and short of a breakdown an iteration ends only on a residual norm of exactly zero or at
// the limit.
double linear_solver_tolerance = 0.0;
// Read by the iterative routines only. A value outside 0 to 6 is noticed when StoppingBound runs,
// which is after phase 0.
int linear_solver_norm = 0;
double linear_solver_relaxation = 1.0;

namespace
{
// The factor that replaces an overflowing omega of SpBICGSTAB (2^52).
constexpr double kOmegaOverflowFactor = 4503599627370496.0;

// The solve settings as they stand at the entry of a routine.
struct Settings
{
    double tolerance;
    int norm;
    int limit;          // max(m, 0)
    bool precondition;  // phases 0 and 1
    bool left;          // hundreds digit: M^-1 after every product
};

Settings CurrentSettings()
{
    // The hundreds digit is cut out by remainder and division: 1203 gives 203 and then 2, so left
    // is set; 1003 gives 3 and then 0, so only phases 0 and 1 run. Code 0 switches off both.
    const int code = linear_solver_precond;
    return {linear_solver_tolerance, linear_solver_norm, std::max(linear_solver_max_iterations, 0),
            code != 0, (code % 1000) / 100 != 0};
}

double Relaxation()
{
    // A factor of zero would leave x unmoved in every sweep, so zero is read as "not set" and
    // replaced by the neutral 1.
    return linear_solver_relaxation == 0.0 ? 1.0 : linear_solver_relaxation;
}

// The current matrix's dimension must be the vectors' length.
void CheckDimension(const char* routine, long n)
{
    // The null test has to come first, because the length test reads the matrix.
    if (MXCurrentMatrix == nullptr)
        MXError(routine, kMXNoCurrentMatrix);
    if (n != MXCurrentMatrix->dimension)
        MXError(routine, kMXIndexOutOfRange);
}

// Work vectors of one solve: `count` arrays of n doubles in one block, not initialised.
class WorkVectors
{
public:
    // The cast comes before the multiplication so that the block size is computed in size_t. The
    // entries hold arbitrary values until written, so a vector that is read in the first iteration
    // needs Copy, Zero or a full pass before that.
    WorkVectors(int count, long n) : block_(new double[static_cast<std::size_t>(count) * n]), n_(n)
    {
    }
    double* operator[](int k) const { return block_.get() + static_cast<std::size_t>(k) * n_; }

private:
    std::unique_ptr<double[]> block_;
    long n_;
};

// ---- vector kernels: each makes one pass over its vectors ----

double Dot(const double* a, const double* b, long n)
{
    return MScalarProduct(a, b, n);
}

double Norm(const double* v, long n)
{
    return std::sqrt(MScalarProduct(v, v, n));
}

// Sum over i < n of term(i) in four interleaved partial sums.
template <class Term>
double Sum(long n, Term term)
{
    // The term is called once for each i in ascending order, so callers let it update entry i of
    // their vectors while summing. Entries left over after the groups of four go to s0: for n = 6,
    // s0 holds terms 0, 4 and 5, and s1 to s3 hold terms 1, 2 and 3. Another grouping would change
    // the rounding of the result.
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    long i = 0;
    for (; i + 3 < n; i += 4)
    {
        s0 += term(i);
        s1 += term(i + 1);
        s2 += term(i + 2);
        s3 += term(i + 3);
    }
    for (; i < n; ++i)
        s0 += term(i);
    return (s0 + s1) + (s2 + s3);
}

// The same for two sums at once: term(i, a, b) adds entry i's terms to a and b.
template <class Term>
void Sum2(long n, double& first, double& second, Term term)
{
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    long i = 0;
    for (; i + 1 < n; i += 2)
    {
        term(i, a0, b0);
        term(i + 1, a1, b1);
    }
    for (; i < n; ++i)
        term(i, a0, b0);
    first = a0 + a1;
    second = b0 + b1;
}

// r -= a q; returns r . r, and in xx when asked the x . x of x + a p. With kMoveSolution x += a p
// in the same pass; without, x is left for a later pass (UpdateSolutionAndDirection).
template <bool kMoveSolution>
double UpdateResidual(double* x, const double* p, double* r, const double* q, double a, long n,
                      double* xx)
{
    // Without a request for x . x the pass stays clear of x unless it moves it, which saves
    // reading two vectors.
    if (xx == nullptr)
    {
        return Sum(n,
                   [=](long i)
                   {
                       if (kMoveSolution)
                           x[i] += a * p[i];
                       r[i] -= a * q[i];
                       return r[i] * r[i];
                   });
    }
    double rr = 0.0;
    Sum2(n, rr, *xx,
         [=](long i, double& sr, double& sx)
         {
             // The new x is formed even when it is not stored. The norm-4 bound then belongs to
             // the same step as the returned r . r, although x itself is still one step behind.
             const double xi = x[i] + a * p[i];
             if (kMoveSolution)
                 x[i] = xi;
             r[i] -= a * q[i];
             sr += r[i] * r[i];
             sx += xi * xi;
         });
    return rr;
}

// x += a p, then p := r + beta p.
void UpdateSolutionAndDirection(double* x, double* p, const double* r, double a, double beta,
                                long n)
{
    for (long i = 0; i < n; ++i)
    {
        // x has to take its step before the next line overwrites p, since alpha belongs to the old
        // direction.
        x[i] += a * p[i];
        p[i] = r[i] + beta * p[i];
    }
}

// y := v + a y.
void Xpay(const double* v, double a, double* y, long n)
{
    for (long i = 0; i < n; ++i)
        y[i] = v[i] + a * y[i];
}

void Copy(const double* from, double* to, long n)
{
    std::copy(from, from + n, to);
}

void Zero(double* v, long n)
{
    std::fill(v, v + n, 0.0);
}

// ---- the common frame ----

[[noreturn]] void UnknownNorm(int norm)
{
    trx::FatalError("***ERROR in linear solver: norm type ", norm,
                    " of $LINEAR_SOLVER is not supported (0 to 6). \n");
}

// The stopping bound eps of the norm type for b, x and the residual norm.
double StoppingBound(const Settings& s, const double* b, const double* x, double r_norm, long n)
{
    // Every type yields an absolute bound, so callers compare it directly with a residual norm.
    // Types 2, 3, 5 and 6 use the residual norm passed in, and only type 4 is renewed during an
    // iteration.
    const double tol = s.tolerance;
    switch (s.norm)
    {
        case 0:
            return tol;
        case 1:
            return tol * Norm(b, n);
        case 2:
            return tol * r_norm;
        case 3:
            // This is tol times the larger of 1 and the residual norm. With tol = 1e-6, a start
            // residual of 50 gives 5e-5, while one of 0.2 gives 1e-6 and not 2e-7.
            return r_norm > 1.0 ? tol * r_norm : tol;
        case 4:
            // A zero start vector makes this bound zero, so the solve begins unless the residual
            // is exactly zero; UpdateBound raises the bound once x has grown.
            return tol * Norm(x, n);
        case 5:
            return tol * std::max({Norm(b, n), Norm(x, n), r_norm});
        case 6:
        {
            // This type costs one additional matrix product and a temporary vector. It uses x and
            // b as phase 0 left them.
            std::vector<double> ax(n);
            MXMatVek(x, ax.data());
            return tol * std::max({Norm(b, n), Norm(ax.data(), n), r_norm});
        }
        default:
            UnknownNorm(s.norm);
    }
}

void PhaseZero(const Settings& s, double* x, double* b)
{
    if (s.precondition)
        MXVorkond(0, x, b);
}

void PhaseOne(const Settings& s, double* x, double* b)
{
    if (s.precondition)
        MXVorkond(1, x, b);
}

// Writes a failure line of the routine and returns the failure result after phase 1.
int Failure(const Settings& s, const std::string& text, double* x, double* b)
{
    std::printf("\t  %s; the linear system is not solved \n", text.c_str());
    // Phase 0 has already run when a routine fails, so phase 1 is run here too and the caller only
    // returns the result. A routine that has not run phase 0 must not leave through this function.
    PhaseOne(s, x, b);
    return kLinearSolverFailed;
}

int Breakdown(const Settings& s, const char* routine, const char* denominator, int iteration,
              double* x, double* b)
{
    return Failure(s,
                   std::string(routine) + ": breakdown in iteration " + std::to_string(iteration) +
                       ", " + denominator + " is zero",
                   x, b);
}

// q := num / den; false (a breakdown) when den is zero or the quotient is not finite.
bool Quotient(double num, double den, double& q)
{
    // The division comes before the test and relies on IEEE arithmetic: a zero denominator gives
    // an infinity or NaN, which is rejected below. So are an overflow such as 1e300 / 1e-300 and a
    // NaN operand. A zero numerator over a nonzero denominator is accepted, with q = 0.
    q = num / den;
    return den != 0.0 && std::isfinite(q);
}

// Start of the iterative routines after phase 0: r := b - A x, |r| and the bound.
struct Start
{
    double r_norm;
    double eps;
};

Start Residual(const Settings& s, double* b, double* x, double* r, long n)
{
    // The residual is computed before the bound because several norm types are scaled by its norm.
    MXResiduum(x, b, r);
    const double r_norm = Norm(r, n);
    return {r_norm, StoppingBound(s, b, x, r_norm, n)};
}

// Phase 0 and the start residual. `done` is set (after phase 1) when the routine returns at once:
// `result` 0 when the start meets the bound, -1 when the residual is not finite.
struct Begin
{
    Start start;
    bool done;
    int result;
};

Begin BeginSolve(const Settings& s, const char* routine, double* b, double* x, double* r, long n)
{
    PhaseZero(s, x, b);
    const Start start = Residual(s, b, x, r, n);
    // This test precedes the comparison with the bound because a comparison with NaN is false and
    // would send the routine into its iteration.
    if (!std::isfinite(start.r_norm))
    {
        const int result =
            Failure(s, std::string(routine) + ": the start residual is not finite", x, b);
        return {start, true, result};
    }
    if (start.eps >= start.r_norm)
    {
        // When `done` comes back set, phase 1 has been run and the caller must not run it again.
        // In the other case the caller owes it on each of its exits.
        PhaseOne(s, x, b);
        return {start, true, 0};
    }
    return {start, false, 0};
}

// y := A v, followed by M^-1 under the hundreds digit.
void Product(const Settings& s, const double* v, double* y)
{
    MXMatVek(v, y);
    if (s.left)
        MXVorkond(2, y, y);
}

// y := A^T v, or A^T M^-T v under the hundreds digit (`scratch` holds M^-T v).
void TransposedProduct(const Settings& s, double* v, double* y, double* scratch)
{
    if (s.left)
    {
        // Transposing M^-1 A reverses the factors, so M^-T has to be applied before A^T, whereas
        // Product applies M^-1 last. The scratch vector keeps v intact for the caller.
        MXVorkond(3, scratch, v);
        MXMatTVek(scratch, y);
        return;
    }
    MXMatTVek(v, y);
}

// q := A p as Product, and returns p . q: in one pass where the installed product is storage
// model 2's.
double ProductAndDot(const Settings& s, const double* p, double* q, long n)
{
    // The combined pass is possible only without the hundreds digit. With it, M^-1 must change the
    // whole of q before the scalar product is taken.
    if (!s.left && mx_operations.mat_vek == M2MatVek)
        return M2MatVekDot(p, q);
    Product(s, p, q);
    return Dot(p, q, n);
}

void LeftPrecondition(const Settings& s, double* r)
{
    if (s.left)
        MXVorkond(2, r, r);
}

// The norm-4 bound from x, when that is the norm type.
void UpdateBound(const Settings& s, double xx, double& eps)
{
    // xx is ignored under the other norm types, so callers may pass a zero that they never
    // computed.
    if (s.norm == 4)
        eps = s.tolerance * std::sqrt(xx);
}

// Both-sided diagonal scaling for the routine's lifetime (preconditioners.h).
class SymmetricScaling
{
public:
    SymmetricScaling() : saved_(linear_solver_symmetric_scaling)
    {
        // The flag is global and is put back by the destructor, so early returns of the routine
        // restore it too. Copying is disabled because each copy would write the saved value back
        // again.
        linear_solver_symmetric_scaling = true;
    }
    ~SymmetricScaling() { linear_solver_symmetric_scaling = saved_; }
    SymmetricScaling(const SymmetricScaling&) = delete;
    SymmetricScaling& operator=(const SymmetricScaling&) = delete;

private:
    bool saved_;
};

// ---- BiCGSTAB ----

// omega := (t . s)/(t . t), guarded against overflow and a vanishing t.
double BicgstabOmega(double ts, double tt)
{
    // The negated comparison also catches a NaN, which the plain form would let through. A value
    // of 1 makes the step x += alpha p + s.
    if (!(std::fabs(tt) > DBL_MIN))
        return 1.0;
    // Comparing logarithms detects the overflow before the division takes place. For ts = 1e200
    // and tt = 1e-200 the difference is about 921, above log(DBL_MAX) of about 710, so the
    // replacement factor is used. For ts = 0 the logarithm is minus infinity and the quotient 0 is
    // returned.
    if (std::log(std::fabs(ts)) - std::log(tt) < std::log(DBL_MAX))
        return ts / tt;
    return (static_cast<double>(Signum(ts)) / Signum(tt)) * kOmegaOverflowFactor;
}
}  // namespace

// Each iteration makes a BiCG step along p and a smoothing step along sv, then checks the residual
// b - A x itself, at the price of a third matrix product. The outer loop starts a pass from the
// current x. It confirms the convergence of the first pass with a fresh residual, and it recovers
// when rho vanishes. k runs on across the passes.
int SpBICGSTAB(double* b, double* x, long n)
{
    CheckDimension("SpBICGSTAB", n);
    const Settings s = CurrentSettings();
    // The restart limit of the layer: one further pass after the first.
    constexpr int kMaxRestarts = 1;
    WorkVectors w(7, n);
    double* r = w[0];
    double* r_hat = w[1];
    double* p = w[2];
    double* v = w[3];
    double* sv = w[4];
    double* t = w[5];
    double* ax = w[6];
    PhaseZero(s, x, b);
    int passes = 0;
    int k = 0;
    const bool norm4 = s.norm == 4;
    for (;;)
    {
        ++passes;
        double rho_old = 1.0, alpha = 1.0, omega = 1.0;
        // The residual and the bound are derived anew for each pass. Under norm types 2 and 3 the
        // second pass is thus measured by the residual at its own start and not by that of the
        // first.
        const Start start = Residual(s, b, x, r, n);
        double eps = start.eps;
        if (!std::isfinite(start.r_norm))
            return Failure(s, "SpBICGSTAB: the residual is not finite", x, b);
        if (k >= s.limit || eps >= start.r_norm)
            break;
        LeftPrecondition(s, r);
        // The shadow vector is fixed for the pass and equals the start residual, so the first rho
        // is r . r and cannot be negative.
        Copy(r, r_hat, n);
        Copy(r, p, n);
        Zero(v, n);
        double rho = Dot(r_hat, r, n);
        bool restart = false;
        for (;;)
        {
            ++k;
            if (k > s.limit)
                break;
            // A vanishing rho means that r has become orthogonal to r_hat and the recurrence has
            // no usable step left. A new pass takes the current residual as its r_hat. The attempt
            // has already been counted in k, so repeated restarts still reach the limit.
            if (std::fabs(rho) < DBL_MIN)
            {
                restart = true;
                break;
            }
            // In iteration 1 p already equals r. At the start of a later pass k is above 1 and
            // this branch runs with v = 0 and unit scalars, which gives p = (1 + rho) r. For rho =
            // 3 that is 4 r, and alpha comes out at a quarter, so the step alpha p is the same as
            // with p = r.
            if (k != 1)
            {
                double ratio, beta;
                if (!Quotient(rho, rho_old, ratio) || !Quotient(alpha, omega, beta))
                    return Breakdown(s, "SpBICGSTAB", "omega", k, x, b);
                beta *= ratio;
                for (long i = 0; i < n; ++i)
                    p[i] = r[i] + beta * (p[i] - omega * v[i]);
            }
            Product(s, p, v);
            if (!Quotient(rho, Dot(r_hat, v, n), alpha))
                return Breakdown(s, "SpBICGSTAB", "r_hat . v", k, x, b);
            const double a = alpha;
            const double ss = Sum(n,
                                  [=](long i)
                                  {
                                      sv[i] = r[i] - a * v[i];
                                      return sv[i] * sv[i];
                                  });
            // The half step is good enough already. x takes only the alpha p part, and the second
            // product and omega are skipped.
            if (eps >= std::sqrt(ss))
            {
                for (long i = 0; i < n; ++i)
                    x[i] += a * p[i];
                break;
            }
            Product(s, sv, t);
            double tt, ts;
            Sum2(n, tt, ts,
                 [=](long i, double& st, double& ss2)
                 {
                     st += t[i] * t[i];
                     ss2 += t[i] * sv[i];
                 });
            // An omega of 0 is not rejected here; it stops the next iteration, where alpha is
            // divided by it.
            omega = BicgstabOmega(ts, tt);
            const double o = omega;
            const double xx = Sum(n,
                                  [=](long i)
                                  {
                                      x[i] += a * p[i] + o * sv[i];
                                      return x[i] * x[i];
                                  });
            // The true residual of the new x decides the end of the pass.
            MXMatVek(x, ax);
            const double true_rr = Sum(n,
                                       [=](long i)
                                       {
                                           const double d = b[i] - ax[i];
                                           return d * d;
                                       });
            // r follows the recurrence and carries M^-1 under the hundreds digit, so it serves the
            // next rho and direction while true_rr serves the stop test.
            const double rho_next = Sum(n,
                                        [=](long i)
                                        {
                                            r[i] = sv[i] - o * t[i];
                                            return r_hat[i] * r[i];
                                        });
            if (norm4)
                eps = s.tolerance * std::sqrt(xx);
            if (eps >= std::sqrt(true_rr))
                break;
            rho_old = rho;
            rho = rho_next;
        }
        // When the limit ends a pass, k stands at limit + 1, because it was raised before the
        // test. With a limit of 100 the count returned is then 101.
        if (k > s.limit)
            break;
        // Only passes that ended on the bound count against the restart limit: after the first,
        // the loop goes round once more to check the result, and after a later one it ends. A pass
        // given up for a vanishing rho is followed by another whatever the count.
        if (!restart && passes > kMaxRestarts)
            break;
    }
    PhaseOne(s, x, b);
    std::printf("\t  SpBICGSTAB iteration: %i/%i \n", k, s.limit);
    return k;
}

// Runs two coupled recurrences, r and p with A, and rt and pt with A^T. It therefore needs the
// transposed product, and in each iteration rho = rt . r links the two.
int SpBICG(double* b, double* x, long n)
{
    CheckDimension("SpBICG", n);
    const Settings s = CurrentSettings();
    WorkVectors w(7, n);
    double* r = w[0];
    double* rt = w[1];
    double* p = w[2];
    double* pt = w[3];
    double* q = w[4];
    double* qt = w[5];
    double* scratch = w[6];
    const Begin begin = BeginSolve(s, "SpBICG", b, x, r, n);
    if (begin.done)
        return begin.result;
    double eps = begin.start.eps;
    LeftPrecondition(s, r);
    Copy(r, rt, n);
    // With both directions zero and rho_old = 1, the first beta equals rho but multiplies zeros,
    // so the first directions are r and rt without a special case.
    Zero(p, n);
    Zero(pt, n);
    double rho_old = 1.0;
    double rho = Dot(rt, r, n);
    int k = 0;
    double xx = 0.0;
    double* want_xx = s.norm == 4 ? &xx : nullptr;
    for (;;)
    {
        double beta, alpha;
        if (!Quotient(rho, rho_old, beta))
            return Breakdown(s, "SpBICG", "r~ . r", k + 1, x, b);
        for (long i = 0; i < n; ++i)
        {
            p[i] = beta * p[i] + r[i];
            pt[i] = beta * pt[i] + rt[i];
        }
        Product(s, p, q);
        if (!Quotient(rho, Dot(pt, q, n), alpha))
            return Breakdown(s, "SpBICG", "p~ . A p", k + 1, x, b);
        const double rr = UpdateResidual<true>(x, p, r, q, alpha, n, want_xx);
        UpdateBound(s, xx, eps);
        ++k;
        if (eps >= std::sqrt(rr))
            break;
        // The transposed product comes after the stop test, so the iteration that meets the bound
        // does not pay for it. rt must still be updated before the next rho is formed from it and
        // the new r.
        TransposedProduct(s, pt, qt, scratch);
        const double rho_next = Sum(n,
                                    [=](long i)
                                    {
                                        rt[i] -= alpha * qt[i];
                                        return rt[i] * r[i];
                                    });
        if (k >= s.limit)
            break;
        rho_old = rho;
        rho = rho_next;
    }
    PhaseOne(s, x, b);
    return k;
}

// Takes the BiCGSTAB steps for r, p and v, but moves x by two damped steps per iteration, whose
// weights come from quasi-minimisation of the residual. tau carries the quasi-residual norm from
// one half step to the next, and theta and eta carry the damping.
int SpQMRCGSTAB(double* b, double* x, long n)
{
    CheckDimension("SpQMRCGSTAB", n);
    const Settings s = CurrentSettings();
    WorkVectors w(8, n);
    double* r = w[0];
    double* rt = w[1];
    double* p = w[2];
    double* v = w[3];
    double* d = w[4];
    double* dt = w[5];
    double* sv = w[6];
    double* t = w[7];
    const Begin begin = BeginSolve(s, "SpQMRCGSTAB", b, x, r, n);
    if (begin.done)
        return begin.result;
    double eps = begin.start.eps;
    LeftPrecondition(s, r);
    Copy(r, rt, n);
    Zero(p, n);
    Zero(v, n);
    // d is multiplied by fd = 0 in the first iteration. It must still be cleared, since zero times
    // an arbitrary infinity or NaN would spoil dt.
    Zero(d, n);
    double rho_old = 1.0, alpha = 1.0, omega = 1.0;
    double theta = 0.0, eta = 0.0;
    double tau = Norm(r, n);
    double rho = Dot(rt, r, n);
    int k = 0;
    for (;;)
    {
        const int iteration = k + 1;
        double ratio, beta;
        if (!Quotient(rho, rho_old, ratio) || !Quotient(alpha, omega, beta))
            return Breakdown(s, "SpQMRCGSTAB", "omega", iteration, x, b);
        beta *= ratio;
        for (long i = 0; i < n; ++i)
            p[i] = r[i] + beta * (p[i] - omega * v[i]);
        Product(s, p, v);
        if (!Quotient(rho, Dot(rt, v, n), alpha))
            return Breakdown(s, "SpQMRCGSTAB", "r~ . v", iteration, x, b);
        const double a = alpha;
        const double s_norm = std::sqrt(Sum(n,
                                            [=](long i)
                                            {
                                                sv[i] = r[i] - a * v[i];
                                                return sv[i] * sv[i];
                                            }));
        // First quasi-minimisation: x~ := x + eta~ d~ (x~ kept in x).
        double theta_t;
        if (!Quotient(s_norm, tau, theta_t))
            return Breakdown(s, "SpQMRCGSTAB", "tau", iteration, x, b);
        // c damps the step according to how s_norm compares with tau. For tau = 2 and s_norm =
        // 1.5, theta_t is 0.75, c is 0.8, tau_t becomes 1.2 and the step factor is 0.64 alpha.
        double c = 1.0 / std::sqrt(1.0 + theta_t * theta_t);
        const double tau_t = tau * theta_t * c;
        const double eta_t = c * c * alpha;
        double fd;
        if (!Quotient(theta * theta * eta, alpha, fd))
            return Breakdown(s, "SpQMRCGSTAB", "alpha", iteration, x, b);
        for (long i = 0; i < n; ++i)
        {
            dt[i] = p[i] + fd * d[i];
            x[i] += eta_t * dt[i];
        }
        Product(s, sv, t);
        double tt, ts;
        Sum2(n, tt, ts,
             [=](long i, double& st, double& ss)
             {
                 st += t[i] * t[i];
                 ss += t[i] * sv[i];
             });
        // s = 0 gives t = 0, and omega would be 0 / 0. This case has to leave before the quotient
        // below, which reports a breakdown when t is zero but s_norm is still above the bound.
        if (tt == 0.0 && eps >= s_norm)
        {
            // s vanished: x~ is the solution.
            ++k;
            break;
        }
        if (!Quotient(ts, tt, omega))
            return Breakdown(s, "SpQMRCGSTAB", "t . t", iteration, x, b);
        const double o = omega;
        // The stop test uses the norm of this recurrence residual, while x is the damped iterate.
        const double r_norm = std::sqrt(Sum(n,
                                            [=](long i)
                                            {
                                                r[i] = sv[i] - o * t[i];
                                                return r[i] * r[i];
                                            }));
        // Second quasi-minimisation: x := x~ + eta d.
        if (!Quotient(r_norm, tau_t, theta))
            return Breakdown(s, "SpQMRCGSTAB", "tau~", iteration, x, b);
        c = 1.0 / std::sqrt(1.0 + theta * theta);
        // The second half step starts from tau_t, so tau ends the iteration reduced by both and is
        // the reference for the next s_norm.
        tau = tau_t * theta * c;
        eta = c * c * omega;
        double fdt;
        if (!Quotient(theta_t * theta_t * eta_t, omega, fdt))
            return Breakdown(s, "SpQMRCGSTAB", "omega", iteration, x, b);
        const double e = eta;
        const double xx = Sum(n,
                              [=](long i)
                              {
                                  d[i] = sv[i] + fdt * dt[i];
                                  x[i] += e * d[i];
                                  return x[i] * x[i];
                              });
        UpdateBound(s, xx, eps);
        ++k;
        if (eps >= r_norm || k >= s.limit)
            break;
        rho_old = rho;
        rho = Dot(rt, r, n);
    }
    PhaseOne(s, x, b);
    return k;
}

// Classical conjugate gradients with the update of x held back, so that it shares a pass with the
// update of p. The scaling object is local to the whole routine because its flag has to be set
// before phase 0 and still hold in phase 1.
int SpCG(double* b, double* x, long n)
{
    CheckDimension("SpCG", n);
    // CG needs a symmetric matrix: the diagonal scaling is Jacobi's, S A S with S = |D|^-1/2.
    const SymmetricScaling symmetric;
    const Settings s = CurrentSettings();
    WorkVectors w(3, n);
    double* r = w[0];
    double* p = w[1];
    double* q = w[2];
    const Begin begin = BeginSolve(s, "SpCG", b, x, r, n);
    if (begin.done)
        return begin.result;
    double eps = begin.start.eps;
    LeftPrecondition(s, r);
    Copy(r, p, n);
    double rho = Dot(r, r, n);
    int k = 0;
    double xx = 0.0;
    double* want_xx = s.norm == 4 ? &xx : nullptr;
    // Three passes per iteration: q = A p with p . q, the residual with r . r, then x and p.
    for (;;)
    {
        double alpha;
        if (!Quotient(rho, ProductAndDot(s, p, q, n), alpha))
            return Breakdown(s, "SpCG", "p . A p", k + 1, x, b);
        // Only r moves here; x lacks the step alpha p until one of the two updates below.
        const double rr = UpdateResidual<false>(x, p, r, q, alpha, n, want_xx);
        UpdateBound(s, xx, eps);
        ++k;
        const bool last = eps >= std::sqrt(rr) || k >= s.limit;
        double beta = 0.0;
        // Because `last` is tested first, beta is not computed when the iteration ends, and a
        // failing quotient cannot turn a finished solve into a breakdown.
        if (last || !Quotient(rr, rho, beta))
        {
            // This makes up the held-back step, so x matches r on both exits. Without it the
            // result would be one iteration behind the count.
            MVecAxpy(x, alpha, p, n);
            if (last)
                break;
            return Breakdown(s, "SpCG", "r . r", k + 1, x, b);
        }
        UpdateSolutionAndDirection(x, p, r, alpha, beta, n);
        rho = rr;
    }
    PhaseOne(s, x, b);
    std::printf("\t  SpCG iteration: %i/%i \n", k, s.limit);
    return k;
}

// Conjugate gradients on A^T A x = A^T b without forming A^T A, so A need not be symmetric. The
// method minimises |r| along p, and the stop test is on r and not on z = A^T r. For A = (2), b = 6
// and x = 0: z = 12, gamma = 144, q = 24, alpha = 144 / 576 = 0.25, and x = 3 solves the system in
// one step.
int SpCGNR(double* b, double* x, long n)
{
    CheckDimension("SpCGNR", n);
    const Settings s = CurrentSettings();
    WorkVectors w(5, n);
    double* r = w[0];
    double* z = w[1];
    double* p = w[2];
    double* q = w[3];
    double* scratch = w[4];
    const Begin begin = BeginSolve(s, "SpCGNR", b, x, r, n);
    if (begin.done)
        return begin.result;
    double eps = begin.start.eps;
    LeftPrecondition(s, r);
    TransposedProduct(s, r, z, scratch);
    double gamma = Dot(z, z, n);
    Copy(z, p, n);
    int k = 0;
    double xx = 0.0;
    double* want_xx = s.norm == 4 ? &xx : nullptr;
    for (;;)
    {
        Product(s, p, q);
        double alpha;
        if (!Quotient(gamma, Dot(q, q, n), alpha))
            return Breakdown(s, "SpCGNR", "A p . A p", k + 1, x, b);
        const double rr = UpdateResidual<true>(x, p, r, q, alpha, n, want_xx);
        UpdateBound(s, xx, eps);
        ++k;
        if (eps >= std::sqrt(rr) || k >= s.limit)
            break;
        // z must come from the new r, since gamma_new / gamma compares the gradients of two
        // successive steps. The old gamma is kept until beta has been formed.
        TransposedProduct(s, r, z, scratch);
        const double gamma_new = Dot(z, z, n);
        double beta;
        if (!Quotient(gamma_new, gamma, beta))
            return Breakdown(s, "SpCGNR", "A^T r . A^T r", k + 1, x, b);
        Xpay(z, beta, p, n);
        gamma = gamma_new;
    }
    PhaseOne(s, x, b);
    return k;
}

// Squares the BiCG recurrence, which replaces the transposed product by a second product with A.
// rt stays at the start residual throughout.
int SpCGS(double* b, double* x, long n)
{
    CheckDimension("SpCGS", n);
    const Settings s = CurrentSettings();
    WorkVectors w(6, n);
    double* r = w[0];
    double* rt = w[1];
    double* p = w[2];
    double* q = w[3];
    double* u = w[4];
    double* v = w[5];
    const Begin begin = BeginSolve(s, "SpCGS", b, x, r, n);
    if (begin.done)
        return begin.result;
    double eps = begin.start.eps;
    LeftPrecondition(s, r);
    Copy(r, rt, n);
    Zero(p, n);
    Zero(q, n);
    double rho_old = 1.0;
    double rho = Dot(rt, r, n);
    int k = 0;
    for (;;)
    {
        double beta, alpha;
        if (!Quotient(rho, rho_old, beta))
            return Breakdown(s, "SpCGS", "r~ . r", k + 1, x, b);
        // q and p are zero at first, so u = p = r. In each entry p needs the new u but the old q
        // and p, which fixes the order of the two lines.
        for (long i = 0; i < n; ++i)
        {
            u[i] = r[i] + beta * q[i];
            p[i] = u[i] + beta * (q[i] + beta * p[i]);
        }
        Product(s, p, v);
        if (!Quotient(rho, Dot(rt, v, n), alpha))
            return Breakdown(s, "SpCGS", "r~ . A p", k + 1, x, b);
        // q := u - alpha v; w := u + q (kept in u); x := x + alpha w.
        const double xx = Sum(n,
                              [=](long i)
                              {
                                  // The order matters: q is taken from the old u, then u is
                                  // overwritten by u + q, and x moves by that sum.
                                  q[i] = u[i] - alpha * v[i];
                                  u[i] += q[i];
                                  x[i] += alpha * u[i];
                                  return x[i] * x[i];
                              });
        // v is reused: it held A p for alpha and q, both finished by now, and here takes A times
        // the combined direction for the update of r.
        Product(s, u, v);
        double rr, rho_next;
        Sum2(n, rr, rho_next,
             [=](long i, double& sr, double& sh)
             {
                 r[i] -= alpha * v[i];
                 sr += r[i] * r[i];
                 sh += rt[i] * r[i];
             });
        UpdateBound(s, xx, eps);
        ++k;
        if (eps >= std::sqrt(rr) || k >= s.limit)
            break;
        rho_old = rho;
        rho = rho_next;
    }
    PhaseOne(s, x, b);
    return k;
}

namespace
{
// The iterations of SpRichardson and SpJOR after the start: r := r / diagonal (SpJOR), M^-1 r
// under the hundreds digit, x := x + w r, r := b - A x, until the bound or the limit; at least one.
int RelaxationIterations(const Settings& s, const double* diagonal, double eps, double* b,
                         double* x, double* r, long n)
{
    // The caller must pass the start residual in r, because the first sweep uses it before
    // computing a new one. The relaxation factor is read from the global setting once, ahead of
    // the loop.
    const double omega = Relaxation();
    double r_norm;
    int k = 0;
    do
    {
        if (diagonal != nullptr)
        {
            for (long j = 0; j < n; ++j)
                r[j] /= diagonal[j];
        }
        LeftPrecondition(s, r);
        const double xx = Sum(n,
                              [=](long i)
                              {
                                  x[i] += omega * r[i];
                                  return x[i] * x[i];
                              });
        // The residual is recomputed from x after each sweep. This also replaces the r that was
        // divided by the diagonal and preconditioned, so the stop test sees b - A x.
        MXResiduum(x, b, r);
        r_norm = Norm(r, n);
        UpdateBound(s, xx, eps);
        ++k;
    } while (!(eps >= r_norm) && k < s.limit);
    // The count is returned in the same way whether the bound or the limit ended the loop. The
    // negated comparison above keeps iterating on a NaN residual until the limit.
    PhaseOne(s, x, b);
    return k;
}
}  // namespace

// Passes no diagonal, so each sweep is x += omega r, with M^-1 applied to r under the hundreds
// digit.
int SpRichardson(double* b, double* x, long n)
{
    CheckDimension("SpRichardson", n);
    const Settings s = CurrentSettings();
    WorkVectors w(1, n);
    double* r = w[0];
    const Begin begin = BeginSolve(s, "SpRichardson", b, x, r, n);
    if (begin.done)
        return begin.result;
    return RelaxationIterations(s, nullptr, begin.start.eps, b, x, r, n);
}

int SpJOR(double* b, double* x, long n)
{
    CheckDimension("SpJOR", n);
    const Settings s = CurrentSettings();
    WorkVectors w(2, n);
    double* r = w[0];
    double* diagonal = w[1];
    const Begin begin = BeginSolve(s, "SpJOR", b, x, r, n);
    if (begin.done)
        return begin.result;
    // The matrix does not change during the iteration: its diagonal is read once.
    for (long j = 0; j < n; ++j)
    {
        // Read after phase 0 so that the diagonal belongs to the same system as the residual. A
        // diagonal taken before it could be that of an unscaled matrix.
        diagonal[j] = MXGet(static_cast<int>(j), static_cast<int>(j));
        // The threshold is absolute, about 2.2e-16, and is not related to the size of the row. The
        // negated form rejects a NaN as well.
        if (!(std::fabs(diagonal[j]) > DBL_EPSILON))
            return Failure(s, "SpJOR: the diagonal of row " + std::to_string(j) + " is zero", x, b);
    }
    return RelaxationIterations(s, diagonal, begin.start.eps, b, x, r, n);
}

// Sweeps through the rows in order and uses each new x entry at once for the rows after it; with a
// factor of 1 this is Gauss-Seidel. The residual vector serves only the stop test, and the
// hundreds digit is not consulted in the sweep.
int SpSOR(double* b, double* x, long n)
{
    CheckDimension("SpSOR", n);
    const Settings s = CurrentSettings();
    const double omega = Relaxation();
    WorkVectors w(2, n);
    double* r = w[0];
    double* diagonal = w[1];
    const Begin begin = BeginSolve(s, "SpSOR", b, x, r, n);
    if (begin.done)
        return begin.result;
    double eps = begin.start.eps;
    // The rows after phase 0, which may have scaled them.
    CompressedRows rows;
    ReadCompressedRows(rows);
    for (long j = 0; j < n; ++j)
    {
        // Starting from zero makes a row without a stored diagonal entry fail the test below.
        diagonal[j] = 0.0;
        for (long e = rows.row_start[j]; e < rows.row_start[j + 1]; ++e)
        {
            if (rows.columns[e] == j)
                diagonal[j] = rows.values[e];
        }
        if (!(std::fabs(diagonal[j]) > DBL_EPSILON))
            return Failure(s, "SpSOR: the diagonal of row " + std::to_string(j) + " is zero", x, b);
    }
    double r_norm;
    int k = 0;
    do
    {
        for (long j = 0; j < n; ++j)
        {
            // The sum includes the diagonal term, so the update is a correction to x[j]. For the
            // row 4 x0 + x1 = 9 with x = (0, 1) and factor 1: the sum is 1, x0 drops by (1 - 9) /
            // 4 = -2 and becomes 2, which satisfies the row.
            double sum = 0.0;
            for (long e = rows.row_start[j]; e < rows.row_start[j + 1]; ++e)
                sum += rows.values[e] * x[rows.columns[e]];
            x[j] -= omega * (sum - b[j]) / diagonal[j];
        }
        MXResiduum(x, b, r);
        r_norm = Norm(r, n);
        // x . x costs a pass of its own here, so it is formed only for the norm type that needs
        // it.
        UpdateBound(s, s.norm == 4 ? Dot(x, x, n) : 0.0, eps);
        ++k;
    } while (!(eps >= r_norm) && k < s.limit);
    PhaseOne(s, x, b);
    return k;
}

// LU factorisation with row exchanges, carried out inside the current matrix. Afterwards the
// matrix holds the factors and b the solution, so neither can be used again as the original
// system. For rows (2, 1) and (4, 3) with b = (3, 7): the rows change places, the multiplier is
// 0.5, the last pivot is 1 - 0.5 * 3 = -0.5, b becomes (7, -0.5), and x = (1, 1).
int SpGauss(double* b, double* x, long n)
{
    CheckDimension("SpGauss", n);
    if (MXCurrentMatrix->storage_model == 3)
    {
        trx::FatalError(
            "***ERROR in SpGauss(): storage model 3 keeps one triangle of a symmetric "
            "matrix; Gaussian elimination needs storage model 1, 2, 4 or 6. \n");
    }
    const int size = static_cast<int>(n);
    std::vector<int> exchanged(size > 0 ? size : 0);
    std::vector<double> pivot_row(size > 0 ? size : 0);
    auto zero_pivot = [](int column)
    {
        std::printf(
            "\t  SpGauss: zero pivot in column %i, the matrix is singular; the linear "
            "system is not solved \n",
            column);
        return kLinearSolverFailed;
    };
    for (int k = 0; k + 1 < size; ++k)
    {
        int p = k;
        // The largest entry at or below the diagonal becomes the pivot, which keeps the
        // multipliers at most 1 in size. On a tie the upper row stays, so no exchange is made
        // without need.
        double largest = std::fabs(MXGet(k, k));
        for (int j = k + 1; j < size; ++j)
        {
            const double v = std::fabs(MXGet(j, k));
            if (v > largest)
            {
                largest = v;
                p = j;
            }
        }
        if (p > k)
        {
            // Whole rows change places, including the multipliers stored left of column k. That is
            // why b can later be permuted completely before the forward substitution starts.
            for (int c = 0; c < size; ++c)
            {
                const double held = MXGet(k, c);
                MXCopy(k, c, p, c);
                MXSet(p, c, held);
            }
        }
        exchanged[k] = p;
        const double pivot = MXGet(k, k);
        // Even the largest candidate is zero, so the column cannot be eliminated. The matrix is
        // left partly factored.
        if (pivot == 0.0)
            return zero_pivot(k);
        // The entries below the pivot are replaced by the multipliers. They are the lower factor,
        // whose unit diagonal is implied and not stored.
        for (int j = k + 1; j < size; ++j)
            MXDiv(j, k, pivot);
        // Row k does not change while the rows below are reduced, so it is read once rather than
        // again for each of them.
        for (int j = k + 1; j < size; ++j)
            pivot_row[j] = MXGet(k, j);
        for (int i = k + 1; i < size; ++i)
        {
            const double factor = MXGet(i, k);
            // A zero multiplier changes nothing, and zero entries of the pivot row are passed over
            // below in the same way. This avoids work and needless writes to entries of a sparse
            // matrix.
            if (factor == 0.0)
                continue;
            for (int j = k + 1; j < size; ++j)
            {
                if (pivot_row[j] != 0.0)
                    MXDec(i, j, pivot_row[j] * factor);
            }
        }
    }
    // The elimination loop stops one column early, so the last pivot is tested here. For a matrix
    // of dimension 1 it is the only test.
    if (size > 0 && MXGet(size - 1, size - 1) == 0.0)
        return zero_pivot(size - 1);
    // The exchanges have to be replayed in the order in which they were made, because a row may
    // have moved more than once.
    for (int k = 0; k + 1 < size; ++k)
        std::swap(b[k], b[exchanged[k]]);
    // Solves with the lower factor from the top. Each b[k] with k < j is final by then, and the
    // unit diagonal needs no division.
    for (int j = 1; j < size; ++j)
    {
        double sum = b[j];
        for (int k = 0; k < j; ++k)
            sum -= MXGet(j, k) * b[k];
        b[j] = sum;
    }
    // Solves with the upper factor from the bottom, using the entries below i that are already
    // solved. The pivots in the divisor were all found to be nonzero above.
    for (int i = size - 1; i >= 0; --i)
    {
        double sum = b[i];
        for (int j = i + 1; j < size; ++j)
            sum -= MXGet(i, j) * b[j];
        b[i] = sum / MXGet(i, i);
    }
    Copy(b, x, n);
    return 0;
}

namespace
{
// Ends the process with exit code 1, so the two routines that call it return no failure code to
// their caller.
[[noreturn]] void NotIncluded(const char* text)
{
    LogText(text);
    LogLine(" ");
    trx::ExitProgram(1);
}
}  // namespace

int SpAMG1R5(double* /*b*/, double* /*x*/, long /*n*/)
{
    NotIncluded("!!!! Error: AMG1R5-Solver not included in this version!");
}

int SpUMF(double* /*b*/, double* /*x*/, long /*n*/)
{
    NotIncluded("!!!! Error: UMF-Solver not included in this version!");
}

namespace
{
// The routines of solver codes 1 to 12.
constexpr LinearSolverRoutine kSolverOfCode[] = {
    SpGauss, SpBICGSTAB,   SpBICG, SpQMRCGSTAB, SpCG,     SpCGNR,
    SpCGS,   SpRichardson, SpJOR,  SpSOR,       SpAMG1R5, SpUMF,
};
}  // namespace

LinearSolverRoutine LinearSolverOfCode(int code)
{
    // Codes start at 1 and the table at 0: code 5 gives entry 4, SpCG. Codes 0 and 13 give a null
    // pointer, which the caller has to test, whereas 11 and 12 give routines that end the program
    // when called.
    if (code < 1 || code > static_cast<int>(std::size(kSolverOfCode)))
        return nullptr;
    return kSolverOfCode[code - 1];
}
