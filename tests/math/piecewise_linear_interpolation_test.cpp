/*
 * Checks interpolation between support points: results come in the order of the requested points,
 * which need not be sorted, and points outside the supports take the nearest end value.
 */
#include "math/piecewise_linear_interpolation.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
TEST(PiecewiseLinearInterpolation, ValuesAtBetweenAndBeyondTheSupports)
{
    const std::vector<double> supports = {0, 1, 2};
    const std::vector<double> values = {10, 20, 40};
    const std::vector<double> points = {1, 1.5, 0, 2, 0.25, -1, 3};
    std::vector<double> results = {99};  // emptied first
    MathLib::PiecewiseLinearInterpolation(supports, values, points, results);
    // At 1.5, halfway from 20 to 40, the result is 30; at 0.25 it is 10 + 0.25 * 10 = 12.5.
    EXPECT_EQ(results, (std::vector<double>{20, 30, 10, 40, 12.5, 10, 40}));
}

TEST(PiecewiseLinearInterpolation, RepeatedSupportsDoNotDivideByZero)
{
    // A step at 1 (two supports there) and a doubled first support.
    const std::vector<double> supports = {0, 0, 1, 1, 2};
    const std::vector<double> values = {5, 0, 10, 20, 30};
    std::vector<double> results;
    MathLib::PiecewiseLinearInterpolation(supports, values, {0, 0.5, 1, 1.5}, results);
    // On a repeated support the first value counts: 5 at 0 and 10 at 1. Beyond it the second one
    // does: 0.5 lies between 0 and 10, 1.5 between 20 and 30.
    EXPECT_EQ(results, (std::vector<double>{5, 5, 10, 25}));
}

TEST(PiecewiseLinearInterpolation, SingleSupportIsConstantAndEmptyListsAreRejected)
{
    std::vector<double> results;
    MathLib::PiecewiseLinearInterpolation({3}, {7}, {-1, 3, 8}, results);
    EXPECT_EQ(results, (std::vector<double>{7, 7, 7}));
    // Empty supports and lists of unequal length both throw.
    EXPECT_THROW(MathLib::PiecewiseLinearInterpolation({}, {}, {1}, results),
                 std::invalid_argument);
    EXPECT_THROW(MathLib::PiecewiseLinearInterpolation({0, 1}, {1}, {1}, results),
                 std::invalid_argument);
}
}  // namespace
