#pragma once
// GEOLIB::readGLIFile: reads a geometry file (<base>.gli) into the geometry
// registry as one point vector, one polyline vector and one surface vector,
// all under the file's name with its extension (made unique by the
// registry).
//
// The points block is read line by line; polyline and surface blocks word by
// word. Point references of polylines are point numbers in file order,
// counted from 0 when the first point's id is 0 and from 1 otherwise, and go
// through the point vector's id map. Surfaces come from a closed polyline
// (triangulated) or from a TIN file; point-vector and TIN file names are
// taken relative to the geometry file's directory. Progress goes to standard
// output, errors to standard error; every error is also appended to the
// caller's error list, and the result is true exactly when that list is
// still empty at the end. A reference that names no point read, or a point
// name whose id names none, is reported and left out.

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "geo/geo_objects.h"
#include "geo/polygon.h"

namespace GEOLIB
{
bool readGLIFile(const std::string& fname, GEOObjects& geo, std::string& unique_name,
                 std::vector<std::string>& errors);

// The points block: one "id x y z [$MD m] [$NAME name] [$ID]" per line until
// a line holding "#" (returned; empty at end of input). `zero_based` is set
// from the first point's id; the name map receives name -> id as written.
std::string readPoints(std::istream& in, std::vector<Point*>& pnt_vec, bool& zero_based,
                       NameIdMap& pnt_names);

// Context that the polyline and surface readers share.
struct GliBlockContext
{
    std::vector<Point*>& pnt_vec;            // the registered point vector
    const std::vector<std::size_t>& id_map;  // its id map
    bool zero_based;
    std::string path;       // the geometry file, for messages
    std::string directory;  // put in front of point-vector and TIN names
    std::vector<std::string>& errors;
};

// Every "#POLYLINE" block from here on; returns the word that ended the last.
std::string readPolylines(std::istream& in, std::vector<Polyline*>& ply_vec, NameIdMap& ply_names,
                          GliBlockContext& ctx);
std::string readPolyline(std::istream& in, std::vector<Polyline*>& ply_vec, NameIdMap& ply_names,
                         GliBlockContext& ctx);
// Appends the file's x y z triples as new points to the point vector and to
// the polyline.
void readPolylinePointVector(const std::string& fname, std::vector<Point*>& pnt_vec, Polyline& ply,
                             std::vector<std::string>& errors);

// Every "#SURFACE" block from here on; closed polylines are triangulated.
std::string readSurfaces(std::istream& in, std::vector<Surface*>& sfc_vec, NameIdMap& sfc_names,
                         const std::vector<Polyline*>& ply_vec, const NameIdMap& ply_names,
                         GliBlockContext& ctx);
std::string readSurface(std::istream& in, std::vector<std::unique_ptr<Polygon>>& polygons,
                        std::vector<Surface*>& sfc_vec, NameIdMap& sfc_names,
                        const std::vector<Polyline*>& ply_vec, const NameIdMap& ply_names,
                        GliBlockContext& ctx);
// One triangle per line ("n x1 y1 z1 x2 y2 z2 x3 y3 z3"), three new points
// each; reading stops at the first incomplete line.
void readTINFile(const std::string& fname, Surface& sfc, std::vector<Point*>& pnt_vec,
                 std::vector<std::string>& errors);

// The leading unsigned integer of the text, 0 when there is none; a number
// too large for std::size_t gives its largest value.
std::size_t StringToSizeT(const std::string& text);
}  // namespace GEOLIB
