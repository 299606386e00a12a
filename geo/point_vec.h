#pragma once
// GEOLIB::PointVec: the named vector of the points (or the stations) of one
// geometry.
//
// Double points are merged when the vector is built, and points pushed later
// are only added when no equal point exists. The id map has one entry for
// every point ever handed to the vector (the points given at construction in
// their order, then every pushed point) and holds the position of the point
// that stands for it after merging; readers turn the point numbers of a file
// into positions through it. The vector also keeps the bounding box of every
// point handed to it and the squared shortest distance between points
// pushed one by one.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "geo/aabb.h"
#include "geo/point.h"
#include "geo/template_vec.h"

namespace GEOLIB
{
// The relative tolerance under which the registry merges the points of a
// geometry: sqrt(DBL_MIN), so that in practice only equal points merge.
inline const double kPointMergeTolerance = std::sqrt(DBL_MIN);

class PointVec : public TemplateVec<Point>
{
public:
    enum PointType
    {
        POINT = 0,
        STATION = 1
    };

    // Takes over the points and the name map and merges double points: two
    // points merge when each coordinate differs by less than the box diagonal
    // times `rel_eps` (equal coordinates always count). Prints
    // "WARNING: there are <n> double points" to standard error when any
    // merged.
    PointVec(const std::string& name, std::unique_ptr<std::vector<Point*>> points,
             std::unique_ptr<NameIdMap> name_id_map = nullptr, PointType type = POINT,
             double rel_eps = kPointMergeTolerance);

    // Adds the point unless an equal one (within DBL_EPSILON per coordinate)
    // exists, in which case the point is deleted; appends the position to
    // the id map and returns it.
    std::size_t push_back(Point* pnt);
    // As above, and enters the name (when given and not empty) with the
    // position. A name the map already holds prints
    // "ERROR: PointVec::push_back (): two points with the same name" to
    // standard error and deletes the point; the vector is unchanged.
    void push_back(Point* pnt, const std::string* name) override;

    PointType getType() const { return type_; }
    const std::vector<std::size_t>& getIDMap() const { return id_map_; }
    double getSqrShortestPointDistance() const { return sqr_shortest_dist_; }
    const AABB& getAABB() const { return aabb_; }

    // Merges the points of which each coordinate differs by less than eps
    // from a lexicographic neighbour's (chains collapse); fills `id_map`
    // with the merged position of every input position. The survivor of a
    // run stands at the place of its first member.
    static void removeDoublePoints(std::vector<Point*>& pnts, std::vector<std::size_t>& id_map,
                                   double eps);

private:
    std::size_t insertUniquePoint(Point* pnt);

    PointType type_;
    std::vector<std::size_t> id_map_;
    double sqr_shortest_dist_ = DBL_MAX;
    AABB aabb_;
};
}  // namespace GEOLIB
