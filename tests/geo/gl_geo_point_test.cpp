/*
 * Tests the older point class and the functions that fill and search its global registry. The
 * registry tests write a model file, read it and inspect cglgeopoint_registry or the domain box
 * computed from it; the fixture empties the registries after each test. The triangle tests need no
 * file, as they work on points built on the spot.
 */
#include "geo/gl_geo_point.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/geo/gl_fixture.h"

namespace
{
using trx::test::IdsOf;

// Adds nothing to its base class; it gives the suite its name and brings the clean-up of the
// global registries.
class GlGeoPoint : public trx::test::OlderGeometryTest
{
};

TEST_F(GlGeoPoint, ReadsTheFirstPointsBlock)
{
    // Blank and comment lines inside the block are skipped, a tab separates values as well as a
    // blank does, and "007" is read as id 7. The line of point 3 contains a hash, which ends the
    // block and drops that point as well. Neither point 4 nor the second block is read, so the ids
    // 0, 7 and 16 remain.
    ReadModel(
        "#POINTS\n"
        "0 0 0 0\n"
        "   \n"
        "007 1 2 3 $MD 0.5 $ID P_SEVEN\n"
        "; a comment line\n"
        "16\t-1 4 -2e1 ; a comment\n"
        "3 1 1 0 # a comment ends the block\n"
        "4 1 1 0\n"
        "#POINTS\n"
        "5 9 9 9\n"
        "#STOP\n");
    ASSERT_EQ(IdsOf(cglgeopoint_registry), (std::vector<long>{0, 7, 16}));
    const CGLGeoPoint& p7 = *GEOGetPointById(7);
    EXPECT_EQ(p7.z, 3.0);
    EXPECT_EQ(p7.mesh_density, 0.5);
    EXPECT_EQ(p7.name, "P_SEVEN");
    EXPECT_EQ(cglgeopoint_registry[0]->name, "POINT0");
    // The density a point gets when its line has no $MD.
    EXPECT_EQ(cglgeopoint_registry[0]->mesh_density, 100.0);
    // Named after the id of the last registered point (7) plus 1.
    EXPECT_EQ(cglgeopoint_registry[2]->name, "POINT8");
    EXPECT_EQ(cglgeopoint_registry[2]->z, -20.0);
    // Id 5 occurs only in the second block, and a negative id is simply not found. Both give a
    // null pointer.
    EXPECT_EQ(GEOGetPointById(5), nullptr);
    EXPECT_EQ(GEOGetPointById(-2), nullptr);

    GEOCalcPointMinMax();
    // The order is minimum and maximum of x, then of y, then of z. The points are (0, 0, 0), (1,
    // 2, 3) and (-1, 4, -20), so z runs from -20 to 3.
    const double box[6] = {-1, 1, 0, 4, -20, 3};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(rwpt_domain_box[k], box[k]) << k;
}

// Every content line of the block is a point, read strictly: a point that
// were skipped, or a coordinate read as 0, would move the polylines and the
// surfaces made of it.
TEST_F(GlGeoPoint, PointLinesAreReadStrictly)
{
    // Each row breaks one rule, and the message names the first value at fault. In the third row
    // "-.5" passes as x, so the complaint is about y. Trailing characters, infinities, overflow to
    // infinity and hexadecimal ids are all refused.
    const struct
    {
        const char* line;
        const char* message;
    } cases[] = {
        {"1 nan 2 3", "Error: #POINTS point 1 coordinate x value \"nan\" is not a finite number"},
        {"1 1e999 2 3",
         "Error: #POINTS point 1 coordinate x value \"1e999\" is not a finite number"},
        {"1 -.5 +2.5e1x 7",
         "Error: #POINTS point 1 coordinate y value \"+2.5e1x\" is not a finite number"},
        {"1 0 0", "Error: #POINTS point 1 coordinate z is missing"},
        {"1 0 0 0 $MD inf", "Error: $MD value \"inf\" is not a finite number"},
        {"1 0 0 0 $NAME", "Error: $NAME of point 1 has no value"},
        {"1 0 0 0 left", "Error: the line of point 1 holds \"left\" after its coordinates"},
        {"-2 5 5 5", "Error: #POINTS point number value \"-2\" must be at least 0"},
        {"0x10 5 5 5", "Error: #POINTS point number value \"0x10\" is not an integer"},
        {"end of points", "Error: #POINTS point number value \"end\" is not an integer"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // All rows run in one test, so the points read for the previous row have to go first.
        GEORemovePoints();
        const auto r = ReadModel(std::string("#POINTS\n0 0 0 0\n") + c.line + "\n#STOP\n");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("m.gli\", line 3"), std::string::npos) << r.out;
    }
}

TEST_F(GlGeoPoint, AMissingFileReadsNothing)
{
    GEOReadPoints((dir_.path() / "none").string());
    EXPECT_TRUE(cglgeopoint_registry.empty());
    GEOCalcPointMinMax();
    // Without points the box keeps its inverted start values, a huge minimum and a hugely negative
    // maximum.
    EXPECT_EQ(rwpt_domain_box[0], 1e19);
    EXPECT_EQ(rwpt_domain_box[5], -1e19);
}

TEST(GlGeoPointTriangles, InsideTests)
{
    const double xx[3] = {0, 4, 0};
    const double yy[3] = {0, 0, 4};
    const double zz[3] = {0, 0, 0};
    const double flat[3] = {0, 0, 0};
    struct Case
    {
        double x, y, z;
        bool in_xy, in_xyz;
    };
    // The x-y test ignores the height, so (1, 1, 3) passes it. In space, the three triangles
    // between the point and the edges can be compared with the area 8: at height 0.05 they add up
    // to about 8.0075, within 1 %, but at height 3 to about 22.
    const Case cases[] = {
        {1, 1, 0, true, true},    {2, 2, 0, true, true},  // inside, on the hypotenuse
        {3, 3, 0, false, false},  {-0.1, 1, 0, false, false},
        {1, 1, 0.05, true, true},  // 1 % of the area tolerates a point just off the plane
        {1, 1, 3, true, false},
    };
    for (const Case& c : cases)
    {
        CGLGeoPoint p(c.x, c.y, c.z);
        EXPECT_EQ(p.IsInsideTriangle(xx, yy), c.in_xy) << c.x << " " << c.y;
        EXPECT_EQ(p.IsInTriangleXYZ(xx, yy, zz), c.in_xyz) << c.x << " " << c.y << " " << c.z;
        EXPECT_FALSE(p.IsInsideTriangle(flat, yy));  // degenerate: all x equal
    }
}

TEST(GlGeoPointTriangles, AngleSum)
{
    const CGLGeoPoint a(0, 0, 0);
    const CGLGeoPoint b(4, 0, 0);
    const CGLGeoPoint c(0, 4, 0);
    // Seen from inside, the corners span a full turn.
    EXPECT_NEAR(GEOPointAngleSum(CGLGeoPoint(1, 1, 0), a, b, c, 0.0), 360.0, 1e-9);
    // At a corner one direction has no length and so no angle; the function returns 360 outright.
    // The last argument widens this to points near a corner: 4.01 is 0.01 from b, within 0.1.
    EXPECT_EQ(GEOPointAngleSum(b, a, b, c, 0.0), 360.0);                        // a corner
    EXPECT_EQ(GEOPointAngleSum(CGLGeoPoint(4.01, 0, 0), a, b, c, 0.1), 360.0);  // near one
    EXPECT_EQ(GEOPointAngleSum(CGLGeoPoint(8, 0, 0), a, b, c, 0.0), 180.0);     // beyond b
    // (5, 5): 2 acos(30 / sqrt(1300)) + acos(10 / 26) degrees.
    const double outside =
        (2 * std::acos(30 / std::sqrt(1300.0)) + std::acos(10.0 / 26.0)) * 57.29577951307855;
    // The sum is about 134.8 degrees, well short of the full turn of an inner point.
    EXPECT_NEAR(GEOPointAngleSum(CGLGeoPoint(5, 5, 0), a, b, c, 0.0), outside, 1e-9);
}
}  // namespace
