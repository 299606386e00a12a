#pragma once
// Lookups in a table of (x, y) points kept in file order with x rising (equal
// neighbours form a jump), as time curves and functions hold them; their
// readers check the order with FirstFallingPoint. Any point type with members
// x and y serves. The table must not be empty.

#include <cstddef>
#include <optional>
#include <vector>

// The y of the nearer end when x lies below the first or above the last x,
// with `valid` set to 0; nothing, with `valid` set to 1, when x lies between
// them (or is not a number).
template <class Point>
std::optional<double> ValueBeyondEnds(const std::vector<Point>& points, double x, int& valid)
{
    valid = 1;
    if (x < points.front().x)
    {
        valid = 0;
        return points.front().y;
    }
    if (x > points.back().x)
    {
        valid = 0;
        return points.back().y;
    }
    return std::nullopt;
}

// The first i >= 1 with x <= points[i].x: the end of the interval that holds
// x. The size of the table when there is none (a single point, or an x that
// is not a number).
template <class Point>
std::size_t IntervalEnd(const std::vector<Point>& points, double x)
{
    std::size_t i = 1;
    while (i < points.size() && !(x <= points[i].x))
        ++i;
    return i;
}

// The first i >= 1 whose x lies below the x before it; the size of the table
// when x never falls.
template <class Point>
std::size_t FirstFallingPoint(const std::vector<Point>& points)
{
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].x < points[i - 1].x)
            return i;
    return points.size();
}
