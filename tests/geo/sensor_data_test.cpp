/*
 * Checks the reader of tab-separated sensor files and the lookup of values by type and time. Most
 * tests write a small file into a temporary directory, read it and ask the object for columns,
 * time steps or values. The first column holds the times, and each further header name gives one
 * data column. A failed read does not throw: it returns false and prints a message, and a lookup
 * without any value to give returns kNoSensorValue.
 */
#include "geo/sensor_data.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::TempDir;

constexpr auto P = SensorDataType::PRECIPITATION;
constexpr auto R = SensorDataType::RECHARGE;

TEST(convertSensorDataType, Table)
{
    // Each known name matches in two spellings, capitalised and all upper case. The comparison is
    // exact, so "precipitation" already falls to OTHER, as does the empty name.
    const std::pair<const char*, SensorDataType> cases[] = {
        {"Precipitation", P},
        {"PRECIPITATION", P},
        {"Recharge", R},
        {"RECHARGE", R},
        {"Evaporation", SensorDataType::EVAPORATION},
        {"EVAPORATION", SensorDataType::EVAPORATION},
        {"Temperature", SensorDataType::TEMPERATURE},
        {"TEMPERATURE", SensorDataType::TEMPERATURE},
        {"precipitation", SensorDataType::OTHER},
        {"rain", SensorDataType::OTHER},
        {"", SensorDataType::OTHER}};
    for (const auto& [name, type] : cases)
        EXPECT_EQ(convertSensorDataType(name), type) << name;
}

