#include "base/large_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "base/recycled_pages.h"

namespace trx
{
void* AllocateLargeBlock(std::size_t bytes, LargeBlockUse use)
{
    if (bytes < kHugePageBytes)
        return ::operator new(bytes);
    // The program's operator new hands a table kept pages; room takes new ones. The aligned
    // operator delete of FreeLargeBlock gives either back.
    void* block = nullptr;
    if (kRecyclingOperatorNew && use == LargeBlockUse::kRoom)
        block = TakeRecycledBlock(bytes, kHugePageBytes, KeptPages::kLeave);
    if (block == nullptr)
        block = ::operator new(bytes, std::align_val_t(kHugePageBytes));
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no huge pages the block is used as it is.
    madvise(block, bytes - bytes % kHugePageBytes, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeLargeBlock(void* block, std::size_t bytes)
{
    if (block == nullptr)
        return;
    if (bytes < kHugePageBytes)
        ::operator delete(block);
    else
        ::operator delete(block, std::align_val_t(kHugePageBytes));
}

void* MapFreshPages(std::size_t bytes, std::size_t alignment) noexcept
{
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    bytes = (bytes + page - 1) / page * page;
    // A mapping begins on a page: `extra` more bytes hold a boundary of the alignment, and what
    // lies before and after the aligned block is given back.
    const std::size_t extra = alignment > page ? alignment - page : 0;
    void* mapped =
        mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    char* first = static_cast<char*>(mapped);
    const std::size_t head =
        (alignment - reinterpret_cast<std::uintptr_t>(first) % alignment) % alignment;
    if (head > 0)
        munmap(first, head);
    if (extra > head)
        munmap(first + head + bytes, extra - head);
    return first + head;
}

void OfferHugePages(void* block, std::size_t bytes) noexcept
{
#ifdef MADV_HUGEPAGE
    madvise(block, bytes - bytes % kHugePageBytes, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
}  // namespace trx
