/*
 * The tests pin down how vec sizes, fills, copies and prints its entries, for numbers and for
 * pointers. New entries start as zero or null, and a resize starts over instead of keeping old
 * contents.
 */
#include "math/fixed_vector.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using Math_Group::vec;

TEST(FixedVector, IntegerEntriesAssignResizeWrite)
{
    vec<int> v(3);
    EXPECT_EQ(v.Size(), 3u);
    EXPECT_EQ(v[2], 0);
    v = 7;
    v[1] = -2;
    std::ostringstream os;
    v.Write(os);
    // Two spaces follow every entry, the last one included.
    EXPECT_EQ(os.str(), "7  -2  7  \n");

    vec<int> shorter(2);
    // Assignment keeps the target's size: of 7, -2, 7 only the first two arrive.
    shorter = v;  // entries below this size
    EXPECT_EQ(shorter.Size(), 2u);
    EXPECT_EQ(shorter[1], -2);
    const vec<int> copy(v);
    EXPECT_EQ(copy[0], 7);

    v.resize(3);  // same size: the contents are still discarded
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
    v.resize(0);
    EXPECT_EQ(v.Size(), 0u);

    vec<long> l(2);
    l = 5L;
    EXPECT_EQ(l[1], 5L);
}

TEST(FixedVector, PointerEntriesDoNotOwn)
{
    int a = 1, b = 2;
    vec<int*> v(2);
    EXPECT_EQ(v[0], nullptr);
    v[0] = &a;
    v[1] = &b;
    EXPECT_EQ(*v[1], 2);
    std::ostringstream expected, os;
    // Pointers are printed as addresses, not as what they point to.
    expected << static_cast<const void*>(&a) << "  " << static_cast<const void*>(&b) << "  \n";
    v.Write(os);
    EXPECT_EQ(os.str(), expected.str());
    v.resize(1);
    EXPECT_EQ(v.Size(), 1u);
    EXPECT_EQ(v[0], nullptr);
    EXPECT_EQ(a, 1);  // nothing pointed to was touched

    vec<void*> untyped(1);
    untyped[0] = &a;
    EXPECT_EQ(untyped.Size(), 1u);
}
}  // namespace
