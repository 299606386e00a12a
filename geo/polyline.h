#pragma once
// GEOLIB::Polyline: an ordered list of point ids into a shared vector of
// points, with the length along the polyline up to every point.
//
// The point vector belongs to a point vector of the geometry (it is shared
// by all polylines of a geometry and outlives them). A new polyline has no
// ids and the single length 0; from the first point on there is exactly one
// length per id. Conditions and outputs interpolate along a polyline by these
// lengths.

#include <cassert>
#include <cstddef>
#include <vector>

#include "geo/geo_object.h"
#include "geo/point.h"

namespace GEOLIB
{
class Polyline : public GeoObject
{
public:
    // An empty polyline over the point vector.
    explicit Polyline(std::vector<Point*>& pnt_vec);
    Polyline(const Polyline& other) = default;
    Polyline& operator=(const Polyline&) = delete;

    // Appends the id and the length up to the new point. An id outside the
    // point vector is refused (false, nothing changes).
    virtual bool addPoint(std::size_t pnt_id);
    // Inserts the id before position `pos` (0 .. number of ids) and updates
    // the lengths of every later point by the detour. A position past the end
    // or an id outside the point vector is refused (false, nothing changes).
    virtual bool insertPoint(std::size_t pos, std::size_t pnt_id);

    std::size_t getNumberOfPoints() const { return ply_pnt_ids_.size(); }
    std::size_t getPointID(std::size_t i) const
    {
        assert(i < ply_pnt_ids_.size());
        return ply_pnt_ids_[i];
    }
    const Point* getPoint(std::size_t i) const { return ply_pnts_[getPointID(i)]; }
    // Length along the polyline from its first point to point i.
    double getLength(std::size_t i) const
    {
        assert(i < length_.size());
        return length_[i];
    }
    std::vector<Point*>& getPointsVec() const { return ply_pnts_; }

    // The first id equals the last; a polyline without points is not closed.
    bool isClosed() const;

    // The first pair of non-neighbouring segments (segment i joins points i
    // and i + 1) that intersect, in the order i = 0 .., j = i + 2 ..; the
    // first and last segments of the polyline are not tested against each
    // other. Returns false when there is none.
    static bool findSelfIntersection(const Polyline& ply, std::size_t& seg0, std::size_t& seg1,
                                     Point& intersection);

protected:
    std::vector<Point*>& ply_pnts_;
    std::vector<std::size_t> ply_pnt_ids_;
    std::vector<double> length_;
};
}  // namespace GEOLIB
