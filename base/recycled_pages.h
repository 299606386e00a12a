#pragma once
// Large blocks in memory mappings of their own, whose pages are handed on when a block is freed:
// the next large block takes them over (they are moved into its mapping), so that it does not
// pay the first touch of new pages (a fault and the system's clearing per page), and only the
// part that no freed block covers is new. The program's operator new (operator_new.cpp) makes
// every block of kRecycledBlockMinimum bytes or more here, taking kept pages.
//
// A freed block's pages are kept only until a later block takes them. Every block takes the kept
// pages first, and a block that needs new pages as well gives the kept pages it cannot take back
// to the system, so that kept pages do not pile up beside new ones. A taken block holds whatever its pages held last (operator new
// promises no values); its new part reads as zero. The new part of a block of 4 MiB or more lies
// on a 2 MiB boundary and is offered to the system as huge pages (one fault per 2 MiB). A child
// process (fork) gives the kept pages it inherits back at once: writing them there would copy
// every page.

#include <cstddef>

namespace trx
{
constexpr std::size_t kRecycledBlockMinimum = std::size_t{1} << 20;

// Whether the program's operator new makes its large blocks here: not in builds with
// AddressSanitizer (TRX_ADDRESS_SANITIZER), whose own operators check every block.
#if defined(__SANITIZE_ADDRESS__)
#define TRX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(TRX_ADDRESS_SANITIZER)
constexpr bool kRecyclingOperatorNew = false;
#else
constexpr bool kRecyclingOperatorNew = true;
#endif

// Where a block's pages come from: kept pages as far as they go, for a block that is written
// whole soon after it is taken; or new pages only, for room of which a part may never be written
// (kept pages there would hold memory that new pages would not take until written).
enum class KeptPages
{
    kTake,
    kLeave
};

// From now on TakeRecycledBlock makes blocks; before, it makes none, and operator new takes every
// block from malloc. A model's run starts it (CSimulation::SetUp); a program that runs none, a
// benchmark's plain contender among them, keeps malloc's blocks.
void StartRecyclingLargeBlocks() noexcept;

// A block of at least `bytes` bytes on an `alignment` boundary (a power of two; at most 2 MiB);
// null before StartRecyclingLargeBlocks, and when the system gives no mapping or too many blocks
// are live.
void* TakeRecycledBlock(std::size_t bytes, std::size_t alignment, KeptPages kept) noexcept;

// Keeps the block's pages for the blocks taken later; false, and nothing done, when `block` is
// not a live block of TakeRecycledBlock.
bool GiveBackRecycledBlock(void* block) noexcept;

struct RecycledPageTotals
{
    std::size_t live_bytes = 0;  // the live blocks, in whole pages
    std::size_t kept_bytes = 0;  // freed pages no block has taken yet
};
RecycledPageTotals CurrentRecycledPageTotals() noexcept;

// Gives the kept pages back to the system.
void ReleaseKeptPages() noexcept;
}  // namespace trx
