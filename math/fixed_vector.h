#pragma once
// Math_Group::vec: fixed-size vectors of element work and of the node, edge
// and element lists of mesh items.
//
// A vec holds a heap array of Size() entries and does not grow: resize
// discards the old entries and starts over with zeros (null pointers). The
// pointer vectors vec<T*> never own what their entries point to. Indices are
// the caller's responsibility; debug builds check them with assertions.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <ostream>

namespace Math_Group
{
template <class T>
class vec
{
public:
    vec() = default;
    // n entries, all 0.
    explicit vec(std::size_t n) : size_(n), entry_(n > 0 ? std::make_unique<T[]>(n) : nullptr) {}
    vec(const vec& other) : vec(other.size_)
    {
        std::copy(other.data(), other.data() + size_, data());
    }
    virtual ~vec() = default;

    // Entry i = the other's entry i for i below this size (the size stays).
    virtual void operator=(const vec<T>& other)
    {
        if (this == &other)
            return;
        assert(other.Size() >= size_);
        const std::size_t n = std::min(size_, other.Size());
        for (std::size_t i = 0; i < n; ++i)
            entry_[i] = other[i];
    }
    // Every entry becomes `value`.
    virtual void operator=(T value) { std::fill(data(), data() + size_, value); }
    // n new entries, all 0; the old contents are gone.
    virtual void resize(std::size_t n)
    {
        entry_ = n > 0 ? std::make_unique<T[]>(n) : nullptr;
        size_ = n;
    }
    virtual T& operator[](std::size_t i)
    {
        assert(i < size_);
        return entry_[i];
    }
    virtual const T& operator[](std::size_t i) const
    {
        assert(i < size_);
        return entry_[i];
    }
    virtual std::size_t Size() const { return size_; }
    // Each entry followed by two blanks, then a newline.
    virtual void Write(std::ostream& os) const
    {
        for (std::size_t i = 0; i < size_; ++i)
            os << entry_[i] << "  ";
        os << "\n";
    }

private:
    T* data() const { return entry_.get(); }

    std::size_t size_ = 0;
    std::unique_ptr<T[]> entry_;
};

// Pointer vectors (vec<void*>, vec<MeshLib::CNode*>, ...): resize, size and
// write are virtual; the element access is not.
template <class T>
class vec<T*>
{
public:
    vec() = default;
    // n null entries.
    explicit vec(std::size_t n) : entry_(n > 0 ? std::make_unique<T*[]>(n) : nullptr), size_(n) {}
    vec(const vec& other) : vec(other.size_)
    {
        std::copy(other.entry_.get(), other.entry_.get() + size_, entry_.get());
    }
    vec& operator=(const vec&) = delete;
    virtual ~vec() = default;

    // n null entries; the old contents are gone.
    virtual void resize(std::size_t n)
    {
        entry_ = n > 0 ? std::make_unique<T*[]>(n) : nullptr;
        size_ = n;
    }
    virtual std::size_t Size() const { return size_; }
    // Each pointer value followed by two blanks, then a newline.
    virtual void Write(std::ostream& os) const
    {
        for (std::size_t i = 0; i < size_; ++i)
            os << static_cast<const void*>(entry_[i]) << "  ";
        os << "\n";
    }

    T*& operator[](std::size_t i)
    {
        assert(i < size_);
        return entry_[i];
    }
    T* const& operator[](std::size_t i) const
    {
        assert(i < size_);
        return entry_[i];
    }

private:
    std::unique_ptr<T*[]> entry_;
    std::size_t size_ = 0;
};
}  // namespace Math_Group
