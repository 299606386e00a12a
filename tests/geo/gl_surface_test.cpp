/*
 * Checks how #SURFACE blocks become entries of surface_registry: rings put together from
 * polylines, cylinders and triangle files. The polylines named in a block must already be
 * registered, so kRings gives points first, then polylines, then surfaces, and tests append their
 * own blocks to it. The reader orders the polylines of a surface end to end, notes the direction
 * of each one and derives the corner points from that. Tests look surfaces up by name and compare
 * these results, the printed warnings and the exit code.
 */
#include "geo/gl_surface.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/geo/gl_fixture.h"

namespace
{
using trx::test::IdsOf;

class GlSurface : public trx::test::OlderGeometryTest
{
};

// A square 1-2-3-4 cut into A (1, 2, 3) and B (3, 4, 1); AR is A reversed.
constexpr const char* kRings =
    "#POINTS\n"
    "1 0 0 0\n"
    "2 1 0 0\n"
    "3 1 1 0\n"
    "4 0 1 0\n"
    "5 0 0 -1\n"
    "6 0 0 1\n"
    "#POLYLINE\n$NAME\nA\n$POINTS\n1\n2\n3\n"
    "#POLYLINE\n$NAME\nB\n$POINTS\n3\n4\n1\n"
    "#POLYLINE\n$NAME\nAR\n$POINTS\n3\n2\n1\n"
    "#POLYLINE\n$NAME\nRING\n$POINTS\n1\n2\n3\n1\n"
    "#POLYLINE\n$NAME\nFAR\n$POINTS\n5\n6\n"
    "#SURFACE\n$NAME\nS_BA\n$POLYLINES\nB\nA\n"
    "#SURFACE\n$NAME\nS_BAR\n$POLYLINES\nB\nAR\n"
    "#SURFACE\n$NAME\nS_ONE\n$POLYLINES\nRING\n"
    "#SURFACE\n$NAME\nS_GAP\n$POLYLINES\nA\nFAR\nB\n";

TEST_F(GlSurface, RingsOfPolylinesGiveTheirCornerPoints)
{
    const auto r = ReadModel(std::string(kRings) + "#STOP\n");
    struct Case
    {
        const char* surface;
        // Point ids of the ring. The start of the first polyline comes last: B (3, 4, 1) followed
        // by A (1, 2, 3) gives 4, 1, 2, 3. A polyline that makes the ring alone gives its points
        // and then its first point again, so RING (1, 2, 3, 1) ends in 1, 1.
        std::vector<long> polygon;
        // 1 for a polyline walked in its own direction, -1 for one walked backwards, as AR is to
        // get from 1 to 3. A polyline left out has no entry.
        std::vector<int> orientation;
    };
    const Case cases[] = {
        {"S_BA", {4, 1, 2, 3}, {1, 1}},
        {"S_BAR", {4, 1, 2, 3}, {1, -1}},
        {"S_ONE", {1, 2, 3, 1, 1}, {1}},
        // FAR connects to nothing: A and B close the ring without it.
        {"S_GAP", {2, 3, 4, 1}, {1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.surface);
        const Surface* sfc = GEOFindSurfaceByName(c.surface);
        ASSERT_NE(sfc, nullptr);
        EXPECT_EQ(sfc->type, 0);
        EXPECT_EQ(IdsOf(sfc->polygon_point_vector), c.polygon);
        EXPECT_EQ(sfc->polyline_of_surface_orient, c.orientation);
    }
    EXPECT_EQ(r.out,
              "Warning in Surface::ArrangePolylines: polyline FAR does not connect to the ring of "
              "surface S_GAP and is left out\n");
}

TEST_F(GlSurface, CylindersTinsAndOtherKeywords)
{
    // A line holds the triangle number and then x, y, z of the three corners. The empty line gives
    // no triangle, and the short last line still gives one.
    dir_.Write("dam.tin",
               "0 0 0 0 1 0 0 0 1 0\n"
               "\n"
               "7 1  1 1\n");
    // For type 100, two more lines follow the type: two point numbers with the radius, then the
    // epsilon, where words after the number are ignored. The keyword after them is read as usual.
    const auto r = ReadModel(std::string(kRings) +
                             "#SURFACE\n$NAME\nCYL\n$ID\n 0x20\n$TYPE\n100\n5 6 2.5\n0.01 rest\n"
                             "$MAT_GROUP\n3\n"
                             "#SURFACE\n$NAME\nDAM\n$EPSILON\n1 e-3\n$TIN\n  dam.tin\n"
                             "#SURFACE\n$NAME\nOVER\n$TYPE\n1\n$POLYLINES\n\nA\n$EPSILON\n0.2\n"
                             "#STOP\n");
    const Surface* cyl = GEOFindSurfaceByName("CYL");
    ASSERT_NE(cyl, nullptr);
    EXPECT_EQ(cyl->type, 100);
    EXPECT_EQ(cyl->id, 32);
    EXPECT_EQ(IdsOf(cyl->polygon_point_vector), (std::vector<long>{5, 6}));
    EXPECT_EQ(cyl->radius, 2.5);
    EXPECT_EQ(cyl->epsilon, 0.01);
    EXPECT_EQ(cyl->mat_group, 3);

    const Surface* dam = GEOFindSurfaceByName("DAM");
    ASSERT_NE(dam, nullptr);
    // Surfaces are found by their whole name; unlike the polyline search, a prefix is not enough.
    EXPECT_EQ(GEOFindSurfaceByName("DA"), nullptr);
    EXPECT_EQ(dam->type, 1);
    EXPECT_EQ(dam->data_type_name, "TIN");
    EXPECT_EQ(dam->data_name, "dam.tin");
    EXPECT_EQ(dam->epsilon, 1e-3);  // "1 e-3" without its blank
    ASSERT_NE(dam->TIN, nullptr);
    EXPECT_EQ(dam->TIN->name, "dam");
    ASSERT_EQ(dam->TIN->Triangles.size(), 2u);
    EXPECT_EQ(dam->TIN->Triangles[0].x[1], 1.0);
    EXPECT_EQ(dam->TIN->Triangles[0].y[2], 1.0);
    EXPECT_EQ(dam->TIN->Triangles[1].number, 7);
    EXPECT_EQ(dam->TIN->Triangles[1].y[0], 0.0);  // two blanks: an empty item

    // $POLYLINES makes the type 0; a blank line is no entry; the "$" line
    // that ends the list is read as the next keyword.
    const Surface* over = GEOFindSurfaceByName("OVER");
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->type, 0);
    ASSERT_EQ(over->polyline_of_surface_vector.size(), 1u);
    EXPECT_EQ(over->polyline_of_surface_vector[0]->name, "A");
    EXPECT_EQ(over->epsilon, 0.2);
    // No exit code means that the reading came to its end without stopping the run.
    EXPECT_EQ(r.exit_code, std::nullopt) << r.out;
}

// A surface is never made of fewer polylines than it lists.
TEST_F(GlSurface, ListedPolylinesMustExist)
{
    const auto r =
        ReadModel(std::string(kRings) + "#SURFACE\n$NAME\nOVER\n$POLYLINES\nA\nNOPE\n#STOP\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error in Surface::Read: polyline not found: NOPE\n  file \""),
              std::string::npos)
        << r.out;
    // kRings has 66 lines and NOPE is the sixth line after them, which makes 72. A line added to
    // kRings moves this number.
    EXPECT_NE(r.out.find("m.gli\", line 72, word \"NOPE\""), std::string::npos) << r.out;
}

