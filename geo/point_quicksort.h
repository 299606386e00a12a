#pragma once
// Quicksort of geometry points in lexicographic order with their positions
// alongside, and the inverse sort that restores an input order.

#include <cassert>
#include <cstddef>
#include <vector>

#include "base/quicksort.h"
#include "geo/point.h"

namespace GEOLIB
{
// Points in lexicographic order (lexicographicLess), positions alongside.
inline void quicksortWithPermutation(std::vector<Point*>& points, std::size_t beg, std::size_t end,
                                     std::vector<std::size_t>& perm)
{
    assert(end <= points.size() && end <= perm.size());
    quicksortWithCompanion(points.data(), beg, end, perm.data(),
                           [](const Point* a, const Point* b)
                           { return lexicographicLess(*a, *b); });
}

// Positions ascending, points alongside (restores an input order).
inline void quicksortWithPermutation(std::vector<std::size_t>& positions, std::size_t beg,
                                     std::size_t end, std::vector<Point*>& points)
{
    assert(end <= positions.size() && end <= points.size());
    quicksortWithCompanion(positions.data(), beg, end, points.data(),
                           [](std::size_t a, std::size_t b) { return a <= b; });
}

}  // namespace GEOLIB
