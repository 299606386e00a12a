/*
 * Checks stations and boreholes, above all the property list through which coordinates, date and
 * depth are reached by name. A property's get and set take the station as an argument, so each
 * call names the object it works on. The other tests cover the soil profile, the conversion of
 * dates to integers and a sensor file that cannot be read.
 */
#include "geo/station.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "tests/support/capture.h"

namespace
{
using GEOLIB::Station;
using GEOLIB::StationBorehole;

// Throws on an unknown name, so a missing property fails the test with its name instead of giving
// a bad reference.
const GEOLIB::StationProperty& Property(const Station& s, const std::string& name)
{
    for (const auto& p : s.getProperties())
        if (p.name == name)
            return p;
    throw std::runtime_error("no property " + name);
}

std::vector<std::string> PropertyNames(const Station& s)
{
    std::vector<std::string> names;
    for (const auto& p : s.getProperties())
        names.push_back(p.name);
    return names;
}

TEST(Station, CoordinatesAsProperties)
{
    Station s(1.5, 2.5, 3.5, "A");
    EXPECT_EQ(s.type(), Station::StationType::STATION);
    EXPECT_EQ(s.getName(), "A");
    EXPECT_EQ(s.getStationValue(), 0.0);
    EXPECT_EQ(s.getSensorData(), nullptr);
    EXPECT_EQ(PropertyNames(s), (std::vector<std::string>{"x", "y", "z"}));

    const double expected[] = {1.5, 2.5, 3.5};
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto& p = s.getProperties()[i];
        EXPECT_EQ(p.get(s), expected[i]) << p.name;
        // Writing through the property and reading through the index shows that both reach the
        // same coordinate.
        p.set(s, 10.0 + static_cast<double>(i));
        EXPECT_EQ(s[i], 10.0 + static_cast<double>(i)) << p.name;
    }
}

TEST(StationBorehole, ProfileStartsWithTheBoreholeItself)
{
    StationBorehole b(5, 6, 100);
    EXPECT_EQ(b.type(), Station::StationType::BOREHOLE);
    EXPECT_EQ(b.getName(), "");
    EXPECT_EQ(PropertyNames(b), (std::vector<std::string>{"x", "y", "z", "date", "depth"}));

    b.addSoilLayer(5, 6, 90, "sand");
    b.addSoilLayer(5.5, 6, 70, "clay");
    ASSERT_EQ(b.getProfile().size(), 3u);
    // Entry 0 is the borehole's own address, so two layers make three entries. The soil names run
    // parallel to the profile, hence the empty name in front.
    EXPECT_EQ(b.getProfile()[0], &b);
    EXPECT_EQ((*b.getProfile()[2])[0], 5.5);
    EXPECT_EQ((*b.getProfile()[2])[2], 70.0);
    EXPECT_EQ(b.getSoilNames(), (std::vector<std::string>{"", "sand", "clay"}));
}

TEST(StationBorehole, CreateWithDate)
{
    // The digits join to 2013 * 10000 + 12 * 100 + 24 = 20131224. An incomplete date gives 0, the
    // same as a date of zeros.
    const std::pair<const char*, int> cases[] = {
        {"2013-12-24", 20131224}, {"0000-00-00", 0}, {"2013-12", 0}};
    for (const auto& [text, date] : cases)
    {
        const auto b = StationBorehole::createBorehole("BH", 1, 2, 3, 40, text);
        EXPECT_EQ(b->getDate(), date) << text;
        EXPECT_EQ(Property(*b, "date").get(*b), static_cast<double>(date)) << text;
        EXPECT_EQ(b->getName(), "BH");
        EXPECT_EQ(Property(*b, "depth").get(*b), 40.0);
    }
}

TEST(StationBorehole, DatePropertyKeepsTheIntegerPart)
{
    StationBorehole b(0, 0, 0);
    const auto& date = Property(b, "date");
    // The fraction is cut toward zero, so -3.9 gives -3, not -4. Converting a double beyond the
    // range of int, or NaN, is undefined in C++, so the setter has to catch both first: 1e300 is
    // stored as INT_MAX and NaN as 0.
    const std::pair<double, int> cases[] = {
        {20131224.7, 20131224}, {-3.9, -3}, {1e300, INT_MAX}, {std::nan(""), 0}};
    for (const auto& [value, stored] : cases)
    {
        date.set(b, value);
        EXPECT_EQ(b.getDate(), stored) << value;
    }
    Property(b, "depth").set(b, 12.5);
    EXPECT_EQ(b.getDepth(), 12.5);
}

TEST(Station, UnreadableSensorFileLeavesEmptySensorData)
{
    Station s(0, 0, 0, "S");
    trx::test::Capture([&] { s.attachSensorData("no/such/sensor.txt"); });
    // The object is attached even though the read failed, so a non-null pointer does not mean that
    // there are values.
    ASSERT_NE(s.getSensorData(), nullptr);
    EXPECT_EQ(s.getSensorData()->getValueAt(SensorDataType::PRECIPITATION, 1, false),
              kNoSensorValue);
}
}  // namespace
