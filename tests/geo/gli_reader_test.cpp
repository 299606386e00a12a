/*
 * Checks readGLIFile, which reads points, polylines and surfaces of a geometry file into a
 * GEOObjects under a name taken from the file. Point numbers of the file become indices into the
 * stored point vector, and points at the same place are merged, so the ids of a polyline can
 * differ from the numbers in its list. ReadGli runs the reader and collects its result, its error
 * list and the captured output in a Read. Some problems are added to the error list and reading
 * goes on, while bad points and references end the run with exit code 1; the tests keep these two
 * ways apart.
 */
#include "geo/gli_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace
{
using GEOLIB::GEOObjects;
using trx::test::Capture;
using trx::test::TempDir;

// Points 1..5 (5 repeats 2; comments and blank lines are no point), four
// polylines and four surfaces (ring, open polyline, TIN, nothing).
constexpr const char* kModelGli =
    "GEOMETRY of a small model\n"
    "#POINTS\n"
    "1 0 0 0 $NAME P1\n"
    "2 1 0 0\n"
    "3 1 1 0 $MD 0.5\n"
    "; the fourth corner\n"
    "\t\n"
    "4 0 1 0 $NAME P4 ; named\n"
    "5 1 0 0\n"
    "#POLYLINE\n"
    " $NAME\n"
    "  PLY_A\n"
    " $POINTS\n"
    "  1\n"
    "  2 ; the second corner\n"
    "  5\n"
    "  3\n"
    "#POLYLINE\n"
    " $NAME PLY_RING $TYPE 0x2 $POINTS 1 2 3 4 1\n"
    "#POLYLINE\n"
    " $POINTS 4 3\n"
    " $NAME LOST\n"
    "#POLYLINE\n"
    " $NAME SHORT\n"
    " $POINTS 4\n"
    "#SURFACE\n"
    " $NAME S_RING $POLYLINES PLY_RING\n"
    "#SURFACE\n"
    " $NAME S_OPEN\n"
    " $POLYLINES\n"
    "  PLY_A\n"
    "#SURFACE $NAME S_TIN $TIN tri.tin\n"
    "#SURFACE $NAME S_NONE\n"
    "#STOP\n";

// Two of the four lines give triangles: the third has too few numbers, and the three corners of
// the fourth are one and the same point. Neither of them is reported as an error.
constexpr const char* kTriTin =
    "0 0 0 5 1 0 5 0 1 5\n"
    "1 1 0 5 1 1 5 0 1 5\n"
    "2 1 1\n"
    "3 9 9 9 9 9 9 9 9 9\n";

struct Read
{
    // Set when the reader returns, so it stays false if the run ends inside the reader.
    bool ok = false;
    // Filled by the reader with the name under which the geometry is registered; the tests need it
    // to find the vectors.
    std::string name;
    std::vector<std::string> errors;
    // Captured output and exit code; the exit code tells an ended run from collected errors.
    trx::test::CallResult io;
};

Read ReadGli(GEOObjects& geo, const std::string& path)
{
    Read r;
    r.io = Capture([&] { r.ok = GEOLIB::readGLIFile(path, geo, r.name, r.errors); });
    return r;
}

// The ids are indices into the stored point vector, counted from 0 after merging, and not the
// numbers of the file.
std::vector<std::size_t> Ids(const GEOLIB::Polyline& ply)
{
    std::vector<std::size_t> ids;
    for (std::size_t k = 0; k < ply.getNumberOfPoints(); ++k)
        ids.push_back(ply.getPointID(k));
    return ids;
}

TEST(ReadGLIFile, ReadsPointsPolylinesAndSurfacesOfAModel)
{
    TempDir dir;
    const std::string gli = dir.Write("model.gli", kModelGli).string();
    dir.Write("tri.tin", kTriTin);
    GEOObjects geo;
    const Read r = ReadGli(geo, gli);

    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.name, "model.gli");
    // The counts speak of what was read, not of what is kept: 5 points include the double one, and
    // 4 polylines include SHORT, which is not registered.
    EXPECT_NE(r.io.out.find("GEOLIB::readGLIFile open stream from file " + gli +
                            " ... done\nread points from stream ...  ok, 5 points read\n"),
              std::string::npos);
    EXPECT_NE(r.io.out.find(" ok, 4 polylines read\n"), std::string::npos);
    EXPECT_NE(r.io.out.find(" ok, 2 surfaces read\n"), std::string::npos);
    EXPECT_NE(r.io.err.find("WARNING: there are 1 double points\n"), std::string::npos);
    EXPECT_NE(r.io.err.find("\n\tcannot create surface S_OPEN from polyline:  polyline is not "
                            "closed.\n"),
              std::string::npos);

    // Points 1..5 in file order, 5 merged into 2; the TIN added 2 x 3 points.
    const GEOLIB::PointVec* pnts = geo.getPointVecObj(r.name);
    ASSERT_NE(pnts, nullptr);
    // One entry for each point read. Point 5 lies where point 2 does, so the last entry repeats
    // index 1.
    EXPECT_EQ(pnts->getIDMap(), (std::vector<std::size_t>{0, 1, 2, 3, 1}));
    // Four different model points and six triangle corners. The two triangles share two corners,
    // yet these are stored twice: points from a TIN are not merged here.
    EXPECT_EQ(pnts->size(), 4u + 6u);
    EXPECT_EQ(pnts->getElementByName("P1"), (*pnts->getVector())[0]);
    EXPECT_EQ(pnts->getElementByName("P4"), (*pnts->getVector())[3]);

    // SHORT has one point and is not registered.
    const GEOLIB::PolylineVec* plys = geo.getPolylineVecObj(r.name);
    ASSERT_NE(plys, nullptr);
    ASSERT_EQ(plys->size(), 3u);
    // The list 1, 2, 5, 3 maps to 0, 1, 1, 2; the repeated index in a row is dropped.
    EXPECT_EQ(Ids(*plys->getElementByName("PLY_A")), (std::vector<std::size_t>{0, 1, 2}));
    // Here index 0 appears twice because the repeat is not in a row; it is what closes the ring.
    EXPECT_EQ(Ids(*plys->getElementByName("PLY_RING")), (std::vector<std::size_t>{0, 1, 2, 3, 0}));
    // A name after the point list is lost: the polyline is the unnamed one.
    EXPECT_EQ(plys->getElementByName("LOST"), nullptr);
    EXPECT_EQ(Ids(*plys->getElementByName("")), (std::vector<std::size_t>{3, 2}));
    EXPECT_EQ(plys->getElementByName("SHORT"), nullptr);

    // The open polyline gives no surface and no name; the TIN takes its place.
    const GEOLIB::SurfaceVec* sfcs = geo.getSurfaceVecObj(r.name);
    ASSERT_NE(sfcs, nullptr);
    ASSERT_EQ(sfcs->size(), 2u);
    // A ring with four corners is cut into two triangles.
    EXPECT_EQ(sfcs->getElementByName("S_RING")->getNTriangles(), 2u);
    EXPECT_EQ(sfcs->getElementByName("S_TIN"), (*sfcs->getVector())[1]);
    EXPECT_EQ(sfcs->getElementByName("S_TIN")->getNTriangles(), 2u);
    EXPECT_EQ(sfcs->getElementByName("S_OPEN"), nullptr);
    EXPECT_EQ(sfcs->getElementByName("S_NONE"), nullptr);

    // The same file again registers under a new name.
    const Read again = ReadGli(geo, gli);
    // A name already in use gets a number added, so the first geometry is not replaced.
    EXPECT_EQ(again.name, "model.gli-2");
    EXPECT_NE(geo.getPolylineVecObj("model.gli-2"), nullptr);
}

