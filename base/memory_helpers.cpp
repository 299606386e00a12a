/*
 * Wraps the C heap functions so that a request for size 0 has one defined result, a null pointer.
 */
#include "base/memory_helpers.h"

#include <cstdlib>

void* AllocMemory(std::size_t size)
{
    if (size == 0)
        return nullptr;
    return std::malloc(size);
}

void* FreeMemory(void* block)
{
    std::free(block);
    return nullptr;
}

void* ReallocMemory(void* block, std::size_t size)
{
    if (block == nullptr)
        return AllocMemory(size);
    if (size == 0)
        return FreeMemory(block);
    // On failure realloc returns null and leaves the old block allocated, so the caller still has
    // to free it.
    return std::realloc(block, size);
}
