/*
 * Checks MXVorkond(phase, x, b), which preconditions the current matrix in each storage model.
 * Phase 0 transforms the system before a solve and phase 1 takes the solution back; phases 2 and 3
 * apply the inverse of the factorised matrix and of its transpose. The decimal digits of
 * linear_solver_precond choose what happens: units for diagonal scaling, tens for the correction
 * form, hundreds for the factorisation. Phase 0 changes matrix and vectors in place, so each case
 * assembles a fresh matrix, and the code is a global that has to be restored after each test.
 */
#include "math/preconditioners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/matrix_interface.h"
#include "math/storage_model34.h"
#include "tests/math/matrix_fixture.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::Dense;
using trx::test::DenseOfCurrent;
using trx::test::DenseProduct;
using trx::test::IncFromDense;
using trx::test::ScopedConnectivity;
using trx::test::ScopedMatrix;

// Connections of three nodes in a line, each list including the node itself. Model 5 takes its
// pattern from them, so matrices used with it must be zero at (0, 2) and (2, 0).
const std::vector<std::vector<int>> kLine = {{0, 1}, {0, 1, 2}, {1, 2}};

// Sets the preconditioner code for one test.
class Precond
{
public:
    // The initialiser saves the old code before the body overwrites it; the destructor restores it
    // even when an ASSERT leaves the test early.
    explicit Precond(int code) : saved_(linear_solver_precond) { linear_solver_precond = code; }
    ~Precond() { linear_solver_precond = saved_; }

private:
    int saved_;
};

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance)
{
    // Stops here on unequal lengths, since the loop indexes both vectors by the length of got.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], want[k], tolerance) << "entry " << k;
}

TEST(Preconditioners, CorrectionFormWithAnExactStartLeavesNothingToSolve)
{
    // Tens digit only: phase 0 replaces b by b - A x and x by 0, and phase 1 adds the start vector
    // back to the correction.
    Precond code(10);
    const std::vector<double> a = Dense({{4, 1, 0}, {2, 5, 1}, {0, 1, 3}});
    const std::vector<double> solution = {1, -2, 3};
    for (int model = 1; model <= 6; ++model)
    {
        // Model 3 keeps one value per pair, so (1, 0) has to equal (0, 1), and the 2 becomes a 1.
        const std::vector<double> exact = model == 3 ? Dense({{4, 1, 0}, {1, 5, 1}, {0, 1, 3}}) : a;
        ScopedConnectivity mesh(kLine);
        ScopedMatrix m(3, model);
        IncFromDense(exact);
        std::vector<double> b = DenseProduct(exact, solution, false);
        std::vector<double> x = solution;
        MXVorkond(0, x.data(), b.data());
        // For the unsymmetric matrix A x = (2, -5, 7), which is b itself. All numbers are small
        // integers, so exact comparison is justified.
        EXPECT_EQ(b, (std::vector<double>{0, 0, 0})) << "model " << model;
        EXPECT_EQ(x, (std::vector<double>{0, 0, 0})) << "model " << model;
        MXVorkond(1, x.data(), b.data());
        // The solver's correction would be 0 here, so phase 1 must give exactly the start vector,
        // which phase 0 had to keep.
        EXPECT_EQ(x, solution) << "model " << model;
        EXPECT_EQ(DenseOfCurrent(), exact) << "model " << model;
    }
}

TEST(Preconditioners, ScalingDividesEveryRowByItsDiagonal)
{
    Precond code(1);
    const std::vector<double> a = Dense({{4, 2, 0}, {1, 5, 1}, {0, 3, 2}});
    // Model 3 is left out because dividing rows alone would break its symmetry.
    for (int model : {1, 2, 4, 5, 6})
    {
        ScopedConnectivity mesh(kLine);
        ScopedMatrix m(3, model);
        IncFromDense(a);
        std::vector<double> b = {8, 10, 4};
        std::vector<double> x(3, 0.0);
        MXVorkond(0, x.data(), b.data());
        // 8/4, 10/5 and 4/2. The off-diagonals follow their row: 2/4 = 0.5, 1/5 = 0.2, 3/2 = 1.5.
        EXPECT_EQ(b, (std::vector<double>{2, 2, 2})) << "model " << model;
        ExpectNear(DenseOfCurrent(), Dense({{1, 0.5, 0}, {0.2, 1, 0.2}, {0, 1.5, 1}}), 1e-15);
    }
}

