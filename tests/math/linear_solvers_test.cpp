#include "math/linear_solvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/matrix_interface.h"
#include "math/preconditioners.h"
#include "tests/math/matrix_fixture.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::Dense;
using trx::test::DenseProduct;
using trx::test::IncFromDense;
using trx::test::ScopedConnectivity;
using trx::test::ScopedMatrix;

// The solve settings for one test; the previous ones come back at the end of the scope.
class Settings
{
public:
    Settings(int max_iterations, double tolerance, int norm, int precond = 0,
             double relaxation = 1.0)
        : saved_{linear_solver_max_iterations, linear_solver_norm, linear_solver_precond},
          saved_tolerance_(linear_solver_tolerance),
          saved_relaxation_(linear_solver_relaxation)
    {
        linear_solver_max_iterations = max_iterations;
        linear_solver_tolerance = tolerance;
        linear_solver_norm = norm;
        linear_solver_precond = precond;
        linear_solver_relaxation = relaxation;
    }
    ~Settings()
    {
        linear_solver_max_iterations = saved_[0];
        linear_solver_norm = saved_[1];
        linear_solver_precond = saved_[2];
        linear_solver_tolerance = saved_tolerance_;
        linear_solver_relaxation = saved_relaxation_;
    }

private:
    int saved_[3];
    double saved_tolerance_;
    double saved_relaxation_;
};

// Every node connected to every other: a model-5 pattern that holds any matrix (and Gaussian
// elimination's fill-in).
std::vector<std::vector<int>> Complete(int n)
{
    std::vector<int> all;
    for (int k = 0; k < n; ++k)
        all.push_back(k);
    return std::vector<std::vector<int>>(n, all);
}

// A solve of the system a x = b on a fresh matrix of the model; the output is captured.
struct Solved
{
    int result;
    std::vector<double> x;
    trx::test::CallResult call;
};

Solved Solve(LinearSolverRoutine routine, int model, const std::vector<double>& a,
             std::vector<double> b, std::vector<double> x)
{
    const int n = static_cast<int>(b.size());
    ScopedConnectivity mesh(Complete(n));
    ScopedMatrix m(n, model);
    IncFromDense(a);
    Solved solved{0, {}, {}};
    solved.call = Capture([&] { solved.result = routine(b.data(), x.data(), n); });
    solved.x = x;
    return solved;
}

double MaxError(const std::vector<double>& got, const std::vector<double>& want)
{
    double e = 0.0;
    for (std::size_t k = 0; k < got.size(); ++k)
        e = std::max(e, std::fabs(got[k] - want[k]));
    return e;
}

// Symmetric positive definite with a constant diagonal (row scaling keeps it symmetric) and
// strictly diagonally dominant (Jacobi and Gauss-Seidel converge).
const std::vector<double> kSpd = Dense({{4, -1, 0, 0, -1},
                                        {-1, 4, -1, 0, 0},
                                        {0, -1, 4, -1, 0},
                                        {0, 0, -1, 4, -1},
                                        {-1, 0, 0, -1, 4}});
// Unsymmetric and strictly diagonally dominant.
const std::vector<double> kUnsymmetric = Dense(
    {{5, -1, 0, 2, 0}, {1, 6, -2, 0, 0}, {0, 2, 7, -1, 1}, {-1, 0, 1, 5, -2}, {0, 1, 0, -2, 6}});
const std::vector<double> kSolution = {1.0, -2.0, 3.0, 0.5, -1.0};

struct Method
{
    int code;
    bool symmetric_only;        // conjugate gradients
    std::vector<int> preconds;  // preconditioner codes to run with
};

