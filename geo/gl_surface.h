#pragma once
// Surface (global namespace; the geometry library's triangulated surface is
// GEOLIB::Surface): a surface of the older geometry classes, read from the
// "#SURFACE" blocks of <base>.gli into `surface_registry`. It is a ring of
// older polylines (type 0), a TIN read from its own file (type 1), or a
// cylinder around the axis between two points (type 100).
//
// Block keywords: "$ID", "$NAME", "$EPSILON", "$TYPE" (value on the next
// line; 100 is followed by the two axis point ids, the radius and the
// epsilon), "$TIN" (the next word is the TIN file, relative to the model's
// directory), "$MAT_GROUP" and "$POLYLINES" (one polyline name per line
// until a line holding "#" or "$"). After reading, the polylines of each
// surface are arranged into a chain, oriented, and turned into the ring of
// polygon points (GEOArrangeSurfaces, GEOBuildSurfacePolygons).

#include <ios>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "geo/gl_geo_point.h"
#include "geo/gl_polyline.h"

// One triangle of a TIN: its number and the coordinates of its corners.
struct CTriangle
{
    long number = 0;
    double x[3] = {0.0, 0.0, 0.0};
    double y[3] = {0.0, 0.0, 0.0};
    double z[3] = {0.0, 0.0, 0.0};
};

class SurfaceTIN
{
public:
    std::string name;  // the TIN file name up to its first "."
    std::vector<CTriangle> Triangles;
};

class Surface
{
public:
    // Numbered by a counter (0, 1, 2, ... in creation order) until "$ID".
    Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Three draws of rand() for red, green and blue, each 0..255.
    void DrawColour();
    // Reads the block after a "#SURFACE" line. Returns the position before
    // the line that ended it; -1 at the end of the input. `directory` goes
    // in front of TIN file names.
    std::streampos Read(std::istream& in, const std::string& directory = std::string());
    // Makes the TIN and reads its triangles, one "n x1 y1 z1 x2 y2 z2 x3 y3
    // z3" per non-empty line (items split at single blanks); a file that
    // cannot be opened adds none, silently.
    void ReadTIN(const std::string& file_name, const std::string& directory = std::string());

    // Orders the polylines into a chain in which each one shares an end
    // point with its predecessor. Polylines without segments, and those that
    // connect to none of the chain, are left out with a warning, so that the
    // polygon points stay a ring.
    void ArrangePolylines();
    // +1 or -1 per polyline: whether it runs on from the previous one or
    // against it.
    void ComputePolylineOrientations();
    // The ring of corner points from the oriented polylines (a cylinder keeps
    // its two axis points).
    void BuildPolygonPointList();

    long id;
    std::string name;
    int type = -1;
    std::string data_type_name = "POLYLINE";
    std::string data_name = "DOMAIN";
    double epsilon = 1e-5;
    int mat_group = -1;
    double radius = 0.0;
    int colour[3] = {0, 0, 0};
    std::unique_ptr<SurfaceTIN> TIN;
    std::vector<CGLGeoPoint*> polygon_point_vector;
    std::vector<CGLPolyline*> polyline_of_surface_vector;
    std::vector<int> polyline_of_surface_orient;

private:
    void ReadCylinderAxis(std::istream& in);
};

extern std::vector<Surface*> surface_registry;

// Reads every "#SURFACE" block of <base>.gli up to "#STOP" (nothing,
// silently, when the file cannot be opened).
void GEOReadSurfaces(const std::string& base_name);
// The first surface of exactly that name (no prefix match); null when none.
Surface* GEOFindSurfaceByName(const std::string& name);
void GEORemoveSurfaces();
// Segments, chain and orientations of every surface with polylines.
void GEOArrangeSurfaces();
// BuildPolygonPointList of every surface.
void GEOBuildSurfacePolygons();
