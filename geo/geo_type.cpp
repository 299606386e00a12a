/*
 * Converts between type words and GeoType through one table, searched from the front in both
 * directions.
 */
#include "geo/geo_type.h"

namespace
{
struct GeoTypeWord
{
    const char* word;
    GeoType type;
};

// The first entry of a type is its keyword.
constexpr GeoTypeWord kGeoTypeWords[] = {
    {"POINT", GeoType::POINT},   {"POLYLINE", GeoType::POLYLINE}, {"SURFACE", GeoType::SURFACE},
    {"VOLUME", GeoType::VOLUME}, {"DOMAIN", GeoType::DOMAIN},     {"GEODOMAIN", GeoType::DOMAIN},
};
}  // namespace

GeoType GeoTypeFromString(const std::string& word)
{
    for (const GeoTypeWord& entry : kGeoTypeWords)
        if (word == entry.word)
            return entry.type;
    return GeoType::INVALID;
}

std::string GeoTypeToString(GeoType type)
{
    // GEODOMAIN reads as DOMAIN but is written back as "DOMAIN", because that entry stands first.
    for (const GeoTypeWord& entry : kGeoTypeWords)
        if (entry.type == type)
            return entry.word;
    return std::string();
}
