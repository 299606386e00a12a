/*
 * Checks the 16-byte aligned double storage at two levels: the free functions that allocate,
 * resize, fill and free raw arrays, and the array and matrix classes built around such storage.
 * Raw pointers from the functions go back through FreeAligned, while the class objects are left to
 * release their own memory.
 */
#include "math/aligned_doubles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace
{
bool Aligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}

TEST(AlignedDoubles, AllocationIsAlignedAndZeroed)
{
    for (std::size_t count : {0u, 1u, 3u, 17u})
    {
        double* v = AllocateAlignedDoubles(count);
        EXPECT_TRUE(Aligned(v)) << count;
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(v[i], 0.0);
        FreeAligned(v);
    }
    FreeAligned(nullptr);
}

TEST(AlignedDoubles, FailedAllocationThrowsBadAllocation)
{
    try
    {
        // With a 64-bit size_t this asks for (2^62 - 1) * 8 bytes, more than the type can hold;
        // even the wrapped product, 2^64 - 8, is far beyond any real memory.
        AllocateAlignedDoubles(std::numeric_limits<std::size_t>::max() / 4);
        FAIL() << "no exception";
    }
    catch (const std::bad_alloc& e)
    {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
}

TEST(AlignedDoubles, ResizeKeepsLeadingValuesAndPadsWithZeros)
{
    struct Case
    {
        std::vector<double> old_values;
        std::size_t new_length;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{1, 2, 3}, 5, {1, 2, 3, 0, 0}},
        {{1, 2, 3, 4, 5}, 3, {1, 2, 3}},
        {{}, 2, {0, 0}},
    };
    for (const auto& c : cases)
    {
        double* old = AllocateAlignedDoubles(c.old_values.size());
        for (std::size_t i = 0; i < c.old_values.size(); ++i)
            old[i] = c.old_values[i];
        // Only the returned pointer is used and freed from here on; old counts as handed over to
        // the call.
        double* resized = ResizeDoubleArray(old, c.old_values.size(), c.new_length);
        EXPECT_TRUE(Aligned(resized));
        EXPECT_EQ(std::vector<double>(resized, resized + c.new_length), c.expected);
        FreeAligned(resized);
    }
}

TEST(AlignedDoubles, FillCoversHalfOpenRange)
{
    double v[5] = {0, 0, 0, 0, 0};
    FillDoubleRange(9.0, v, 1, 4);
    // An empty range (4, 4) and a reversed one (3, 1) must write nothing, so no 7 may appear
    // below.
    FillDoubleRange(7.0, v, 4, 4);
    FillDoubleRange(7.0, v, 3, 1);
    EXPECT_EQ(std::vector<double>(v, v + 5), (std::vector<double>{0, 9, 9, 9, 0}));
}

TEST(AlignedDoubles, ArrayAndMatrixOwnAlignedStorage)
{
    AlignedDoubleArray a(3);
    a[2] = 4.0;
    a.Resize(6);
    EXPECT_EQ(a.size(), 6u);
    EXPECT_EQ(a[2], 4.0);
    EXPECT_EQ(a[5], 0.0);
    EXPECT_TRUE(Aligned(a.data()));

    AlignedDoubleArray b(std::move(a));
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b[2], 4.0);

    AlignedDoubleMatrix m(3, 5);
    m(2, 4) = 1.5;
    EXPECT_EQ(m.Row(2)[4], 1.5);
    // Rows lie one after another without padding: row 2, column 4 of 5 columns is 2 * 5 + 4 = 14.
    EXPECT_EQ(m.data()[14], 1.5);
    EXPECT_TRUE(Aligned(m.data()));
}
}  // namespace
