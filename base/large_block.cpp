#include "base/large_block.h"

#include <sys/mman.h>

#include <new>

#include "base/recycled_pages.h"

namespace trx
{
namespace
{
constexpr std::size_t kHugePage = std::size_t{1} << 21;  // 2 MiB
}  // namespace

void* AllocateLargeBlock(std::size_t bytes, LargeBlockUse use)
{
    if (bytes < kHugePage)
        return ::operator new(bytes);
    // The program's operator new hands a table kept pages; room takes new ones. The aligned
    // operator delete of FreeLargeBlock gives either back.
    void* block = nullptr;
    if (kRecyclingOperatorNew && use == LargeBlockUse::kRoom)
        block = TakeRecycledBlock(bytes, kHugePage, KeptPages::kLeave);
    if (block == nullptr)
        block = ::operator new(bytes, std::align_val_t(kHugePage));
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no huge pages the block is used as it is.
    madvise(block, bytes - bytes % kHugePage, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeLargeBlock(void* block, std::size_t bytes)
{
    if (block == nullptr)
        return;
    if (bytes < kHugePage)
        ::operator delete(block);
    else
        ::operator delete(block, std::align_val_t(kHugePage));
}
}  // namespace trx
