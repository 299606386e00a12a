#pragma once
// GEOLIB::Grid: a uniform grid of cells over the bounding box of the mesh
// nodes, for finding the node nearest to any point without scanning them all.
//
// Construction takes the node list and a target number of nodes per cell (the
// mesh passes 511). The box's max corner is pushed out a little so the nodes
// with the largest coordinates fall inside the last cells; the cell counts
// aim at cells of equal edge length in the directions the nodes extend in.
// Cell (i, j, k) is number i + j nx + k nx ny; within a cell the nodes keep
// the order of the node list. The grid refers to the nodes and never owns
// them.
//
// For speed the grid keeps its own copy of the node coordinates, in cell
// order. The cells are never rebuilt: after nodes have moved,
// refreshCoordinates makes the search measure their new positions (each node
// stays in the cell it was filed in).
//
// getNearestPoint always ends and, for any query point, returns the nearest
// node of the grid (the first in the search order among equally near ones),
// or null for a grid without nodes.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <vector>

#include "geo/aabb.h"
#include "geo/point.h"

namespace GEOLIB
{
// How the grid reads the coordinates of a point type: its members x, y, z.
template <typename POINT>
struct GridCoordinates
{
    static double Get(const POINT& p, std::size_t axis)
    {
        return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
    }
};

namespace grid_detail
{
// Cell counts for n points with `points_per_cell` per cell over a box of the
// given extents; every count is at least 1 and their product stays bounded
// (see grid.cpp).
std::array<std::uint32_t, 3> CellCounts(std::size_t n, std::size_t points_per_cell,
                                        const double extent[3]);

// The box's max corner after the enlargement that puts the largest
// coordinates inside the last cell.
double EnlargedMax(double max, double min);

// The cell of `v` (already shifted by the box min and scaled by the inverse
// cell size) on an axis of `count` cells; `outside` tells whether v was not
// below the count.
inline std::size_t ClampCell(double v, std::uint32_t count, bool& outside)
{
    outside = false;
    if (!(v > 0.0))  // negative, zero or NaN
        return 0;
    if (v >= static_cast<double>(count))
    {
        outside = true;
        return count - 1;
    }
    return static_cast<std::size_t>(v);
}
}  // namespace grid_detail

template <typename POINT>
class Grid : public AABB
{
public:
    using CellCoordinates = std::array<std::size_t, 3>;

    // The nodes of one cell, in node-list order.
    struct CellRange
    {
        POINT* const* first;
        POINT* const* last;
        POINT* const* begin() const { return first; }
        POINT* const* end() const { return last; }
        std::size_t size() const { return static_cast<std::size_t>(last - first); }
    };

    Grid(const std::vector<POINT*>& points, std::size_t points_per_cell);
    virtual ~Grid() = default;

    // Cell of a point; points outside the box map to border cells.
    CellCoordinates cellCoordinatesOf(const double* p) const;
    // The nearest node of cell c and its squared distance to p; false (and
    // both left alone) for an empty cell. Among equally near nodes the first
    // in the cell wins.
    bool nearestInCell(const double* p, const CellCoordinates& c, POINT*& nearest,
                       double& sqr_distance) const;
    // Appends the nodes of every cell that meets the axis-parallel cube of
    // half edge h around p, cell by cell (x outermost, then y, then z).
    void collectPointsInCube(const double* p, double h, std::vector<POINT*>& out) const;
    // The node nearest to p; null when the grid has no nodes.
    POINT* getNearestPoint(const double* p) const;
    POINT* getNearestPoint(const Point& p) const { return getNearestPoint(p.getCoords()); }

    // Re-reads the coordinates of every node (after nodes have moved).
    void refreshCoordinates();

    const std::array<std::uint32_t, 3>& getCellCounts() const { return counts_; }
    const std::array<double, 3>& getCellSize() const { return step_; }
    CellRange getCellPoints(const CellCoordinates& c) const
    {
        const std::size_t cell = flatIndex(c);
        return {cell_points_.data() + cell_start_[cell],
                cell_points_.data() + cell_start_[cell + 1]};
    }

private:
    std::size_t flatIndex(const CellCoordinates& c) const
    {
        return c[0] + c[1] * counts_[0] + c[2] * static_cast<std::size_t>(counts_[0]) * counts_[1];
    }
    std::size_t axisCell(const double* p, std::size_t axis) const;
    static double sqrDistance(const double* p, const double* q)
    {
        const double dx = p[0] - q[0];
        const double dy = p[1] - q[1];
        const double dz = p[2] - q[2];
        return dx * dx + dy * dy + dz * dz;
    }
    // Offers the nodes of the cell at flat index `cell` to the running best.
    void scanCell(const double* p, std::size_t cell, POINT*& best, double& best_sqr) const
    {
        const double* xyz = cell_xyz_.data() + 3 * static_cast<std::size_t>(cell_start_[cell]);
        for (std::uint32_t k = cell_start_[cell]; k < cell_start_[cell + 1]; ++k, xyz += 3)
        {
            const double d = sqrDistance(p, xyz);
            if (d < best_sqr)
            {
                best_sqr = d;
                best = cell_points_[k];
            }
        }
    }