TEST_F(GlSurface, EverySurfaceDrawsThreeColourValues)
{
    std::srand(7);
    int expected[6];
    // Dividing by RAND_MAX + 1.0 keeps the quotient below 1, so the largest draw gives 255 and not
    // 256; the 1.0 also makes the sum a double, which cannot overflow.
    for (int& e : expected)
        e = static_cast<int>(std::rand() / (RAND_MAX + 1.0) * 256);
    const int next = std::rand();

    // The same seed starts the same sequence again, so the reader must meet the six draws computed
    // above.
    std::srand(7);
    ReadModel("#SURFACE\n$NAME\nS1\n#SURFACE\n$NAME\nS2\n");
    // The seventh draw matches only if reading two surfaces took exactly six numbers, three for
    // each.
    EXPECT_EQ(std::rand(), next);
    ASSERT_EQ(surface_registry.size(), 2u);
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(surface_registry[s]->colour[k], expected[3 * s + k]);
            EXPECT_GE(surface_registry[s]->colour[k], 0);
            EXPECT_LT(surface_registry[s]->colour[k], 256);
        }
    EXPECT_EQ(surface_registry[1]->id, surface_registry[0]->id + 1);
}

TEST_F(GlSurface, PolylinesWithoutSegmentsStillEndTheArrangement)
{
    // P is a single point, Q came from a missing point-vector file (no points).
    const auto r = ReadModel(std::string(kRings) +
                             "#POLYLINE\n$NAME\nP\n$POINTS\n2\n"
                             "#POLYLINE\n$NAME\nQ\n$POINT_VECTOR\nnone.txt\n"
                             "#SURFACE\n$NAME\nS_P\n$POLYLINES\nP\nA\n"
                             "#SURFACE\n$NAME\nS_Q\n$POLYLINES\nA\nQ\nB\n"
                             "#STOP\n");
    const Surface* sp = GEOFindSurfaceByName("S_P");
    ASSERT_NE(sp, nullptr);
    // With P left out, A is the only polyline: its points 1, 2, 3 are followed by the first point
    // again, although A itself is open.
    EXPECT_EQ(IdsOf(sp->polygon_point_vector), (std::vector<long>{1, 2, 3, 1}));
    const Surface* sq = GEOFindSurfaceByName("S_Q");
    ASSERT_NE(sq, nullptr);
    // The same ring as S_GAP: without Q, A and B close it.
    EXPECT_EQ(IdsOf(sq->polygon_point_vector), (std::vector<long>{2, 3, 4, 1}));
    EXPECT_NE(r.out.find("polyline P does not connect to the ring of surface S_P and is left out"),
              std::string::npos);
    EXPECT_NE(r.out.find("polyline Q does not connect to the ring of surface S_Q and is left out"),
              std::string::npos);
}
}  // namespace
