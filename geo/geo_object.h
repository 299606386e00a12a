#pragma once
// GEOLIB::GeoObject: the common root of every geometric object (points,
// polylines, polygons, surfaces). Objects are deleted through it; the
// geometry reference of a condition or an output points to one.

namespace GEOLIB
{
class GeoObject
{
public:
    virtual ~GeoObject() = default;
};
}  // namespace GEOLIB
