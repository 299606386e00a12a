#pragma once
// A table of numbers that reads as zero until written and takes memory only for the pages that
// are written: a large one lies in fresh anonymous pages of its own, which the system hands out
// zeroed at their first touch, so making it writes nothing (a process's element value table on
// a large mesh, of which a model writes only some slots, and those later), and which go back to
// the system whole when it is released (a large work block made and dropped while a matrix is
// laid out). Small tables are plain zeroed allocations.
//
// The reading side is that of a std::vector of fixed size: operator[], size(), empty(), data(),
// begin() and end(). The table is moved, not copied.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace trx
{
namespace zeroed_detail
{
// `bytes` zero bytes (null for 0); `mapped` tells whether they are pages of their own, offered
// as huge pages when `whole`. Throws std::bad_alloc when the memory is not there.
void* Allocate(std::size_t bytes, bool whole, bool& mapped);
void Free(void* block, std::size_t bytes, bool mapped) noexcept;
// Throws std::bad_alloc when `count` entries of `size` bytes exceed the address space.
std::size_t Bytes(std::size_t count, std::size_t size);
}  // namespace zeroed_detail

template <class T>
class ZeroedArray
{
    static_assert(std::is_arithmetic_v<T>);

public:
    ZeroedArray() = default;
    // `count` zeros.
    explicit ZeroedArray(std::size_t count) { assign(count, T{}); }
    ~ZeroedArray() { clear(); }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ZeroedArray(ZeroedArray&& other) noexcept
        : values_(std::exchange(other.values_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          mapped_(std::exchange(other.mapped_, false))
    {
    }
    ZeroedArray& operator=(ZeroedArray&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            values_ = std::exchange(other.values_, nullptr);
            size_ = std::exchange(other.size_, 0);
            mapped_ = std::exchange(other.mapped_, false);
        }
        return *this;
    }

    // Replaces the table by `count` copies of `value`; a table of zero bits (+0.0, not -0.0) is
    // made without a write. Throws std::bad_alloc when the memory is not there (the table is
    // then empty).
    void assign(std::size_t count, T value)
    {
        Make(count, false);
        const T zero{};
        if (std::memcmp(&value, &zero, sizeof(T)) != 0)
            for (std::size_t k = 0; k < count; ++k)
                values_[k] = value;
    }
    // Replaces the table by `count` zeros that are all to be written soon: a large table is
    // offered to the system as huge pages (one first touch per 2 MiB instead of per 4 KiB, which
    // would take memory also for parts left unwritten).
    void assign_to_fill(std::size_t count) { Make(count, true); }
    // Releases the table (size 0).
    void clear() noexcept
    {
        zeroed_detail::Free(values_, size_ * sizeof(T), mapped_);
        values_ = nullptr;
        size_ = 0;
        mapped_ = false;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return values_; }
    const T* data() const { return values_; }
    T& operator[](std::size_t i) { return values_[i]; }
    const T& operator[](std::size_t i) const { return values_[i]; }
    T* begin() { return values_; }
    T* end() { return values_ + size_; }
    const T* begin() const { return values_; }
    const T* end() const { return values_ + size_; }

private:
    void Make(std::size_t count, bool whole)
    {
        clear();
        const std::size_t bytes = zeroed_detail::Bytes(count, sizeof(T));
        values_ = static_cast<T*>(zeroed_detail::Allocate(bytes, whole, mapped_));
        size_ = count;
    }

    T* values_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;  // pages of its own (released by unmapping), else a plain allocation
};

// Node and element value tables.
using ZeroedTable = ZeroedArray<double>;
}  // namespace trx