TEST(LinearSolvers, EveryCodeSolvesOnEveryStorageModel)
{
    const std::vector<Method> methods = {
        {1, false, {0}},         {2, false, {0, 1, 100}}, {3, false, {0, 1, 100}},
        {4, false, {0, 1, 100}}, {5, true, {0, 1, 100}},  {6, false, {0, 1, 100}},
        {7, false, {0, 1, 100}}, {8, false, {1}},         {9, false, {0, 1}},
        {10, false, {0, 1}},
    };
    for (const Method& method : methods)
    {
        for (int model = 1; model <= 6; ++model)
        {
            for (bool symmetric : {true, false})
            {
                // Model 3 holds symmetric matrices only, and not Gaussian elimination's factors.
                if ((!symmetric && (model == 3 || method.symmetric_only)) ||
                    (method.code == 1 && model == 3))
                    continue;
                for (int precond : method.preconds)
                {
                    // The incomplete factorisation exists for models 1, 3 and 4 only.
                    if (precond == 100 && model != 1 && model != 3 && model != 4)
                        continue;
                    Settings settings(1000, 1e-13, 1, precond);
                    const std::vector<double>& a = symmetric ? kSpd : kUnsymmetric;
                    const Solved s =
                        Solve(LinearSolverOfCode(method.code), model, a,
                              DenseProduct(a, kSolution, false), std::vector<double>(5, 0.0));
                    const std::string where = "code " + std::to_string(method.code) + " model " +
                                              std::to_string(model) + " precond " +
                                              std::to_string(precond) +
                                              (symmetric ? " spd" : " unsymmetric");
                    EXPECT_FALSE(s.call.exit_code) << where << "\n" << s.call.out;
                    EXPECT_GE(s.result, 0) << where;
                    EXPECT_LT(s.result, 1000) << where;
                    // Krylov methods end within n steps in exact arithmetic (one more for
                    // rounding); the factorisation may break the symmetry CG needs.
                    if (method.code >= 2 && method.code <= 7 && precond != 100)
                    {
                        EXPECT_LE(s.result, 6) << where;
                    }
                    EXPECT_LT(MaxError(s.x, kSolution), 1e-9) << where;
                }
            }
        }
    }
}

// A system whose diagonal spans eight orders of magnitude: A = D T D with T symmetric and
// diagonally dominant, and its solution 1 + i / 2.
struct WideDiagonalSystem
{
    static constexpr int n = 9;
    std::vector<double> a = std::vector<double>(n * n, 0.0);
    std::vector<double> solution = std::vector<double>(n);
    WideDiagonalSystem()
    {
        std::vector<double> d(n);
        for (int i = 0; i < n; ++i)
        {
            d[i] = std::pow(10.0, 0.5 * i);
            solution[i] = 1.0 + 0.5 * i;
        }
        for (int i = 0; i < n; ++i)
        {
            a[i * n + i] = 4.0 * d[i] * d[i];
            for (int j : {i - 1, i + 1, i + 3})
            {
                if (j >= 0 && j < n)
                {
                    a[i * n + j] = -d[i] * d[j];
                    a[j * n + i] = -d[i] * d[j];
                }
            }
        }
    }
    double RelativeError(const std::vector<double>& x) const
    {
        double e = 0.0;
        for (int i = 0; i < n; ++i)
            e = std::max(e, std::fabs(x[i] - solution[i]) / solution[i]);
        return e;
    }
};

// Model 3 stores one value per pair, so its diagonal scaling is symmetric: on the wide-diagonal
// system every routine that converges without the scaling converges with it (alone and after the
// correction form) to the same solution.
TEST(LinearSolvers, ScaledModelThreeKeepsTheSolution)
{
    const WideDiagonalSystem system;
    constexpr int n = WideDiagonalSystem::n;
    const std::vector<double>& a = system.a;
    const auto relative_error = [&](const std::vector<double>& x)
    { return system.RelativeError(x); };
    const std::vector<double> b = DenseProduct(a, system.solution, false);
    for (int code = 2; code <= 10; ++code)
    {
        Settings unscaled_settings(2000, 1e-12, 1, 0);
        const Solved unscaled = Solve(LinearSolverOfCode(code), 3, a, b, std::vector<double>(n));
        if (unscaled.result < 0 || unscaled.result >= 2000 || relative_error(unscaled.x) > 1e-6)
            continue;
        for (int precond : {1, 11})
        {
            Settings settings(2000, 1e-12, 1, precond);
            const Solved s = Solve(LinearSolverOfCode(code), 3, a, b, std::vector<double>(n));
            const std::string where = "code " + std::to_string(code) + " precond " +
                                      std::to_string(precond);
            EXPECT_GE(s.result, 0) << where;
            EXPECT_LT(s.result, 2000) << where;
            EXPECT_LT(relative_error(s.x), 1e-6) << where;
        }
    }
}

