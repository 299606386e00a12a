#pragma once
// Reading the value lines of condition and output records: the next trimmed
// content line, a process-type line, and the geometry reference line after
// "$GEO_TYPE" (a type word and an object name), which GeoIO::readGeoInfo
// resolves in the geometry registry.
//
// An object name that the registry does not hold ends the program (message on
// standard error, exit code 1): a condition on a missing object cannot be
// placed.

#include <istream>
#include <string>

#include "base/keyword_vocabularies.h"
#include "geo/geo_info.h"
#include "geo/geo_objects.h"

// The next line with content, cut at ";" and trimmed of blanks (tabs stay);
// empty at the end of the input.
std::string readNextTrimmedLine(std::istream& in);

// Converts the first word of the next trimmed line into `type`; false when
// it names no process type.
bool readProcessTypeLine(std::istream& in, ProcessType& type);

namespace GeoIO
{
// Reads "<type word> <name>": a type word containing POINT, POLYLINE,
// SURFACE, VOLUME or DOMAIN (tested in this order) sets the geometry type;
// points, polylines and surfaces are looked up by exact name in the vectors
// registered under `unique_geo_name` and become the geometry object. The
// name goes to `geo_name` (for DOMAIN only when one is given). False, with
// nothing set, for any other type word.
bool readGeoInfo(GeoInfo* geo_info, std::istream& in, std::string& geo_name,
                 const GEOLIB::GEOObjects& geo_obj, const std::string& unique_geo_name);

// readGeoInfo for the "$GEO_TYPE" keywords of the model files: the value
// line must be there, a type word that is none of the five ends the run
// naming it (file, line and word), and POINT, POLYLINE and SURFACE need
// their name.
void readRequiredGeoInfo(GeoInfo* geo_info, std::istream& in, std::string& geo_name,
                         const GEOLIB::GEOObjects& geo_obj, const std::string& unique_geo_name);
}  // namespace GeoIO
