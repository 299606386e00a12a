#pragma once
// LargeArray<T>: a block of trivially constructible T from AllocateLargeBlock
// (base/large_block.h: huge pages for blocks of 2 MiB or more); its entries
// are not initialised.
//
// Zeroed tables of which a model may leave parts unwritten are made of fresh
// zero pages (math/zeroed_table.h) or give their pages back once zeroed
// (ReleaseZeroPages), and are copied without writing equal values
// (CopyChangedValues), so the unwritten parts take no memory.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "base/large_block.h"

namespace trx
{
// Hands the whole memory pages inside the `count` doubles at `values`, which must all be +0.0 (a
// table just made zeroed), back to the system: they read as zero again and take memory only when
// they are next written. A zeroed table of which a model never writes some part (node and element
// value slots no process of the model uses) then costs nothing there. Nothing outside the range
// changes; a range within one page is left as it is.
void ReleaseZeroPages(double* values, std::size_t count);

// destination[k] := source[k] for the `count` values, writing only those whose bits differ, so
// that a page of zeros copied onto zeros (ReleaseZeroPages) stays without memory.
inline void CopyChangedValues(const double* source, double* destination, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
    {
        std::uint64_t from, to;
        std::memcpy(&from, source + k, sizeof from);
        std::memcpy(&to, destination + k, sizeof to);
        if (from != to)
            destination[k] = source[k];
    }
}

struct LargeBlockDelete
{
    std::size_t bytes = 0;
    void operator()(void* block) const { FreeLargeBlock(block, bytes); }
};

template <class T>
using LargeArray = std::unique_ptr<T[], LargeBlockDelete>;

// n entries of T, not initialised.
template <class T>
LargeArray<T> NewLargeArray(std::size_t n, LargeBlockUse use = LargeBlockUse::kTable)
{
    static_assert(std::is_trivially_default_constructible_v<T> &&
                  std::is_trivially_destructible_v<T>);
    const std::size_t bytes = n * sizeof(T);
    return LargeArray<T>(static_cast<T*>(AllocateLargeBlock(bytes, use)), LargeBlockDelete{bytes});
}
}  // namespace trx
