/*
 * Checks a sort that moves a companion array along with its keys, once for ids and once for point
 * pointers ordered by coordinates. When the companion starts as 0 to n - 1, it ends as the
 * permutation: entry i tells where key i stood before. Random rounds with fixed seeds check order,
 * pairing and the way back; the last test takes empty, sorted, reversed and all-equal input.
 */
#include "geo/quicksort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
using GEOLIB::Point;
using GEOLIB::quicksortWithPermutation;

// Sorting the pairs drops the array order, so two results are equal exactly when the same keys
// still go with the same companions. The companion must be at least as long as the keys.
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
        // The end is one past the last entry: for n = 5 the call sorts entries 2 to 4 and leaves 0
        // and 1 alone.
        quicksortWithPermutation(ids.data(), beg, n, positions.data());
        ASSERT_TRUE(std::is_sorted(ids.begin() + beg, ids.end()));
        ASSERT_EQ(Pairs(ids, positions), before);
        for (std::size_t i = 0; i < beg; ++i)
            ASSERT_EQ(ids[i], original[i]);
        // This holds for the untouched front too, where positions[i] is still i. Equal keys may
        // come out in any order, so positions is not compared with a fixed list.
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(original[positions[i]], ids[i]);
    }
}

TEST(Quicksort, PointsSortLexicographicallyAndRestoreByPositions)
{
    std::mt19937 gen(4);
    std::uniform_int_distribution<int> coord(0, 3);  // ties on every axis
    for (int round = 0; round < 100; ++round)
    {
        const std::size_t n = gen() % 60;
        // storage owns the points and keeps their first order, while points is the array that gets
        // rearranged.
        std::vector<std::unique_ptr<Point>> storage;
        std::vector<Point*> points;
        std::vector<std::size_t> perm;
        for (std::size_t i = 0; i < n; ++i)
        {
            storage.push_back(std::make_unique<Point>(coord(gen), coord(gen), coord(gen)));
            points.push_back(storage.back().get());
            perm.push_back(i);
        }
        quicksortWithPermutation(points, 0, n, perm);
        // Writing i + 1 < n matters for n = 0, where the unsigned n - 1 would wrap to a huge
        // bound.
        for (std::size_t i = 0; i + 1 < n; ++i)
            ASSERT_FALSE(GEOLIB::lexicographicLess(*points[i + 1], *points[i]));
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(points[i], storage[perm[i]].get());

        // The roles swap: the old positions are now the keys and the pointers follow them.
        // Positions {2, 0, 1} become {0, 1, 2}, and each pointer returns to its first place.
        quicksortWithPermutation(perm, 0, n, points);
        for (std::size_t i = 0; i < n; ++i)
        {
            ASSERT_EQ(perm[i], i);
            ASSERT_EQ(points[i], storage[i].get());
        }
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
    // A sort that turns quadratic on ordered input would need about 2 * 10^10 comparisons for
    // 200000 keys.
    quicksortWithPermutation(ascending.data(), 0, n, pos.data());
    EXPECT_EQ(pos[n - 1], n - 1);
    quicksortWithPermutation(reversed.data(), 0, n, pos.data());
    EXPECT_TRUE(std::is_sorted(reversed.begin(), reversed.end()));

    // Equal keys everywhere (the heap-sort path): companions stay with keys.
    std::vector<std::size_t> equal(1000, 3), equal_pos(1000);
    for (std::size_t i = 0; i < equal_pos.size(); ++i)
        equal_pos[i] = i;
    quicksortWithPermutation(equal.data(), 0, equal.size(), equal_pos.data());
    // With equal keys the order of the companions is open, so they are sorted first; then each of
    // 0 to 999 must be there once.
    std::sort(equal_pos.begin(), equal_pos.end());
    for (std::size_t i = 0; i < equal_pos.size(); ++i)
        ASSERT_EQ(equal_pos[i], i);
}
}  // namespace
