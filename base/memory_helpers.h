#pragma once
// Plain heap blocks for the equation-system layer, the chemistry and the
// readers. A failed allocation is passed on as a null pointer; nothing is
// printed.

#include <cstddef>

// A block of `size` bytes; null for size 0.
void* AllocMemory(std::size_t size);

// Frees the block (null is accepted) and returns null, so that callers
// write `p = FreeMemory(p)`.
void* FreeMemory(void* block);

// Resizes the block, keeping its contents, and returns its new address. A
// null block behaves as AllocMemory(size); size 0 frees the block and
// returns null.
void* ReallocMemory(void* block, std::size_t size);
