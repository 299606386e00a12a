// The program's operator new and delete: blocks of trx::kRecycledBlockMinimum bytes or more come
// from recycled pages (recycled_pages.h), all others from malloc. Builds with AddressSanitizer
// keep its own operators, which check every block (trx::kRecyclingOperatorNew).

#include "base/recycled_pages.h"

#if !defined(TRX_ADDRESS_SANITIZER)

#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
// One attempt without the new handler; null means that no memory was had. Large requests try the
// recycled pages first and fall through to malloc when those give nothing, so a block's size does
// not tell where it came from.
void* AllocateOnce(std::size_t bytes, std::size_t alignment) noexcept
{
    if (bytes >= trx::kRecycledBlockMinimum)
    {
        if (void* block = trx::TakeRecycledBlock(bytes, alignment, trx::KeptPages::kTake))
            return block;
    }
    // malloc(0) may return null, which Allocate would take for a failure, while operator new must
    // return a real address for size 0 too.
    if (bytes == 0)
        bytes = 1;
    // malloc already meets the default alignment. Only stricter requests, such as the 2 MiB of
    // AllocateLargeBlock, need posix_memalign, whose blocks are also released with free.
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return std::malloc(bytes);
    void* block = nullptr;
    return posix_memalign(&block, alignment, bytes) == 0 ? block : nullptr;
}

// The standard's loop: the new handler, while there is one, until a block is had.
void* Allocate(std::size_t bytes, std::size_t alignment)
{
    for (;;)
    {
        if (void* block = AllocateOnce(bytes, alignment))
            return block;
        // Read anew in each round, because a handler may install another one or remove itself.
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        // The handler must free some memory, change the handler, throw or end the program; if it
        // merely returns, the loop runs on.
        handler();
    }
}

// Goes through the same loop, so the new handler also runs for the nothrow forms. Anything thrown,
// whether bad_alloc or the handler's own exception, becomes null; leaving a noexcept function by
// exception would end the program.
void* AllocateOrNull(std::size_t bytes, std::size_t alignment) noexcept
{
    try
    {
        return Allocate(bytes, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

// The one way back for all the delete operators. It works from the address alone: a block that
// GiveBackRecycledBlock does not accept goes to free, even when it begins on a page.
void Release(void* block) noexcept
{
    if (block == nullptr)
        return;
    // Recycled blocks begin on a page; malloc's rarely do, and are looked up only then.
    if (reinterpret_cast<std::uintptr_t>(block) % 4096 == 0 && trx::GiveBackRecycledBlock(block))
        return;
    std::free(block);
}

constexpr std::size_t kPlain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
}  // namespace

// The throwing forms call Allocate and the nothrow forms AllocateOrNull. Array and single-object
// forms are identical, so all of them are replaced together and no block reaches a foreign delete.
void* operator new(std::size_t bytes)
{
    return Allocate(bytes, kPlain);
}
void* operator new[](std::size_t bytes)
{
    return Allocate(bytes, kPlain);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes, kPlain);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes, kPlain);
}
void* operator new(std::size_t bytes, std::align_val_t alignment)
{
    return Allocate(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment)
{
    return Allocate(bytes, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept
{
    Release(block);
}
void operator delete[](void* block) noexcept
{
    Release(block);
}
// The size is ignored, as is the alignment in the forms below, because Release needs neither.
void operator delete(void* block, std::size_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    Release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(block);
}

#endif
