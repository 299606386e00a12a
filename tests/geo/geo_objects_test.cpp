/*
 * Exercises GEOObjects as a store of named point, station, polyline and surface vectors: how names
 * are made unique, what may be removed in which order, how short polylines vanish, how appended
 * points merge and what lookups report. Points must be registered before polylines, because Lines
 * builds each polyline on the stored point vector of that name. Adding may rewrite the name it is
 * given, so the tests pass a variable and go on using its new value.
 */
#include "geo/geo_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace
{
using GEOLIB::GEOObjects;
using GEOLIB::NameIdMap;
using GEOLIB::Point;
using GEOLIB::Polyline;
using trx::test::Capture;

// Point i lies at (i, 0, 0), so the points of one vector are all distinct, and a test can make a
// duplicate of one on purpose.
std::unique_ptr<std::vector<Point*>> Points(std::size_t n)
{
    auto pnts = std::make_unique<std::vector<Point*>>();
    for (std::size_t i = 0; i < n; ++i)
        pnts->push_back(new Point(static_cast<double>(i), 0, 0));
    return pnts;
}

// A polyline vector over the registered points of `name`, one polyline per
// id list.
std::unique_ptr<std::vector<Polyline*>> Lines(GEOObjects& geo, const std::string& name,
                                              const std::vector<std::vector<std::size_t>>& ids)
{
    auto lines = std::make_unique<std::vector<Polyline*>>();
    for (const auto& list : ids)
    {
        // The entry `name` must already exist, since the result of getPointVec is dereferenced
        // unchecked. The ids are positions in that stored vector; an empty list gives a polyline
        // without points.
        auto* ply = new Polyline(*geo.getPointVec(name));
        for (std::size_t id : list)
            ply->addPoint(id);
        lines->push_back(ply);
    }
    return lines;
}

TEST(GEOObjects, PointVectorNamesAreMadeUnique)
{
    GEOObjects geo;
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
    {
        // Set again in each round, because addPointVec writes the name it really used back into
        // the variable.
        std::string name = "N";
        geo.addPointVec(Points(1), name);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"N", "N-2", "N-3"}));
    EXPECT_TRUE(geo.removePointVec("N-2"));
    std::string again = "N";
    // Returns false when the name had to be changed. Removing "N-2" left a gap, and the smallest
    // free suffix is used again, so the proposal is "N-2" and not "N-4".
    EXPECT_FALSE(geo.makeUniquePointVecName(again));
    EXPECT_EQ(again, "N-2");
    std::string fresh = "M";
    EXPECT_TRUE(geo.makeUniquePointVecName(fresh));
    EXPECT_EQ(fresh, "M");
    // Positions close up after a removal: "N-3" was at 2 and moved to 1 when "N-2" went. An absent
    // name gives -1.
    EXPECT_EQ(geo.getPointVecIndex("N-3"), 1);
    EXPECT_EQ(geo.getPointVecIndex("X"), -1);
}

TEST(GEOObjects, UsedPointsCannotBeRemoved)
{
    GEOObjects geo;
    std::string name = "g";
    geo.addPointVec(Points(3), name);
    geo.addPolylineVec(Lines(geo, name, {{0, 1, 2}}), name);
    geo.addSurfaceVec(nullptr, name);  // an empty surface vector is registered too

    // Points can go only after both the polylines and the surfaces of the same name are gone, so
    // the removals below follow that order. A refused removal leaves the points in place, which
    // the later successful one relies on.
    auto r = Capture([&] { EXPECT_FALSE(geo.removePointVec("g")); });
    EXPECT_EQ(r.out,
              "GEOObjects::removePointVec() - There are still Polylines or Surfaces depending on "
              "these points.\n");
    EXPECT_TRUE(geo.removePolylineVec("g"));
    EXPECT_FALSE(geo.removePolylineVec("g"));
    r = Capture([&] { EXPECT_FALSE(geo.removePointVec("g")); });  // the surfaces still use them
    EXPECT_TRUE(geo.removeSurfaceVec("g"));
    EXPECT_TRUE(geo.removePointVec("g"));
    r = Capture([&] { EXPECT_FALSE(geo.removePointVec("g")); });
    EXPECT_EQ(r.out, "GEOObjects::removePointVec() - No entry found with name \"g.\n");
}

