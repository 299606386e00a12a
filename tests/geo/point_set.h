#pragma once
// Test fixture: a point vector that owns its points, as a geometry's point
// vector does (polygon splitting appends crossing points to it).

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "geo/point.h"
#include "geo/polyline.h"

namespace trx::test
{
struct PointSet
{
    PointSet() = default;
    PointSet(std::initializer_list<GEOLIB::Point> points)
    {
        for (const auto& p : points)
            pnts.push_back(new GEOLIB::Point(p));
    }
    PointSet(const PointSet&) = delete;
    PointSet& operator=(const PointSet&) = delete;
    ~PointSet()
    {
        for (GEOLIB::Point* p : pnts)
            delete p;
    }
    std::size_t add(double x, double y, double z)
    {
        pnts.push_back(new GEOLIB::Point(x, y, z));
        return pnts.size() - 1;
    }
    // A polyline through the given ids.
    GEOLIB::Polyline polyline(std::initializer_list<std::size_t> ids)
    {
        return polyline(std::vector<std::size_t>(ids));
    }
    GEOLIB::Polyline polyline(const std::vector<std::size_t>& ids)
    {
        GEOLIB::Polyline ply(pnts);
        for (std::size_t id : ids)
            ply.addPoint(id);
        return ply;
    }

    std::vector<GEOLIB::Point*> pnts;
};

inline std::vector<std::size_t> IdsOf(const GEOLIB::Polyline& ply)
{
    std::vector<std::size_t> ids;
    for (std::size_t k = 0; k < ply.getNumberOfPoints(); ++k)
        ids.push_back(ply.getPointID(k));
    return ids;
}
}  // namespace trx::test
