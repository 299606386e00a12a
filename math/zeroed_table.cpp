#include "math/zeroed_table.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

namespace trx
{
namespace
{
// From this size on a table takes pages of its own; below it the few pages a plain allocation
// may share with others are not worth a mapping.
constexpr std::size_t kOwnPagesFrom = std::size_t{64} << 10;
}  // namespace

ZeroedTable::ZeroedTable(ZeroedTable&& other) noexcept
    : values_(std::exchange(other.values_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false))
{
}

ZeroedTable& ZeroedTable::operator=(ZeroedTable&& other) noexcept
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

void ZeroedTable::assign(std::size_t count, double value)
{
    clear();
    if (count == 0)
        return;
    if (count > static_cast<std::size_t>(-1) / sizeof(double))
        throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(double);
    if (bytes >= kOwnPagesFrom)
    {
        // Fresh private anonymous pages read as zero; the system rounds the length up to pages.
        void* pages =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        values_ = static_cast<double*>(pages);
        mapped_ = true;
    }
    else
    {
        values_ = static_cast<double*>(std::calloc(count, sizeof(double)));
        if (values_ == nullptr)
            throw std::bad_alloc();
    }
    size_ = count;
    // Only +0.0 is what the fresh memory holds (-0.0 differs in its bits).
    if (value != 0.0 || std::signbit(value))
        std::fill(values_, values_ + size_, value);
}

void ZeroedTable::clear() noexcept
{
    if (values_ != nullptr)
    {
        if (mapped_)
            munmap(values_, size_ * sizeof(double));
        else
            std::free(values_);
    }
    values_ = nullptr;
    size_ = 0;
    mapped_ = false;
}
}  // namespace trx
