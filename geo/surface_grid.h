#pragma once
// GEOLIB::SurfaceGrid: a uniform grid of cells over a surface's box that
// lists, for each cell, the triangles whose corner box meets it (about 5
// triangles per cell), so that a point is tested against a few triangles
// only.
//
// The box is the surface's, enlarged a little at the max corner and widened
// along flat axes. Cell (i, j, k) is entry i + nx (j + ny k); a cell lists
// its triangles in surface order. Corners that fall outside the grid by
// rounding are reported ("error computing indices ") and filed into the
// border cell. The number of cells is kept within a bound linear in the
// number of triangles.

#include <cstddef>
#include <vector>

#include "geo/aabb.h"
#include "geo/triangle.h"

namespace GEOLIB
{
class Surface;

class SurfaceGrid : public AABB
{
public:
    explicit SurfaceGrid(const Surface& sfc);
    virtual ~SurfaceGrid() = default;

    // False when p lies outside the grid (no clamping); otherwise whether one
    // of the triangles of p's cell contains it with tolerance eps.
    bool pointOnSurface(const Point& p, double eps) const;

    // Number of cells along axis 0, 1 or 2.
    unsigned getCellCount(std::size_t axis) const { return n_steps_[axis]; }
    // The triangles filed in cell (i, j, k).
    std::vector<const Triangle*> getTrianglesInCell(unsigned i, unsigned j, unsigned k) const;

private:
    // Cell coordinate along the axis, or false when it is not inside the grid.
    bool cellCoordinate(double coordinate, std::size_t axis, unsigned& cell) const;
    std::size_t cellIndex(unsigned i, unsigned j, unsigned k) const
    {
        return i + static_cast<std::size_t>(n_steps_[0]) *
                       (j + static_cast<std::size_t>(n_steps_[1]) * k);
    }

    double step_size_[3] = {0.0, 0.0, 0.0};
    double inverse_step_size_[3] = {1.0, 1.0, 1.0};
    unsigned n_steps_[3] = {1, 1, 1};
    // Triangles of cell c: cell_triangles_[cell_start_[c] .. cell_start_[c + 1]).
    std::vector<std::size_t> cell_start_;
    std::vector<const Triangle*> cell_triangles_;
};
}  // namespace GEOLIB
