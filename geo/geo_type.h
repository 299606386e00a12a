#pragma once
// GeoType: the kinds of geometric object that conditions and outputs name in
// their geometry reference, with the conversion from the type word.

#include <cstdint>
#include <string>

enum class GeoType : std::int32_t
{
    INVALID = 0,
    POINT = 1,
    POLYLINE = 2,
    SURFACE = 3,
    VOLUME = 4,
    DOMAIN = 5,
};

// Exactly "POINT", "POLYLINE", "SURFACE", "VOLUME", "DOMAIN" or "GEODOMAIN";
// INVALID for any other word.
GeoType GeoTypeFromString(const std::string& word);

// The keyword of a type ("DOMAIN" for DOMAIN); empty for codes outside 1..5.
std::string GeoTypeToString(GeoType type);
