/*
 * Checks the reading of station files into a list of stations and boreholes, together with the
 * messages printed on the way. Each test passes a file, either from the test data or written to a
 * temporary directory, through Read, which returns the optional list and the captured text. A file
 * that cannot be opened, is not well-formed, has the wrong root or nests too deeply gives no list
 * at all. Smaller defects, such as a missing attribute or sensor file, only print a message and
 * leave the rest of the list usable.
 */
#include "geo/xml_stn_interface.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"

namespace
{
using GEOLIB::Station;
using GEOLIB::StationBorehole;
using trx::test::Capture;
using trx::test::TempDir;

constexpr const char* kStationAttributeMissing =
    "XmlStnInterface::rapidReadStations() - Attribute missing in <station> tag ...\n";

// Reads the file, capturing what the reader writes.
std::optional<GEOLIB::StationList> Read(const std::string& file, std::string& out)
{
    // Stays empty when the reader refuses the file, which differs from a list without entries. The
    // text in out is replaced on each call, so one string can serve several reads.
    std::optional<GEOLIB::StationList> stations;
    out = Capture([&] { stations = XmlStnInterface::rapidReadFile(file); }).out;
    return stations;
}

const StationBorehole& AsBorehole(const Station& s)
{
    // A wrong type is recorded here without stopping; the cast to a reference below then throws
    // std::bad_cast. The result refers to the entry in the list, so the list must stay alive while
    // it is used.
    EXPECT_EQ(s.type(), Station::StationType::BOREHOLE);
    return dynamic_cast<const StationBorehole&>(s);
}

TEST(XmlStnInterface, ReadsStationsAndBoreholes)
{
    // The sensor file named in the station file lies beside it, not in the
    // working directory.
    const std::string file = std::string(TRX_TEST_DATA_DIR) + "/geo/data/stations/climate.stn";
    std::string out;
    const auto stations = Read(file, out);
    ASSERT_TRUE(stations);
    // The whole output is compared, so both the wording and the order of the messages count.
    EXPECT_EQ(out, std::string(kStationAttributeMissing) +
                       "Warning: Skipped layer \"topsoil\" in borehole \"BH1\" because of "
                       "thickness 0.0.\n"
                       "XmlStnInterface::rapidReadStratigraphy() - Attribute missing in "
                       "<horizon> tag ...\n");
    ASSERT_EQ(stations->size(), 4u);

    const Station& hill = *(*stations)[0];
    EXPECT_EQ(hill.type(), Station::StationType::STATION);
    EXPECT_EQ(hill.getName(), "Hill");
    EXPECT_EQ(hill[0], 100.5);
    EXPECT_EQ(hill[1], 200.0);
    EXPECT_EQ(hill[2], 12.25);
    EXPECT_EQ(hill.getStationValue(), 3.5);
    ASSERT_NE(hill.getSensorData(), nullptr);
    EXPECT_FLOAT_EQ(hill.getSensorData()->getValueAt(SensorDataType::PRECIPITATION, 25, true), 5);
    EXPECT_FLOAT_EQ(hill.getSensorData()->getValueAt(SensorDataType::RECHARGE, 25, false), 1.5);

    const Station& valley = *(*stations)[1];
    EXPECT_EQ(valley.getName(), "Valley");
    EXPECT_EQ(valley[2], 0.0);  // no z attribute
    EXPECT_EQ(valley.getSensorData(), nullptr);

    const StationBorehole& bh1 = AsBorehole(*(*stations)[2]);
    EXPECT_EQ(bh1.getName(), "BH1");
    EXPECT_EQ(bh1.getStationValue(), 7.0);
    EXPECT_EQ(bh1.getDepth(), 42.5);
    EXPECT_EQ(bh1.getDate(), 20131224);
    // The horizon at the borehole's own top is skipped, one without z too;
    // an element of another name after the first horizon is a layer.
    EXPECT_EQ(bh1.getSoilNames(), (std::vector<std::string>{"", "sand", "clay", "[NN]"}));
    ASSERT_EQ(bh1.getProfile().size(), 4u);
    EXPECT_EQ((*bh1.getProfile()[1])[2], 90.0);
    EXPECT_EQ((*bh1.getProfile()[2])[0], 51.0);
    EXPECT_EQ((*bh1.getProfile()[3])[2], 55.0);

    const StationBorehole& bh2 = AsBorehole(*(*stations)[3]);
    EXPECT_EQ(bh2.getName(), "BH2");
    EXPECT_EQ(bh2.getDate(), 0);
    EXPECT_EQ(bh2.getDepth(), 0.0);
    // Just the entry for the top, as at index 0 of BH1, with no layer below it.
    EXPECT_EQ(bh2.getProfile().size(), 1u);
}

TEST(XmlStnInterface, EntryNameDecidesItsKind)
{
    TempDir dir;
    const auto file =
        dir.Write("s.stn",
                  "<QuennavaleSTN>\n"
                  " <a><boreholes>text<station id='1' x='12.5m' y='abc'/></boreholes></a>\n"
                  " <b><stations><borehole id='2' x='3' y='4' z='5'/></stations>\n"
                  "    <other><station id='3' x='0' y='0'/></other></b>\n"
                  "</QuennavaleSTN>\n");
    std::string out;
    const auto stations = Read(file.string(), out);
    ASSERT_TRUE(stations);
    EXPECT_EQ(out, "");
    ASSERT_EQ(stations->size(), 2u);
    const Station& s = *(*stations)[0];
    EXPECT_EQ(s.type(), Station::StationType::STATION);
    EXPECT_EQ(s[0], 12.5);  // leading number of the text
    EXPECT_EQ(s[1], 0.0);   // no number at all
    EXPECT_EQ(s.getName(), "");
    EXPECT_EQ(AsBorehole(*(*stations)[1])[2], 5.0);
}

TEST(XmlStnInterface, UnreadableFilesGiveNoStations)
{
    TempDir dir;
    const std::string file_line = "  file \"FILE\"\n";
    const std::string root = "XmlStnInterface::readFile() - Unexpected XML root.\n" + file_line;
    const std::string cannot_open =
        "XmlStnInterface::rapidReadFile() - Can't open xml-file.\n" + file_line;
    const std::string parse_error =
        "XmlStnInterface::rapidReadFile() - \"FILE\" is not well-formed XML: ";
    struct Case
    {
        const char* name;
        const char* text;  // none: the file does not exist
        std::string message;
    };
    // Byte positions count from 0. The root tag takes 15 bytes, the list tag 3 and the stations
    // tag 10, so the unclosed text ends at 28 + 28 = 56, and the unquoted value stands at 28 + 12
    // = 40. An empty file counts as a wrong root, not as malformed XML.
    const Case cases[] = {
        {"absent", nullptr, cannot_open},
        {"root in other case", "<quennavaleSTN><l><stations/></l></quennavaleSTN>", root},
        {"other root", "<?xml version='1.0'?><Stations/>", root},
        {"empty", "", root},
        {"unclosed", "<QuennavaleSTN><l><stations><station id='1' x='1' y='1'>",
         parse_error + "unexpected end of data at byte 56.\n"},
        {"mismatched", "<QuennavaleSTN><l></m></QuennavaleSTN>",
         parse_error + "invalid closing tag name at byte 21.\n"},
        {"text at top", "stations", parse_error + "expected < at byte 0.\n"},
        {"bad attribute", "<QuennavaleSTN><l><stations><station id=1/>",
         parse_error + "expected ' or \" at byte 40.\n"}};
    for (const Case& c : cases)
    {
        const std::string file = (dir.path() / (std::string(c.name) + ".stn")).string();
        if (c.text != nullptr)
            dir.Write(std::string(c.name) + ".stn", c.text);
        std::string out;
        EXPECT_FALSE(Read(file, out)) << c.name;
        std::string message = c.message;
        // Puts the real path in place of each FILE. The search starts from the front again after a
        // replacement, so it ends only if the path itself does not contain FILE.
        for (auto pos = message.find("FILE"); pos != std::string::npos; pos = message.find("FILE"))
            message.replace(pos, 4, file);
        EXPECT_EQ(out, message) << c.name;
    }

    // A directory in place of the file cannot be read either.
    std::string out;
    EXPECT_FALSE(Read(dir.path().string(), out));
    // The first 56 characters are the message line with its line break; the file line after it
    // still holds the placeholder and is not compared.
    EXPECT_EQ(out.substr(0, 56), cannot_open.substr(0, 56));
}

TEST(XmlStnInterface, NestingBeyondAThousandLevelsIsRefused)
{
    TempDir dir;
    const auto nested = [](int levels, const std::string& inner)
    {
        // The root is level 1 and the loop adds levels - 1 elements, so nested(1000, ...) reaches
        // exactly the limit and nested(1001, ...) is one too deep.
        std::string text = "<QuennavaleSTN>";
        for (int i = 1; i < levels; ++i)
            text += "<a>";
        text += inner;
        for (int i = 1; i < levels; ++i)
            text += "</a>";
        return text + "</QuennavaleSTN>";
    };
    // Self-closing elements, comments, CDATA and quoted values do not nest.
    std::string flat;
    // With 1500 repetitions, counting any of these constructs as an open element would exceed the
    // limit by itself. They are placed at the deepest allowed level, where a single miscount is
    // enough.
    for (int i = 0; i < 1500; ++i)
        flat += "<b x='<c>'/><!-- <c> --><![CDATA[<c>]]><?p <c> ?>";

    std::string out;
    const std::string deep = dir.Write("deep.stn", nested(1001, "")).string();
    EXPECT_FALSE(Read(deep, out));
    EXPECT_EQ(out, "XmlStnInterface::rapidReadFile() - \"" + deep +
                       "\" nests elements deeper than 1000 levels.\n");
    // No stations are in this file, yet the result holds a value: an empty list is not a failure.
    EXPECT_TRUE(Read(dir.Write("limit.stn", nested(1000, flat)).string(), out));
    EXPECT_EQ(out, "");
}

TEST(XmlStnInterface, MissingSensorFileLeavesTheStationWithoutValues)
{
    TempDir dir;
    const auto file = dir.Write("sub/s.stn",
                                "<QuennavaleSTN><l><stations>"
                                "<station id='1' x='1' y='1'><sensordata>absent.txt</sensordata>"
                                "</station><station id='2' x='2' y='2'/>"
                                "</stations></l></QuennavaleSTN>");
    std::string out;
    const auto stations = Read(file.string(), out);
    ASSERT_TRUE(stations);
    ASSERT_EQ(stations->size(), 2u);
    // The relative name is resolved against the directory of the station file, here "sub".
    EXPECT_EQ(out, "SensorData::readDataFromFile() - Could not open file...\n  file \"" +
                       (dir.path() / "sub" / "absent.txt").string() + "\"\n");
    const SensorData* data = (*stations)[0]->getSensorData();
    // The sensor object exists although its file could not be read, and it answers with
    // kNoSensorValue. A caller therefore cannot take a non-null pointer as proof that there are
    // values.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getValueAt(SensorDataType::PRECIPITATION, 0, false), kNoSensorValue);
}
}  // namespace
