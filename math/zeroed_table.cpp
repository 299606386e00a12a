#include "math/zeroed_table.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>
#include <new>

#include "base/large_block.h"

namespace trx::zeroed_detail
{
namespace
{
// From this size on a table takes pages of its own; below it the few pages a plain allocation
// may share with others are not worth a mapping.
constexpr std::size_t kOwnPagesFrom = std::size_t{64} << 10;
}  // namespace

std::size_t Bytes(std::size_t count, std::size_t size)
{
    if (count > std::numeric_limits<std::size_t>::max() / size)
        throw std::bad_alloc();
    return count * size;
}

void* Allocate(std::size_t bytes, bool whole, bool& mapped)
{
    mapped = false;
    if (bytes == 0)
        return nullptr;
    if (whole && bytes >= kHugePageBytes)
    {
        // Huge pages lie on their own boundaries.
        void* pages = MapFreshPages(bytes, kHugePageBytes);
        if (pages == nullptr)
            throw std::bad_alloc();
        OfferHugePages(pages, bytes);
        mapped = true;
        return pages;
    }
    if (bytes >= kOwnPagesFrom)
    {
        // Fresh private anonymous pages read as zero.
        void* pages = MapFreshPages(bytes, 1);
        if (pages == nullptr)
            throw std::bad_alloc();
        mapped = true;
        return pages;
    }
    void* block = std::calloc(bytes, 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void Free(void* block, std::size_t bytes, bool mapped) noexcept
{
    if (block == nullptr)
        return;
    if (mapped)
        munmap(block, bytes);
    else
        std::free(block);
}
}  // namespace trx::zeroed_detail
