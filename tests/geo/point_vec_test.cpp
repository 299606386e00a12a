/*
 * Checks how PointVec merges double points, both at construction and in push_back, and how
 * TemplateVec finds objects by name. The tests build heap points from plain coordinates, hand them
 * to the container and read the stored coordinates back, so expectations are written as values.
 * Messages on the error stream are captured and compared as well.
 */
#include "geo/point_vec.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace
{
using GEOLIB::NameIdMap;
using GEOLIB::Point;
using GEOLIB::PointVec;
using trx::test::Capture;

using Coords = std::vector<std::array<double, 3>>;

// Nothing here deletes the points: they go along with the vector to the container that receives
// it.
std::unique_ptr<std::vector<Point*>> Points(const Coords& coords)
{
    auto pnts = std::make_unique<std::vector<Point*>>();
    for (const auto& c : coords)
        pnts->push_back(new Point(c[0], c[1], c[2]));
    return pnts;
}

// Keeps the stored order and the exact doubles. Comparing with == therefore also shows that a
// survivor has the coordinates of an input point, not an average.
Coords CoordsOf(const PointVec& vec)
{
    Coords coords;
    for (const Point* p : *vec.getVector())
        coords.push_back({(*p)[0], (*p)[1], (*p)[2]});
    return coords;
}

// id_map has one entry per input point, the position of its survivor in merged: in "A B A" the
// third input maps to 0. An empty warning means that nothing was merged.
struct MergeCase
{
    const char* what;
    Coords input;
    double rel_eps;
    Coords merged;
    std::vector<std::size_t> id_map;
    const char* warning;
};

class PointVecMerge : public testing::TestWithParam<MergeCase>
{
};

TEST_P(PointVecMerge, MergesDoublePointsAndMapsEveryInput)
{
    const MergeCase& c = GetParam();
    // Construction has to happen inside the captured call, since the warning is printed there,
    // while the object must outlive the lambda for the checks below.
    std::unique_ptr<PointVec> vec;
    const auto r = Capture(
        [&] {
            vec = std::make_unique<PointVec>("g", Points(c.input), nullptr, PointVec::POINT,
                                             c.rel_eps);
        });
    EXPECT_EQ(r.err, c.warning);
    EXPECT_EQ(CoordsOf(*vec), c.merged);
    EXPECT_EQ(vec->getIDMap(), c.id_map);
}

const double kTiny = GEOLIB::kPointMergeTolerance;

// The number in the warning counts the inputs that vanish, not the groups: three equal points give
// 2, and so does the chain of three near points. The last case fixes that being near is not enough
// to merge: sorted by x, the point at 0.03 stands between those at 0 and 0.05, so both stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointVecMerge,
    testing::Values(MergeCase{"empty", {}, kTiny, {}, {}, ""},
                    MergeCase{"one point", {{1, 2, 3}}, kTiny, {{1, 2, 3}}, {0}, ""},
                    MergeCase{"A B A",
                              {{1, 0, 0}, {5, 5, 5}, {1, 0, 0}},
                              kTiny,
                              {{1, 0, 0}, {5, 5, 5}},
                              {0, 1, 0},
                              "WARNING: there are 1 double points\n"},
                    // Only equal points, so the box has no extent: they still merge.
                    MergeCase{"all equal",
                              {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
                              kTiny,
                              {{2, 2, 2}},
                              {0, 0, 0},
                              "WARNING: there are 2 double points\n"},
                    // eps = 10 * 0.01 = 0.1: each point is near the next, the ends are
                    // 0.16 apart. The survivor stands at the run's first input place and
                    // carries the lexicographically smallest coordinates.
                    MergeCase{"near chain",
                              {{10, 0, 0}, {0.08, 0, 0}, {0, 0, 0}, {0.16, 0, 0}},
                              0.01,
                              {{10, 0, 0}, {0, 0, 0}},
                              {0, 1, 1, 1},
                              "WARNING: there are 2 double points\n"},
                    // (0, 0.05) and (0.05, 0) are near, but (0.03, 7) sorts between them.
                    MergeCase{"near but not neighbours",
                              {{0, 0.05, 0}, {0.03, 7, 0}, {0.05, 0, 0}, {10, 0, 0}},
                              0.01,
                              {{0, 0.05, 0}, {0.03, 7, 0}, {0.05, 0, 0}, {10, 0, 0}},
                              {0, 1, 2, 3},
                              ""}),
    [](const testing::TestParamInfo<MergeCase>& info)
    {
        // GoogleTest allows only letters, digits and underscores in these names, so "near chain"
        // becomes "near_chain". Any other character in a case's text would need replacing here
        // too.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(PointVec, PushBackKeepsOnePointPerPlaceAndTracksShortestDistance)
{
    PointVec vec("g", Points({{0, 0, 0}, {0.5, 0, 0}}));
    // If construction counted, the two points 0.5 apart would give 0.25 here.
    EXPECT_EQ(vec.getSqrShortestPointDistance(), DBL_MAX);  // construction does not count

    EXPECT_EQ(vec.push_back(new Point(3, 0, 0)), 2u);
    EXPECT_EQ(vec.getSqrShortestPointDistance(), 6.25);  // to (0.5, 0, 0)
    // The nearest point, (3, 0, 0), is 4 away. Its square 16 is above 6.25, so the minimum stays.
    EXPECT_EQ(vec.push_back(new Point(3, 4, 0)), 3u);
    EXPECT_EQ(vec.getSqrShortestPointDistance(), 6.25);
    // An equal point gives the existing position, enters the id map again and
    // is deleted.
    EXPECT_EQ(vec.push_back(new Point(3, 0, 1e-17)), 2u);
    EXPECT_EQ(vec.size(), 4u);
    // The map has five entries for four points: two from construction and one for each push, the
    // last being 2 again.
    EXPECT_EQ(vec.getIDMap(), (std::vector<std::size_t>{0, 1, 2, 3, 2}));
    EXPECT_EQ(vec.getAABB().getMaxPoint()[1], 4.0);
}

TEST(PointVec, NamedPushRefusesANameTwice)
{
    PointVec vec("g", Points({}));
    const std::string a = "A";
    vec.push_back(new Point(1, 0, 0), &a);
    const auto r = Capture([&] { vec.push_back(new Point(2, 0, 0), &a); });
    EXPECT_EQ(r.err, "ERROR: PointVec::push_back (): two points with the same name\n");
    // The refused push leaves no trace: no point, no id map entry, and the name still leads to the
    // first point.
    EXPECT_EQ(vec.size(), 1u);
    EXPECT_EQ(vec.getIDMap().size(), 1u);
    const Point* found = vec.getElementByName("A");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((*found)[0], 1.0);
}

TEST(TemplateVec, NamesMapToTheFirstObjectAndEmptyNamesMakeNoMap)
{
    GEOLIB::TemplateVec<Point> vec("g", Points({}));
    // A null name pointer and a pointer to an empty string both mean "no name", and the map stays
    // null until a real name arrives.
    const std::string none;
    vec.push_back(new Point(0, 0, 0), &none);
    vec.push_back(new Point(1, 0, 0), nullptr);
    EXPECT_EQ(vec.getNameIDMap(), nullptr);
    EXPECT_EQ(vec.getElementByName(""), nullptr);

    const std::string b = "B";
    vec.push_back(new Point(2, 0, 0), &b);
    vec.push_back(new Point(3, 0, 0), &b);
    std::size_t id = 0;
    ASSERT_TRUE(vec.getElementIDByName("B", id));
    // Two unnamed objects come first, so "B" stands at 2; the second "B" at 3 does not take the
    // name over.
    EXPECT_EQ(id, 2u);
    EXPECT_FALSE(vec.getElementIDByName("b", id));
    EXPECT_EQ(vec.getName(), "g");
}

TEST(TemplateVec, AStaleNameReadsAsAbsent)
{
    // Id 7 lies beyond the single element, so the lookup has to check the range before it indexes
    // the vector.
    auto names = std::make_unique<NameIdMap>(NameIdMap{{"far", 7}});
    const GEOLIB::TemplateVec<Point> vec("g", Points({{0, 0, 0}}), std::move(names));
    EXPECT_EQ(vec.getElementByName("far"), nullptr);
}
}  // namespace
