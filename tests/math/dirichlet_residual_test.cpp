/*
 * Checks MXRandbed, which fixes the unknown of one equation to a value, and MXResiduum, which
 * forms b - A x. MXRandbed is held against two references: DenseRandbed works on a full n x n
 * array, and BandScanRandbed walks the stored rows of a second matrix. Both take the fixed
 * equation's diagonal from ReferenceDiagonal. The MX functions act on the current matrix, so a
 * test with several matrices has to select the right one before each step.
 */
#include "math/dirichlet_residual.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "math/matrix_interface.h"
#include "math/storage_model2.h"
#include "math/storage_model34.h"
#include "tests/math/matrix_fixture.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::Dense;
using trx::test::DenseOfCurrent;
using trx::test::IncFromDense;
using trx::test::ScopedConnectivity;
using trx::test::ScopedMatrix;

// Tridiagonal 3 x 3 pattern for model 5.
const std::vector<std::vector<int>> kLine = {{0, 1}, {0, 1, 2}, {1, 2}};

TEST(Randbed, FixesTheEquationAndMovesItsColumnInEveryModel)
{
    const std::vector<double> a = Dense({{4, 1, 0}, {1, 4, 1}, {0, 1, 4}});
    for (int model = 1; model <= 6; ++model)
    {
        // Declared before the matrix, so the connectivity is there when the matrix is made and is
        // destroyed after it.
        ScopedConnectivity mesh(kLine);
        ScopedMatrix m(3, model);
        IncFromDense(a);
        std::vector<double> b = {1, 1, 1};
        MXRandbed(0, 2.0, b.data());
        // The diagonal 4 stays, so b[0] = 4 * 2 = 8; equation 1 gives up its coupling, 1 - 1 * 2 =
        // -1; equation 2 has no coupling to unknown 0 and keeps 1.
        EXPECT_EQ(b, (std::vector<double>{8, -1, 1})) << "model " << model;
        EXPECT_EQ(DenseOfCurrent(), Dense({{4, 0, 0}, {0, 4, 1}, {0, 1, 4}})) << "model " << model;
        // The product sees the change.
        std::vector<double> y(3);
        const std::vector<double> x = {1, 1, 1};
        MXMatVek(x.data(), y.data());
        // With x all ones each entry is a row sum: 4, 4 + 1 and 1 + 4.
        EXPECT_EQ(y, (std::vector<double>{4, 5, 5})) << "model " << model;
    }
}

TEST(Randbed, ZeroDiagonalTakesTheNearestNonZeroOneAbove)
{
    for (int model : {1, 2, 4})
    {
        // Diagonals 0, 7, 0, 5: equation 2 takes 5 (i+1) before 7 (i-1).
        ScopedMatrix m(4, model);
        MXSet(1, 1, 7.0);
        MXSet(3, 3, 5.0);
        MXSet(2, 1, 1.0);
        std::vector<double> b(4, 1.0);
        MXRandbed(2, 3.0, b.data());
        EXPECT_EQ(MXGet(2, 2), 5.0) << "model " << model;
        // The borrowed diagonal also scales the right-hand side: 5 * 3 = 15, where the 7 below
        // would have given 21.
        EXPECT_EQ(b[2], 15.0) << "model " << model;
        EXPECT_EQ(MXGet(2, 1), 0.0) << "model " << model;
    }
    // Without any non-zero diagonal to borrow, DBL_EPSILON takes its place; the equation still
    // yields x = 2 because both sides carry the same factor.
    ScopedMatrix empty(3, 2);
    std::vector<double> b(3, 1.0);
    MXRandbed(1, 2.0, b.data());
    EXPECT_EQ(MXGet(1, 1), DBL_EPSILON);
    EXPECT_EQ(b[1], 2.0 * DBL_EPSILON);
}

