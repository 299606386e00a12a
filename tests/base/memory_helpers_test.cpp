/*
 * Checks that the allocation helpers accept null pointers and zero sizes, and that a block keeps
 * its content when it grows.
 */
#include "base/memory_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(MemoryHelpers, NullAndZeroSizes)
{
    EXPECT_EQ(AllocMemory(0), nullptr);
    EXPECT_EQ(FreeMemory(nullptr), nullptr);
    EXPECT_EQ(ReallocMemory(nullptr, 0), nullptr);
}

TEST(MemoryHelpers, ReallocKeepsContentsAndZeroSizeFrees)
{
    char* p = static_cast<char*>(ReallocMemory(nullptr, 4));
    ASSERT_NE(p, nullptr);
    // Four bytes include the closing zero that the string comparison below relies on.
    std::memcpy(p, "abc", 4);
    p = static_cast<char*>(ReallocMemory(p, 4096));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
    // Size 0 frees the block; LeakSanitizer would report it otherwise.
    EXPECT_EQ(ReallocMemory(p, 0), nullptr);

    void* q = AllocMemory(16);
    ASSERT_NE(q, nullptr);
    // FreeMemory returns null, so assigning its result leaves no dangling pointer.
    q = FreeMemory(q);
    EXPECT_EQ(q, nullptr);
}
}  // namespace