// CG scales both sides in every storage model (Jacobi preconditioning): the scaled wide-diagonal
// matrix stays symmetric, so CG ends within n steps (one more for rounding), where row scaling
// would hand it an unsymmetric matrix. The solution is the unscaled one, and the stopping bound
// holds for the scaled residual: |S (b - A x)| <= tol |S b| with s_i = A(i, i)^-1/2.
TEST(LinearSolvers, ConjugateGradientsScaleBothSidesOnEveryStorageModel)
{
    const WideDiagonalSystem system;
    constexpr int n = WideDiagonalSystem::n;
    constexpr double tolerance = 1e-10;
    const std::vector<double> b = DenseProduct(system.a, system.solution, false);
    for (int model = 1; model <= 6; ++model)
    {
        for (int precond : {1, 11})
        {
            Settings settings(1000, tolerance, 1, precond);
            const Solved s = Solve(SpCG, model, system.a, b, std::vector<double>(n, 0.0));
            const std::string where =
                "model " + std::to_string(model) + " precond " + std::to_string(precond);
            EXPECT_FALSE(s.call.exit_code) << where << "\n" << s.call.out;
            EXPECT_GE(s.result, 1) << where;
            EXPECT_LE(s.result, n + 1) << where;
            EXPECT_LT(system.RelativeError(s.x), 1e-8) << where;
            const std::vector<double> ax = DenseProduct(system.a, s.x, false);
            double scaled_r = 0.0, scaled_b = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double f = 1.0 / std::sqrt(system.a[i * n + i]);
                scaled_r += std::pow(f * (b[i] - ax[i]), 2);
                scaled_b += std::pow(f * b[i], 2);
            }
            EXPECT_LE(std::sqrt(scaled_r), 1.01 * tolerance * std::sqrt(scaled_b)) << where;
            EXPECT_FALSE(linear_solver_symmetric_scaling) << where;
        }
    }
}

TEST(LinearSolvers, ConjugateGradientsEndAfterTwoIterationsOnATwoByTwoSystem)
{
    Settings settings(1000, 1e-10, 0);
    const Solved s = Solve(SpCG, 2, Dense({{4, 1}, {1, 3}}), {1, 2}, {0, 0});
    EXPECT_EQ(s.result, 2);
    EXPECT_EQ(s.call.out, "\t  SpCG iteration: 2/1000 \n");
    EXPECT_NEAR(s.x[0], 1.0 / 11.0, 1e-14);
    EXPECT_NEAR(s.x[1], 7.0 / 11.0, 1e-14);
}

TEST(LinearSolvers, AnExactStartReturnsAtOnce)
{
    Settings settings(1000, 1e-12, 0);
    const std::vector<double> b = DenseProduct(kUnsymmetric, kSolution, false);
    for (int code = 2; code <= 10; ++code)
    {
        const std::vector<double>& a = code == 5 ? kSpd : kUnsymmetric;
        const Solved s =
            Solve(LinearSolverOfCode(code), 4, a, DenseProduct(a, kSolution, false), kSolution);
        EXPECT_EQ(s.result, 0) << "code " << code;
        EXPECT_EQ(s.x, kSolution) << "code " << code;
        // Only BiCGSTAB reports a solve without iterations.
        EXPECT_EQ(s.call.out, code == 2 ? "\t  SpBICGSTAB iteration: 0/1000 \n" : "")
            << "code " << code;
    }
}

TEST(LinearSolvers, IterationLimits)
{
    struct Case
    {
        int code;
        int limit;
        int expected;
        const char* out;
    };
    // BiCGSTAB tests its limit before iterating and passes it by one when it stops there; the
    // other routines make one iteration before their first test.
    const Case cases[] = {
        {2, 0, 0, "\t  SpBICGSTAB iteration: 0/0 \n"},
        {2, -3, 0, "\t  SpBICGSTAB iteration: 0/0 \n"},
        {2, 1, 2, "\t  SpBICGSTAB iteration: 2/1 \n"},
        {5, 0, 1, "\t  SpCG iteration: 1/0 \n"},
        {5, 2, 2, "\t  SpCG iteration: 2/2 \n"},
        {3, 0, 1, ""},
        {4, 2, 2, ""},
        {6, 2, 2, ""},
        {7, -1, 1, ""},
        {8, 0, 1, ""},
        {9, 2, 2, ""},
        {10, 2, 2, ""},
    };
    for (const Case& c : cases)
    {
        Settings settings(c.limit, 1e-15, 0, 1);
        const std::vector<double>& a = c.code == 5 ? kSpd : kUnsymmetric;
        const Solved s = Solve(LinearSolverOfCode(c.code), 2, a, DenseProduct(a, kSolution, false),
                               std::vector<double>(5, 0.0));
        EXPECT_EQ(s.result, c.expected) << "code " << c.code << " limit " << c.limit;
        EXPECT_EQ(s.call.out, c.out) << "code " << c.code << " limit " << c.limit;
    }
}

