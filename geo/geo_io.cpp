/*
 * Turns words of a model file into a process type or into the geometry a GeoInfo record refers to.
 * Both geometry readers end in ReadGeoInfoLine, which sets the type, hands the name back and looks
 * points, polylines and surfaces up in the geometry registry under unique_geo_name. readGeoInfo
 * reports an unknown type word by returning false, while readRequiredGeoInfo checks the word and
 * the need for a name before it parses the line. A name that is not found ends the run.
 */
#include "geo/geo_io.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <sstream>

#include "base/fatal_error.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/unknown_keywords.h"

std::string readNextTrimmedLine(std::istream& in)
{
    return ReadContentLine(in);
}

// Overwrites type even when it returns false; only the first word of the line counts.
bool readProcessTypeLine(std::istream& in, ProcessType& type)
{
    std::istringstream words(readNextTrimmedLine(in));
    std::string word;
    words >> word;
    type = convertProcessType(word);
    return type != ProcessType::INVALID_PROCESS;
}

namespace GeoIO
{
namespace
{
[[noreturn]] void Fail(const std::string& text)
{
    trx::FatalErrorToStderr(text, "\n");
}

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// A template because the point, polyline and surface vectors are separate types. The two messages
// distinguish a missing geometry from a missing name within it, and since Fail does not return,
// the result is never null.
template <typename Vec>
const GEOLIB::GeoObject* FindObject(const Vec* vec, const std::string& name,
                                    const char* missing_vec, const std::string& missing_name)
{
    if (vec == nullptr)
        Fail(missing_vec);
    const GEOLIB::GeoObject* object = vec->getElementByName(name);
    if (object == nullptr)
        Fail(missing_name);
    return object;
}

// The geometry type words, tested by containment in this order.
constexpr const char* kGeoTypeWords[] = {"POINT", "POLYLINE", "SURFACE", "VOLUME", "DOMAIN"};

// Declared ahead because both readers below call it before its definition.
bool ReadGeoInfoLine(GeoInfo* geo_info, const std::string& line, std::string& geo_name,
                     const GEOLIB::GEOObjects& geo_obj, const std::string& unique_geo_name);
}  // namespace

bool readGeoInfo(GeoInfo* geo_info, std::istream& in, std::string& geo_name,
                 const GEOLIB::GEOObjects& geo_obj, const std::string& unique_geo_name)
{
    return ReadGeoInfoLine(geo_info, readNextTrimmedLine(in), geo_name, geo_obj, unique_geo_name);
}

void readRequiredGeoInfo(GeoInfo* geo_info, std::istream& in, std::string& geo_name,
                         const GEOLIB::GEOObjects& geo_obj, const std::string& unique_geo_name)
{
    trx::ValueLine values(in, "$GEO_TYPE", trx::ValueNeed::kRequired);
    const std::string type_word = values.Word();
    const char* const* kind =
        std::find_if(std::begin(kGeoTypeWords), std::end(kGeoTypeWords),
                     [&](const char* w) { return ContainsKeyword(type_word, w); });
    if (kind == std::end(kGeoTypeWords))
        trx::UnknownWord("$GEO_TYPE", type_word, "no geometry type",
                         trx::MakeKnownWords(kGeoTypeWords),
                         "the types are " +
                             trx::QuotedList({std::begin(kGeoTypeWords), std::end(kGeoTypeWords)}));
    // The index in kGeoTypeWords decides: POINT, POLYLINE and SURFACE (0 to 2) are looked up by
    // name and need a second word, VOLUME and DOMAIN (3 and 4) do not. Reordering the table would
    // break this test.
    if (kind - std::begin(kGeoTypeWords) < 3)
        values.NeedWord();
    // The type word is parsed again there, so the text passed must start with it.
    ReadGeoInfoLine(geo_info, values.Text(), geo_name, geo_obj, unique_geo_name);
}

namespace
{
bool ReadGeoInfoLine(GeoInfo* geo_info, const std::string& line, std::string& geo_name,
                     const GEOLIB::GEOObjects& geo_obj, const std::string& unique_geo_name)
{
    std::istringstream words(line);
    std::string type_word;
    std::string name;
    words >> type_word;
    // Without a second word name stays empty, and every type but DOMAIN then writes that empty
    // name to geo_name.
    const bool has_name = static_cast<bool>(words >> name);

    // The type words are matched as substrings, so "POINTS" counts as POINT too, and the first
    // match wins if a word contains several.
    if (type_word.find("POINT") != std::string::npos)
    {
        geo_info->setGeometryType(GeoType::POINT);
        geo_name = name;
        geo_info->setGeometryObject(
            FindObject(geo_obj.getPointVecObj(unique_geo_name), name,
                       "Error in GeoIO::readGeoInfo: point vector not found!",
                       "ERROR in GeoIO::readGeoInfo: point name " + Quoted(name) + " not found!"));
        return true;
    }
    if (type_word.find("POLYLINE") != std::string::npos)
    {
        geo_info->setGeometryType(GeoType::POLYLINE);
        geo_name = name;
        geo_info->setGeometryObject(FindObject(
            geo_obj.getPolylineVecObj(unique_geo_name), name,
            "Error in GeoIO::readGeoInfo: polyline vector not found!",
            "error in GeoIO::readGeoInfo: polyline name " + Quoted(name) + " not found!"));
        return true;
    }
    if (type_word.find("SURFACE") != std::string::npos)
    {
        geo_info->setGeometryType(GeoType::SURFACE);
        geo_name = name;
        geo_info->setGeometryObject(FindObject(
            geo_obj.getSurfaceVecObj(unique_geo_name), name,
            "Error in GeoIO::readGeoInfo: surface vector not found!",
            "Error in GeoIO::readGeoInfo: surface name " + Quoted(name) + " not found!"));
        return true;
    }
    if (type_word.find("VOLUME") != std::string::npos)
    {
        // No object is looked up for a volume, so the record keeps the object pointer it had,
        // which is null in a new record.
        geo_info->setGeometryType(GeoType::VOLUME);
        geo_name = name;
        return true;
    }
    if (type_word.find("DOMAIN") != std::string::npos)
    {
        geo_info->setGeometryType(GeoType::DOMAIN);
        // A domain needs no name; without one the caller's geo_name is left as it was.
        if (has_name)
            geo_name = name;
        return true;
    }
    // No type word matched: geo_info and geo_name are unchanged.
    return false;
}
}  // namespace
}  // namespace GeoIO
