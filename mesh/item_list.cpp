/*
 * Starts a new chunk for ItemListRoom, at least as large as the request; whatever the previous
 * chunk had left is not handed out any more.
 */
#include "mesh/item_list.h"

namespace MeshLib
{
namespace
{
constexpr std::size_t kLargestChunkWords = std::size_t{1} << 22;  // 32 MiB
}  // namespace

void ItemListRoom::NewChunk(std::size_t words)
{
    const std::size_t chunk_words = std::max(words, next_chunk_words_);
    next_chunk_words_ = std::min(2 * next_chunk_words_, kLargestChunkWords);
    chunks_.push_back(trx::NewLargeArray<std::uint64_t>(chunk_words, trx::LargeBlockUse::kRoom));
    next_ = chunks_.back().get();
    left_ = chunk_words;
}
}  // namespace MeshLib
