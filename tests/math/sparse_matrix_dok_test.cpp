/*
 * Checks a sparse matrix that keeps one ordered map of entries per row. The tests fill it through
 * operator(), assign one number to all stored entries at once and then look straight into
 * row_maps, since values alone cannot show whether an entry is stored. The stored pattern only
 * grows in these tests: access adds entries and assignment of a number keeps them.
 */
#include "math/sparse_matrix_dok.h"

#include <gtest/gtest.h>

namespace
{
using Math_Group::SparseMatrixDOK;

TEST(SparseMatrixDOK, ConstructionStoresSizesAndEmptyMaps)
{
    const SparseMatrixDOK m(3, 4);
    EXPECT_EQ(m.rows, 3);
    EXPECT_EQ(m.rows_copy, 3);
    EXPECT_EQ(m.columns, 4);
    EXPECT_EQ(m.columns_copy, 4);
    EXPECT_EQ(m.size, 12);
    ASSERT_EQ(m.row_maps.size(), 3u);
    ASSERT_EQ(m.column_lists.size(), 4u);
    for (const auto& row : m.row_maps)
        EXPECT_TRUE(row.empty());
}

TEST(SparseMatrixDOK, SizeOfLargeNodeMatrixDoesNotOverflow)
{
    // 100000 * 100000 = 10^10 is beyond a 32-bit int, so the product has to be formed in a 64-bit
    // type.
    const SparseMatrixDOK m(100000, 100000);
    EXPECT_EQ(m.size, 10000000000LL);
}

TEST(SparseMatrixDOK, ReadingCreatesEntryAndClearingKeepsPattern)
{
    SparseMatrixDOK m(3, 3);
    EXPECT_EQ(m(1, 2), 0.0);
    // The read above already inserted a zero at (1, 2).
    EXPECT_EQ(m.row_maps[1].count(2), 1u);

    m(0, 0) += 2.5;
    m(0, 2) += 1.0;
    m(0, 2) += 1.0;
    m(2, 1) = -4.0;
    EXPECT_EQ(m(0, 2), 2.0);

    m = 0.0;
    EXPECT_EQ(m.row_maps[0].size(), 2u);
    EXPECT_EQ(m.row_maps[1].size(), 1u);
    EXPECT_EQ(m.row_maps[2].size(), 1u);
    for (const auto& row : m.row_maps)
        for (const auto& entry : row)
            EXPECT_EQ(entry.second, 0.0);

    (m = 7.0)(2, 1) += 1.0;
    EXPECT_EQ(m(2, 1), 8.0);
    EXPECT_EQ(m(1, 2), 7.0);
}

TEST(SparseMatrixDOK, RowsKeepColumnsInAscendingOrder)
{
    SparseMatrixDOK m(1, 5);
    for (int c : {4, 0, 3, 1})
        m(0, c) = c;
    // Lies below column 0, so the first comparison holds too.
    int previous = -1;
    for (const auto& entry : m.row_maps[0])
    {
        EXPECT_LT(previous, entry.first);
        previous = entry.first;
    }
}

#ifndef NDEBUG
TEST(SparseMatrixDOKDeathTest, DebugBuildsCheckIndices)
{
    SparseMatrixDOK m(2, 2);
    EXPECT_DEATH(m(2, 0), "row out of range");
    EXPECT_DEATH(m(0, -1), "column out of range");
}
#endif
}  // namespace
