/*
 * Checks the dense model, which keeps the whole matrix in one row-major array whose stride is the
 * current dimension. A bandwidth is kept beside it, the largest |i - j| set or added to since the
 * last reset.
 */
#include "math/storage_model1.h"

#include <gtest/gtest.h>

#include "tests/math/matrix_fixture.h"

namespace
{
using trx::test::ScopedMatrix;

TEST(StorageModel1, SmallerDimensionReadsTheSameArrayWithTheNewStride)
{
    ScopedMatrix a(3, 1);
    // Row major with stride 3: element k holds k.
    for (int k = 0; k < 9; ++k)
        MXSet(k / 3, k % 3, k);
    // Shrinking changes the stride only; the capacity stays 3.
    MXResizeMatrix(2);
    EXPECT_EQ(a.get()->capacity, 3);
    // Stride 2: A(1, 0) is element 2, A(1, 1) element 3.
    EXPECT_EQ(MXGet(0, 1), 1.0);
    EXPECT_EQ(MXGet(1, 0), 2.0);
    EXPECT_EQ(MXGet(1, 1), 3.0);
    MXResizeMatrix(5);
    EXPECT_EQ(a.get()->capacity, 5);
    EXPECT_EQ(a.get()->dimension, 5);
}

TEST(StorageModel1, SetAndAddWidenTheBandwidthMultiplyDoesNot)
{
    ScopedMatrix a(6, 1);
    MXMul(0, 5, 2.0);
    EXPECT_EQ(a.get()->bandwidth, 0);
    // Even a zero counts: |1 - 3| = 2.
    MXSet(1, 3, 0.0);
    EXPECT_EQ(a.get()->bandwidth, 2);
    MXInc(5, 1, 0.0);
    EXPECT_EQ(a.get()->bandwidth, 4);
    MXSet(2, 2, 1.0);
    EXPECT_EQ(a.get()->bandwidth, 4);
    MXResetMatrix();
    EXPECT_EQ(a.get()->bandwidth, 0);
    EXPECT_EQ(MXGet(2, 2), 0.0);
}
}  // namespace
