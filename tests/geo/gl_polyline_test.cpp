/*
 * Checks how #POLYLINE blocks of a model text become polylines in cglpolyline_registry, and how
 * point lists, point files, name lookup and segments work on them. Most tests hand a text to
 * ReadModel, which gives back the printed output and the exit code, and then look into the global
 * registries that the reader has filled. Blocks are registered in file order, so a registry index
 * tells which block is meant. Texts with point lists put the points first, because a list refers
 * to points by number.
 */
#include "geo/gl_polyline.h"

#include <gtest/gtest.h>

#include "tests/geo/gl_fixture.h"

namespace
{
using trx::test::IdsOf;

class GlPolyline : public trx::test::OlderGeometryTest
{
};

constexpr const char* kPoints =
    "#POINTS\n"
    "0 0 0 0\n"
    "1 1 0 0\n"
    "2 1 1 0\n"
    "3 0 1 0\n";

TEST_F(GlPolyline, ReadsKeywordsWithTheirValueConversions)
{
    // The ids show that the prefix decides the base: 010 is octal and gives 8, 0x10 is hexadecimal
    // and gives 16. The fourth block sets no value, so it shows the defaults.
    const auto r = ReadModel(std::string(kPoints) +
                             "#POLYLINE\n"
                             "$ID\n"
                             "  007\n"
                             "$NAME\n"
                             "\t PLY1 \t\n"
                             "$TYPE\n"
                             "3\n"
                             "$EPSILON\n"
                             " 0.5\n"
                             "$MAT_GROUP\n"
                             "4\n"
                             "$POINTS\n"
                             "1\n"
                             "\n"
                             "2\n"
                             "$EPSILON\n"
                             "9\n"
                             "#POLYLINE\n"
                             "$ID\n"
                             "010\n"
                             "#POLYLINE\n"
                             "$ID\n"
                             "0x10\n"
                             "#POLYLINE\n"
                             "$NAME\n");  // the file ends inside the block
    ASSERT_EQ(cglpolyline_registry.size(), 4u);
    const CGLPolyline& p = *cglpolyline_registry[0];
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.name, "PLY1");  // a word, whatever blanks or tabs stand around it
    EXPECT_EQ(p.type, 3);
    EXPECT_EQ(p.epsilon, 0.5);  // the later $EPSILON after the point list is ignored
    EXPECT_EQ(p.mat_group, 4);
    // Stays 0 for a polyline made from listed points alone; reading a $POINT_VECTOR file makes it
    // 1.
    EXPECT_EQ(p.data_type, 0);
    EXPECT_EQ(IdsOf(p.point_vector), (std::vector<long>{1, 2}));  // a blank line is no entry
    EXPECT_EQ(cglpolyline_registry[1]->id, 8);
    EXPECT_EQ(cglpolyline_registry[2]->id, 16);
    const CGLPolyline& last = *cglpolyline_registry[3];
    EXPECT_EQ(last.name, "POLYLINE");
    EXPECT_EQ(last.type, 2);
    EXPECT_EQ(last.epsilon, 0.01);
    EXPECT_EQ(last.mat_group, -1);
    EXPECT_EQ(r.out, "");
}

TEST_F(GlPolyline, PolylinesWithoutIdAreNumberedInCreationOrder)
{
    ReadModel("#POLYLINE\n$NAME\nA\n#POLYLINE\n$NAME\nB\n");
    ASSERT_EQ(cglpolyline_registry.size(), 2u);
    // Compares the two ids with each other, so the test does not depend on the number the first
    // polyline gets.
    EXPECT_EQ(cglpolyline_registry[1]->id, cglpolyline_registry[0]->id + 1);
}

// A point list names existing points, one number a line; a name is one
// word.
TEST_F(GlPolyline, BadPointListsAndNamesEndTheRun)
{
    const struct
    {
        const char* block;
        // Start of the expected output, compared from position 0. A block without $NAME appears in
        // it under the default name POLYLINE.
        const char* message;
        int line;
    } cases[] = {
        {"$POINTS\n1\n9\n2\n", "Error: point 9 not found\n", 9},
        {"$POINTS\n1\n2x7\n", "Error: #POLYLINE POLYLINE $POINTS value \"2x7\" is not an integer",
         9},
        {"$NAME\nL\n$POINTS\n1\n2 3\n",
         "Error: #POLYLINE L $POINTS: the line of point 2 holds more: one point number stands on "
         "each line",
         11},
        {"$NAME\nL\n$POINTS\n1\nnan\n",
         "Error: #POLYLINE L $POINTS value \"nan\" is not an integer", 11},
        {"$NAME\nPLY 1\n", "Error: $NAME \"PLY 1\" is more than one word: a name is one word", 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.block);
        // The cases share one test body, so the geometry left by the case before has to go first.
        GEORemoveAll();
        const auto r = ReadModel(std::string(kPoints) + "#POLYLINE\n" + c.block + "#STOP\n");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("m.gli\", line " + std::to_string(c.line)), std::string::npos)
            << r.out;
    }
}

