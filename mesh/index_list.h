#pragma once
// MeshLib::IndexList: a node's list of element or node numbers, read like a
// std::vector<int>.
//
// The topology construction keeps the lists of all nodes of a mesh in one
// block that the mesh owns; each node's list is then a view of its part of
// that block (no allocation per node). A list that is changed in size
// (push_back, reserve, assign) first moves into storage of its own, so a view
// never writes outside its part; clear() on a view just lets go of it. A copy
// always owns its entries. The block must outlive the views into it: the mesh
// replaces every node's view before it releases a block.
//
// MeshLib::IndexRange: a read-only view of such numbers in a block owned
// elsewhere (the node-node lists of a mesh), valid while the block stands.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace MeshLib
{
class IndexList
{
public:
    using value_type = int;
    using size_type = std::size_t;
    using iterator = int*;
    using const_iterator = const int*;
    using reference = int&;
    using const_reference = const int&;

    IndexList() = default;
    IndexList(const IndexList& other) { CopyFrom(other.begin(), other.size()); }
    IndexList(IndexList&& other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_)
    {
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    IndexList& operator=(const IndexList& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    IndexList& operator=(IndexList&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.data_ = nullptr;
            other.size_ = other.capacity_ = 0;
        }
        return *this;
    }
    ~IndexList() { Release(); }

    // Makes the list a view of `count` entries of a block owned elsewhere.
    void ShareBlock(int* first, std::size_t count)
    {
        Release();
        data_ = count > 0 ? first : nullptr;
        size_ = static_cast<std::uint32_t>(count);
        capacity_ = 0;
    }
    // True while the list is a view of a shared block.
    bool IsShared() const { return data_ != nullptr && capacity_ == 0; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int* data() { return data_; }
    const int* data() const { return data_; }
    int* begin() { return data_; }
    int* end() { return data_ + size_; }
    const int* begin() const { return data_; }
    const int* end() const { return data_ + size_; }
    int& operator[](std::size_t i) { return data_[i]; }
    const int& operator[](std::size_t i) const { return data_[i]; }
    int& front() { return data_[0]; }
    const int& front() const { return data_[0]; }
    int& back() { return data_[size_ - 1]; }
    const int& back() const { return data_[size_ - 1]; }

    void push_back(int value)
    {
        if (size_ >= capacity_)
            Grow(std::max<std::size_t>(4, 2 * static_cast<std::size_t>(size_)));
        data_[size_++] = value;
    }
    void reserve(std::size_t n)
    {
        if (n > capacity_)
            Grow(std::max<std::size_t>(n, size_));
    }
    // Empty; own storage is kept for reuse, a view is let go.
    void clear()
    {
        if (IsShared())
            data_ = nullptr;
        size_ = 0;
    }
    template <class It>
    void assign(It first, It last)
    {
        const auto n = static_cast<std::size_t>(std::distance(first, last));
        if (n == 0)
        {
            clear();
            return;
        }
        if (n > capacity_)
        {
            // The source may be this list's own block.
            IndexList fresh;
            fresh.Grow(n);
            std::copy(first, last, fresh.data_);
            fresh.size_ = static_cast<std::uint32_t>(n);
            *this = std::move(fresh);
            return;
        }
        std::copy(first, last, data_);
        size_ = static_cast<std::uint32_t>(n);
    }

    friend bool operator==(const IndexList& a, const IndexList& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const IndexList& a, const std::vector<int>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const std::vector<int>& a, const IndexList& b) { return b == a; }
    friend bool operator!=(const IndexList& a, const IndexList& b) { return !(a == b); }
    friend bool operator!=(const IndexList& a, const std::vector<int>& b) { return !(a == b); }
    friend bool operator!=(const std::vector<int>& a, const IndexList& b) { return !(b == a); }

private:
    // Moves the entries into own storage of room for n (n >= size).
    void Grow(std::size_t n)
    {
        int* fresh = new int[n];
        std::copy(begin(), end(), fresh);
        Release();
        data_ = fresh;
        capacity_ = static_cast<std::uint32_t>(n);
    }
    void CopyFrom(const int* first, std::size_t n)
    {
        if (n == 0)
            return;
        data_ = new int[n];
        std::copy(first, first + n, data_);
        size_ = capacity_ = static_cast<std::uint32_t>(n);
    }
    // Frees own storage; keeps size_ (callers reset it).
    void Release()
    {
        if (capacity_ > 0)
            delete[] data_;
        data_ = nullptr;
        capacity_ = 0;
    }

    int* data_ = nullptr;
    std::uint32_t size_ = 0;
    // Room of own storage; 0 for a view (or no storage).
    std::uint32_t capacity_ = 0;
};

class IndexRange
{
public:
    using value_type = int;
    using iterator = const int*;
    using const_iterator = const int*;

    IndexRange() = default;
    IndexRange(const int* first, const int* last) : first_(first), last_(last) {}

    std::size_t size() const { return static_cast<std::size_t>(last_ - first_); }
    bool empty() const { return first_ == last_; }
    const int* data() const { return first_; }
    const int* begin() const { return first_; }
    const int* end() const { return last_; }
    const int& operator[](std::size_t i) const { return first_[i]; }
    const int& front() const { return *first_; }
    const int& back() const { return last_[-1]; }

    friend bool operator==(const IndexRange& a, const std::vector<int>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const std::vector<int>& a, const IndexRange& b) { return b == a; }
    friend bool operator==(const IndexRange& a, const IndexRange& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    const int* first_ = nullptr;
    const int* last_ = nullptr;
};
}  // namespace MeshLib
