/*
 * The tests cover the dense matrix and the LU factorization built on it. GaussAlgorithm factors
 * the matrix it is given, recording row exchanges, and solve then overwrites the right-hand side
 * with the solution by a forward and a backward substitution. Singular matrices are reported
 * through isSingular and a false result of solve, wrong shapes and indices through exceptions.
 */
#include "math/gauss_algorithm.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

namespace
{
using MathLib::GaussAlgorithm;
using MathLib::Matrix;

// The entries are listed row by row and must not number more than n * n, as the copy does not
// check.
Matrix<double> MakeMatrix(unsigned n, std::initializer_list<double> rows)
{
    Matrix<double> m(n, n);
    std::copy(rows.begin(), rows.end(), m.data());
    return m;
}

TEST(MathLibMatrix, RangeErrorOnBadIndex)
{
    Matrix<double> m(2, 3);
    EXPECT_EQ(m(1, 2), 0.0);
    const Matrix<double>& cm = m;
    // One index is just past the rows, the other just past the columns. In a 2 x 3 matrix (0, 3)
    // would still fall inside the six stored entries, so each index needs its own check.
    for (const auto& [i, j] : {std::pair{2u, 0u}, std::pair{0u, 3u}})
    {
        try
        {
            (void)cm(i, j);
            ADD_FAILURE() << "no range error for (" << i << ", " << j << ")";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(), "Matrix: op() const range error");
        }
        // The writing access has to throw as well, before anything is stored.
        EXPECT_THROW(m(i, j) = 1.0, std::out_of_range);
    }
}

TEST(MathLibMatrix, MultiplyVectorAndCopies)
{
    Matrix<double> m = MakeMatrix(2, {1, 2, 3, 4});
    const double v[2] = {5, 6};
    // 1*5 + 2*6 = 17 and 3*5 + 4*6 = 39.
    EXPECT_EQ(m.multiplyVector(v), (std::vector<double>{17, 39}));

    // A large matrix keeps its entries on the heap; copies are deep.
    Matrix<double> big(5, 5);
    big(4, 4) = 7.0;
    Matrix<double> copy(big);
    big(4, 4) = 1.0;
    EXPECT_EQ(copy(4, 4), 7.0);
    copy = m;
    EXPECT_EQ(copy.getNRows(), 2u);
    EXPECT_EQ(copy(1, 0), 3.0);
}

TEST(GaussAlgorithm, PivotExchangesRows)
{
    Matrix<double> m = MakeMatrix(2, {0, 1, 1, 1});
    GaussAlgorithm<double> lu(m);
    // The first pivot is 0, so row 1 takes its place. The caller still passes b in the original
    // row order, and solve applies the exchange.
    EXPECT_EQ(lu.getPermutation(0), 1u);
    EXPECT_FALSE(lu.isSingular());
    double b[2] = {2, 5};  // y = 2, x + y = 5
    ASSERT_TRUE(lu.solve(b));
    EXPECT_DOUBLE_EQ(b[0], 3.0);
    EXPECT_DOUBLE_EQ(b[1], 2.0);
}

TEST(GaussAlgorithm, SolvesRandomSystemsToTheirResidual)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (unsigned n : {1u, 3u, 4u, 9u})  // 9 x 9 lives on the heap
    {
        Matrix<double> a(n, n);
        std::vector<double> x(n), b(n, 0.0);
        for (unsigned i = 0; i < n; ++i)
        {
            // The solution is drawn first and b computed from it, so the exact answer is known.
            // Adding 3 puts the diagonal between 2 and 4, with the other entries between -1 and 1.
            x[i] = dist(gen);
            for (unsigned j = 0; j < n; ++j)
                a(i, j) = dist(gen) + (i == j ? 3.0 : 0.0);
        }
        for (unsigned i = 0; i < n; ++i)
            for (unsigned j = 0; j < n; ++j)
                b[i] += a(i, j) * x[j];
        // The factorization works in the matrix it is handed, so it gets a copy and a stays as
        // drawn.
        Matrix<double> factors(a);
        GaussAlgorithm<double> lu(factors);
        ASSERT_TRUE(lu.solve(b.data()));
        for (unsigned i = 0; i < n; ++i)
            EXPECT_NEAR(b[i], x[i], 1e-12) << "n=" << n << " i=" << i;
    }
}

TEST(GaussAlgorithm, ZeroPivotIsReportedNotDividedBy)
{
    // Second column is a multiple of the first: elimination leaves a zero pivot.
    Matrix<double> m = MakeMatrix(2, {1, 2, 2, 4});
    GaussAlgorithm<double> lu(m);
    EXPECT_TRUE(lu.isSingular());
    double b[2] = {1, 1};
    EXPECT_FALSE(lu.solve(b));
    // A refused solve leaves the right-hand side as it was.
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[1], 1.0);

    Matrix<double> zero(3, 3);
    GaussAlgorithm<double> lu_zero(zero);
    EXPECT_TRUE(lu_zero.isSingular());
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            EXPECT_EQ(zero(i, j), 0.0);  // no NaN left in the factors
}

TEST(GaussAlgorithm, RejectsNonSquareMatrix)
{
    Matrix<double> m(2, 3);
    // The braces make a temporary; with parentheses the statement would declare a new variable m
    // instead.
    EXPECT_THROW(GaussAlgorithm<double>{m}, std::invalid_argument);
}

TEST(TriangularSolves, ForwardAndBackward)
{
    // L = [[1,0],[2,1]] below the diagonal, U = [[2,1],[0,4]] on and above.
    Matrix<double> m = MakeMatrix(2, {2, 1, 2, 4});
    // Both factors share one matrix: the forward solve takes L's diagonal as 1 and does not use
    // the stored 2 and 4, which belong to U.
    double b[2] = {1, 4};
    MathLib::solveUnitLowerTriangular(m, b);  // y0 = 1, y1 = 4 - 2
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[1], 2.0);
    MathLib::solveUpperTriangular(m, b);  // x1 = 0.5, x0 = (1 - 0.5) / 2
    EXPECT_EQ(b[1], 0.5);
    EXPECT_EQ(b[0], 0.25);
}
}  // namespace
