#pragma once
// Uninitialised memory for large storage that is filled soon after it is
// taken (a mesh's item room, the text of a mesh file): a block of 2 MiB or
// more lies on a 2 MiB boundary and is offered to the system as huge pages,
// so that filling it takes one page fault per 2 MiB instead of one per 4 KiB.
// Smaller blocks are plain allocations.
//
// A table that is written whole takes the pages of large blocks freed before
// it where there are such (base/recycled_pages.h) and new pages only for the
// rest; room of which the end may stay unwritten (LargeBlockUse::kRoom)
// takes new pages only, which hold no memory until they are written.
//
// Where free memory is fragmented the system compacts it before it hands out
// a huge page, which can make the first fill slower than with small pages;
// the matrix row slabs stay plain allocations for that reason (their
// assembly times scattered over a factor of two with huge pages).

#include <cstddef>

namespace trx
{
enum class LargeBlockUse
{
    kTable,  // written whole soon after it is taken
    kRoom    // filled from its start, perhaps never to its end
};

// At least `bytes` bytes, aligned for any fundamental type; release with
// FreeLargeBlock and the same size.
void* AllocateLargeBlock(std::size_t bytes, LargeBlockUse use = LargeBlockUse::kTable);
void FreeLargeBlock(void* block, std::size_t bytes);

// The size of a huge page (x86-64: 2 MiB).
constexpr std::size_t kHugePageBytes = std::size_t{1} << 21;

// New private anonymous pages, which read as zero until written: `bytes`
// rounded up to whole pages, beginning on an `alignment` boundary (a power of
// two); null when the system gives none. munmap with the same size releases
// them.
void* MapFreshPages(std::size_t bytes, std::size_t alignment) noexcept;

// Offers the whole huge pages of the `bytes` from `block` (on a huge-page
// boundary) to the system as huge pages. Only advice: where the system has
// none the pages are used as they are.
void OfferHugePages(void* block, std::size_t bytes) noexcept;
}  // namespace trx