TEST_F(GlPolyline, PointVectorFilesAfterTheListOrAlone)
{
    // Gives three points: the empty line is skipped, and the last line is split at single blanks
    // into "1", "" and "2".
    dir_.Write("pv.txt", "5 6 7\n\n8 9 10\n1  2\n");
    // The file is looked up in the directory of the model. " p v.txt" finds pv.txt because blanks
    // are taken out of the name.
    const auto r = ReadModel(std::string(kPoints) +
                             "#POLYLINE\n$NAME\nLISTED\n$POINTS\n0\n1\n$POINT_VECTOR\npv.txt\n"
                             "#POLYLINE\n$NAME\nFILE\n$POINT_VECTOR\n p v.txt\n"
                             "#POLYLINE\n$NAME\nGONE\n$POINT_VECTOR\nnone.txt\n");
    ASSERT_EQ(cglpolyline_registry.size(), 3u);
    const CGLPolyline& listed = *cglpolyline_registry[0];
    EXPECT_EQ(listed.data_type, 1);
    // Two listed points come first, then the three from the file, so index 2 is the first file
    // point (5, 6, 7).
    ASSERT_EQ(listed.point_vector.size(), 5u);
    EXPECT_EQ(listed.point_vector[1], GEOGetPointById(1));
    EXPECT_EQ(listed.point_vector[2]->x, 5.0);
    EXPECT_EQ(listed.point_vector[3]->z, 10.0);
    // Two blanks give an empty item (0); the last item is taken again.
    EXPECT_EQ(listed.point_vector[4]->y, 0.0);
    EXPECT_EQ(listed.point_vector[4]->z, 2.0);
    EXPECT_EQ(cglpolyline_registry[1]->point_vector.size(), 3u);
    EXPECT_EQ(cglgeopoint_registry.size(), 4u);  // file points are not registered
    EXPECT_EQ(r.out, "*** Warning in CGLPolyline::ReadPointVector: File " + dir_.path().string() +
                         "/none.txt not found\n");
    // A missing file gives a warning but does not drop the polyline: it stays registered without
    // points.
    EXPECT_TRUE(cglpolyline_registry[2]->point_vector.empty());
}

TEST_F(GlPolyline, ExactNamesWinOverPrefixes)
{
    // PLY_10 is registered before PLY_1, so a search that took the first name starting with
    // "PLY_1" would return the wrong polyline.
    ReadModel("#POLYLINE\n$NAME\nPLY_10\n#POLYLINE\n$NAME\nPLY_1\n#POLYLINE\n$NAME\nDAM\n");
    EXPECT_EQ(GEOFindPolylineByName("PLY_1")->name, "PLY_1");
    EXPECT_EQ(GEOFindPolylineByName("PLY_10")->name, "PLY_10");
    // Without an exact match, the first polyline in registry order whose name starts with the text
    // is taken.
    EXPECT_EQ(GEOFindPolylineByName("PLY_")->name, "PLY_10");
    EXPECT_EQ(GEOFindPolylineByName("DA")->name, "DAM");
    EXPECT_EQ(GEOFindPolylineByName("")->name, "PLY_10");
    EXPECT_EQ(GEOFindPolylineByName("X"), nullptr);
}

TEST_F(GlPolyline, SegmentsAreSharedInTheSameDirectionOnly)
{
    ReadModel(std::string(kPoints) +
              "#POLYLINE\n$POINTS\n0\n1\n2\n"
              "#POLYLINE\n$POINTS\n1\n2\n3\n"
              "#POLYLINE\n$POINTS\n2\n1\n");
    for (CGLPolyline* ply : cglpolyline_registry)
        ply->ComputeSegments();
    // A repeated call must not append again, or the first polyline would hold four segments
    // instead of two.
    cglpolyline_registry[0]->ComputeSegments();  // only once
    const auto& a = cglpolyline_registry[0]->segment_vector;
    const auto& b = cglpolyline_registry[1]->segment_vector;
    const auto& c = cglpolyline_registry[2]->segment_vector;
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(a[1], b[0]);  // 1 -> 2 in both
    EXPECT_NE(c[0], a[1]);  // 2 -> 1 is another segment
    // The three lists need 0 -> 1, 1 -> 2, 1 -> 2, 2 -> 3 and 2 -> 1; the pair used twice is
    // stored once, which leaves four.
    EXPECT_EQ(cglsegment_registry.size(), 4u);
    EXPECT_EQ(c[0]->number, 4);
    EXPECT_EQ(c[0]->first_id, 2);
    EXPECT_EQ(c[0]->second_point, GEOGetPointById(1));
    // The search compares the contents of a segment but returns the registered object itself.
    EXPECT_EQ(GEOFindEqualSegment(*a[0]), a[0]);
}

TEST_F(GlPolyline, UnknownKeywordsAreWarnedAboutOnce)
{
    // The suggested keyword fits the block it stands in: $POINTS for #POLYLINE, $POLYLINES for
    // #SURFACE.
    const auto r = ReadModel(std::string(kPoints) +
                             "#POLYLINE\n$NAME\n A\n$PONITS\n0\n1\n"
                             "#SURFACE\n$NAME\n S\n$POLYLNES\n A\n#STOP\n");
    EXPECT_NE(r.out.find("Warning: unknown keyword \"$PONITS\" in #POLYLINE is skipped; did you "
                         "mean \"$POINTS\"?\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Warning: unknown keyword \"$POLYLNES\" in #SURFACE is skipped; did you "
                         "mean \"$POLYLINES\"?\n"),
              std::string::npos)
        << r.out;
    const std::string warning = "Warning: unknown keyword \"$PONITS\"";
    // First and last position are equal only if the warning occurs once. Both would also be npos
    // if it were absent, which the first check above rules out.
    EXPECT_EQ(r.out.find(warning), r.out.rfind(warning)) << r.out;
}

TEST_F(GlPolyline, AMissingFileIsReported)
{
    const auto r = trx::test::Capture([&] { GEOReadPolylines((dir_.path() / "none").string()); });
    EXPECT_EQ(r.err, "stream error GEOReadPolylines \n");
    EXPECT_TRUE(cglpolyline_registry.empty());
}
}  // namespace
