#include "base/quicksort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace
{
using GEOLIB::quicksortWithPermutation;

std::vector<std::pair<std::size_t, std::size_t>> Pairs(const std::vector<std::size_t>& keys,
                                                       const std::vector<std::size_t>& companion)
{
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < keys.size(); ++i)
        pairs.emplace_back(keys[i], companion[i]);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

TEST(Quicksort, IdsKeepTheirPositionsOnRandomArrays)
{
    std::mt19937 gen(2);
    for (int round = 0; round < 300; ++round)
    {
        const std::size_t n = gen() % 40;
        std::uniform_int_distribution<std::size_t> dist(0, 1 + n / 3);  // many repeats
        std::vector<std::size_t> ids(n), positions(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            ids[i] = dist(gen);
            positions[i] = i;
        }
        const auto before = Pairs(ids, positions);
        const std::vector<std::size_t> original = ids;
        // Sort only an inner range; outside it nothing moves.
        const std::size_t beg = n > 4 ? 2 : 0;
        quicksortWithPermutation(ids.data(), beg, n, positions.data());
        ASSERT_TRUE(std::is_sorted(ids.begin() + beg, ids.end()));
        ASSERT_EQ(Pairs(ids, positions), before);
        for (std::size_t i = 0; i < beg; ++i)
            ASSERT_EQ(ids[i], original[i]);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(original[positions[i]], ids[i]);
    }
}

TEST(Quicksort, EmptySingleAndPresortedRanges)
{
    std::vector<std::size_t> keys = {5}, companion = {9};
    quicksortWithPermutation(keys.data(), 0, 0, companion.data());
    quicksortWithPermutation(keys.data(), 0, 1, companion.data());
    EXPECT_EQ(keys[0], 5u);
    EXPECT_EQ(companion[0], 9u);

    // Sorted and reversed input of mesh size finish quickly.
    const std::size_t n = 200000;
    std::vector<std::size_t> ascending(n), reversed(n), pos(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        ascending[i] = i;
        reversed[i] = n - i;
        pos[i] = i;
    }
    quicksortWithPermutation(ascending.data(), 0, n, pos.data());
    EXPECT_EQ(pos[n - 1], n - 1);
    quicksortWithPermutation(reversed.data(), 0, n, pos.data());
    EXPECT_TRUE(std::is_sorted(reversed.begin(), reversed.end()));

    // Equal keys everywhere (the heap-sort path): companions stay with keys.
    std::vector<std::size_t> equal(1000, 3), equal_pos(1000);
    for (std::size_t i = 0; i < equal_pos.size(); ++i)
        equal_pos[i] = i;
    quicksortWithPermutation(equal.data(), 0, equal.size(), equal_pos.data());
    std::sort(equal_pos.begin(), equal_pos.end());
    for (std::size_t i = 0; i < equal_pos.size(); ++i)
        ASSERT_EQ(equal_pos[i], i);
}
// The plain quicksort: partition around the first key, smaller part first,
// with no depth limit. Short ranges must come out exactly as it leaves them.
void PlainQuicksort(std::size_t* keys, std::size_t beg, std::size_t end, std::size_t* companion)
{
    if (end - beg < 2)
        return;
    const auto le = [](std::size_t a, std::size_t b) { return a <= b; };
    const std::size_t p = GEOLIB::partitionWithCompanion(keys, beg, end, companion, le);
    PlainQuicksort(keys, beg, p, companion);
    PlainQuicksort(keys, p + 1, end, companion);
}

TEST(Quicksort, ShortRangesKeepThePlainQuicksortOrderOfEqualKeys)
{
    // Sorted lists with repeated keys drive the first-key pivot down one long
    // chain; up to the threshold they must never reach the heap sort.
    for (const std::size_t n : {std::size_t{8}, std::size_t{64}, GEOLIB::kQuicksortHeapThreshold})
    {
        std::vector<std::size_t> keys(n), positions(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            keys[i] = i / 2;  // 0 0 1 1 2 2 ...
            positions[i] = i;
        }
        std::vector<std::size_t> ref_keys = keys, ref_positions = positions;
        PlainQuicksort(ref_keys.data(), 0, n, ref_positions.data());
        quicksortWithPermutation(keys.data(), 0, n, positions.data());
        EXPECT_EQ(keys, ref_keys) << n;
        EXPECT_EQ(positions, ref_positions) << n;
    }
}

TEST(Quicksort, LongSortedRangesSwitchToHeapSortAndStayFast)
{
    // Above the threshold the depth limit bounds the work: a sorted list of
    // 20 000 keys takes n log n comparisons, not the plain quicksort's n^2/2.
    const std::size_t n = 20 * GEOLIB::kQuicksortHeapThreshold;
    std::vector<std::size_t> keys(n), positions(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        keys[i] = i / 2;
        positions[i] = i;
    }
    std::size_t comparisons = 0;
    GEOLIB::quicksortWithCompanion(keys.data(), 0, n, positions.data(),
                                   [&](std::size_t a, std::size_t b)
                                   {
                                       ++comparisons;
                                       return a <= b;
                                   });
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(keys[i], positions[i] / 2);
    EXPECT_LT(comparisons, 100 * n);  // n^2/2 would be 10^4 n
}
}  // namespace
