#include "mesh/item_list.h"

namespace MeshLib
{
namespace
{
constexpr std::size_t kChunkWords = std::size_t{1} << 17;  // 1 MiB

// Chunks of rooms that went away, and how many to keep: the most one room
// held. Never destroyed, so that a room going away at program end finds it.
struct ChunkPool
{
    std::vector<std::unique_ptr<std::uint64_t[]>> free;
    std::size_t keep = 0;
};

ChunkPool& Pool()
{
    static ChunkPool* pool = new ChunkPool;
    return *pool;
}
}  // namespace

void ItemListRoom::NewChunk(std::size_t words)
{
    ChunkPool& pool = Pool();
    const bool standard = words <= kChunkWords;
    if (standard && !pool.free.empty())
    {
        chunks_.push_back(std::move(pool.free.back()));
        pool.free.pop_back();
    }
    else
    {
        chunks_.emplace_back(new std::uint64_t[standard ? kChunkWords : words]);
    }
    pooled_.push_back(standard);
    next_ = chunks_.back().get();
    left_ = standard ? kChunkWords : words;
}

ItemListRoom::~ItemListRoom()
{
    ChunkPool& pool = Pool();
    std::size_t standard = 0;
    for (std::size_t c = 0; c < chunks_.size(); ++c)
        standard += pooled_[c] ? 1 : 0;
    pool.keep = std::max(pool.keep, standard);
    for (std::size_t c = 0; c < chunks_.size(); ++c)
    {
        if (pooled_[c] && pool.free.size() < pool.keep)
            pool.free.push_back(std::move(chunks_[c]));
    }
}
}  // namespace MeshLib
