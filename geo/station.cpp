/*
 * Builds stations and boreholes and registers their named properties as pairs of plain functions
 * that receive the station they act on. The Station constructor runs first and adds the
 * coordinates; the borehole constructor then adds date and depth, which fixes the property order.
 * A borehole keeps its profile points and soil names in step, one name per point, starting with
 * itself.
 */
#include "geo/station.h"

#include <climits>
#include <cmath>

#include "base/date_tools.h"

namespace GEOLIB
{
namespace
{
// The cast is unchecked, so the accessors that use it must be called only with a StationBorehole;
// its constructor is where they are registered.
const StationBorehole& AsBorehole(const Station& s)
{
    return static_cast<const StationBorehole&>(s);
}
StationBorehole& AsBorehole(Station& s)
{
    return static_cast<StationBorehole&>(s);
}

// The integer part of v, held within the int range (NaN gives 0).
int IntegerPart(double v)
{
    // Only NaN differs from itself. It is sorted out first because it would fail both range tests
    // and reach the cast, which is undefined for it.
    if (!(v == v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(std::trunc(v));
}
}  // namespace

Station::Station(double x, double y, double z, const std::string& name)
    : Point(x, y, z), name_(name)
{
    // The lambdas capture nothing, which lets them convert to plain function pointers. They read
    // and write the coordinate itself, so no second copy can go stale.
    addProperty(
        "x", [](const Station& s) { return s[0]; }, [](Station& s, double v) { s[0] = v; });
    addProperty(
        "y", [](const Station& s) { return s[1]; }, [](Station& s, double v) { s[1] = v; });
    addProperty(
        "z", [](const Station& s) { return s[2]; }, [](Station& s, double v) { s[2] = v; });
}

void Station::addProperty(const std::string& name, double (*get)(const Station&),
                          void (*set)(Station&, double))
{
    properties_.push_back(StationProperty{name, get, set});
}

void Station::attachSensorData(const std::string& file_name)
{
    // Replaces and destroys earlier sensor data, so pointers obtained from getSensorData before
    // this call become invalid.
    sensor_data_ = std::make_unique<SensorData>(file_name);
}

StationBorehole::StationBorehole(double x, double y, double z) : Station(x, y, z, "")
{
    type_ = StationType::BOREHOLE;
    addProperty(
        "date", [](const Station& s) { return static_cast<double>(AsBorehole(s).getDate()); },
        [](Station& s, double v) { AsBorehole(s).setDate(IntegerPart(v)); });
    addProperty(
        "depth", [](const Station& s) { return AsBorehole(s).getDepth(); },
        [](Station& s, double v) { AsBorehole(s).setDepth(v); });
    // Entry 0 is the borehole itself and is not owned; the empty soil name keeps both vectors at
    // the same index.
    profile_.push_back(this);
    soil_names_.emplace_back();
}

StationBorehole::~StationBorehole()
{
    // Starts at 1 because entry 0 is this object, and deleting it would run this destructor again.
    for (std::size_t i = 1; i < profile_.size(); ++i)
        delete profile_[i];
}

std::unique_ptr<StationBorehole> StationBorehole::createBorehole(const std::string& name, double x,
                                                                 double y, double z, double depth,
                                                                 const std::string& date)
{
    auto borehole = std::make_unique<StationBorehole>(x, y, z);
    borehole->setName(name);
    borehole->depth_ = depth;
    if (date != kNoDate)
        borehole->date_ = xmlDate2double(date);
    return borehole;
}

void StationBorehole::addSoilLayer(double x, double y, double z, const std::string& soil_name)
{
    auto layer = std::make_unique<Point>(x, y, z);
    // Room for the name is made before the profile grows, so a failed allocation here leaves both
    // vectors unchanged. The layer stays with its unique_ptr until the profile holds it, and is
    // freed if push_back throws.
    soil_names_.reserve(soil_names_.size() + 1);
    profile_.push_back(layer.get());
    layer.release();
    soil_names_.push_back(soil_name);
}
}  // namespace GEOLIB
