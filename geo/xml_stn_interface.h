#pragma once
// Reader of station XML files: observation stations with their sensor data
// and boreholes with their soil layers, below the root element
// "QuennavaleSTN".
//
// <QuennavaleSTN>
//   <stationlist> <name>...</name>
//     <stations>  <station id=".." x=".." y=".." [z=".."]> name, sensordata, value
//     <boreholes> <borehole id=".." x=".." y=".." [z=".."]> name, value, bdepth,
//                 bdate (yyyy-mm-dd), strat with <horizon id x y z> name
//
// Entries without their required attributes are skipped with a message; the
// rest of the file is read. A sensor data file named without a directory is
// looked up beside the station file.

#include <optional>
#include <string>

#include "geo/station.h"

namespace rapidxml
{
template <class Ch>
class xml_node;
}

class XmlStnInterface
{
public:
    // The stations and boreholes of the file, in file order; none (with a
    // message) when the file cannot be read, is not well-formed XML or has
    // another root element.
    static std::optional<GEOLIB::StationList> rapidReadFile(const std::string& file_name);

    // Appends the entries of one "stations" or "boreholes" element; sensor
    // data names are taken relative to `file_name`'s directory.
    static void rapidReadStations(const rapidxml::xml_node<char>* list,
                                  GEOLIB::StationList& stations, const std::string& file_name);

    // Adds the layers of a "strat" element to the borehole, skipping (with a
    // warning) a layer whose top lies at the depth of the one above it.
    static void rapidReadStratigraphy(const rapidxml::xml_node<char>* strat,
                                      GEOLIB::StationBorehole& borehole);
};
