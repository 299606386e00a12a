/*
 * Sorts the triangles of a surface into a regular grid of cells so that a point query tests only
 * those filed in one cell. The constructor widens the box, chooses the cell counts, finds the
 * range of cells each triangle spans and writes all lists into one array with a start offset per
 * cell. Queries turn coordinates into cells by the same function that filed the corners. The grid
 * keeps pointers to the surface's triangles, so it must not be used after they are gone.
 */
#include "geo/surface_grid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "base/run_warnings.h"
#include "geo/surface.h"

namespace GEOLIB
{
namespace
{
// An average the cell counts aim at, not a limit for a single cell.
constexpr double kTrianglesPerCell = 5.0;
// Neither elongated boxes nor tiny extents may give more cells than this
// (the regular counts stay far below it).
double MaxCells(std::size_t n_triangles)
{
    // For 100 triangles the limit is 20800 cells.
    return 8.0 * static_cast<double>(n_triangles) + 20000.0;
}

bool IsZero(double extent)
{
    return std::fabs(extent) < DBL_EPSILON;
}

// A finite count of at least 1, rounded up.
double CellCount(double raw)
{
    // Also catches NaN and infinity, which quotients of extreme extents can produce.
    if (!std::isfinite(raw) || raw < 1.0)
        return 1.0;
    // The cap at 1e9 keeps the later conversion to a 32-bit unsigned in range.
    return std::ceil(std::min(raw, 1e9));
}
}  // namespace

SurfaceGrid::SurfaceGrid(const Surface& sfc)
{
    const std::size_t n_triangles = sfc.getNTriangles();
    if (n_triangles == 0)
    {
        // Nothing to file: one empty cell, every query answers false.
        cell_start_.assign(2, 0);
        return;
    }
    min_pnt_ = sfc.getAABB().getMinPoint();
    max_pnt_ = sfc.getAABB().getMaxPoint();

    // The points with the largest coordinates must fall inside the last cell.
    for (std::size_t i = 0; i < 3; ++i)
    {
        const double m = max_pnt_[i];
        // cellCoordinate refuses a value equal to the number of steps, so a point exactly on the
        // upper face would be lost. Adding the absolute value moves a negative maximum upward too:
        // 100 becomes 100.0001 and -100 becomes -99.9999.
        max_pnt_[i] = m + std::fabs(m) * 1e-6;
        if (std::fabs(max_pnt_[i]) < DBL_EPSILON)
            max_pnt_[i] = (m - min_pnt_[i]) * 1.000001;
    }
    // Flat extents get a width relative to the others, x first.
    for (std::size_t i = 0; i < 3; ++i)
    {
        const double extent = max_pnt_[i] - min_pnt_[i];
        if (extent < DBL_EPSILON)
        {
            // The larger of the other two extents sets the width. If they are 10 and 5, the flat
            // axis gets 0.005 on each side, 0.01 in all. When every extent is 0 this adds nothing,
            // and the zero tests below take over.
            const double other = std::max(max_pnt_[(i + 1) % 3] - min_pnt_[(i + 1) % 3],
                                          max_pnt_[(i + 2) % 3] - min_pnt_[(i + 2) % 3]);
            min_pnt_[i] -= 0.0005 * other;
            max_pnt_[i] += 0.0005 * other;
        }
    }

    const double dx = max_pnt_[0] - min_pnt_[0];
    const double dy = max_pnt_[1] - min_pnt_[1];
    const double dz = max_pnt_[2] - min_pnt_[2];
    const double n = static_cast<double>(n_triangles);
    const double c = kTrianglesPerCell;
    double counts[3] = {1.0, 1.0, 1.0};
    const bool zx = IsZero(dx), zy = IsZero(dy), zz = IsZero(dz);
    // An axis of zero extent keeps its single cell, which also avoids dividing by that extent.
    if (zy && zz)
        counts[0] = CellCount(n / c);
    else if (zx && zz)
        counts[1] = CellCount(n / c);
    else if (zx && zy)
        counts[2] = CellCount(n / c);
    else if (zy)
    {
        // Makes the cells roughly square while their number approaches n / c. With n = 500, dx =
        // 20 and dz = 5 the counts are 20 and 5, that is 100 cells for 500 triangles.
        counts[0] = CellCount(std::sqrt(n * dx / (dz * c)));
        counts[2] = CellCount(counts[0] * dz / dx);
    }
    else if (zz)
    {
        counts[0] = CellCount(std::sqrt(n * dx / (dy * c)));
        counts[1] = CellCount(counts[0] * dy / dx);
    }
    else if (zx)
    {
        counts[1] = CellCount(std::sqrt((n / c) * dy / dz));
        counts[2] = CellCount(n * dz / (dy * c));
    }
    else
    {
        // The same idea in three dimensions: 5000 triangles in a cube give 10 cells per axis, 1000
        // in all. The ratios below are capped at 100 so that a box very thin in x does not blow up
        // the other counts.
        counts[0] = CellCount(std::pow(n * dx * dx / (dy * c * dz), 1.0 / 3.0));
        counts[1] = CellCount(counts[0] * std::min(dy / dx, 100.0));
        counts[2] = CellCount(counts[0] * std::min(dz / dx, 100.0));
    }
    // Bound the number of cells: halve the largest count until it fits.
    while (counts[0] * counts[1] * counts[2] > MaxCells(n_triangles))
    {
        // Rounding up keeps every count at 1 or more. The loop ends because the limit is above
        // 20000, so while it is exceeded the largest count is greater than 1 and shrinks.
        double* largest = std::max_element(counts, counts + 3);
        *largest = std::ceil(*largest / 2.0);
    }

    const double extents[3] = {dx, dy, dz};
    for (std::size_t i = 0; i < 3; ++i)
    {
        n_steps_[i] = static_cast<unsigned>(counts[i]);
        step_size_[i] = extents[i] / counts[i];
        // A zero cell size (a box of one point) maps every coordinate to cell 0.
        inverse_step_size_[i] = step_size_[i] != 0.0 ? 1.0 / step_size_[i] : 1.0;
    }

    // Cell ranges of every triangle's corners, then the lists in two passes.
    const std::size_t n_cells = static_cast<std::size_t>(n_steps_[0]) * n_steps_[1] * n_steps_[2];
    // Six numbers per triangle, the lowest cell on the three axes and then the highest. Keeping
    // them spares the second pass the corner computation and a repeated warning.
    std::vector<unsigned> ranges(6 * n_triangles);
    for (std::size_t t = 0; t < n_triangles; ++t)
    {
        const Triangle& triangle = *sfc[t];
        unsigned lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        bool reported = false;
        for (std::size_t corner = 0; corner < 3; ++corner)
        {
            const Point& p = *triangle.getPoint(corner);
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                unsigned cell = 0;
                // A corner outside the grid is moved to the nearest end cell of that axis instead
                // of losing the triangle; the warning appears once per triangle.
                if (!cellCoordinate(p[axis], axis, cell))
                {
                    if (!reported)
                        trx::Warning("error computing indices \n");
                    reported = true;
                    const double v = (p[axis] - min_pnt_[axis]) * inverse_step_size_[axis];
                    cell = v > 0.0 ? n_steps_[axis] - 1 : 0;
                }
                // The first corner sets both limits and the others widen them. The triangle is
                // later filed in every cell of this block, which may include cells it does not
                // touch.
                if (corner == 0 || cell < lo[axis])
                    lo[axis] = cell;
                if (corner == 0 || cell > hi[axis])
                    hi[axis] = cell;
            }
        }
        std::copy(lo, lo + 3, ranges.begin() + 6 * t);
        std::copy(hi, hi + 3, ranges.begin() + 6 * t + 3);
    }

