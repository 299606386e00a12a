#include "math/zeroed_table.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace
{
std::size_t PageSize()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// How many of the whole pages inside the table are in memory.
std::size_t ResidentPages(const trx::ZeroedTable& table)
{
    const std::size_t page = PageSize();
    const auto begin = reinterpret_cast<std::uintptr_t>(table.data());
    const std::uintptr_t end = begin + table.size() * sizeof(double);
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    if (last <= first)
        return 0;
    std::vector<unsigned char> in((last - first) / page);
    EXPECT_EQ(mincore(reinterpret_cast<void*>(first), last - first, in.data()), 0);
    return static_cast<std::size_t>(
        std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; }));
}

// Small tables (a plain allocation) and large ones (pages of their own) read the same.
TEST(ZeroedTable, ReadsAsZerosOrTheValueItWasGivenUntilWritten)
{
    for (const std::size_t count : {std::size_t{1}, std::size_t{100}, std::size_t{1} << 20})
    {
        trx::ZeroedTable zeros(count);
        ASSERT_EQ(zeros.size(), count);
        EXPECT_FALSE(zeros.empty());
        EXPECT_EQ(std::accumulate(zeros.begin(), zeros.end(), 0.0), 0.0) << count;
        zeros[count - 1] = 2.5;
        EXPECT_EQ(zeros.data()[count - 1], 2.5);
        EXPECT_EQ(zeros.end() - zeros.begin(), static_cast<std::ptrdiff_t>(count));

        // -0.0 and others are written out; -0.0 keeps its sign.
        for (const double value : {-0.0, 1.5})
        {
            trx::ZeroedTable table;
            table.assign(count, value);
            ASSERT_EQ(table.size(), count);
            for (std::size_t k = 0; k < count; k += 1 + count / 7)
                ASSERT_EQ(std::memcmp(&table[k], &value, sizeof value), 0) << count << " " << k;
        }
    }
}

// The point of the table: a large one takes memory only for the pages that are written.
TEST(ZeroedTable, TakesMemoryOnlyForThePagesWritten)
{
    const std::size_t per_page = PageSize() / sizeof(double);
    trx::ZeroedTable table(64 * per_page);
    EXPECT_EQ(ResidentPages(table), 0u);
    table[10 * per_page + 1] = 1.0;
    table[10 * per_page + 2] = 2.0;
    table[50 * per_page] = 3.0;
    EXPECT_EQ(ResidentPages(table), 2u);
    EXPECT_EQ(table[10 * per_page], 0.0);
    EXPECT_EQ(table[10 * per_page + 2], 2.0);
    EXPECT_EQ(table[50 * per_page + 1], 0.0);
}

TEST(ZeroedTable, MovesItsValuesAndLeavesTheSourceEmpty)
{
    trx::ZeroedTable source(1 << 16);
    source[7] = 4.0;
    const double* values = source.data();
    trx::ZeroedTable moved(std::move(source));
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(moved.data(), values);
    EXPECT_EQ(moved[7], 4.0);

    trx::ZeroedTable other(3);
    other = std::move(moved);
    EXPECT_EQ(other.size(), std::size_t{1} << 16);
    EXPECT_EQ(other[7], 4.0);
    other.clear();
    EXPECT_TRUE(other.empty());
    other.assign(0, 1.0);
    EXPECT_TRUE(other.empty());
}

// A block to be written whole (the node lists of a matrix's rows): zeros as well, and a large one
// begins on a huge page's boundary so that the system can give it huge pages; every entry can be
// written, the last one too.
TEST(ZeroedArray, ABlockToBeFilledBeginsOnAHugePage)
{
    for (const std::size_t count : {std::size_t{10}, (std::size_t{3} << 20) + 5})
    {
        trx::ZeroedArray<int> block;
        block.assign_to_fill(count);
        ASSERT_EQ(block.size(), count);
        if (count * sizeof(int) >= (std::size_t{1} << 21))
        {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % (std::uintptr_t{1} << 21),
                      0u);
        }
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[count - 1], 0);
        for (std::size_t k = 0; k < count; ++k)
            block[k] = static_cast<int>(k);
        EXPECT_EQ(block[count - 1], static_cast<int>(count - 1));
    }
}
}  // namespace