TEST(findFloatInterval, Table)
{
    // The result is the index i within [first, end) with a[i] <= value < a[i + 1], or -1. The last
    // entry in the range has no successor and matches only its own value: 30 gives 2 but 35 gives
    // -1, and with end 2 the value 20 gives 1. An empty range such as [2, 2) gives -1.
    const std::vector<std::size_t> a = {10, 20, 30};
    struct Case
    {
        double value;
        std::size_t first, end;
        long result;
    };
    const Case cases[] = {
        {10, 0, 3, 0},   {15, 0, 3, 0},  {20, 0, 3, 1},
        {29.5, 0, 3, 1}, {30, 0, 3, 2},  // the last entry of the range matches itself
        {5, 0, 3, -1},   {35, 0, 3, -1}, {15, 1, 3, -1},
        {20, 0, 2, 1},   {30, 0, 9, 2},  // an end beyond the array stops at the array's end
        {10, 2, 2, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(findFloatInterval(c.value, c.first, c.end, a), c.result)
            << c.value << " in [" << c.first << ", " << c.end << ")";
}

TEST(SensorData, HeaderGivesOneColumnPerNameWithItsCode)
{
    TempDir dir;
    const auto file = dir.Write("s.txt",
                                "Date\tPrecipitation\tRecharge\train\tTEMPERATURE\n"
                                "1\t0\t0\t0\t0\n");
    const SensorData data(file.string());
    // Five header names give four types, because the first one names the time column. The unknown
    // "rain" still takes its place as OTHER, so the columns after it are not shifted.
    const std::vector<SensorDataType> expected = {P, R, SensorDataType::OTHER,
                                                  SensorDataType::TEMPERATURE};
    EXPECT_EQ(data.getDataTypes(), expected);
}

TEST(SensorData, ValuesAtTimes)
{
    TempDir dir;
    // Precipitation appears twice, and the 100s in the second column show that a lookup takes the
    // first: no expected value comes near them.
    const auto file = dir.Write("s.txt",
                                "Time\tPrecipitation\tTemperature\tPrecipitation\n"
                                "10\t1\t-2\t100\n"
                                "20\t3\t0.5\t100\n"
                                "30\t7\t4\t100\n");
    const SensorData data(file.string());
    EXPECT_EQ(data.getStartTime(), 10u);
    EXPECT_EQ(data.getEndTime(), 30u);

    struct Case
    {
        double t;
        bool interpolate;
        float value;
    };
    // Time 25 lies halfway between 20 and 30, so interpolation gives 3 + 0.5 * (7 - 3) = 5, while
    // without it the value from time 20 holds. Times before the first step give the first value
    // and times after the last give the last, with no extrapolation.
    const Case cases[] = {{25, false, 3}, {25, true, 5},  {5, true, 1},   {10, true, 1},
                          {15, true, 2},  {20, true, 3},  {20, false, 3}, {30, false, 7},
                          {31, true, 7},  {1e9, false, 7}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(data.getValueAt(P, c.t, c.interpolate), c.value)
            << "t = " << c.t << " interpolate " << c.interpolate;
    // Halfway between 0.5 and 4 is 2.25.
    EXPECT_FLOAT_EQ(data.getValueAt(SensorDataType::TEMPERATURE, 25, true), 2.25f);
    EXPECT_EQ(data.getValueAt(R, 25, true), kNoSensorValue);
}

TEST(SensorData, DateTimesAreNumbersYyyymmdd)
{
    TempDir dir;
    const auto file = dir.Write("s.txt",
                                "Date\tRecharge\r\n"
                                "01.01.2013\t2\r\n"
                                "02.01.2013\t4\r\n");
    const SensorData data(file.string());
    // A date dd.mm.yyyy turns into the number yyyymmdd. Interpolation works on these numbers, so
    // 20130101.5 below lies halfway between the two steps and gives 3.
    EXPECT_EQ(data.getTimeSteps(), (std::vector<std::size_t>{20130101, 20130102}));
    // Carriage returns of Windows files are not part of the last column's name.
    EXPECT_FLOAT_EQ(data.getValueAt(R, 20130101.5, true), 3.0f);
}

TEST(SensorData, BadLinesEndTheRead)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool ok;
        std::size_t time_steps;
        std::string message;
    };
    const std::string header = "T\tPrecipitation\n";
    const Case cases[] = {
        {"field missing", "10\t1\n20\n30\t7\n", false, 1,
         "SensorData::readDataFromFile() - Line 3 of \"FILE\" has 1 fields, the header 2; "
         "reading stops.\n"},
        {"empty line among data", "10\t1\n\n30\t7\n", false, 1,
         "SensorData::readDataFromFile() - Line 3 of \"FILE\" has 0 fields, the header 2; "
         "reading stops.\n"},
        {"empty lines at the end", "10\t1\n30\t7\n\n\n", true, 2, ""},
        {"header only", "", true, 0, ""}};
    for (const Case& c : cases)
    {
        TempDir dir;
        const std::string file = dir.Write("s.txt", header + c.text).string();
        SensorData data;
        // Starts as the opposite of the expected result, so a call that never assigns it fails the
        // check.
        bool ok = !c.ok;
        const auto r = Capture([&] { ok = data.readDataFromFile(file); });
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(data.getTimeSteps().size(), c.time_steps) << c.name;
        std::string message = c.message;
        // The path is known only after the directory exists, so the table holds the word FILE in
        // its place. Cases that expect no message have nothing to replace.
        if (const auto pos = message.find("FILE"); pos != std::string::npos)
            message.replace(pos, 4, file);
        EXPECT_EQ(r.out, message) << c.name;
    }

    // A failed read keeps the lines before the bad one but leaves start and
    // end at 0: every time after 0 gives the last value read.
    TempDir dir;
    const auto file = dir.Write("s.txt", header + "10\t1\n20\t3\n30\n");
    const SensorData data(file.string());
    EXPECT_EQ(data.getEndTime(), 0u);
    // Time 0 is not after the end time 0, so it still gives the first value. At 15 a complete read
    // would interpolate to 2, but here 15 is past the end and gives the last value read, 3.
    EXPECT_FLOAT_EQ(data.getValueAt(P, 0, true), 1.0f);
    EXPECT_FLOAT_EQ(data.getValueAt(P, 15, true), 3.0f);

    // A header without data columns gives no columns; a header-only file no values.
    const auto single = dir.Write("single.txt", "Date\n1\n");
    SensorData none;
    EXPECT_FALSE(none.readDataFromFile(single.string()));
    EXPECT_TRUE(none.getDataTypes().empty());
    // The header alone is a valid file: the column exists, but with no time step there is no value
    // to return.
    const SensorData empty(dir.Write("empty.txt", header).string());
    EXPECT_EQ(empty.getValueAt(P, 0, false), kNoSensorValue);
}

TEST(SensorData, MissingFileGivesNoValues)
{
    TempDir dir;
    const std::string file = (dir.path() / "absent.txt").string();
    SensorData data;
    bool ok = true;
    const auto r = Capture([&] { ok = data.readDataFromFile(file); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.out,
              "SensorData::readDataFromFile() - Could not open file...\n  file \"" + file + "\"\n");
    EXPECT_EQ(data.getValueAt(P, 10, true), kNoSensorValue);
}

TEST(SensorData, ReadingAgainReplacesTheData)
{
    TempDir dir;
    SensorData data(dir.Write("a.txt", "T\tRecharge\n5\t1\n").string());
    EXPECT_TRUE(data.readDataFromFile(dir.Write("b.txt", "T\tPrecipitation\n7\t2\n").string()));
    // The second file has another type and another time, so anything left over from the first
    // would show up in these lists.
    EXPECT_EQ(data.getDataTypes(), std::vector<SensorDataType>{P});
    EXPECT_EQ(data.getTimeSteps(), std::vector<std::size_t>{7});
    EXPECT_EQ(data.getValueAt(R, 7, false), kNoSensorValue);
}
}  // namespace
