#include "math/large_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace trx
{
void ReleaseZeroPages(double* values, std::size_t count)
{
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(values);
    const std::uintptr_t end = begin + count * sizeof(double);
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    // The pages of a private anonymous mapping (every heap block) read as zero after this; a
    // failure leaves the zeros where they are.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}
}  // namespace trx
