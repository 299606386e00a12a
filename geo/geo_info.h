#pragma once
// GeoInfo: the base part of boundary conditions, initial conditions, source
// terms and outputs that names the geometric object they act on: its
// geometry type and the object itself (owned by the geometry registry).
// A new record has type 0 (no geometry) and no object.

#include <string>

#include "geo/geo_object.h"
#include "geo/geo_type.h"

class GeoInfo
{
public:
    GeoInfo() = default;
    GeoInfo(GeoType type, const GEOLIB::GeoObject* geo_obj) : geo_type_(type), geo_obj_(geo_obj) {}
    virtual ~GeoInfo() = default;

    GeoType getGeometryType() const { return geo_type_; }
    // Stores the code as given, without a range check.
    void setGeometryType(GeoType type) { geo_type_ = type; }
    const GEOLIB::GeoObject* getGeometryObject() const { return geo_obj_; }
    // Keeps the pointer; the object stays the registry's.
    void setGeometryObject(const GEOLIB::GeoObject* geo_obj) { geo_obj_ = geo_obj; }
    // "POINT", "POLYLINE", "SURFACE", "VOLUME", "DOMAIN"; empty for any other
    // code.
    std::string getGeometryTypeName() const { return GeoTypeToString(geo_type_); }

protected:
    GeoType geo_type_ = GeoType::INVALID;
    const GEOLIB::GeoObject* geo_obj_ = nullptr;
};
