#pragma once
// MeshLib::ItemPool: mesh items (edges, boundary face elements) made in a few
// large blocks instead of one heap allocation each.
//
// Reserve(n) makes room for the next n items in one block (the next n Makes
// place them one after the other from the address it returns); Make
// constructs an item in the room left (a new block of the same size, at
// least 64 items, when it runs out). Items stay where they were made until the pool is destroyed,
// which destroys them all; Holds tells an item of the pool from one made with
// new (which its owner deletes itself). The blocks are taken from an
// ItemListRoom (mesh/item_list.h), the mesh's one kind of item memory.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "mesh/item_list.h"

namespace MeshLib
{
template <class T>
class ItemPool
{
public:
    ItemPool() = default;
    ItemPool(const ItemPool&) = delete;
    ItemPool& operator=(const ItemPool&) = delete;
    ~ItemPool()
    {
        for (Block& b : blocks_)
        {
            for (std::size_t i = 0; i < b.used; ++i)
                b.items[i].~T();
        }
        // The blocks' memory goes with room_.
    }

    // Room for at least n more items without another block; where the next
    // item will be made (null while there is no room at all).
    T* Reserve(std::size_t n)
    {
        if (n > 0 && (blocks_.empty() || Room() < n))
        {
            blocks_.push_back({room_.Take<T>(n), 0, n});
        }
        return blocks_.empty() ? nullptr : blocks_.back().items + blocks_.back().used;
    }

    template <class... Args>
    T* Make(Args&&... args)
    {
        if (blocks_.empty() || Room() == 0)
            Reserve(std::max<std::size_t>(64, blocks_.empty() ? 0 : blocks_.back().capacity));
        Block& b = blocks_.back();
        T* item = new (b.items + b.used) T(std::forward<Args>(args)...);
        ++b.used;
        return item;
    }

    // True when `item` was made by this pool.
    bool Holds(const T* item) const
    {
        const std::less<const T*> before;
        for (const Block& b : blocks_)
            if (!before(item, b.items) && before(item, b.items + b.capacity))
                return true;
        return false;
    }

private:
    struct Block
    {
        T* items;
        std::size_t used;
        std::size_t capacity;
    };
    std::size_t Room() const { return blocks_.back().capacity - blocks_.back().used; }

    ItemListRoom room_;
    std::vector<Block> blocks_;
};
}  // namespace MeshLib
