/*
 * Checks that quicksortWithPermutation sorts one range and moves a second one along with it, so
 * that a second call with the roles swapped restores the first order.
 */
#include "geo/point_quicksort.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
using GEOLIB::Point;
using GEOLIB::quicksortWithPermutation;

TEST(Quicksort, PointsSortLexicographicallyAndRestoreByPositions)
{
    std::mt19937 gen(4);
    std::uniform_int_distribution<int> coord(0, 3);  // ties on every axis
    for (int round = 0; round < 100; ++round)
    {
        // From 0 to 59 points, so empty and single-element ranges can occur.
        const std::size_t n = gen() % 60;
        std::vector<std::unique_ptr<Point>> storage;
        std::vector<Point*> points;
        std::vector<std::size_t> perm;
        for (std::size_t i = 0; i < n; ++i)
        {
            // The storage owns the points and keeps the first order; sorting moves only the raw
            // pointers.
            storage.push_back(std::make_unique<Point>(coord(gen), coord(gen), coord(gen)));
            points.push_back(storage.back().get());
            perm.push_back(i);
        }
        quicksortWithPermutation(points, 0, n, perm);
        // Written as i + 1 < n because n - 1 would wrap around for n = 0.
        for (std::size_t i = 0; i + 1 < n; ++i)
            ASSERT_FALSE(GEOLIB::lexicographicLess(*points[i + 1], *points[i]));
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(points[i], storage[perm[i]].get());

        // Sorting C, A, B gives positions 1, 2, 0; sorting these brings C, A, B back.
        quicksortWithPermutation(perm, 0, n, points);
        for (std::size_t i = 0; i < n; ++i)
        {
            ASSERT_EQ(perm[i], i);
            ASSERT_EQ(points[i], storage[i].get());
        }
    }
}
}  // namespace