TEST(LinearSolvers, StoppingBoundOfEachNormType)
{
    // A = 2 I, so r0 = b - 2 x0. `stops` tells whether the start already meets the bound.
    struct Case
    {
        int norm;
        double tolerance;
        std::vector<double> b;
        std::vector<double> x0;
        bool stops;
    };
    const Case cases[] = {
        {0, 0.6, {0.5, 0}, {0, 0}, true},   // 0.6 >= |r0| = 0.5
        {1, 0.0, {0, 0}, {0, 0}, true},     // tol |b| = 0 >= a zero residual
        {1, 0.6, {0.5, 0}, {0, 0}, false},  // 0.3
        {2, 0.6, {0.5, 0}, {0, 0}, false},  // tol |r0| = 0.3
        {3, 0.6, {0.5, 0}, {0, 0}, true},   // |r0| <= 1: tol
        {3, 0.6, {3, 4}, {0, 0}, false},    // |r0| = 5 > 1: 3
        {4, 0.6, {0.5, 0}, {0, 0}, false},  // tol |x0| = 0
        {4, 1.0, {3, 0}, {1, 0}, true},     // |x0| = 1 >= |r0| = 1
        {5, 0.5, {12, 16}, {3, 4}, true},   // max(|b| = 20, 5, 10) / 2 = 10 >= |r0| = 10
        {5, 0.8, {6, 0}, {3, 4}, false},    // max(6, |x0| = 5, 8) 0.8 = 6.4 < |r0| = 8
        {6, 0.8, {6, 0}, {3, 4}, true},     // max(6, |A x0| = 10, 8) 0.8 = 8
    };
    for (const Case& c : cases)
    {
        Settings settings(100, c.tolerance, c.norm);
        const Solved s = Solve(SpBICG, 2, Dense({{2, 0}, {0, 2}}), c.b, c.x0);
        EXPECT_EQ(s.result == 0, c.stops) << "norm " << c.norm << " tol " << c.tolerance;
    }
}

TEST(LinearSolvers, AnUnknownNormTypeEndsTheProgram)
{
    Settings settings(100, 1e-10, 7);
    const Solved s = Solve(SpCG, 2, Dense({{1, 0}, {0, 1}}), {1, 1}, {0, 0});
    EXPECT_EQ(s.call.exit_code, 1);
    EXPECT_EQ(s.call.out,
              "***ERROR in linear solver: norm type 7 of $LINEAR_SOLVER is not supported (0 to "
              "6). \n");
}

TEST(LinearSolvers, GaussExchangesRowsToFindItsPivot)
{
    for (int model : {1, 2, 4, 5, 6})
    {
        const Solved s = Solve(SpGauss, model, Dense({{0, 1}, {1, 0}}), {3, 7}, {0, 0});
        EXPECT_EQ(s.result, 0) << "model " << model;
        EXPECT_EQ(s.x, (std::vector<double>{7, 3})) << "model " << model;
    }
}

TEST(LinearSolvers, GaussReportsASingularMatrix)
{
    for (const auto& a : {Dense({{1, 2}, {2, 4}}), Dense({{0, 1}, {0, 1}})})
    {
        const Solved s = Solve(SpGauss, 2, a, {1, 1}, {5, 5});
        EXPECT_EQ(s.result, kLinearSolverFailed);
        EXPECT_EQ(s.x, (std::vector<double>{5, 5}));
        EXPECT_NE(s.call.out.find("SpGauss: zero pivot in column"), std::string::npos)
            << s.call.out;
    }
}

TEST(LinearSolvers, GaussRefusesTheSymmetricModel)
{
    const Solved s = Solve(SpGauss, 3, Dense({{2, 1}, {1, 2}}), {1, 1}, {0, 0});
    EXPECT_EQ(s.call.exit_code, 1);
    EXPECT_NE(s.call.out.find("***ERROR in SpGauss(): storage model 3"), std::string::npos);
}

