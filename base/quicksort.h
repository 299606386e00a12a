#pragma once
// In-place quicksort of a key array that moves a companion array along:
// every exchange of two keys exchanges the companions at the same two
// positions, so afterwards companion[i] still belongs to key[i].
//
// The range [beg, end) is partitioned around its first key; keys for which
// inLeft(key, pivot) holds go to the left part. The smaller part is sorted by
// recursion and the larger one by iteration. Input on which the first-key
// pivot keeps failing (sorted or reversed keys) would take quadratic time:
// on ranges of more than kQuicksortHeapThreshold keys, after 2 log2 n
// partitions along one chain the rest of that range is heap sorted instead,
// which yields the same order for distinct keys. Shorter ranges are always
// sorted by the plain quicksort, so their order of equal keys is exactly the
// quicksort's.

#include <cassert>
#include <cstddef>
#include <limits>
#include <utility>

namespace GEOLIB
{
// Ranges up to this many keys never switch to heap sort.
constexpr std::size_t kQuicksortHeapThreshold = 1000;

namespace detail
{
template <typename Key, typename Companion>
void swapBoth(Key* keys, Companion* companion, std::size_t a, std::size_t b)
{
    std::swap(keys[a], keys[b]);
    std::swap(companion[a], companion[b]);
}

// Heap sort of [beg, end), a max-heap under inLeft.
template <typename Key, typename Companion, typename InLeft>
void heapSortWithCompanion(Key* keys, std::size_t beg, std::size_t end, Companion* companion,
                           InLeft inLeft)
{
    const std::size_t n = end - beg;
    auto sift = [&](std::size_t root, std::size_t count)
    {
        while (true)
        {
            std::size_t child = 2 * root + 1;
            if (child >= count)
                return;
            if (child + 1 < count && inLeft(keys[beg + child], keys[beg + child + 1]))
                ++child;
            if (!inLeft(keys[beg + root], keys[beg + child]))
                return;
            swapBoth(keys, companion, beg + root, beg + child);
            root = child;
        }
    };
    for (std::size_t start = n / 2; start-- > 0;)
        sift(start, n);
    for (std::size_t last = n; last-- > 1;)
    {
        swapBoth(keys, companion, beg, beg + last);
        sift(0, last);
    }
}

template <typename Key, typename Companion, typename InLeft>
void quicksortWithCompanion(Key* keys, std::size_t beg, std::size_t end, Companion* companion,
                            InLeft inLeft, int budget);
}  // namespace detail

// Partitions [beg, end) (beg < end) and returns the pivot's final position.
template <typename Key, typename Companion, typename InLeft>
std::size_t partitionWithCompanion(Key* keys, std::size_t beg, std::size_t end,
                                   Companion* companion, InLeft inLeft)
{
    const Key pivot = keys[beg];
    std::size_t i = beg + 1;
    std::size_t j = end - 1;
    while (true)
    {
        while (i < end && inLeft(keys[i], pivot))
            ++i;
        while (j > beg && !inLeft(keys[j], pivot))
            --j;
        if (i < j)
        {
            detail::swapBoth(keys, companion, i, j);
            continue;
        }
        detail::swapBoth(keys, companion, beg, j);
        return j;
    }
}

namespace detail
{
template <typename Key, typename Companion, typename InLeft>
void quicksortWithCompanion(Key* keys, std::size_t beg, std::size_t end, Companion* companion,
                            InLeft inLeft, int budget)
{
    while (beg < end)
    {
        if (budget-- <= 0)
        {
            heapSortWithCompanion(keys, beg, end, companion, inLeft);
            return;
        }
        const std::size_t p = partitionWithCompanion(keys, beg, end, companion, inLeft);
        if (p - beg < end - p - 1)
        {
            quicksortWithCompanion(keys, beg, p, companion, inLeft, budget);
            beg = p + 1;
        }
        else
        {
            quicksortWithCompanion(keys, p + 1, end, companion, inLeft, budget);
            end = p;
        }
    }
}
}  // namespace detail

template <typename Key, typename Companion, typename InLeft>
void quicksortWithCompanion(Key* keys, std::size_t beg, std::size_t end, Companion* companion,
                            InLeft inLeft)
{
    const std::size_t count = end > beg ? end - beg : 0;
    int budget = std::numeric_limits<int>::max();
    if (count > kQuicksortHeapThreshold)
    {
        budget = 2;
        for (std::size_t n = count; n > 1; n /= 2)
            budget += 2;
    }
    detail::quicksortWithCompanion(keys, beg, end, companion, inLeft, budget);
}

// Point ids ascending, positions alongside.
inline void quicksortWithPermutation(std::size_t* ids, std::size_t beg, std::size_t end,
                                     std::size_t* positions)
{
    quicksortWithCompanion(ids, beg, end, positions,
                           [](std::size_t a, std::size_t b) { return a <= b; });
}
}  // namespace GEOLIB
