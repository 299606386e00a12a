#pragma once
// Observation stations and boreholes of the geometry library.
//
// GEOLIB::Station is a point with a name, a value, named properties (each a
// getter and a setter over the station) and optionally the measured time
// series of its sensors, which it owns. GEOLIB::StationBorehole adds a
// depth, a date yyyymmdd and a column of soil layers from the top down; it
// owns its layer points. The station reader creates both and hands them to
// its caller (GEOLIB::StationList).

#include <memory>
#include <string>
#include <vector>

#include "geo/point.h"
#include "geo/sensor_data.h"

namespace GEOLIB
{
class Station;

// A named property: the getter reads it from a station, the setter changes it.
struct StationProperty
{
    std::string name;
    double (*get)(const Station&);
    void (*set)(Station&, double);
};

class Station : public Point
{
public:
    enum class StationType
    {
        STATION = 1,
        BOREHOLE = 2
    };

    // A plain station with value 0 and no sensor data; properties "x", "y", "z".
    Station(double x, double y, double z, const std::string& name);
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    StationType type() const { return type_; }
    double getStationValue() const { return station_value_; }
    void setStationValue(double value) { station_value_ = value; }

    // Properties in the order they were added.
    const std::vector<StationProperty>& getProperties() const { return properties_; }
    void addProperty(const std::string& name, double (*get)(const Station&),
                     void (*set)(Station&, double));

    // The station's sensor data become those read from the file (empty when
    // it cannot be read).
    void attachSensorData(const std::string& file_name);
    // None until sensor data were attached.
    const SensorData* getSensorData() const { return sensor_data_.get(); }

protected:
    StationType type_ = StationType::STATION;

private:
    std::string name_;
    double station_value_ = 0.0;
    std::vector<StationProperty> properties_;
    std::unique_ptr<SensorData> sensor_data_;
};

class StationBorehole : public Station
{
public:
    // The date text of a borehole without a date.
    static constexpr const char* kNoDate = "0000-00-00";

    // A borehole without a name, depth 0, date 0; properties "date" and
    // "depth" after those of the station. Its profile starts with itself.
    StationBorehole(double x, double y, double z);
    ~StationBorehole() override;

    // A borehole with name, position and depth; its date is the number
    // yyyymmdd of the text yyyy-mm-dd (kNoDate leaves it 0).
    static std::unique_ptr<StationBorehole> createBorehole(const std::string& name, double x,
                                                           double y, double z, double depth,
                                                           const std::string& date);

    // Appends the layer point (x, y, z) to the profile and its soil name.
    void addSoilLayer(double x, double y, double z, const std::string& soil_name);

    double getDepth() const { return depth_; }
    void setDepth(double depth) { depth_ = depth; }
    int getDate() const { return date_; }
    void setDate(int date) { date_ = date; }
    // From the top down; the first entry is the borehole itself.
    const std::vector<Point*>& getProfile() const { return profile_; }
    // One per profile point; the first (the borehole's own) is empty.
    const std::vector<std::string>& getSoilNames() const { return soil_names_; }

private:
    double depth_ = 0.0;
    int date_ = 0;
    std::vector<Point*> profile_;
    std::vector<std::string> soil_names_;
};

// The stations and boreholes of one station file, owned. A registry takes
// them over by releasing each pointer.
using StationList = std::vector<std::unique_ptr<Station>>;
}  // namespace GEOLIB