    // The first pass counts the entries of a cell one place further on, so that summing turns
    // counts into start offsets. The second pass uses the same array as write positions.
    std::vector<std::size_t> fill(n_cells + 1, 0);
    for (int pass = 0; pass < 2; ++pass)
    {
        for (std::size_t t = 0; t < n_triangles; ++t)
        {
            const unsigned* lo = &ranges[6 * t];
            const unsigned* hi = lo + 3;
            for (unsigned i = lo[0]; i <= hi[0]; ++i)
                for (unsigned j = lo[1]; j <= hi[1]; ++j)
                    for (unsigned k = lo[2]; k <= hi[2]; ++k)
                    {
                        const std::size_t cell = cellIndex(i, j, k);
                        if (pass == 0)
                            ++fill[cell + 1];
                        else
                            cell_triangles_[fill[cell]++] = sfc[t];
                    }
        }
        if (pass == 0)
        {
            // Counts of 2, 0 and 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5: cell 1 is empty
            // and the total is 5.
            for (std::size_t cell = 0; cell < n_cells; ++cell)
                fill[cell + 1] += fill[cell];
            // Copied before the second pass, which advances the offsets in fill as it writes.
            cell_start_ = fill;
            cell_triangles_.resize(fill[n_cells]);
        }
    }
}

bool SurfaceGrid::cellCoordinate(double coordinate, std::size_t axis, unsigned& cell) const
{
    // Truncation toward zero without clamping: a coordinate less than one
    // cell below the min corner lands in cell 0.
    const double v = (coordinate - min_pnt_[axis]) * inverse_step_size_[axis];
    // Written as negated comparisons so that NaN is refused as well.
    if (!(v > -1.0) || !(v < static_cast<double>(n_steps_[axis])))
        return false;
    cell = v > 0.0 ? static_cast<unsigned>(v) : 0u;
    return true;
}

bool SurfaceGrid::pointOnSurface(const Point& p, double eps) const
{
    unsigned c[3];
    // A point outside the grid on one axis is answered without testing a triangle.
    for (std::size_t axis = 0; axis < 3; ++axis)
        if (!cellCoordinate(p[axis], axis, c[axis]))
            return false;
    const std::size_t cell = cellIndex(c[0], c[1], c[2]);
    // The end of a cell's list is the start of the next one, which is why the offsets have one
    // entry more than there are cells.
    for (std::size_t k = cell_start_[cell]; k < cell_start_[cell + 1]; ++k)
        if (cell_triangles_[k]->containsPoint(p, eps))
            return true;
    return false;
}

std::vector<const Triangle*> SurfaceGrid::getTrianglesInCell(unsigned i, unsigned j,
                                                             unsigned k) const
{
    // The indices are unsigned, so testing the upper limit is enough; outside the grid the result
    // is empty.
    if (i >= n_steps_[0] || j >= n_steps_[1] || k >= n_steps_[2])
        return {};
    const std::size_t cell = cellIndex(i, j, k);
    // The vector is a copy, but the triangles it points to still belong to the surface.
    return std::vector<const Triangle*>(
        cell_triangles_.begin() + static_cast<std::ptrdiff_t>(cell_start_[cell]),
        cell_triangles_.begin() + static_cast<std::ptrdiff_t>(cell_start_[cell + 1]));
}
}  // namespace GEOLIB
