/*
 * Reloads or deletes the whole geometry; points are read before polylines and polylines before
 * surfaces, because polylines look up points by id and surfaces look up polylines by name.
 */
#include "geo/gl_geo_read.h"

#include "geo/gl_geo_point.h"
#include "geo/gl_polyline.h"
#include "geo/gl_surface.h"
#include "geo/gl_volume_region.h"

void GEORead(const std::string& base_name)
{
    GEORemovePoints();
    GEOReadPoints(base_name);
    GEORemovePolylines();
    GEOReadPolylines(base_name);
    GEORemoveSurfaces();
    GEOReadSurfaces(base_name);
    GEORemoveVolumes();
    GEOReadVolumes(base_name);
    GEOArrangeSurfaces();
    GEOBuildSurfacePolygons();
}

void GEORemoveAll()
{
    GEORemovePoints();
    GEORemovePolylines();
    GEORemoveSurfaces();
    GEORemoveVolumes();
}
