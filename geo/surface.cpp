/*
 * Collects triangles given by point ids and answers whether a point lies on them. A closed
 * polyline passes through a polygon, its simple polygons and ear clipping, and the resulting
 * triangles enter by appendTriangle like those added singly. Every accepted triangle grows the box
 * and discards the search grid, which containsPoint builds again when it needs it.
 */
#include "geo/surface.h"

#include <iostream>
#include <list>

#include "base/run_warnings.h"
#include "geo/ear_clipping_triangulation.h"
#include "geo/polygon.h"
#include "geo/polyline.h"
#include "geo/surface_grid.h"

namespace GEOLIB
{
Surface::Surface(const std::vector<Point*>& pnt_vec) : pnts_(pnt_vec) {}

// Defined here because destroying the unique_ptr needs the complete SurfaceGrid, which the header
// only declares.
Surface::~Surface() = default;

bool Surface::appendTriangle(std::size_t pnt_a, std::size_t pnt_b, std::size_t pnt_c)
{
    const std::size_t n = pnts_.size();
    // All three ids are tested before anything changes, so a refused triangle leaves no trace.
    if (pnt_a >= n || pnt_b >= n || pnt_c >= n)
        return false;
    triangles_.push_back(std::make_unique<Triangle>(pnts_, pnt_a, pnt_b, pnt_c));
    bounding_box_.update(*pnts_[pnt_a]);
    bounding_box_.update(*pnts_[pnt_b]);
    bounding_box_.update(*pnts_[pnt_c]);
    // The old grid was laid out for the former box and does not list the new triangle.
    surface_grid_.reset();
    return true;
}

std::unique_ptr<Surface> Surface::createSurface(const Polyline& ply)
{
    if (!ply.isClosed())
    {
        trx::Warning("Error in Surface::createSurface() - Polyline is not closed...\n");
        return nullptr;
    }
    if (ply.getNumberOfPoints() <= 2)
    {
        trx::Warning(
            "Error in Surface::createSurface() - Polyline consists of less than three "
            "points and therefore cannot be triangulated...\n");
        return nullptr;
    }

    auto sfc = std::make_unique<Surface>(ply.getPointsVec());
    Polygon polygon(ply);
    polygon.computeSimplePolygons();
    for (const Polygon* simple : polygon.getSimplePolygons())
    {
        std::cout << "triangulation of surface: ... " << std::flush;
        std::list<Triangle> triangles;
        const MathLib::EarClippingTriangulation triangulation(*simple, triangles);
        std::cout << "done - " << triangles.size() << " triangles " << std::endl;
        // The list lives for one pass only, so the surface makes its own triangles from the ids.
        for (const Triangle& t : triangles)
            sfc->appendTriangle(t[0], t[1], t[2]);
    }
    return sfc;
}

void Surface::makeSurfaceGrid()
{
    // An existing grid is still valid, since appendTriangle drops it on every change.
    if (!surface_grid_)
        surface_grid_ = std::make_unique<SurfaceGrid>(*this);
}

bool Surface::boxContains(const Point& p, double eps) const
{
    return bounding_box_.containsPoint(p, eps);
}

bool Surface::containsPoint(const Point& p, double eps)
{
    makeSurfaceGrid();
    return surface_grid_->pointOnSurface(p, eps);
}
}  // namespace GEOLIB