// One sweep of the relaxation methods from x0 = 0 on a 3 x 3 system, by hand.
TEST(LinearSolvers, RelaxationMethodsMakeTheirTextbookStep)
{
    const std::vector<double> a = Dense({{4, 1, 0}, {1, 5, 2}, {0, 2, 8}});
    const std::vector<double> b = {4, 10, 16};
    const double gs0 = 1.0;                       // 4 / 4
    const double gs1 = (10.0 - 1.0 * gs0) / 5.0;  // 1.8
    const double gs2 = (16.0 - 2.0 * gs1) / 8.0;  // 1.55
    const double w = 1.5;
    const double sor0 = w * 1.0;                  // 1.5
    const double sor1 = w * (10.0 - sor0) / 5.0;  // 2.55
    const double sor2 = w * (16.0 - 2.0 * sor1) / 8.0;
    struct Case
    {
        LinearSolverRoutine routine;
        double relaxation;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {SpSOR, 1.0, {gs0, gs1, gs2}},  // Gauss-Seidel
        {SpSOR, 0.0, {gs0, gs1, gs2}},  // 0 never moves: taken as 1
        {SpSOR, w, {sor0, sor1, sor2}},       {SpJOR, 1.0, {1.0, 2.0, 2.0}},  // Jacobi: b_i / a_ii
        {SpJOR, 0.0, {1.0, 2.0, 2.0}},        {SpJOR, 0.5, {0.5, 1.0, 1.0}},
        {SpRichardson, 0.0, {4, 10, 16}},  // x0 + r0
        {SpRichardson, 0.1, {0.4, 1.0, 1.6}},
    };
    for (const Case& c : cases)
    {
        Settings settings(1, 1e-14, 0, 0, c.relaxation);
        for (int model : {1, 2, 4})
        {
            const Solved s = Solve(c.routine, model, a, b, {0, 0, 0});
            EXPECT_EQ(s.result, 1);
            EXPECT_LT(MaxError(s.x, c.expected), 1e-14)
                << "relaxation " << c.relaxation << " model " << model;
        }
    }
}

TEST(LinearSolvers, RelaxationMethodsReportAZeroDiagonal)
{
    Settings settings(100, 1e-12, 0);
    for (LinearSolverRoutine routine : {SpJOR, SpSOR})
    {
        const Solved s = Solve(routine, 2, Dense({{2, 1}, {1, 0}}), {1, 1}, {0.5, 0.5});
        EXPECT_EQ(s.result, kLinearSolverFailed);
        EXPECT_EQ(s.x, (std::vector<double>{0.5, 0.5}));
        EXPECT_NE(s.call.out.find("the diagonal of row 1 is zero; the linear system is not solved"),
                  std::string::npos)
            << s.call.out;
    }
}

TEST(LinearSolvers, KrylovBreakdownsAreReported)
{
    // r0 = (1, 1) and A r0 = (1, -1) are orthogonal: every method's first denominator vanishes.
    Settings settings(100, 1e-12, 0);
    for (int code : {2, 3, 4, 5, 7})
    {
        const Solved s =
            Solve(LinearSolverOfCode(code), 2, Dense({{1, 0}, {0, -1}}), {1, 1}, {0, 0});
        EXPECT_EQ(s.result, kLinearSolverFailed) << "code " << code;
        EXPECT_NE(s.call.out.find("breakdown in iteration 1"), std::string::npos)
            << "code " << code << ": " << s.call.out;
        EXPECT_TRUE(std::isfinite(s.x[0]) && std::isfinite(s.x[1])) << "code " << code;
    }
    // The normal equations are positive definite: CGNR solves the same system.
    const Solved s = Solve(SpCGNR, 2, Dense({{1, 0}, {0, -1}}), {1, 1}, {0, 0});
    EXPECT_EQ(s.result, 1);
    EXPECT_LT(MaxError(s.x, {1, -1}), 1e-15);
}

TEST(LinearSolvers, ANonFiniteStartResidualIsReported)
{
    Settings settings(100, 1e-12, 0);
    const double nan = std::nan("");
    for (int code = 2; code <= 10; ++code)
    {
        const Solved s =
            Solve(LinearSolverOfCode(code), 2, Dense({{1, 0}, {0, 1}}), {1, nan}, {0, 0});
        EXPECT_EQ(s.result, kLinearSolverFailed) << "code " << code;
        EXPECT_NE(s.call.out.find("residual is not finite"), std::string::npos) << "code " << code;
    }
}

TEST(LinearSolvers, MissingSolversEndTheProgram)
{
    const Solved amg = Solve(SpAMG1R5, 2, Dense({{1}}), {1}, {0});
    EXPECT_EQ(amg.call.exit_code, 1);
    EXPECT_EQ(amg.call.out,
              "!!!! Error: AMG1R5-Solver not included in this version! \n            ");
    const Solved umf = Solve(SpUMF, 2, Dense({{1}}), {1}, {0});
    EXPECT_EQ(umf.call.exit_code, 1);
    EXPECT_EQ(umf.call.out, "!!!! Error: UMF-Solver not included in this version! \n            ");
}

TEST(LinearSolvers, CodesOutsideTheTableHaveNoRoutine)
{
    EXPECT_EQ(LinearSolverOfCode(0), nullptr);
    EXPECT_EQ(LinearSolverOfCode(13), nullptr);
    EXPECT_EQ(LinearSolverOfCode(1), &SpGauss);
    EXPECT_EQ(LinearSolverOfCode(12), &SpUMF);
}
}  // namespace