TEST(ReadGLIFile, ZeroBasedIdsNamesAndFilesEndingWithoutLineEnd)
{
    struct Case
    {
        const char* what;
        const char* gli;
        // Number of points stored after reading.
        std::size_t points;
        // Expected ids of polyline L; an empty list stands for a file that registers no polylines
        // at all.
        std::vector<std::size_t> ids;
    };
    // The files number their points from 0, so ids are taken over without subtracting 1: "0 2 1"
    // stays 0, 2, 1. Two of them end without a line break, and the last number must still be read.
    // Of two polylines with the same name, the first is the one found.
    const Case cases[] = {
        {"last id",
         "#POINTS\n0 0 0 0\n1 1 0 0\n2 2 0 0\n#POLYLINE\n$NAME L $POINTS 0 2 1",
         3,
         {0, 2, 1}},
        {"same name twice",
         "#POINTS\n0 0 0 0\n1 1 0 0\n#POLYLINE\n$NAME L $POINTS 1 0\n"
         "#POLYLINE $NAME L $POINTS 0 1\n",
         2,
         {1, 0}},
        {"last point", "#POLYLINE\n$NAME L\n$POINTS 0 1\n#POINTS\n0 0 0 0\n1 1 0 0", 2, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        GEOObjects geo;
        const Read r = ReadGli(geo, dir.Write("z.gli", c.gli).string());
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(geo.getPointVec(r.name)->size(), c.points);
        const GEOLIB::PolylineVec* plys = geo.getPolylineVecObj(r.name);
        if (c.ids.empty())
        {
            // The #POLYLINE block stands before #POINTS, so it gives no polyline, yet the file as
            // a whole is read successfully.
            EXPECT_EQ(plys, nullptr);
            continue;
        }
        ASSERT_NE(plys, nullptr);
        EXPECT_EQ(Ids(*plys->getElementByName("L")), c.ids);
    }
}

TEST(ReadGLIFile, PointVectorFilesAreReadBesideTheGeometryFile)
{
    TempDir dir;
    // Coordinates are taken three at a time whatever the line breaks: the second line holds two
    // points, which makes three in all.
    dir.Write("line.txt", "5 5 5\n6 5 5 7 5 5\n");
    GEOObjects geo;
    const Read r = ReadGli(geo, dir.Write("pv.gli",
                                          "#POINTS\n1 0 0 0\n"
                                          "#POLYLINE\n$NAME V $POINTS 1 $POINT_VECTOR line.txt\n"
                                          "#STOP\n")
                                    .string());
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    // The listed point has index 0 and the file points follow it as 1 to 3, since here they are
    // added to the point vector of the geometry.
    EXPECT_EQ(Ids(*geo.getPolylineVecObj(r.name)->getElementByName("V")),
              (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ((*(*geo.getPointVec(r.name))[3])[0], 7.0);
}

TEST(ReadGLIFile, ErrorsAreCollectedAndReadingGoesOn)
{
    TempDir dir;
    const std::string gli = dir.Write("bad.gli",
                                      "#POINTS\n"
                                      "1 0 0 0 $NAME FAR\n"
                                      "2 1 0 0\n"
                                      "9 1 1 0 $NAME NINE\n"
                                      "#POLYLINE\n$NAME ARC $TYPE 100 $POINTS 1 2\n"
                                      "#POLYLINE $NAME P $POINTS 1 2 $POINT_VECTOR nothing.txt\n"
                                      "#SURFACE $NAME T $TIN none.tin\n"
                                      "#SURFACE $NAME V $TYPE 2 $POLYLINES P\n"
                                      "#STOP\n")
                                .string();
    GEOObjects geo;
    const Read r = ReadGli(geo, gli);
    // Any entry in the error list makes the result false, although the rest of the file has been
    // read.
    EXPECT_FALSE(r.ok);
    const std::string d = dir.path().string() + "/";
    const std::string range = " names no point (3 points read, counted from 1)";
    // The list keeps the order of reading: points, then polylines, then surfaces. Point 9 itself
    // is stored as the third point; its name is refused because numbers count from 1 here and 9 is
    // beyond 3.
    EXPECT_EQ(r.errors,
              (std::vector<std::string>{
                  "[readGLIFile] name NINE: point id 9 in " + gli + range,
                  "[readPolyline] reading polyline as an arc is not implemented",
                  "[readPolylinePointVector] error opening stream from " + d + "nothing.txt",
                  "readTINFile error opening stream from " + d + "none.tin",
                  "[readSurface] vertical surface - reading not implemented",
              }));
    EXPECT_NE(r.io.err.find("*** polyline is an arc *** reading not implemented\n"),
              std::string::npos);
    // The arc is dropped.
    const GEOLIB::PolylineVec* plys = geo.getPolylineVecObj(r.name);
    ASSERT_EQ(plys->size(), 1u);
    // P keeps its two listed points although its point file could not be opened.
    EXPECT_EQ(Ids(*plys->getElementByName("P")), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(geo.getPointVecObj(r.name)->getElementByName("FAR"), (*geo.getPointVec(r.name))[0]);
    EXPECT_EQ(geo.getPointVecObj(r.name)->getElementByName("NINE"), nullptr);
}

// Points and point lists are read strictly: a point skipped or a reference
// taken for another point would change the polylines and the surfaces made
// of them.
TEST(ReadGLIFile, BadPointsAndReferencesEndTheRun)
{
    const std::string points = "#POINTS\n1 0 0 0\n2 1 0 0\n3 1 1 0\n";
    const std::string range = " names no point (3 points read, counted from 1)";
    const struct
    {
        std::string gli;
        std::string message;  // the error line
        // Begins with the quote that closes the file name. A missing value has no word to show, so
        // that case gives the line alone.
        std::string where;    // the location line after the file name
    } cases[] = {
        {"#POINTS\n1 0 0 nan\n",
         "Error: #POINTS point 1 coordinate z value \"nan\" is not a finite number",
         "\", line 2, word \"nan\""},
        {"#POINTS\n1 0 0 inf\n",
         "Error: #POINTS point 1 coordinate z value \"inf\" is not a finite number",
         "\", line 2, word \"inf\""},
        {"#POINTS\n1 0 abc 0\n",
         "Error: #POINTS point 1 coordinate y value \"abc\" is not a finite number",
         "\", line 2, word \"abc\""},
        {"#POINTS\n1 0 0 0\n2 1 0\n",
         "Error: #POINTS point 2 coordinate z is missing: a point line holds its number and three "
         "coordinates",
         "\", line 3"},
        {"#POINTS\n1 0 0 0 junk\n",
         "Error: the line of point 1 holds \"junk\" after its coordinates; a point line may go on "
         "with \"$MD\", \"$NAME\" or \"$ID\" and their values only",
         "\", line 2, word \"junk\""},
        {"#POINTS\nx 0 0 0\n", "Error: #POINTS point number value \"x\" is not an integer",
         "\", line 2, word \"x\""},
        {points + "#POLYLINE\n$NAME L $POINTS 1 abc 2\n",
         "Error: #POLYLINE L $POINTS value \"abc\" is not an integer", "\", line 6, word \"abc\""},
        {points + "#POLYLINE\n$NAME L $POINTS 1\n 2x7\n",
         "Error: #POLYLINE L $POINTS value \"2x7\" is not an integer", "\", line 7, word \"2x7\""},
        {points + "#POLYLINE\n$NAME L\n$POINTS\n1\n7\n",
         "Error: #POLYLINE L $POINTS: point id 7 in <file>" + range, "\", line 9, word \"7\""},
        {points + "#POLYLINE\n$NAME L $POINTS 0 1\n",
         "Error: #POLYLINE L $POINTS: point id 0 in <file>" + range, "\", line 6, word \"0\""},
        {points + "#POLYLINE\n$NAME L $POINTS 1 2 3 1\n#SURFACE $NAME S $POLYLINES NOPE\n",
         "Error: #SURFACE S $POLYLINES: polyline for surface not found!",
         "\", line 7, word \"NOPE\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gli);
        TempDir dir;
        GEOObjects geo;
        const std::string gli = dir.Write("s.gli", c.gli).string();
        const Read r = ReadGli(geo, gli);
        // Unlike the errors that are collected, these stop the run at the first one.
        EXPECT_EQ(r.io.exit_code, 1);
        std::string message = c.message;
        if (const std::size_t at = message.find("<file>"); at != std::string::npos)
            message.replace(at, 6, gli);
        EXPECT_NE(r.io.out.find(message + "\n  file \"" + gli + c.where), std::string::npos)
            << r.io.out;
    }
}

TEST(ReadGLIFile, FilesWithoutPointsOrWithoutFile)
{
    TempDir dir;
    GEOObjects geo;
    const std::string missing = (dir.path() / "missing.gli").string();
    Read r = ReadGli(geo, missing);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors,
              (std::vector<std::string>{"[readGLIFileV4] error opening stream from " + missing}));
    EXPECT_EQ(r.io.err, "error opening stream from " + missing + "\n");

    // A file without any geometry is not an error: the missing tags are written to the error
    // output and the result is still true.
    r = ReadGli(geo, dir.Write("empty.gli", "no points here\n#STOP\n").string());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.io.err,
              "tag #POLYLINE not found or input stream error in GEOObjects\n"
              "tag #SURFACE not found or input stream error in GEOObjects\n");
    // Without points nothing is registered under the file's name, and -1 reports that.
    EXPECT_EQ(geo.getPointVecIndex("empty.gli"), -1);

    // No points, but a surface block: its polyline cannot be found.
    r = ReadGli(geo, dir.Write("nopts.gli", "#POINTS\n#SURFACE\n$POLYLINES A\n").string());
    EXPECT_EQ(r.io.exit_code, 1);
    EXPECT_NE(r.io.out.find("polyline for surface not found!"), std::string::npos);
    EXPECT_NE(r.io.err.find("tag #POLYLINE not found"), std::string::npos);
}

TEST(StringToSizeT, LeadingDigitsOnly)
{
    EXPECT_EQ(GEOLIB::StringToSizeT("42abc"), 42u);
    // A sign is not a digit, so reading stops at once and gives 0.
    EXPECT_EQ(GEOLIB::StringToSizeT("-3"), 0u);
    EXPECT_EQ(GEOLIB::StringToSizeT(""), 0u);
    // A number too large for the type gives the largest value and does not wrap around.
    EXPECT_EQ(GEOLIB::StringToSizeT("999999999999999999999"), SIZE_MAX);
}
}  // namespace
