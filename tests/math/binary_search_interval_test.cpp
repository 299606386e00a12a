/*
 * Checks the search for the table interval that holds a value, where an interval includes its
 * lower end but not its upper one and -1 means not found.
 */
#include "math/binary_search_interval.h"

#include <gtest/gtest.h>

namespace
{
TEST(BinarySearchInterval, Table)
{
    const double table[] = {1, 2, 3};
    const std::pair<double, long> cases[] = {{1.5, 0}, {1, 0},    {2, 1}, {2.9, 1},
                                             {3, -1},  {0.5, -1}, {7, -1}};
    for (const auto& [value, index] : cases)
        EXPECT_EQ(BinarySearchInterval(value, 0, 2, table), index) << value;
    // Equal bounds span no interval, so even a value inside the table gives -1.
    EXPECT_EQ(BinarySearchInterval(1.5, 1, 1, table), -1);
    EXPECT_EQ(BinarySearchInterval(1.5, 1, 2, table), -1);  // below the searched part
}

TEST(BinarySearchInterval, FindsEveryIntervalOfALongTable)
{
    std::vector<double> table;
    // Interval widths grow as i + 0.5, so the index cannot come from even spacing.
    for (int i = 0; i <= 1000; ++i)
        table.push_back(0.5 * i * i);
    for (long i = 0; i < 1000; ++i)
    {
        EXPECT_EQ(BinarySearchInterval(table[i], 0, 1000, table.data()), i);
        EXPECT_EQ(BinarySearchInterval(0.5 * (table[i] + table[i + 1]), 0, 1000, table.data()), i);
    }
}
}  // namespace