// Model 3 keeps one value per pair, so it scales symmetrically, S A S with s_i = |A(i, i)|^-1/2,
// b := S b and x := S^-1 x, and phase 1 takes x back; a row with a zero diagonal keeps s_i = 1,
// without a report.
TEST(Preconditioners, SymmetricScalingSkipsZeroDiagonals)
{
    Precond code(1);
    ScopedMatrix m(3, 3);
    IncFromDense(Dense({{4, 2, 0}, {2, 0, 1}, {0, 1, 2}}));
    std::vector<double> b = {8, 6, 4};
    std::vector<double> x = {1, 1, 1};
    const auto r = Capture([&] { MXVorkond(0, x.data(), b.data()); });
    // No exit code means that the call returned normally.
    EXPECT_FALSE(r.exit_code.has_value());
    EXPECT_EQ(r.out, "");
    const double s2 = 1.0 / std::sqrt(2.0);
    // The factors are s = (1/2, 1, 1/sqrt(2)), so b becomes (8/2, 6, 4/sqrt(2)) and x, divided by
    // s, becomes (2, 1, sqrt(2)). In the matrix (0, 1) becomes 2 * 1/2 * 1 = 1.
    ExpectNear(b, {4, 6, 4 * s2}, 1e-15);
    ExpectNear(x, {2, 1, 1 / s2}, 1e-15);
    ExpectNear(DenseOfCurrent(), Dense({{1, 1, 0}, {1, 0, s2}, {0, s2, 1}}), 1e-15);
    EXPECT_EQ(static_cast<M34Matrix&>(*m.get()).state, 1);
    MXVorkond(1, x.data(), b.data());
    ExpectNear(x, {1, 1, 1}, 1e-15);
}

// The routines that need a symmetric matrix (CG) ask every model for both-sided scaling.
TEST(Preconditioners, BothSidedScalingKeepsASymmetricMatrixSymmetric)
{
    Precond code(1);
    const bool saved = linear_solver_symmetric_scaling;
    // This switch is global too and is put back by hand after the loop.
    linear_solver_symmetric_scaling = true;
    for (int model = 1; model <= 6; ++model)
    {
        ScopedConnectivity mesh(kLine);
        ScopedMatrix m(3, model);
        IncFromDense(Dense({{4, 2, 0}, {2, 9, 3}, {0, 3, 1}}));
        std::vector<double> b = {8, 9, 2};
        std::vector<double> x = {1, 1, 1};
        MXVorkond(0, x.data(), b.data());
        // The diagonal 4, 9, 1 gives s = (1/2, 1/3, 1), so b = (8/2, 9/3, 2). Entry (0, 1) becomes
        // 2 * 1/2 * 1/3 = 1/3.
        ExpectNear(b, {4, 3, 2}, 1e-15);
        ExpectNear(x, {2, 3, 1}, 1e-15);
        ExpectNear(DenseOfCurrent(), Dense({{1, 1.0 / 3, 0}, {1.0 / 3, 1, 1}, {0, 1, 1}}), 1e-15);
        MXVorkond(1, x.data(), b.data());
        // Phase 1 multiplies by s again: 2 * 1/2, 3 * 1/3 and 1 * 1.
        ExpectNear(x, {1, 1, 1}, 1e-15);
    }
    linear_solver_symmetric_scaling = saved;
}

TEST(Preconditioners, NearZeroDiagonalUnderScalingEndsTheProgram)
{
    Precond code(1);
    // The two models differ only in the line break between the messages. The reported line counts
    // from 0, so 2 is the last row.
    const struct
    {
        int model;
        const char* out;
    } cases[] = {
        {1,
         "!!! Equation system: Line: 2 Value: 0"
         "!!! Diagonal near zero! Disable diagonal preconditioner!\n            "},
        {2,
         "!!! Equation system: Line: 2 Value: 0\n            "
         "!!! Diagonal near zero! Disable diagonal preconditioner!\n            "},
    };
    for (const auto& c : cases)
    {
        ScopedMatrix m(3, c.model);
        // Only the last row has a zero diagonal, so two rows are scaled before the program ends.
        IncFromDense(Dense({{2, 2, 0}, {0, 4, 4}, {1, 0, 0}}));
        std::vector<double> b = {2, 4, 6};
        std::vector<double> x(3, 0.0);
        const auto r = Capture([&] { MXVorkond(0, x.data(), b.data()); });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, c.out);
        // The rows before the bad one are scaled.
        EXPECT_EQ(b, (std::vector<double>{1, 1, 6}));
        // Entries 2/2 and 4/4 are scaled, while the 1 at (2, 0) is as assembled.
        EXPECT_EQ(MXGet(0, 1), 1.0);
        EXPECT_EQ(MXGet(1, 2), 1.0);
        EXPECT_EQ(MXGet(2, 0), 1.0);
    }
}

