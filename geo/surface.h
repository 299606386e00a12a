#pragma once
// GEOLIB::Surface: a set of triangles over the points of a point vector,
// with its bounding box and, on demand, a surface grid that lists the
// triangles meeting each cell (for the "is this node on the surface" test).
//
// Surfaces are made triangle by triangle (TIN files) or from a closed
// polyline by createSurface, which splits the polyline's polygon into simple
// polygons and triangulates each by ear clipping. The grid is dropped when a
// triangle is added and made again on the next query.

#include <cstddef>
#include <memory>
#include <vector>

#include "geo/aabb.h"
#include "geo/geo_object.h"
#include "geo/point.h"
#include "geo/triangle.h"

namespace GEOLIB
{
class Polyline;
class SurfaceGrid;

class Surface : public GeoObject
{
public:
    // An empty surface over the point vector, which outlives it.
    explicit Surface(const std::vector<Point*>& pnt_vec);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() override;

    // Appends the triangle of points a, b, c, grows the box and drops the
    // grid. Ids outside the point vector are refused (false, nothing changes).
    bool appendTriangle(std::size_t pnt_a, std::size_t pnt_b, std::size_t pnt_c);

    std::size_t getNTriangles() const { return triangles_.size(); }
    const Triangle* operator[](std::size_t i) const { return triangles_[i].get(); }
    const std::vector<Point*>& getPointVec() const { return pnts_; }
    const AABB& getAABB() const { return bounding_box_; }

    // The triangulated surface of a closed polyline, or none (with a message
    // on standard output) when it is not closed or has fewer than 3 points.
    // Prints "triangulation of surface: ... done - <n> triangles " per simple
    // polygon.
    static std::unique_ptr<Surface> createSurface(const Polyline& ply);

    // Makes the surface grid when there is none.
    void makeSurfaceGrid();
    // Whether the surface's box contains p with tolerance eps.
    bool boxContains(const Point& p, double eps) const;
    // Whether p lies on one of the triangles of its grid cell (the grid is
    // made first when missing).
    bool containsPoint(const Point& p, double eps);

private:
    const std::vector<Point*>& pnts_;
    std::vector<std::unique_ptr<Triangle>> triangles_;
    AABB bounding_box_;
    std::unique_ptr<SurfaceGrid> surface_grid_;
};
}  // namespace GEOLIB
