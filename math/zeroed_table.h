#pragma once
// A table of doubles that reads as zero until written and takes memory only for the pages that
// are written: a large one lies in fresh anonymous pages of its own, which the system hands out
// zeroed at their first touch, so making it writes nothing (a process's element value table on
// a large mesh, of which a model writes only some slots, and those later). Small tables are
// plain zeroed allocations.
//
// The reading side is that of a std::vector<double> of fixed size: operator[], size(), empty(),
// data(), begin() and end(). The table is moved, not copied.

#include <cstddef>

namespace trx
{
class ZeroedTable
{
public:
    ZeroedTable() = default;
    // `count` zeros.
    explicit ZeroedTable(std::size_t count) { assign(count, 0.0); }
    ~ZeroedTable() { clear(); }
    ZeroedTable(const ZeroedTable&) = delete;
    ZeroedTable& operator=(const ZeroedTable&) = delete;
    ZeroedTable(ZeroedTable&& other) noexcept;
    ZeroedTable& operator=(ZeroedTable&& other) noexcept;

    // Replaces the table by `count` copies of `value`; a table of +0.0 is made without a write.
    // Throws std::bad_alloc when the memory is not there (the table is then empty).
    void assign(std::size_t count, double value);
    // Releases the table (size 0).
    void clear() noexcept;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    double* data() { return values_; }
    const double* data() const { return values_; }
    double& operator[](std::size_t i) { return values_[i]; }
    const double& operator[](std::size_t i) const { return values_[i]; }
    double* begin() { return values_; }
    double* end() { return values_ + size_; }
    const double* begin() const { return values_; }
    const double* end() const { return values_ + size_; }

private:
    double* values_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;  // pages of its own (released by unmapping), else a plain allocation
};
}  // namespace trx
