/*
 * Checks how text from an input file becomes a geometry type, a process type or a GeoInfo that
 * points at a real object. The first tests feed plain strings to the small parsers. The
 * ReadGeoInfo fixture first writes a small GLI model and reads it into geo_, then sends single
 * lines through Run, which returns the exit code and output of the call. The object pointers, the
 * object name and name_ are fixture members, so they carry over from one Run to the next within a
 * test.
 */
#include "geo/geo_io.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "geo/gli_reader.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

TEST(GeoTypeFromString, ExactWordsOnly)
{
    // The match is on the whole word and on its case: "POINTS" and "polyline" are rejected here,
    // although readGeoInfo further down accepts a "POINTS P0" line as a point. DOMAIN is the one
    // type with two spellings.
    const std::pair<const char*, GeoType> cases[] = {
        {"POINT", GeoType::POINT},     {"POLYLINE", GeoType::POLYLINE},
        {"SURFACE", GeoType::SURFACE}, {"VOLUME", GeoType::VOLUME},
        {"DOMAIN", GeoType::DOMAIN},   {"GEODOMAIN", GeoType::DOMAIN},
        {"POINTS", GeoType::INVALID},  {"polyline", GeoType::INVALID},
        {"", GeoType::INVALID},
    };
    for (const auto& [word, type] : cases)
        EXPECT_EQ(GeoTypeFromString(word), type) << word;
}

TEST(GeoInfo, DefaultsAndTypeNames)
{
    GeoInfo info;
    EXPECT_EQ(info.getGeometryType(), GeoType::INVALID);
    EXPECT_EQ(info.getGeometryObject(), nullptr);
    EXPECT_EQ(info.getGeometryTypeName(), "");
    info.setGeometryType(GeoType::DOMAIN);
    EXPECT_EQ(info.getGeometryTypeName(), "DOMAIN");
    // A value that no name belongs to has to give the empty string, just as INVALID does.
    info.setGeometryType(static_cast<GeoType>(9));
    EXPECT_EQ(info.getGeometryTypeName(), "");
}

TEST(ReadNextTrimmedLine, SkipsEmptyAndCommentLines)
{
    // The empty line, the blank line and the line holding just a comment are passed over. The
    // fourth is cut at the semicolon and loses its trailing blank but keeps the leading tab,
    // giving "\t a b". The last line has no line break and is still returned; after it an empty
    // string signals the end.
    std::istringstream in("\n   \n  ; note\n\t a b ; c  \nlast");
    EXPECT_EQ(readNextTrimmedLine(in), "\t a b");
    EXPECT_EQ(readNextTrimmedLine(in), "last");
    EXPECT_EQ(readNextTrimmedLine(in), "");
}

TEST(ReadProcessTypeLine, ConvertsTheFirstWord)
{
    // The leading blank and the word after the first are ignored. On an unknown word the output is
    // overwritten with INVALID_PROCESS, so the LIQUID_FLOW of the first read does not linger.
    std::istringstream in(" LIQUID_FLOW extra\nNOT_A_PROCESS\n");
    ProcessType type = ProcessType::INVALID_PROCESS;
    EXPECT_TRUE(readProcessTypeLine(in, type));
    EXPECT_EQ(type, ProcessType::LIQUID_FLOW);
    EXPECT_FALSE(readProcessTypeLine(in, type));
    EXPECT_EQ(type, ProcessType::INVALID_PROCESS);
}

// Every test starts from a model with points 0 to 2, the closed polyline PLY_1 and the surface TOP
// bounded by it. Point 0 is the only one with a name of its own.
class ReadGeoInfo : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string gli = dir_.Write("m.gli",
                                           "#POINTS\n"
                                           "0 0 0 0 $NAME P0\n"
                                           "1 1 0 0\n"
                                           "2 1 1 0\n"
                                           "#POLYLINE\n"
                                           "$NAME PLY_1 $POINTS 0 1 2 0\n"
                                           "#SURFACE $NAME TOP $POLYLINES PLY_1\n"
                                           "#STOP\n")
                                    .string();
        std::vector<std::string> errors;
        // name_ is empty before this call and afterwards serves as the key for every lookup in
        // geo_.
        Capture([&] { GEOLIB::readGLIFile(gli, geo_, name_, errors); });
    }

    // Reads the text with readGeoInfo.
    trx::test::CallResult Run(const std::string& text, bool& ok)
    {
        std::istringstream in(text);
        // ok is assigned only if readGeoInfo returns. When the call ends the program instead, ok
        // keeps its old value and the exit code is what counts.
        return Capture([&] { ok = GeoIO::readGeoInfo(&info_, in, object_name_, geo_, name_); });
    }

    trx::test::TempDir dir_;
    GEOLIB::GEOObjects geo_;
    std::string name_;
    GeoInfo info_;
    // A marker value that shows whether readGeoInfo wrote a name at all.
    std::string object_name_ = "unchanged";
};