TEST(Preconditioners, RowListModelsHaveNoFactorisation)
{
    Precond code(100);
    for (int model : {2, 5, 6})
    {
        ScopedConnectivity mesh(kLine);
        ScopedMatrix m(3, model);
        IncFromDense(Dense({{4, 1, 0}, {1, 4, 1}, {0, 1, 4}}));
        std::vector<double> v = {1, 2, 3};
        const auto r = Capture(
            [&]
            {
                // Input and output are the same vector. Unlike a zero diagonal under scaling, the
                // lacking factorisation gives a message for each call and the program goes on.
                MXVorkond(2, v.data(), v.data());
                MXVorkond(3, v.data(), v.data());
            });
        EXPECT_EQ(r.out,
                  "Modell 2: kein ILU-Vorkonditionierer!\n            "
                  "Modell 2: kein ILU-Vorkonditionierer!\n            ");
        // The phases act as the identity here, so a solver goes on with the unpreconditioned
        // vector.
        EXPECT_EQ(v, (std::vector<double>{1, 2, 3}));
    }
}

TEST(Preconditioners, HundredsAndTensWithoutUnitsDoNotScale)
{
    // The units and tens digits are 0, so phase 0 must leave both matrix and right-hand side as
    // they are.
    Precond code(1100);
    ScopedMatrix m(2, 2);
    IncFromDense(Dense({{4, 1}, {1, 4}}));
    std::vector<double> b = {5, 5};
    std::vector<double> x = {0, 0};
    MXVorkond(0, x.data(), b.data());
    EXPECT_EQ(b, (std::vector<double>{5, 5}));
    EXPECT_EQ(MXGet(0, 0), 4.0);
    MXVorkond(1, x.data(), b.data());
}

// The complete LU of model 1 and the incomplete factorisations of models 3 and 4 on tridiagonal
// matrices are exact: phase 2 gives A^-1 q and phase 3 A^-T q.
TEST(Preconditioners, FactorisationsInvertTridiagonalMatrices)
{
    Precond code(100);
    const std::vector<double> unsymmetric =
        Dense({{4, -1, 0, 0}, {2, 5, 1, 0}, {0, -3, 6, 2}, {0, 0, 1, 3}});
    const std::vector<double> symmetric =
        Dense({{4, -1, 0, 0}, {-1, 5, 2, 0}, {0, 2, 6, 1}, {0, 0, 1, 3}});
    const std::vector<double> q = {1, -2, 0.5, 4};
    // Eliminating a row of a tridiagonal matrix alters only the next diagonal, which is stored
    // already. Nothing is dropped, and even the incomplete factor is exact.
    for (int model : {1, 3, 4})
    {
        const std::vector<double>& a = model == 3 ? symmetric : unsymmetric;
        ScopedMatrix m(4, model);
        IncFromDense(a);
        for (int phase : {2, 3})
        {
            std::vector<double> p = q;
            MXVorkond(phase, p.data(), p.data());
            // Multiplies the result back: A p must give q after phase 2, and the transpose times p
            // after phase 3.
            ExpectNear(DenseProduct(a, p, phase == 3), q, 1e-14);
        }
        std::vector<double> x(4), b(4);
        MXVorkond(1, x.data(), b.data());
    }
}

