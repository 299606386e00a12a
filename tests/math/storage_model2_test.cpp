#include "math/storage_model2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "math/storage_model6.h"
#include "tests/math/matrix_fixture.h"

namespace
{
using trx::test::DenseProduct;
using trx::test::ScopedMatrix;
using trx::test::ScopedRowSource;

const M2Row& Row(const ScopedMatrix& a, int r)
{
    return static_cast<M2Matrix&>(*a.get()).rows[r];
}

TEST(StorageModel2, ZeroOnAnAbsentEntryAppendsNothingButWidensTheColumnRange)
{
    ScopedMatrix a(6, 2);
    MXSet(2, 5, 0.0);
    EXPECT_EQ(Row(a, 2).count, 1);
    EXPECT_EQ(Row(a, 2).largest_column, 5);
    EXPECT_EQ(a.get()->bandwidth, 0);
    MXSet(2, 2, 0.0);
    EXPECT_EQ(Row(a, 2).count, 1);
    MXInc(2, 0, 0.0);
    EXPECT_EQ(Row(a, 2).smallest_column, 2);
}

TEST(StorageModel2, TinyNonZeroIncrementsAreKept)
{
    ScopedMatrix a(3, 2);
    MXInc(0, 2, 1e-17);
    MXInc(0, 2, 1e-17);
    MXSet(1, 0, 1e-300);
    EXPECT_EQ(MXGet(0, 2), 2e-17);
    EXPECT_EQ(MXGet(1, 0), 1e-300);
    EXPECT_EQ(a.get()->bandwidth, 2);
}

TEST(StorageModel2, FullRowsGrowByTheIncrementAndKeepTheirEntries)
{
    const int capacity = m2_row_capacity;
    const int increment = m2_row_increment;
    m2_row_capacity = 3;
    m2_row_increment = 1;
    {
        ScopedMatrix a(8, 2);
        MXInc(0, 4, 1.0);
        MXInc(0, 6, 2.0);
        EXPECT_EQ(Row(a, 0).capacity, 3);
        MXInc(0, 1, 3.0);
        EXPECT_EQ(Row(a, 0).capacity, 4);
        MXInc(0, 7, 4.0);
        EXPECT_EQ(Row(a, 0).capacity, 5);
        EXPECT_EQ(Row(a, 0).count, 5);
        // Insertion order after the diagonal.
        const int want[] = {0, 4, 6, 1, 7};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(Row(a, 0).columns[k], want[k]);
        EXPECT_EQ(MXGet(0, 6), 2.0);
        // A reset keeps the grown room.
        MXResetMatrix();
        EXPECT_EQ(Row(a, 0).capacity, 5);
        EXPECT_EQ(Row(a, 0).count, 1);
        EXPECT_EQ(MXGet(0, 6), 0.0);
    }
    m2_row_capacity = capacity;
    m2_row_increment = increment;
}

TEST(StorageModel2, ResizeAddsEmptyRowsAndKeepsTheOldOnes)
{
    ScopedMatrix a(2, 2);
    MXInc(1, 0, 3.0);
    MXResizeMatrix(4);
    EXPECT_EQ(a.get()->capacity, 4);
    EXPECT_EQ(Row(a, 3).count, 0);
    EXPECT_EQ(MXGet(1, 0), 3.0);
    MXResizeMatrix(1);
    EXPECT_EQ(a.get()->dimension, 1);
    EXPECT_EQ(Row(a, 1).count, 2);
}

// The products walk the rows' slab as compressed rows only where every row is full and follows the
// one before it; rows that are not (an entry of the pattern never written, a row that outgrew its
// room into arrays of its own) are multiplied from their records. Either way the products, and the
// dot product of M2MatVekDot, are those of the dense matrix (small integers: every sum is exact).
TEST(StorageModel2, ProductsAreTheSameOverPackedAndUnpackedRows)
{
    // A chain of five nodes, node 1 also connected to node 4.
    const std::vector<std::vector<int>> nodes = {
        {0, 1}, {0, 1, 2, 4}, {1, 2, 3}, {2, 3, 4}, {1, 3, 4}};
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> left_out;  // pattern entries never written
        std::vector<std::pair<int, int>> added;     // entries outside the pattern
        bool packed;
    };
    const Case cases[] = {
        {"every entry written", {}, {}, true},
        {"an entry of row 2 left out", {{2, 3}}, {}, false},
        {"row 0 full in arrays of its own", {}, {{0, 3}}, false},
        {"the last row not full", {{4, 1}}, {}, false},
    };
    const std::vector<double> x = {1, -2, 3, 5, -7};
    // A row that outgrows its room moves into arrays with one place more: full again.
    const int increment = m2_row_increment;
    m2_row_increment = 1;
    for (const Case& c : cases)
    {
        ScopedRowSource source(nodes);
        ScopedMatrix a(5, 2);
        std::vector<double> dense(25, 0.0);
        const auto write = [&dense](int i, int j)
        {
            const double v = 1 + i * 5 + j;
            MXInc(i, j, v);
            dense[i * 5 + j] = v;
        };
        // Twice, with a reset between: the second assembly finds the rows of the first.
        for (int pass = 0; pass < 2; ++pass)
        {
            MXResetMatrix();
            std::fill(dense.begin(), dense.end(), 0.0);
            for (int i = 0; i < 5; ++i)
                for (int j : nodes[i])
                    if (std::find(c.left_out.begin(), c.left_out.end(), std::make_pair(i, j)) ==
                        c.left_out.end())
                        write(i, j);
            for (const auto& [i, j] : c.added)
                write(i, j);
            std::vector<double> y(5), t(5), yd(5);
            MXMatVek(x.data(), y.data());
            MXMatTVek(x.data(), t.data());
            const double xy = M2MatVekDot(x.data(), yd.data());
            EXPECT_EQ(static_cast<M2Matrix&>(*a.get()).row_ends.empty(), !c.packed) << c.what;
            EXPECT_EQ(y, DenseProduct(dense, x, false)) << c.what;
            EXPECT_EQ(t, DenseProduct(dense, x, true)) << c.what;
            EXPECT_EQ(yd, y) << c.what;
            double want = 0.0;
            for (int i = 0; i < 5; ++i)
                want += x[i] * y[i];
            EXPECT_EQ(xy, want) << c.what;
        }
    }
    m2_row_increment = increment;
}

// Model 6 fills its ELLPACK arrays from the rows at the first product after a change, so its
// products are exactly model 2's.
TEST(StorageModel6, ProductEqualsTheRowListProduct)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    const int n = 23;
    ScopedMatrix lists(n, 2);
    ScopedMatrix ellpack(n, 6);
    std::vector<double> x(n);
    for (double& v : x)
        v = value(random);
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int k = 0; k < 4 * n; ++k)
        {
            const int i = random() % n;
            const int j = random() % n;
            const double v = value(random);
            lists.Select();
            MXInc(i, j, v);
            ellpack.Select();
            MXInc(i, j, v);
        }
        std::vector<double> y2(n), y6(n), t2(n), t6(n);
        lists.Select();
        MXMatVek(x.data(), y2.data());
        MXMatTVek(x.data(), t2.data());
        ellpack.Select();
        MXMatTVek(x.data(), t6.data());
        MXMatVek(x.data(), y6.data());
        EXPECT_EQ(y2, y6);
        EXPECT_EQ(t2, t6);
        EXPECT_GT(static_cast<M2Matrix&>(*ellpack.get()).ellpack_width, 1);
    }
}
}  // namespace