// The diagonal MXRandbed gives the fixed equation, from the dense picture.
double ReferenceDiagonal(const std::vector<double>& a, int n, int i)
{
    // Values below DBL_MIN in magnitude count as zero. The equation's own diagonal may equal
    // DBL_MIN, a borrowed one must exceed it.
    if (std::fabs(a[i * n + i]) >= DBL_MIN)
        return a[i * n + i];
    for (int distance = 1; distance < n; ++distance)
    {
        // At equal distance the higher equation is tried first; for i = 2 the order is 3, 1, 4, 0,
        // with indices outside the matrix skipped.
        for (int k : {i + distance, i - distance})
        {
            if (k >= 0 && k < n && std::fabs(a[k * n + k]) > DBL_MIN)
                return a[k * n + k];
        }
    }
    return DBL_EPSILON;
}

// A Dirichlet value on the dense picture: the column moves to the right-hand side of every other
// equation, row and column are cleared, and the equation reads d x_i = d value.
void DenseRandbed(std::vector<double>& a, int n, int i, double value, std::vector<double>& b)
{
    const double d = ReferenceDiagonal(a, n, i);
    for (int k = 0; k < n; ++k)
    {
        if (k == i)
            continue;
        // The coefficient has to reach the right-hand side before it is cleared. Fixing the same
        // equation again then subtracts 0 here and only replaces b[i].
        b[k] -= a[k * n + i] * value;
        a[k * n + i] = 0.0;
        a[i * n + k] = 0.0;
    }
    a[i * n + i] = d;
    b[i] = d * value;
}

// MXRandbed of the row-list models as a scan of every row within the bandwidth (models 2, 6) or up
// to the equation's largest partner (models 3, 4), searching each row for the column.
void BandScanRandbed(int i, double value, double* b)
{
    MXMatrix& matrix = *MXCurrentMatrix;
    const int n = matrix.dimension;
    // A snapshot taken before anything is cleared, since the search for the diagonal needs the
    // untouched values.
    const std::vector<double> dense = DenseOfCurrent();
    const double d = ReferenceDiagonal(dense, n, i);
    if (matrix.storage_model == 3 || matrix.storage_model == 4)
    {
        auto& m = static_cast<M34Matrix&>(matrix);
        const int w = m.width();
        M34Row& own = m.rows[i];
        // A coupled pair is stored once, in the row of the larger index. The entries of row i
        // therefore have columns c < i, and slot 0 is the coefficient (c, i) that multiplies the
        // fixed unknown.
        for (int e = 0; e < own.count; ++e)
        {
            b[own.columns[e]] -= own.values[e * w] * value;
            // Clearing every slot of the entry removes (c, i) and, in an unsymmetric matrix, also
            // (i, c), so row and column are cleared together.
            for (int s = 0; s < w; ++s)
                own.values[e * w + s] = 0.0;
        }
        m.diagonal[i] = d;
        b[i] = d * value;
        // Partners with a larger index keep the pair in their own rows, so those are searched up
        // to the largest partner, capped at the last row of the matrix.
        for (int r = i + 1; r <= std::min(own.largest_partner, n - 1); ++r)
        {
            M34Row& row = m.rows[r];
            const int e = M34Find(row, i);
            if (e < 0)
                continue;
            // Here i is the smaller index, so the coefficient (r, i) lies below the diagonal: slot
            // 1 when unsymmetric, the common slot 0 when symmetric.
            b[r] -= row.values[e * w + (m.unsymmetric ? 1 : 0)] * value;
            for (int s = 0; s < w; ++s)
                row.values[e * w + s] = 0.0;
        }
        m.MarkChanged();
        return;
    }
    auto& m = static_cast<M2Matrix&>(matrix);
    // The window is i - bandwidth to i + bandwidth, cut at the matrix ends: i = 2 with bandwidth 5
    // and n = 30 visits rows 0 to 7.
    for (int k = std::max(0, i - m.bandwidth); k < std::min(n, i + 1 + m.bandwidth); ++k)
    {
        M2Row& row = m.rows[k];
        // Place 0 of a row is its diagonal, so only places above 0 are couplings; row i itself is
        // left out because it is cleared as a whole below.
        const int e = k == i ? -1 : M2Find(row, i);
        if (e > 0)
        {
            b[k] -= row.values[e] * value;
            row.values[e] = 0.0;
        }
    }
    // This wipes the diagonal as well, so d has to be written back by MXSet afterwards, not
    // before.
    std::fill(m.rows[i].values, m.rows[i].values + m.rows[i].count, 0.0);
    m.MarkChanged();
    b[i] = d * value;
    MXSet(i, i, d);
}