TEST(GEOObjects, ShortPolylinesAreDroppedAndTheirNamesWithThem)
{
    GEOObjects geo;
    std::string name = "g";
    geo.addPointVec(Points(3), name);

    // One polyline has a single point and the other none. Neither survives, so no entry is made at
    // all, and the name "g" stays free for the next call.
    geo.addPolylineVec(Lines(geo, name, {{0}, {}}), name,
                       std::make_unique<NameIdMap>(NameIdMap{{"a", 0}, {"b", 1}}));
    EXPECT_EQ(geo.getPolylineVecObj("g"), nullptr);
    EXPECT_EQ(geo.getPolylineVec("g"), nullptr);

    // "short" is dropped; "long" moves from position 1 to 0.
    geo.addPolylineVec(Lines(geo, name, {{2}, {0, 1}}), name,
                       std::make_unique<NameIdMap>(NameIdMap{{"short", 0}, {"long", 1}}));
    const GEOLIB::PolylineVec* plys = geo.getPolylineVecObj("g");
    ASSERT_NE(plys, nullptr);
    ASSERT_EQ(plys->size(), 1u);
    EXPECT_EQ(plys->getElementByName("long"), (*plys->getVector())[0]);
    EXPECT_EQ(plys->getElementByName("short"), nullptr);

    // Appending works without a name map. It needs an existing entry of the same kind: "other" has
    // none, and "g" has no surfaces, so both calls further down return false.
    EXPECT_TRUE(geo.appendPolylineVec(Lines(geo, name, {{1, 2}}), "g"));
    EXPECT_EQ(geo.getPolylineVec("g")->size(), 2u);
    EXPECT_FALSE(geo.appendPolylineVec(Lines(geo, name, {{1, 2}}), "other"));
    EXPECT_FALSE(geo.appendSurfaceVec(nullptr, "g"));
}

TEST(GEOObjects, AppendedPointsReportTheirMergedPositions)
{
    GEOObjects geo;
    std::string name = "g";
    geo.addPointVec(Points(2), name);
    auto more = std::make_unique<std::vector<Point*>>();
    more->push_back(new Point(1, 0, 0));  // equal to point 1
    more->push_back(new Point(7, 0, 0));
    std::vector<std::size_t> ids;
    // The ids tell where each appended point ended up. (1, 0, 0) equals stored point 1 and reports
    // 1; (7, 0, 0) is new and reports 2. The vector therefore grows from 2 to 3 points, not to 4.
    EXPECT_TRUE(geo.appendPointVec(std::move(more), "g", &ids));
    EXPECT_EQ(ids, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(geo.getPointVec("g")->size(), 3u);
    // The id list may be left out.
    EXPECT_FALSE(geo.appendPointVec(Points(2), "none"));
}

TEST(GEOObjects, LookupsOfAbsentNamesAndTheirMessages)
{
    GEOObjects geo;
    std::string name = "g";
    geo.addPointVec(Points(1), name);
    std::string stations = "g";
    // Stations share their names with the point vectors, so "g" is already taken. They are also
    // found through getPointVecObj and differ there only by their type.
    geo.addStationVec(Points(2), stations);
    EXPECT_EQ(stations, "g-2");
    EXPECT_EQ(geo.getPointVecObj("g-2")->getType(), GEOLIB::PointVec::STATION);

    const GEOObjects& cgeo = geo;
    auto r = Capture([&] { EXPECT_EQ(cgeo.getPointVec("G"), nullptr); });
    EXPECT_EQ(r.out, "GEOObjects::getPointVec() - No entry found with name \"G\".\n");
    r = Capture([&] { EXPECT_EQ(cgeo.getPointVecObj("G"), nullptr); });
    EXPECT_EQ(r.out, "GEOObjects::getPointVecObj() - No entry found with name \"G\".\n");
    // "g" exists as a point vector, but each kind of geometry is searched on its own.
    r = Capture([&] { EXPECT_EQ(cgeo.getSurfaceVecObj("g"), nullptr); });
    EXPECT_EQ(r.out, "GEOObjects::getSurfaceVecObj() - No entry found with name \"g\".\n");
    // An absent polyline vector gives a null pointer silently, unlike the lookups above, which
    // print a message.
    r = Capture([&] { EXPECT_EQ(cgeo.getPolylineVecObj("g"), nullptr); });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(geo.removeStationVec("g-2"));
}

TEST(GEOObjects, TheConversionTestNameNeverReachesPastTheList)
{
    GEOObjects geo;
    std::string name = "conversionTestRun#1";
    geo.addPointVec(Points(1), name);
    // With this special entry in the list, an absent name gives 1 instead of -1. That is one past
    // the only entry, so the lookups below must not use it as a position; they still have to
    // return null and print their message.
    EXPECT_EQ(geo.getPointVecIndex("other"), 1);
    EXPECT_EQ(geo.getPointVecIndex("conversionTestRun#1"), 0);
    const auto r = Capture(
        [&]
        {
            EXPECT_EQ(geo.getPointVec("other"), nullptr);
            EXPECT_EQ(geo.getPointVecObj("other"), nullptr);
        });
    EXPECT_NE(r.out.find("No entry found with name \"other\""), std::string::npos);
    EXPECT_NE(geo.getPointVec("conversionTestRun#1"), nullptr);
}
}  // namespace
