#include "math/zeroed_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

namespace trx::zeroed_detail
{
namespace
{
// From this size on a table takes pages of its own; below it the few pages a plain allocation
// may share with others are not worth a mapping.
constexpr std::size_t kOwnPagesFrom = std::size_t{64} << 10;
constexpr std::size_t kHugePage = std::size_t{1} << 21;  // 2 MiB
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
    if (whole && bytes >= kHugePage)
    {
        // Huge pages lie on their own boundaries: a mapping of one more huge page is cut to
        // begin on one.
        static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t span = bytes + kHugePage;
        void* pages =
            mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(pages);
        const std::uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
        const std::uintptr_t end = first + (bytes + page - 1) / page * page;
        if (first > start)
            munmap(pages, first - start);
        if (start + span > end)
            munmap(reinterpret_cast<void*>(end), start + span - end);
#ifdef MADV_HUGEPAGE
        // Only advice: where the system has no huge pages the block is used as it is.
        madvise(reinterpret_cast<void*>(first), bytes - bytes % kHugePage, MADV_HUGEPAGE);
#endif
        mapped = true;
        return reinterpret_cast<void*>(first);
    }
    if (bytes >= kOwnPagesFrom)
    {
        // Fresh private anonymous pages read as zero; the system rounds the length up to pages.
        void* pages =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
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
