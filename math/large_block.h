#pragma once
// Uninitialised memory for large storage that is filled soon after it is
// taken (a mesh's item room): a block of 2 MiB or more lies on a 2 MiB
// boundary and is offered to the system as huge pages, so that filling it
// takes one page fault per 2 MiB instead of one per 4 KiB. Smaller blocks are
// plain allocations. LargeArray<T> owns such a block of trivially
// constructible T; its entries are not initialised.
//
// Where free memory is fragmented the system compacts it before it hands out
// a huge page, which can make the first fill slower than with small pages;
// the matrix row slabs stay plain allocations for that reason (their
// assembly times scattered over a factor of two with huge pages).

#include <cstddef>
#include <memory>
#include <type_traits>

namespace trx
{
// At least `bytes` bytes, aligned for any fundamental type; release with
// FreeLargeBlock and the same size.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes);

struct LargeBlockDelete
{
    std::size_t bytes = 0;
    void operator()(void* block) const { FreeLargeBlock(block, bytes); }
};

template <class T>
using LargeArray = std::unique_ptr<T[], LargeBlockDelete>;

// n entries of T, not initialised.
template <class T>
LargeArray<T> NewLargeArray(std::size_t n)
{
    static_assert(std::is_trivially_default_constructible_v<T> &&
                  std::is_trivially_destructible_v<T>);
    const std::size_t bytes = n * sizeof(T);
    return LargeArray<T>(static_cast<T*>(AllocateLargeBlock(bytes)), LargeBlockDelete{bytes});
}
}  // namespace trx