TEST(Preconditioners, DenseLuIsExactOnAFullMatrix)
{
    Precond code(100);
    const std::vector<double> a = Dense({{5, 1, 2}, {-1, 4, 1}, {2, 3, 7}});
    ScopedMatrix m(3, 1);
    IncFromDense(a);
    const std::vector<double> q = {1, 2, 3};
    std::vector<double> p(3);
    // The result comes first and the input second. The parameter is not const, but q has to come
    // through unchanged because phase 3 and both checks read it again.
    MXVorkond(2, p.data(), const_cast<double*>(q.data()));
    ExpectNear(DenseProduct(a, p, false), q, 1e-14);
    MXVorkond(3, p.data(), const_cast<double*>(q.data()));
    ExpectNear(DenseProduct(a, p, true), q, 1e-14);
}

TEST(Preconditioners, UnsymmetricFactorIsReusedUntilTheMatrixChanges)
{
    Precond code(100);
    ScopedMatrix m(3, 4);
    IncFromDense(Dense({{4, 1, 0}, {2, 4, 1}, {0, 1, 4}}));
    // A reference into the live matrix, so the write to its diagonal below bypasses the MX
    // functions.
    auto& record = static_cast<M34Matrix&>(*m.get());
    std::vector<double> first = {1, 1, 1};
    MXVorkond(2, first.data(), first.data());
    // State 2 marks a factor that is built and may be reused.
    EXPECT_EQ(record.state, 2);
    // A value changed behind the operations' back does not reach the factor ...
    record.diagonal[0] = 8.0;
    std::vector<double> again = {1, 1, 1};
    MXVorkond(2, again.data(), again.data());
    // Exactly equal, because the factor of the old diagonal 4 is used again although the matrix
    // now holds 8.
    EXPECT_EQ(again, first);
    // ... a change through them does.
    MXInc(0, 0, 0.0);
    std::vector<double> changed = {1, 1, 1};
    MXVorkond(2, changed.data(), changed.data());
    EXPECT_NE(changed, first);
    ExpectNear(DenseProduct(Dense({{8, 1, 0}, {2, 4, 1}, {0, 1, 4}}), changed, false), {1, 1, 1},
               1e-14);
}

// A pattern with fill-in: the factor keeps only the stored entries, with pivots kept away from 0.
TEST(Preconditioners, IncompleteFactorDropsFillInAndGuardsPivots)
{
    Precond code(100);
    // Arrow pattern: row 0 couples to all; the exact factor would fill the rest.
    ScopedMatrix m(3, 3);
    // Eliminating row 0 would put 0 - 1 * 1 = -1 at (1, 2), a position outside the pattern, so it
    // is dropped.
    IncFromDense(Dense({{1, 1, 1}, {1, 1, 0}, {1, 0, 2}}));
    std::vector<double> p = {0, 0, 1};
    MXVorkond(2, p.data(), p.data());
    const auto& record = static_cast<M34Matrix&>(*m.get());
    // D0 = 1, D1 = 1 - 1 = 0 -> DBL_EPSILON, D2 = 2 - 1 = 1.
    EXPECT_EQ(record.inverse_pivots[0], 1.0);
    // About 4.5e15. Had the fill-in been kept, this value would have entered D2 as well, so the 1
    // checked next also shows that it was dropped.
    EXPECT_EQ(record.inverse_pivots[1], 1.0 / 2.220446049250313e-16);
    EXPECT_EQ(record.inverse_pivots[2], 1.0);
    // The large inverse pivot may make p inaccurate, but it must not produce infinities or NaN.
    for (double v : p)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(Preconditioners, NullVectorsAndLatePhases)
{
    // All three digits are set, so the null check has to come before scaling, correction form and
    // factorisation alike.
    Precond code(111);
    ScopedConnectivity mesh(kLine);
    const struct
    {
        // Models 3 and 5 report under the name of the routine they share with models 4 and 2.
        int model;
        const char* name;
    } cases[] = {{1, "M1Vorkond"}, {2, "M2Vorkond"}, {3, "M34Vorkond"}, {5, "M2Vorkond"}};
    for (const auto& c : cases)
    {
        ScopedMatrix m(3, c.model);
        double v[3] = {};
        // A phase that has no action is returned as the result.
        EXPECT_EQ(MXVorkond(7, v, v), 7);
        const auto r = Capture([&] { MXVorkond(0, nullptr, v); });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, std::string("\n!!!!!!!!  ") + c.name +
                             ": Nullzeiger -> Abbruch!\n\n            ");
    }
}
}  // namespace
