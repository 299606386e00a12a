#include "mesh/item_list.h"

#include <sys/mman.h>

namespace MeshLib
{
namespace
{
constexpr std::size_t kLargestChunkWords = std::size_t{1} << 22;  // 32 MiB
constexpr std::size_t kHugePage = std::size_t{1} << 21;           // 2 MiB
}  // namespace

void ItemListRoom::NewChunk(std::size_t words)
{
    const std::size_t chunk_words = std::max(words, next_chunk_words_);
    next_chunk_words_ = std::min(2 * next_chunk_words_, kLargestChunkWords);
    const std::size_t bytes = chunk_words * sizeof(std::uint64_t);
    const bool huge = bytes >= kHugePage;
    void* memory = huge ? ::operator new(bytes, std::align_val_t(kHugePage))
                        : ::operator new(bytes);
#ifdef MADV_HUGEPAGE
    if (huge)
        madvise(memory, bytes - bytes % kHugePage, MADV_HUGEPAGE);
#endif
    chunks_.push_back({memory, huge});
    next_ = static_cast<std::uint64_t*>(memory);
    left_ = chunk_words;
}

ItemListRoom::~ItemListRoom()
{
    for (const Chunk& chunk : chunks_)
    {
        if (chunk.huge)
            ::operator delete(chunk.memory, std::align_val_t(kHugePage));
        else
            ::operator delete(chunk.memory);
    }
}
}  // namespace MeshLib
