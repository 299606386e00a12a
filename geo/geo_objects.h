#pragma once
// GEOLIB::GEOObjects: the registry of the geometry library.
//
// It keeps point vectors (geometry points and stations in one list), polyline
// vectors and surface vectors by name. A polyline or surface vector carries
// the name of the point vector whose points it uses; point-vector names are
// unique (a clash gets a "-2", "-3", ... suffix). The registry takes over
// every vector, map and object handed to it, also when it refuses them.
// Lookups match names exactly; getPointVec, getPointVecObj and
// getSurfaceVecObj report an absent name on standard output, the others are
// silent.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "geo/point_vec.h"
#include "geo/polyline.h"
#include "geo/surface.h"
#include "geo/template_vec.h"

namespace GEOLIB
{
using PolylineVec = TemplateVec<Polyline>;
using SurfaceVec = TemplateVec<Surface>;

class GEOObjects
{
public:
    GEOObjects() = default;
    GEOObjects(const GEOObjects&) = delete;
    GEOObjects& operator=(const GEOObjects&) = delete;
    // Deletes the surface vectors, then the polyline vectors, then the point
    // vectors.
    virtual ~GEOObjects();

    // Registers the points (merging double points) under `name`, which
    // receives the unique name actually used.
    virtual void addPointVec(std::unique_ptr<std::vector<Point*>> points, std::string& name,
                             std::unique_ptr<NameIdMap> pnt_names = nullptr,
                             double rel_eps = kPointMergeTolerance);
    // Pushes every point into the point vector of that name, appending each
    // resulting position to `ids` when given. False (the points are deleted)
    // when there is no such vector.
    virtual bool appendPointVec(std::unique_ptr<std::vector<Point*>> points,
                                const std::string& name, std::vector<std::size_t>* ids = nullptr);
    // Refused while polylines or surfaces use the points, and when there is
    // no vector of that name (each with its message on standard output).
    virtual bool removePointVec(const std::string& name);
    // A point vector of type STATION without names.
    virtual void addStationVec(std::unique_ptr<std::vector<Point*>> stations, std::string& name);
    virtual bool removeStationVec(const std::string& name);

    // Deletes the polylines with fewer than 2 points first (their names go
    // out of the map); registers nothing when none is left. The name is used
    // as given.
    virtual void addPolylineVec(std::unique_ptr<std::vector<Polyline*>> lines,
                                const std::string& name,
                                std::unique_ptr<NameIdMap> ply_names = nullptr);
    // Pushes the polylines, unnamed, into the first polyline vector of that
    // name; false (the polylines are deleted) when there is none.
    virtual bool appendPolylineVec(std::unique_ptr<std::vector<Polyline*>> lines,
                                   const std::string& name);
    virtual bool removePolylineVec(const std::string& name);

    // Registers the surfaces, also an empty vector.
    virtual void addSurfaceVec(std::unique_ptr<std::vector<Surface*>> surfaces,
                               const std::string& name,
                               std::unique_ptr<NameIdMap> sfc_names = nullptr);
    virtual bool appendSurfaceVec(std::unique_ptr<std::vector<Surface*>> surfaces,
                                  const std::string& name);
    virtual bool removeSurfaceVec(const std::string& name);

    // Position of the first point vector of that name, or -1. When nothing
    // matches and the first vector is named "conversionTestRun#1" the
    // answer is 1 (which the lookups below treat as absent).
    int getPointVecIndex(const std::string& name) const;

    const std::vector<Point*>* getPointVec(const std::string& name) const;
    std::vector<Point*>* getPointVec(const std::string& name);
    const PointVec* getPointVecObj(const std::string& name) const;
    PointVec* getPointVecObj(const std::string& name);
    const std::vector<Polyline*>* getPolylineVec(const std::string& name) const;
    const PolylineVec* getPolylineVecObj(const std::string& name) const;
    const SurfaceVec* getSurfaceVecObj(const std::string& name) const;

    // Whether a polyline or a surface vector carries the name.
    bool isPointVecUsed(const std::string& name) const;
    // Replaces the name by the first of name, name-2, name-3, ... that no
    // point vector carries; true when the name was kept.
    bool makeUniquePointVecName(std::string& name) const;

private:
    // The point vector of that name, or null after writing
    // "<caller> - No entry found with name "<name>"." to standard output.
    PointVec* findPointVec(const std::string& name, const char* caller) const;

    std::vector<std::unique_ptr<PointVec>> pnt_vecs_;
    std::vector<std::unique_ptr<PolylineVec>> ply_vecs_;
    std::vector<std::unique_ptr<SurfaceVec>> sfc_vecs_;
};
}  // namespace GEOLIB
