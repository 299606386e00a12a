#include "geo/geo_io.h"

#include <iostream>
#include <sstream>

#include "base/fatal_error.h"
#include "base/keyword_line_reader.h"

std::string readNextTrimmedLine(std::istream& in)
{
    return ReadContentLine(in);
}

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
}  // namespace

bool readGeoInfo(GeoInfo* geo_info, std::istream& in, std::string& geo_name,
                 const GEOLIB::GEOObjects& geo_obj, const std::string& unique_geo_name)
{
    std::istringstream words(readNextTrimmedLine(in));
    std::string type_word;
    std::string name;
    words >> type_word;
    const bool has_name = static_cast<bool>(words >> name);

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
        geo_info->setGeometryType(GeoType::VOLUME);
        geo_name = name;
        return true;
    }
    if (type_word.find("DOMAIN") != std::string::npos)
    {
        geo_info->setGeometryType(GeoType::DOMAIN);
        if (has_name)
            geo_name = name;
        return true;
    }
    return false;
}
}  // namespace GeoIO
