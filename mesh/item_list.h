#pragma once
// MeshLib::ItemList: the fixed-size lists of a mesh element (its nodes, node
// indices, edges, edge orientations and neighbours), read and sized like a
// Math_Group::vec (Size, resize, indexing, Write) in a record of a pointer and
// two counts. MeshLib::ItemListRoom: the memory a mesh hands the elements it
// reads and their lists, so that reading an element allocates nothing.
//
// A list takes its entries from room given to it (UseRoom) while they fit,
// else from an array of its own on the heap. Room belongs to the mesh's
// ItemListRoom, which outlives the mesh's elements; a list never frees it.
// resize discards the old entries and starts over with zeros (null pointers),
// assign with the given values.
// Indices are the caller's responsibility; debug builds check them with
// assertions.
//
// An ItemListRoom takes its memory in chunks that double in size from 64 KiB
// to 32 MiB (math/large_block.h: the large ones as huge pages, so that
// filling a large mesh's room takes few page faults).

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <ostream>
#include <type_traits>
#include <utility>
#include <vector>

#include "math/large_block.h"

namespace MeshLib
{
template <class T>
class ItemList
{
public:
    ItemList() = default;
    // n entries, all 0.
    explicit ItemList(std::size_t n) { resize(n); }
    ItemList(const ItemList& other) : ItemList(other.size_)
    {
        std::copy(other.data_, other.data_ + other.size_, data_);
    }
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList() { Release(); }

    // n new entries, all 0; the old contents are gone.
    void resize(std::size_t n)
    {
        MakeRoom(n);
        std::fill(data_, data_ + n, T());
        size_ = static_cast<std::uint32_t>(n);
    }
    // The n entries from `values` (written once); the old contents are gone.
    void assign(const T* values, std::size_t n)
    {
        MakeRoom(n);
        std::copy(values, values + n, data_);
        size_ = static_cast<std::uint32_t>(n);
    }
    // Lets the list keep up to `capacity` entries in `room`, which the caller
    // keeps beyond the list's life; the list is empty afterwards.
    void UseRoom(T* room, std::size_t capacity)
    {
        Release();
        data_ = room;
        room_ = static_cast<std::uint32_t>(capacity);
        size_ = 0;
    }
    std::size_t Size() const { return size_; }
    T& operator[](std::size_t i)
    {
        assert(i < size_);
        return data_[i];
    }
    const T& operator[](std::size_t i) const
    {
        assert(i < size_);
        return data_[i];
    }
    // Each entry (a pointer as its value) followed by two blanks, then a
    // newline.
    void Write(std::ostream& os) const
    {
        for (std::size_t i = 0; i < size_; ++i)
        {
            if constexpr (std::is_pointer_v<T>)
                os << static_cast<const void*>(data_[i]) << "  ";
            else
                os << data_[i] << "  ";
        }
        os << "\n";
    }

private:
    // Room for n entries: the given room when they fit, else an array of the
    // list's own.
    void MakeRoom(std::size_t n)
    {
        if (n > room_)
        {
            Release();
            data_ = n > 0 ? new T[n] : nullptr;
        }
    }
    // Frees an array of the list's own (room is never freed).
    void Release()
    {
        if (room_ == 0)
            delete[] data_;
        data_ = nullptr;
        room_ = 0;
        size_ = 0;
    }

    T* data_ = nullptr;
    std::uint32_t size_ = 0;
    // Entries the given room holds; 0 when data_ is the list's own array.
    std::uint32_t room_ = 0;
};

// Memory for the elements of a mesh and their lists: handed out in blocks
// from chunks; everything is freed with the room (objects placed in it are
// destroyed by their owner first).
class ItemListRoom
{
public:
    ItemListRoom() = default;
    ItemListRoom(const ItemListRoom&) = delete;
    ItemListRoom& operator=(const ItemListRoom&) = delete;
    ~ItemListRoom() = default;

    // Room for n entries of T (no constructor runs).
    template <class T>
    T* Take(std::size_t n)
    {
        static_assert(alignof(T) <= kAlign);
        return static_cast<T*>(TakeBytes(n * sizeof(T)));
    }
    // Room for `n` more T side by side: when the current chunk has too
    // little left, one chunk of just that size is taken now (a reader that
    // knows its count of items leaves no doubled chunk half used).
    template <class T>
    void Reserve(std::size_t n)
    {
        static_assert(alignof(T) <= kAlign);
        const std::size_t words = (n * sizeof(T) + kAlign - 1) / kAlign;
        if (words > left_)
            NewChunk(words);
    }
    // A T made in the room; its owner destroys it (~T) before the room goes.
    template <class T, class... Args>
    T* Place(Args&&... args)
    {
        static_assert(alignof(T) <= kAlign);
        return new (TakeBytes(sizeof(T))) T(std::forward<Args>(args)...);
    }

private:
    static constexpr std::size_t kAlign = sizeof(std::uint64_t);
    void* TakeBytes(std::size_t bytes)
    {
        const std::size_t words = (bytes + kAlign - 1) / kAlign;
        if (words > left_)
            NewChunk(words);
        void* room = next_;
        next_ += words;
        left_ -= words;
        return room;
    }
    void NewChunk(std::size_t words);

    std::vector<trx::LargeArray<std::uint64_t>> chunks_;
    std::size_t next_chunk_words_ = std::size_t{1} << 13;
    std::uint64_t* next_ = nullptr;
    std::size_t left_ = 0;
};
}  // namespace MeshLib