// Random patterns, symmetric and not: MXRandbed in every model gives the dense picture's result,
// and in the row-list models exactly what the band scan gives, also when entries join the pattern
// between two fixed equations, after a reset, and with rows that a smaller reset left behind.
TEST(Randbed, VisitingTheColumnsHoldersEqualsTheBandScan)
{
    constexpr int n = 30;
    for (int seed = 0; seed < 6; ++seed)
    {
        const bool symmetric = seed % 2 == 0;
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        std::set<std::pair<int, int>> pattern;
        // Up to 120 draws; repeated pairs fall together in the set, so the number of entries
        // varies with the seed.
        for (int k = 0; k < 4 * n; ++k)
        {
            const int i = static_cast<int>(random() % n);
            const int j = static_cast<int>(random() % n);
            pattern.insert({i, j});
            if (symmetric)
                pattern.insert({j, i});
        }
        std::vector<std::vector<int>> connections(n);
        // Each node lists itself first, whether or not its diagonal is in the pattern; the loop
        // below skips diagonals so that no node is listed twice.
        for (int r = 0; r < n; ++r)
            connections[r].push_back(r);
        for (const auto& [i, j] : pattern)
        {
            if (i != j)
                connections[i].push_back(j);
        }
        const std::vector<std::pair<int, int>> entries(pattern.begin(), pattern.end());
        for (int model = 1; model <= 6; ++model)
        {
            // Model 3 holds symmetric matrices, model 5 a node connectivity.
            if (!symmetric && (model == 3 || model == 5))
                continue;
            const std::string where = "model " + std::to_string(model) + " seed " +
                                      std::to_string(seed);
            ScopedConnectivity mesh(connections);
            ScopedMatrix fixed(n, model);
            // The band scan runs on a twin of a row-list matrix.
            const bool row_lists = model != 1 && model != 5;
            // Models 1 and 5 get an empty stand-by matrix instead of a twin, and the row_lists
            // checks keep it out of the additions and comparisons.
            ScopedMatrix scanned(row_lists ? n : 0, row_lists ? model : 1);
            std::vector<double> dense(n * n, 0.0);
            std::vector<double> b_fixed(n), b_scanned(n), b_dense(n);
            const auto add = [&](std::size_t first, std::size_t last)
            {
                for (std::size_t e = first; e < last; ++e)
                {
                    auto [i, j] = entries[e];
                    // Both orders of a pair go to the upper entry in model 3. With (2, 5) and (5,
                    // 2) in the pattern, entry (2, 5) receives two summands, and the dense picture
                    // receives both at either position.
                    if (model == 3 && j < i)
                        std::swap(i, j);
                    // Drawn once for all matrices. A diagonal in the pattern gets about 3 to 5;
                    // one outside it stays 0, which makes MXRandbed borrow another equation's.
                    const double v = uniform(random) + (i == j ? 4.0 : 0.0);
                    for (const ScopedMatrix* m : {&fixed, &scanned})
                    {
                        if (m == &scanned && !row_lists)
                            continue;
                        m->Select();
                        MXInc(i, j, v);
                    }
                    dense[i * n + j] += v;
                    if (model == 3 && i != j)
                        dense[j * n + i] += v;
                }
            };
            const auto fix = [&](int count, bool against_dense)
            {
                for (int k = 0; k < count; ++k)
                {
                    // Equation and value are drawn once and used for all pictures; the same
                    // equation may be drawn again and is then fixed a second time.
                    const int i = static_cast<int>(random() % n);
                    const double value = uniform(random);
                    fixed.Select();
                    MXRandbed(i, value, b_fixed.data());
                    scanned.Select();
                    if (row_lists)
                        BandScanRandbed(i, value, b_scanned.data());
                    DenseRandbed(dense, n, i, value, b_dense);
                }
                fixed.Select();
                // Copied before the twin is selected, because DenseOfCurrent reads whichever
                // matrix is current.
                const std::vector<double> got = DenseOfCurrent();
                if (row_lists)
                {
                    // Exact comparison works because a fixed equation changes each other b[k] by
                    // at most one product, in the same order in all pictures, so the rounding
                    // agrees.
                    EXPECT_EQ(b_fixed, b_scanned) << where;
                    scanned.Select();
                    EXPECT_EQ(got, DenseOfCurrent()) << where;
                }
                if (against_dense)
                {
                    EXPECT_EQ(b_fixed, b_dense) << where;
                    EXPECT_EQ(got, dense) << where;
                }
            };
            // Only the matrices and the dense picture are cleared; the right-hand sides carry on
            // through all stages.
            const auto reset = [&]
            {
                for (const ScopedMatrix* m : {&fixed, &scanned})
                {
                    m->Select();
                    if (m == &fixed || row_lists)
                        MXResetMatrix();
                }
                std::fill(dense.begin(), dense.end(), 0.0);
            };
            for (double& v : b_fixed)
                v = uniform(random);
            b_scanned = b_fixed;
            b_dense = b_fixed;
            const std::size_t half = entries.size() / 2;
            add(0, half);
            fix(n / 3, true);
            // The second half of the pattern arrives after ten fixings, so new entries can land in
            // rows and columns that were already cleared.
            add(half, entries.size());
            fix(n / 3, true);
            reset();
            add(0, entries.size());
            fix(n / 2, true);
            if (model == 2 || model == 6)
            {
                // Rows beyond a smaller reset keep their entries (and their mirrors are gone).
                for (const ScopedMatrix* m : {&fixed, &scanned})
                {
                    m->Select();
                    // With dimension 25 the reset leaves rows 25 to 29 alone, and going back to 30
                    // brings their old entries into use again.
                    MXResizeMatrix(n - 5);
                    MXResetMatrix();
                    MXResizeMatrix(n);
                }
                add(0, half);
                // The dense picture did not follow the smaller reset, so only the band scan on the
                // equally treated twin can serve as reference.
                fix(n / 2, false);
            }
        }
    }
}

