#include "base/recycled_pages.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "base/large_block.h"

namespace trx
{
namespace
{
// A run of pages inside one mapping of the system: only such a run can be moved in one call.
struct Run
{
    char* begin = nullptr;
    std::size_t bytes = 0;
};

// A live block: `segment_count` runs that follow each other from `begin`, `bytes` in all.
constexpr int kMaxSegments = 8;
struct LiveBlock
{
    char* begin = nullptr;
    std::size_t bytes = 0;
    int segment_count = 0;
    std::size_t segments[kMaxSegments] = {};
};

constexpr int kLiveCapacity = 4096;
constexpr int kKeptCapacity = 256;

// Fixed tables: the allocator itself allocates nothing.
struct State
{
    std::mutex mutex;
    LiveBlock live[kLiveCapacity];  // ascending begin
    int live_count = 0;
    Run kept[kKeptCapacity];
    int kept_count = 0;
    std::size_t live_bytes = 0;
    std::size_t kept_bytes = 0;
    std::size_t page = 0;
    bool started = false;
    bool fork_handler = false;
};
State state;

std::size_t RoundUp(std::size_t n, std::size_t unit)
{
    return (n + unit - 1) / unit * unit;
}

bool Aligned(const char* p, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

void DropKept(int k)
{
    state.kept_bytes -= state.kept[k].bytes;
    state.kept[k] = state.kept[--state.kept_count];
}

void UnmapKept()
{
    for (int k = 0; k < state.kept_count; ++k)
        munmap(state.kept[k].begin, state.kept[k].bytes);
    state.kept_count = 0;
    state.kept_bytes = 0;
}

void ChildAfterFork()
{
    UnmapKept();
}

// The kept run that is the best start of a block of `bytes`: the shortest that covers it from an
// aligned begin; -1 when none does.
int CoveringRun(std::size_t bytes, std::size_t alignment)
{
    int best = -1;
    for (int k = 0; k < state.kept_count; ++k)
    {
        const Run& run = state.kept[k];
        if (run.bytes >= bytes && Aligned(run.begin, alignment) &&
            (best < 0 || run.bytes < state.kept[best].bytes))
            best = k;
    }
    return best;
}

int LongestRun()
{
    int best = 0;
    for (int k = 1; k < state.kept_count; ++k)
        if (state.kept[k].bytes > state.kept[best].bytes)
            best = k;
    return best;
}

// Fills `block` from its start with kept runs, longest first, and returns its segments; the rest
// of the block keeps its new pages.
void GatherKeptRuns(LiveBlock& block)
{
    std::size_t filled = 0;
    while (filled < block.bytes && state.kept_count > 0 && block.segment_count < kMaxSegments - 1)
    {
        const int k = LongestRun();
        Run& run = state.kept[k];
        const std::size_t n = std::min(run.bytes, block.bytes - filled);
        if (mremap(run.begin, n, n, MREMAP_MAYMOVE | MREMAP_FIXED, block.begin + filled) ==
            MAP_FAILED)
            break;
        block.segments[block.segment_count++] = n;
        filled += n;
        run.begin += n;
        run.bytes -= n;
        state.kept_bytes -= n;
        if (run.bytes == 0)
            DropKept(k);
    }
    if (filled < block.bytes)
    {
        block.segments[block.segment_count++] = block.bytes - filled;
        // New pages were needed: what is still kept would only add to them.
        UnmapKept();
    }
}

int LivePosition(const char* begin)
{
    const LiveBlock* first = state.live;
    const LiveBlock* at =
        std::lower_bound(first, first + state.live_count, begin,
                         [](const LiveBlock& b, const char* p) { return b.begin < p; });
    return static_cast<int>(at - state.live);
}

void Keep(char* begin, std::size_t bytes)
{
    if (state.kept_count == kKeptCapacity || !state.fork_handler)
    {
        munmap(begin, bytes);
        return;
    }
    state.kept[state.kept_count++] = {begin, bytes};
    state.kept_bytes += bytes;
}
}  // namespace

void StartRecyclingLargeBlocks() noexcept
{
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.started)
        return;
    state.page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    state.fork_handler = pthread_atfork(nullptr, nullptr, ChildAfterFork) == 0;
    state.started = true;
}

void* TakeRecycledBlock(std::size_t bytes, std::size_t alignment, KeptPages kept) noexcept
{
    const std::lock_guard<std::mutex> lock(state.mutex);
    // Without the fork handler a child would write its parent's kept pages: none are kept then.
    if (!state.started || state.live_count == kLiveCapacity || alignment > kHugePageBytes ||
        (alignment & (alignment - 1)) != 0)
        return nullptr;
    alignment = std::max(alignment, state.page);
    LiveBlock block;
    block.bytes = RoundUp(std::max<std::size_t>(bytes, 1), state.page);
    const int k = kept == KeptPages::kTake ? CoveringRun(block.bytes, alignment) : -1;
    if (k >= 0)
    {
        Run& run = state.kept[k];
        block.begin = run.begin;
        block.segments[block.segment_count++] = block.bytes;
        run.begin += block.bytes;
        run.bytes -= block.bytes;
        state.kept_bytes -= block.bytes;
        if (run.bytes == 0)
            DropKept(k);
    }
    else
    {
        const bool huge = block.bytes >= 2 * kHugePageBytes;
        block.begin =
            static_cast<char*>(MapFreshPages(block.bytes, huge ? kHugePageBytes : alignment));
        if (block.begin == nullptr)
            return nullptr;
        // Only advice; the kept runs moved in keep their own pages.
        if (huge)
            OfferHugePages(block.begin, block.bytes);
        if (kept == KeptPages::kTake)
            GatherKeptRuns(block);
        else
            block.segments[block.segment_count++] = block.bytes;
    }
    const int at = LivePosition(block.begin);
    std::move_backward(state.live + at, state.live + state.live_count,
                       state.live + state.live_count + 1);
    state.live[at] = block;
    ++state.live_count;
    state.live_bytes += block.bytes;
    return block.begin;
}

bool GiveBackRecycledBlock(void* block) noexcept
{
    const std::lock_guard<std::mutex> lock(state.mutex);
    char* begin = static_cast<char*>(block);
    const int at = LivePosition(begin);
    if (at == state.live_count || state.live[at].begin != begin)
        return false;
    const LiveBlock live = state.live[at];
    std::move(state.live + at + 1, state.live + state.live_count, state.live + at);
    --state.live_count;
    state.live_bytes -= live.bytes;
    char* run = live.begin;
    for (int s = 0; s < live.segment_count; ++s)
    {
        Keep(run, live.segments[s]);
        run += live.segments[s];
    }
    return true;
}

RecycledPageTotals CurrentRecycledPageTotals() noexcept
{
    const std::lock_guard<std::mutex> lock(state.mutex);
    return {state.live_bytes, state.kept_bytes};
}

void ReleaseKeptPages() noexcept
{
    const std::lock_guard<std::mutex> lock(state.mutex);
    UnmapKept();
}
}  // namespace trx
