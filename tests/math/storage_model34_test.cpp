/*
 * Checks the two models that share one record type: 3 for symmetric and 4 for unsymmetric
 * matrices. Both file a pair (i, j) in the row of the larger index under the smaller one as
 * column, so a row lists only partners below itself. The MX calls act on the current matrix, and
 * the tests compare what they return with the rows of the record.
 */
#include "math/storage_model34.h"

#include <gtest/gtest.h>

#include "tests/math/matrix_fixture.h"

namespace
{
using trx::test::ScopedMatrix;

const M34Matrix& Record(const ScopedMatrix& a)
{
    return static_cast<M34Matrix&>(*a.get());
}

TEST(StorageModel34, SymmetricModelIgnoresLowerWritesAndMirrorsReads)
{
    ScopedMatrix a(6, 3);
    MXSet(5, 2, 1.0);
    EXPECT_EQ(Record(a).rows[5].count, 0);
    MXInc(2, 5, 4.0);
    MXInc(5, 2, 100.0);
    MXMul(5, 2, 100.0);
    EXPECT_EQ(MXGet(5, 2), 4.0);
    EXPECT_EQ(MXGet(2, 5), 4.0);
}

TEST(StorageModel34, UnsymmetricModelKeepsBothTrianglesInOneEntry)
{
    ScopedMatrix a(6, 4);
    MXSet(2, 5, 1.0);
    EXPECT_EQ(MXGet(5, 2), 0.0);
    MXInc(5, 2, 3.0);
    // (2, 5) and (5, 2) share the entry of row 5 with column 2, which holds a value for each
    // triangle.
    EXPECT_EQ(Record(a).rows[5].count, 1);
    EXPECT_EQ(MXGet(2, 5), 1.0);
    EXPECT_EQ(MXGet(5, 2), 3.0);
    EXPECT_EQ(Record(a).rows[2].largest_partner, 5);
}

TEST(StorageModel34, ListsStaySortedAndKeepTinyValues)
{
    for (int model : {3, 4})
    {
        ScopedMatrix a(9, model);
        // All four writes belong to row 8, and their columns 7, 3, 5 arrive out of order.
        MXSet(7, 8, 1.0);
        MXSet(3, 8, 1e-300);
        MXInc(5, 8, 2.0);
        // A zero for an absent pair adds no entry, so the count stays 3.
        MXSet(1, 8, 0.0);
        const M34Row& row = Record(a).rows[8];
        ASSERT_EQ(row.count, 3);
        EXPECT_EQ(row.columns[0], 3);
        EXPECT_EQ(row.columns[1], 5);
        EXPECT_EQ(row.columns[2], 7);
        EXPECT_EQ(MXGet(3, 8), 1e-300);
    }
}

TEST(StorageModel34, FullRowsGrowAndKeepTheirOrder)
{
    const int capacity = m2_row_capacity;
    // Five entries must outgrow a room of three. The setting is global and has to be put back at
    // the end.
    m2_row_capacity = 3;
    {
        ScopedMatrix a(10, 4);
        for (int k : {8, 2, 6, 0, 4})
            MXInc(9, k, k + 1.0);
        const M34Row& row = Record(a).rows[9];
        EXPECT_EQ(row.count, 5);
        EXPECT_GE(row.capacity, 5);
        for (int e = 0; e < 5; ++e)
        {
            EXPECT_EQ(row.columns[e], 2 * e);
            EXPECT_EQ(MXGet(9, 2 * e), 2 * e + 1.0);
        }
    }
    m2_row_capacity = capacity;
}

TEST(StorageModel34, StateFollowsTheLifecycle)
{
    MXSetFunctionPointers(4);
    MXMatrix* m = MXCreateMatrix(4, 4, 0);
    EXPECT_EQ(static_cast<M34Matrix*>(m)->state, -1);
    EXPECT_EQ(static_cast<M34Matrix*>(m)->rows[2].largest_partner, 0);
    MXResetMatrix();
    EXPECT_EQ(static_cast<M34Matrix*>(m)->state, 0);
    // A reset starts each row's largest partner at the row itself, here 2, where creation left 0.
    EXPECT_EQ(static_cast<M34Matrix*>(m)->rows[2].largest_partner, 2);
    // Multiplying an absent entry stores nothing, yet it moves the state from 0 to 1.
    MXMul(0, 3, 2.0);
    EXPECT_EQ(static_cast<M34Matrix*>(m)->state, 1);
    EXPECT_EQ(MXGet(0, 3), 0.0);
    EXPECT_EQ(static_cast<M34Matrix*>(m)->rows[3].count, 0);
    MXResizeMatrix(6);
    EXPECT_EQ(static_cast<M34Matrix*>(m)->state, -1);
    EXPECT_EQ(m->capacity, 6);
    MXDestroyMatrix();
    EXPECT_EQ(MXCurrentMatrix, nullptr);
}
}  // namespace
