#include "math/inverse_distance_interpolation.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using Point = std::array<double, 3>;
using Idw = MathLib::InverseDistanceInterpolation<const Point*, const Point*>;

// The interpolated value at point i: the weighted mean of the station values.
double ValueAt(const Idw& idw, unsigned i, const std::vector<double>& station_values)
{
    double sum = 0.0;
    for (unsigned j = 0; j < station_values.size(); ++j)
        sum += idw.getWeight(i, j) * station_values[j];
    return sum / idw.getSumOfWeights(i);
}

TEST(InverseDistanceInterpolation, WeightsAreInverseSquaredHorizontalDistances)
{
    const Point s0{0, 0, 0}, s1{4, 0, 0}, s2{0, 3, 100};  // z is not used
    const Point p0{1, 0, 50}, p1{4, 3, 0};
    const Idw idw({&p0, &p1}, {&s0, &s1, &s2});
    EXPECT_EQ(idw.getPower(), 2.0);
    // p0: distances 1, 3, sqrt(10).
    EXPECT_DOUBLE_EQ(idw.getWeight(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(idw.getWeight(0, 1), 1.0 / 9.0);
    EXPECT_DOUBLE_EQ(idw.getWeight(0, 2), 0.1);
    EXPECT_DOUBLE_EQ(idw.getSumOfWeights(0), 1.0 + 1.0 / 9.0 + 0.1);
    // p1: distances 5, 3, 4.
    EXPECT_DOUBLE_EQ(idw.getSumOfWeights(1), 1.0 / 25 + 1.0 / 9 + 1.0 / 16);
    // Values of a field that is the same at every station come back exactly.
    EXPECT_DOUBLE_EQ(ValueAt(idw, 1, {7, 7, 7}), 7.0);
}

TEST(InverseDistanceInterpolation, PointOnAStationTakesItsValue)
{
    const Point s0{0, 0, 0}, s1{2, 0, 0}, s2{2, 0, 9};
    const Point on_first{0, 0, 5}, on_pair{2, 0, 1};
    const Idw idw({&on_first, &on_pair}, {&s0, &s1, &s2});
    EXPECT_TRUE(std::isfinite(idw.getSumOfWeights(0)));
    EXPECT_DOUBLE_EQ(ValueAt(idw, 0, {10, 20, 40}), 10.0);
    // Two stations at the same horizontal place share the weight.
    EXPECT_DOUBLE_EQ(ValueAt(idw, 1, {10, 20, 40}), 30.0);
}

TEST(InverseDistanceInterpolation, NoPointsOrNoStations)
{
    const Point s{0, 0, 0}, p{1, 1, 1};
    const Idw no_points({}, {&s});
    EXPECT_TRUE(no_points.getPoints().empty());
    const Idw no_stations({&p}, {});
    EXPECT_EQ(no_stations.getSumOfWeights(0), 0.0);
    EXPECT_THROW(no_stations.getWeight(0, 0), std::out_of_range);
}
}  // namespace