    std::array<double, 3> step_{};
    std::array<double, 3> inverse_step_{};
    std::array<std::uint32_t, 3> counts_{{1, 1, 1}};
    // Cell c holds cell_points_[cell_start_[c]] up to cell_points_[cell_start_[c + 1]].
    std::vector<std::uint32_t> cell_start_;
    std::vector<POINT*> cell_points_;
    // x, y, z of cell_points_[k] at 3 k.
    std::vector<double> cell_xyz_;
};

template <typename POINT>
Grid<POINT>::Grid(const std::vector<POINT*>& points, std::size_t points_per_cell)
{
    using Coords = GridCoordinates<POINT>;
    const std::size_t n = points.size();
    for (const POINT* p : points)
        update(Coords::Get(*p, 0), Coords::Get(*p, 1), Coords::Get(*p, 2));

    double extent[3] = {0.0, 0.0, 0.0};
    if (n > 0)
    {
        for (std::size_t i = 0; i < 3; ++i)
        {
            max_pnt_[i] = grid_detail::EnlargedMax(max_pnt_[i], min_pnt_[i]);
            extent[i] = max_pnt_[i] - min_pnt_[i];
        }
        counts_ = grid_detail::CellCounts(n, points_per_cell, extent);
    }
    for (std::size_t i = 0; i < 3; ++i)
    {
        step_[i] = extent[i] / counts_[i];
        inverse_step_[i] = step_[i] != 0.0 ? 1.0 / step_[i] : 1.0;
    }

    // Counting sort of the nodes by cell keeps the node-list order in a cell.
    const std::size_t cells = static_cast<std::size_t>(counts_[0]) * counts_[1] * counts_[2];
    std::vector<std::uint32_t> cell_of(n);
    cell_start_.assign(cells + 1, 0);
    for (std::size_t k = 0; k < n; ++k)
    {
        const POINT& p = *points[k];
        CellCoordinates c{};
        bool reported = false;
        for (std::size_t i = 0; i < 3; ++i)
        {
            bool outside = false;
            c[i] = grid_detail::ClampCell((Coords::Get(p, i) - min_pnt_[i]) * inverse_step_[i],
                                          counts_[i], outside);
            if (outside && !reported)
            {
                std::cout << "error computing indices "
                          << "\n";
                reported = true;
            }
        }
        cell_of[k] = static_cast<std::uint32_t>(flatIndex(c));
        ++cell_start_[cell_of[k] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        cell_start_[c + 1] += cell_start_[c];
    std::vector<std::uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
    cell_points_.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        cell_points_[fill[cell_of[k]]++] = points[k];
    refreshCoordinates();
}

template <typename POINT>
void Grid<POINT>::refreshCoordinates()
{
    using Coords = GridCoordinates<POINT>;
    cell_xyz_.resize(3 * cell_points_.size());
    for (std::size_t k = 0; k < cell_points_.size(); ++k)
        for (std::size_t i = 0; i < 3; ++i)
            cell_xyz_[3 * k + i] = Coords::Get(*cell_points_[k], i);
}

template <typename POINT>
std::size_t Grid<POINT>::axisCell(const double* p, std::size_t axis) const
{
    if (p[axis] < min_pnt_[axis])
        return 0;
    if (p[axis] > max_pnt_[axis])
        return counts_[axis] - 1;
    bool outside = false;
    return grid_detail::ClampCell((p[axis] - min_pnt_[axis]) * inverse_step_[axis], counts_[axis],
                                  outside);
}

template <typename POINT>
typename Grid<POINT>::CellCoordinates Grid<POINT>::cellCoordinatesOf(const double* p) const
{
    return {axisCell(p, 0), axisCell(p, 1), axisCell(p, 2)};
}

template <typename POINT>
bool Grid<POINT>::nearestInCell(const double* p, const CellCoordinates& c, POINT*& nearest,
                                double& sqr_distance) const
{
    const std::size_t cell = flatIndex(c);
    if (cell_start_[cell] == cell_start_[cell + 1])
        return false;
    POINT* best = nullptr;
    double best_sqr = std::numeric_limits<double>::infinity();
    scanCell(p, cell, best, best_sqr);
    if (best == nullptr)  // every distance NaN: the first node stands
    {
        best = cell_points_[cell_start_[cell]];
        best_sqr = sqrDistance(p, cell_xyz_.data() + 3 * std::size_t{cell_start_[cell]});
    }
    nearest = best;
    sqr_distance = best_sqr;
    return true;
}

template <typename POINT>
void Grid<POINT>::collectPointsInCube(const double* p, double h, std::vector<POINT*>& out) const
{
    const double low[3] = {p[0] - h, p[1] - h, p[2] - h};
    const double high[3] = {p[0] + h, p[1] + h, p[2] + h};
    const CellCoordinates lo = cellCoordinatesOf(low);
    const CellCoordinates hi = cellCoordinatesOf(high);
    for (std::size_t i = lo[0]; i <= hi[0]; ++i)
        for (std::size_t j = lo[1]; j <= hi[1]; ++j)
            for (std::size_t k = lo[2]; k <= hi[2]; ++k)
                for (POINT* q : getCellPoints({i, j, k}))
                    out.push_back(q);
}

template <typename POINT>
POINT* Grid<POINT>::getNearestPoint(const double* p) const
{
    if (cell_points_.empty())
        return nullptr;
    const CellCoordinates c = cellCoordinatesOf(p);
    POINT* best = nullptr;
    double best_sqr = std::numeric_limits<double>::infinity();

    if (nearestInCell(p, c, best, best_sqr))
    {
        // Done when the node found is nearer than every face of the cell.
        const double r = std::sqrt(best_sqr);
        bool inside = true;
        for (std::size_t i = 0; i < 3 && inside; ++i)
        {
            const double lower = p[i] - (min_pnt_[i] + static_cast<double>(c[i]) * step_[i]);
            const double upper = step_[i] - lower;
            inside = lower >= r && upper >= r;
        }
        if (inside)
            return best;
    }
    else
    {
        // Shells of cells around c, offset by offset: the cells with every
        // coordinate in [c - offset, c + offset - 1] that the previous offset
        // did not cover, until one holds a node. After `last_offset` the
        // shells have covered the whole grid.
        std::size_t last_offset = 1;
        for (std::size_t i = 0; i < 3; ++i)
            last_offset = std::max({last_offset, c[i], std::size_t{counts_[i]} - c[i]});
        for (std::size_t offset = 1; offset <= last_offset && best == nullptr; ++offset)
        {
            // Ranges of the shell and of the cube inside it (already searched).
            long lo[3], hi[3], inner_lo[3], inner_hi[3];
            for (std::size_t i = 0; i < 3; ++i)
            {
                const long ci = static_cast<long>(c[i]);
                const long o = static_cast<long>(offset);
                lo[i] = std::max(ci - o, 0L);
                hi[i] = std::min(ci + o - 1, static_cast<long>(counts_[i]) - 1);
                inner_lo[i] = ci - o + 1;
                inner_hi[i] = ci + o - 2;
            }
            auto inner = [&](std::size_t axis, long v)
            { return v >= inner_lo[axis] && v <= inner_hi[axis]; };
            for (long i = lo[0]; i <= hi[0]; ++i)
                for (long j = lo[1]; j <= hi[1]; ++j)
                {
                    const bool inner_ij = inner(0, i) && inner(1, j);
                    for (long k = lo[2]; k <= hi[2]; ++k)
                    {
                        if (inner_ij && inner(2, k))
                        {
                            k = inner_hi[2];  // jump over the searched cube
                            continue;
                        }
                        const CellCoordinates cell{static_cast<std::size_t>(i),
                                                   static_cast<std::size_t>(j),
                                                   static_cast<std::size_t>(k)};
                        if (cell == c)
                            continue;
                        POINT* candidate = nullptr;
                        double d = 0.0;
                        if (nearestInCell(p, cell, candidate, d) &&
                            (best == nullptr || d < best_sqr))
                        {
                            best = candidate;
                            best_sqr = d;
                        }
                    }
                }
        }
    }

    // Every node nearer than the one found lies in the cube of that radius.
    // Cell c has been searched already: none of its nodes can be nearer.
    const std::size_t own_cell = flatIndex(c);
    const double r = std::sqrt(best_sqr);
    if (!std::isfinite(r))
        return best;
    const double low[3] = {p[0] - r, p[1] - r, p[2] - r};
    const double high[3] = {p[0] + r, p[1] + r, p[2] + r};
    const CellCoordinates lo = cellCoordinatesOf(low);
    const CellCoordinates hi = cellCoordinatesOf(high);
    for (std::size_t i = lo[0]; i <= hi[0]; ++i)
        for (std::size_t j = lo[1]; j <= hi[1]; ++j)
        {
            const std::size_t first = flatIndex({i, j, lo[2]});
            const std::size_t stride = static_cast<std::size_t>(counts_[0]) * counts_[1];
            for (std::size_t k = lo[2]; k <= hi[2]; ++k)
            {
                const std::size_t cell = first + (k - lo[2]) * stride;
                if (cell != own_cell)
                    scanCell(p, cell, best, best_sqr);
            }
        }
    return best;
}
}  // namespace GEOLIB
