/*
 * Checks an LU factorisation with row interchanges and the substitution that follows it. Each test
 * factors a 1-based matrix in place; on success the factors and the row index go to the
 * substitution, which overwrites the right-hand side with the solution. The cases are a regular
 * system, a zero pivot and a zero row.
 */
#include "math/lu_decomposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/ode_arrays.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

void Fill(OdeMatrix& a, const std::vector<std::vector<double>>& rows)
{
    // The row count bounds both loops, so the rows must form a square.
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows.size(); ++j)
            a[static_cast<int>(i) + 1][j + 1] = rows[i][j];
}

TEST(LUDecomposition, SolvesWithRowInterchanges)
{
    // A x = b with x = (1, -2, 3); a(1,1) = 0 forces an interchange.
    const std::vector<std::vector<double>> rows = {{0, 2, 1}, {1, 1, 1}, {4, -1, 2}};
    const double x[] = {1, -2, 3};
    OdeMatrix a(3);
    Fill(a, rows);
    std::vector<int> index(4);
    double parity = 0.0;
    ASSERT_TRUE(ludcmp(a.get(), 3, index.data(), &parity));
    EXPECT_TRUE(parity == 1.0 || parity == -1.0);

    OdeVector b(3);
    for (int i = 1; i <= 3; ++i)
    {
        // Built from rows because a now holds the factors; b becomes (-1, 2, 12).
        b[i] = 0.0;
        for (int j = 1; j <= 3; ++j)
            b[i] += rows[i - 1][j - 1] * x[j - 1];
    }
    LUBackSubstitution(a.get(), 3, index.data(), b.get());
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(b[i], x[i - 1], 1e-14);
}

TEST(LUDecomposition, ZeroPivotBecomesTinyAndSolveGoesOn)
{
    // Both rows scale alike, so the last row is the pivot of column 1; the
    // second pivot is then exactly 0.
    OdeMatrix a(2);
    Fill(a, {{1, 1}, {1, 1}});
    std::vector<int> index(3);
    double parity = 0.0;
    ASSERT_TRUE(ludcmp(a.get(), 2, index.data(), &parity));
    EXPECT_EQ(parity, -1.0);
    EXPECT_EQ(index[1], 2);
    EXPECT_EQ(a[2][2], 1e-30);

    OdeVector b(2);
    // Elimination leaves 1 - 1 = 0 in row 2, so b[2] = 0 / 1e-30 = 0 and b[1] = 1.
    b[1] = 1.0;
    b[2] = 1.0;
    LUBackSubstitution(a.get(), 2, index.data(), b.get());
    EXPECT_TRUE(std::isfinite(b[1]));
    EXPECT_TRUE(std::isfinite(b[2]));
}

TEST(LUDecomposition, ZeroRowIsReportedSingular)
{
    OdeMatrix a(2);
    Fill(a, {{1, 2}, {0, 0}});
    std::vector<int> index(3);
    double parity = 0.0;
    // Starts true so that only the call can clear it.
    bool ok = true;
    const auto r = Capture([&] { ok = ludcmp(a.get(), 2, index.data(), &parity); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.out, "Singular matrix in routine ludcmp\n");
}
}  // namespace
