#pragma once
// GEOLIB::Polygon: a closed polyline with a bounding box and one fixed
// orientation (clockwise in its own plane), which can split itself into
// simple polygons for triangulation.
//
// Splitting happens at points the ring passes more than once and at
// self-intersections; a crossing adds its point to the shared point vector
// (whose owner keeps it). The list of simple polygons is made on first
// request; it may hold the polygon itself, and owns every other entry.
// Pieces with fewer than three distinct points (fewer than four ids) carry
// no area and are left out of the list.

#include <list>

#include "geo/aabb.h"
#include "geo/polyline.h"

namespace GEOLIB
{
class Polygon : public Polyline
{
public:
    // A copy of the polyline; with `init`, initialise() runs (its result is
    // not kept).
    explicit Polygon(const Polyline& ply, bool init = true);
    Polygon(const Polygon&) = delete;
    Polygon& operator=(const Polygon&) = delete;
    ~Polygon() override;

    // Fails, with a message on standard error, when the polygon is not
    // closed; otherwise updates the box with every point and brings the ids
    // into clockwise order.
    bool initialise();

    // Splits the polygon into simple polygons once; later calls do nothing.
    void computeSimplePolygons();
    // The simple polygons; the polygon itself when none were computed. A ring
    // without area (all its pieces are spikes) has none.
    const std::list<Polygon*>& getSimplePolygons();

    const AABB& getBoundingBox() const { return aabb_; }

private:
    using PolygonIterator = std::list<Polygon*>::iterator;

    void normaliseOrientation();
    // Splits the polygon at `it`, and then its pieces, at repeated points.
    void splitPolygonAtPoint(PolygonIterator it);
    // Splits every polygon from `it` to the end of the list, and then its
    // pieces, at self-intersections.
    void splitPolygonAtIntersection(PolygonIterator it);
    // Puts the pieces in place of the polygon at `it` (deleting it unless it
    // is this polygon) and returns the position of the first piece kept.
    PolygonIterator replaceInList(PolygonIterator it, Polygon* part0, Polygon* part1);

    std::list<Polygon*> simple_polygon_list_;
    bool simple_polygons_computed_ = false;
    AABB aabb_;
};
}  // namespace GEOLIB
