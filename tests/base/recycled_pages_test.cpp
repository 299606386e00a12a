/*
 * Checks a block allocator that keeps the pages of freed blocks and hands them, old values
 * included, to later blocks. The fixture drops the kept pages around each case, so Kept() starts
 * from zero, while Live() is taken relative to the total found in SetUp because the totals belong
 * to the whole process. The cases fill blocks with a letter, give them back, and count letters and
 * zero bytes in the next block to tell recycled pages from new ones.
 */
#include "base/recycled_pages.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
constexpr std::size_t kMiB = std::size_t{1} << 20;

// Starts every case with no kept pages, and gives back what the case took.
class RecycledPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        trx::StartRecyclingLargeBlocks();
        trx::ReleaseKeptPages();
        live_before_ = trx::CurrentRecycledPageTotals().live_bytes;
    }
    void TearDown() override { trx::ReleaseKeptPages(); }

    char* Take(std::size_t bytes, std::size_t alignment = 4096,
               trx::KeptPages kept = trx::KeptPages::kTake)
    {
        char* block = static_cast<char*>(trx::TakeRecycledBlock(bytes, alignment, kept));
        EXPECT_NE(block, nullptr);
        return block;
    }
    static void Give(char* block) { EXPECT_TRUE(trx::GiveBackRecycledBlock(block)); }
    std::size_t Live() const { return trx::CurrentRecycledPageTotals().live_bytes - live_before_; }
    static std::size_t Kept() { return trx::CurrentRecycledPageTotals().kept_bytes; }

private:
    std::size_t live_before_ = 0;
};

std::size_t CountOf(const char* block, std::size_t bytes, char value)
{
    return static_cast<std::size_t>(std::count(block, block + bytes, value));
}

TEST_F(RecycledPagesTest, AFreedBlocksPagesWithTheirValuesGoToTheNextBlock)
{
    char* first = Take(3 * kMiB);
    std::memset(first, 'a', 3 * kMiB);
    Give(first);
    EXPECT_EQ(Kept(), 3 * kMiB);
    EXPECT_EQ(Live(), 0u);

    // The request is rounded up to whole pages: 100 bytes less than 3 MiB still ends in the last
    // 4096-byte page. That is why Live() shows the full 3 MiB and counting all of it stays inside
    // the block.
    char* second = Take(3 * kMiB - 100);
    EXPECT_EQ(second, first);
    EXPECT_EQ(CountOf(second, 3 * kMiB, 'a'), 3 * kMiB);
    EXPECT_EQ(Kept(), 0u);
    EXPECT_EQ(Live(), 3 * kMiB);
    Give(second);
}

TEST_F(RecycledPagesTest, ABlockGathersSeveralFreedBlocksAndNewPagesAndCanBeGatheredAgain)
{
    char* a = Take(1 * kMiB);
    char* b = Take(3 * kMiB);
    std::memset(a, 'a', 1 * kMiB);
    std::memset(b, 'b', 3 * kMiB);
    Give(a);
    Give(b);

    const std::size_t bytes = 6 * kMiB;
    // The kept 1 + 3 MiB cannot fill 6 MiB, so 2 MiB of new, zeroed pages must join them.
    char* gathered = Take(bytes, 2 * kMiB);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(gathered) % (2 * kMiB), 0u);
    EXPECT_EQ(CountOf(gathered, bytes, 'a'), 1 * kMiB);
    EXPECT_EQ(CountOf(gathered, bytes, 'b'), 3 * kMiB);
    EXPECT_EQ(CountOf(gathered, bytes, 0), 2 * kMiB);  // the new pages
    EXPECT_EQ(Kept(), 0u);
    EXPECT_EQ(Live(), bytes);

    // Given back, its pieces move on again, each whole.
    std::memset(gathered + 4 * kMiB, 'n', 2 * kMiB);
    Give(gathered);
    // One byte over 6 MiB needs a further page. The three counts add up to the whole first 6 MiB,
    // so that page has to lie behind the old pieces.
    char* again = Take(bytes + 1, 2 * kMiB);
    EXPECT_EQ(CountOf(again, bytes, 'a'), 1 * kMiB);
    EXPECT_EQ(CountOf(again, bytes, 'b'), 3 * kMiB);
    EXPECT_EQ(CountOf(again, bytes, 'n'), 2 * kMiB);
    Give(again);
}

TEST_F(RecycledPagesTest, KeptPagesDoNotStayBesideNewPages)
{
    char* blocks[9];
    for (char*& block : blocks)
    {
        block = Take(1 * kMiB);
        std::memset(block, 'k', 1 * kMiB);
    }
    for (char* block : blocks)
        Give(block);
    EXPECT_EQ(Kept(), 9 * kMiB);

    // Nine kept MiB leave at least 3 of the 12 to new pages. The bounds are loose on purpose: how
    // many kept pages are reused is open, but none may remain kept.
    char* large = Take(12 * kMiB);
    EXPECT_EQ(Kept(), 0u);
    EXPECT_EQ(Live(), 12 * kMiB);
    EXPECT_GT(CountOf(large, 12 * kMiB, 'k'), 0u);
    EXPECT_GE(CountOf(large, 12 * kMiB, 0), 3 * kMiB);
    Give(large);
}

TEST_F(RecycledPagesTest, RoomTakesNewPagesAndLeavesTheKeptOnes)
{
    char* table = Take(2 * kMiB);
    std::memset(table, 't', 2 * kMiB);
    Give(table);

    char* room = Take(2 * kMiB, 2 * kMiB, trx::KeptPages::kLeave);
    EXPECT_EQ(CountOf(room, 2 * kMiB, 0), 2 * kMiB);
    EXPECT_EQ(Kept(), 2 * kMiB);
    Give(room);
    EXPECT_EQ(Kept(), 4 * kMiB);
}

TEST_F(RecycledPagesTest, OnlyALiveBlocksOwnBeginIsGivenBack)
{
    // Page-aligned like a recycled block, so alignment alone cannot tell the two apart.
    void* foreign = std::aligned_alloc(4096, 4096);
    EXPECT_FALSE(trx::GiveBackRecycledBlock(foreign));
    std::free(foreign);

    char* block = Take(1 * kMiB);
    EXPECT_FALSE(trx::GiveBackRecycledBlock(block + 4096));
    Give(block);
    // A second give-back is refused, and Kept() stays at 1 MiB instead of counting the block
    // twice.
    EXPECT_FALSE(trx::GiveBackRecycledBlock(block));  // already given back
    EXPECT_EQ(Kept(), 1 * kMiB);
}

TEST_F(RecycledPagesTest, AChildProcessDropsTheKeptPagesItInherits)
{
    char* kept = Take(1 * kMiB);
    char* live = Take(1 * kMiB);
    std::memset(live, 'l', 1 * kMiB);
    Give(kept);

    const pid_t pid = fork();
    if (pid == 0)
    {
        const bool ok = trx::CurrentRecycledPageTotals().kept_bytes == 0 &&
                        CountOf(live, 1 * kMiB, 'l') == 1 * kMiB;
        // _exit skips the exit handlers and stream buffers copied from the parent, and the status
        // carries the verdict, since a failed expectation in the child would not reach the
        // parent's test result.
        _exit(ok ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Kept(), 1 * kMiB);
    Give(live);
}
}  // namespace