TEST_F(ReadGeoInfo, ResolvesPointsPolylinesAndSurfaces)
{
    bool ok = false;
    Run("\n; comment\n  POLYLINE   PLY_1 ; c\n", ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(info_.getGeometryType(), GeoType::POLYLINE);
    // Compares addresses: info_ must refer to the very object stored in geo_, not to an equal one.
    EXPECT_EQ(info_.getGeometryObject(), (*geo_.getPolylineVec(name_))[0]);
    EXPECT_EQ(object_name_, "PLY_1");

    // info_ still holds the polyline here, so this also shows that a new read replaces both type
    // and object.
    Run("POINTS P0\n", ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(info_.getGeometryType(), GeoType::POINT);
    EXPECT_EQ(info_.getGeometryObject(), (*geo_.getPointVec(name_))[0]);

    Run("SURFACE TOP\n", ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(info_.getGeometryType(), GeoType::SURFACE);
    EXPECT_EQ(info_.getGeometryObject(), (*geo_.getSurfaceVecObj(name_)->getVector())[0]);
}

TEST_F(ReadGeoInfo, VolumeAndDomainKeepNamesOnly)
{
    bool ok = false;
    // A domain line carries no name, so object_name_ must keep its marker. A volume name is taken
    // over without a lookup: the model has no V1, and the read still succeeds.
    Run("GEODOMAIN\n", ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(info_.getGeometryType(), GeoType::DOMAIN);
    EXPECT_EQ(object_name_, "unchanged");
    Run("VOLUME V1\n", ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(info_.getGeometryType(), GeoType::VOLUME);
    EXPECT_EQ(object_name_, "V1");

    // Clears the VOLUME of the previous read, so the last check holds whether a failed read writes
    // the type or leaves it alone.
    info_.setGeometryType(GeoType::INVALID);
    Run("LINE L\n", ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(info_.getGeometryType(), GeoType::INVALID);
}

TEST_F(ReadGeoInfo, UnresolvedNamesEndTheProgram)
{
    struct Case
    {
        const char* line;
        const char* err;
    };
    // The first name differs from PLY_1 only in case, the second does not exist, and the third is
    // missing and is looked up as an empty name. The messages are compared literally, including
    // the different spelling of their first word.
    const Case cases[] = {
        {"POLYLINE ply_1", "error in GeoIO::readGeoInfo: polyline name \"ply_1\" not found!\n"},
        {"POINT Q", "ERROR in GeoIO::readGeoInfo: point name \"Q\" not found!\n"},
        {"SURFACE", "Error in GeoIO::readGeoInfo: surface name \"\" not found!\n"},
    };
    for (const Case& c : cases)
    {
        bool ok = false;
        const auto r = Run(c.line, ok);
        EXPECT_EQ(r.exit_code, 1) << c.line;
        EXPECT_EQ(r.err, c.err);
    }

    // No geometry is stored under this name, so the search fails at the vector, before P0, which
    // does exist in the model, is looked for.
    name_ = "other.gli";
    bool ok = false;
    auto r = Run("POINT P0", ok);
    EXPECT_EQ(r.exit_code, 1);
    // The error of standard error ends standard output too.
    EXPECT_EQ(r.out,
              "GEOObjects::getPointVecObj() - No entry found with name \"other.gli\".\n"
              "Error in GeoIO::readGeoInfo: point vector not found!\n");
    EXPECT_EQ(r.err, "Error in GeoIO::readGeoInfo: point vector not found!\n");
    r = Run("POLYLINE PLY_1", ok);
    EXPECT_EQ(r.err, "Error in GeoIO::readGeoInfo: polyline vector not found!\n");
    r = Run("SURFACE TOP", ok);
    EXPECT_EQ(r.err, "Error in GeoIO::readGeoInfo: surface vector not found!\n");
}
}  // namespace