TEST(Randbed, UnknownStorageModelEndsTheProgram)
{
    MXMatrix odd;
    odd.dimension = 2;
    odd.storage_model = 9;
    MXCurrentMatrix = &odd;
    std::vector<double> b(2, 0.0);
    const auto r = Capture([&] { MXRandbed(0, 1.0, b.data()); });
    // The matrix lives on this test's stack, so the global pointer must not outlive it.
    MXCurrentMatrix = nullptr;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "\n!!!!!!!!  MXRandbed: Unbekanntes Speichermodell -> Abbruch!\n\n            ");
}

TEST(Residuum, IsTheRightHandSideLessTheProduct)
{
    ScopedMatrix m(3, 2);
    IncFromDense(Dense({{4, 1, 0}, {1, 4, 1}, {0, 1, 4}}));
    const std::vector<double> b = {1, 2, 3};
    std::vector<double> r(3);
    const std::vector<double> zero(3, 0.0);
    // A zero x makes the product vanish, so r must equal b exactly.
    EXPECT_EQ(MXResiduum(zero.data(), b.data(), r.data()), 1);
    EXPECT_EQ(r, b);
    const std::vector<double> x = {1, 0, -1};
    MXResiduum(x.data(), b.data(), r.data());
    // The product is {4, 0, -4}, where 1 and -1 cancel in the middle row; b less that gives {-3,
    // 2, 7}.
    EXPECT_EQ(r, (std::vector<double>{-3, 2, 7}));

    // Passing one array as both b and r is refused and ends the program.
    auto same = Capture([&] { MXResiduum(x.data(), r.data(), r.data()); });
    EXPECT_EQ(same.exit_code, 1);
    EXPECT_EQ(same.out, "\n!!!!!!!!  MXResiduum: Argumente falsch -> Abbruch!\n\n            ");
    auto null = Capture([&] { MXResiduum(nullptr, b.data(), r.data()); });
    EXPECT_EQ(null.exit_code, 1);
    EXPECT_NE(null.out.find("MXResiduum: Nullzeiger -> Abbruch!"), std::string::npos);
}
}  // namespace
