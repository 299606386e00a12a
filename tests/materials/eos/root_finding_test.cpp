// Brent's root finder: convergence to known roots, and its two failures.

#include <gtest/gtest.h>

#include <cmath>

#include "materials/eos/root_finding.h"

namespace
{
TEST(Zbrent, FindsKnownRootsToTheTolerance)
{
    const struct
    {
        double (*f)(double);
        double x1, x2, root;
    } cases[] = {
        {[](double x) { return std::cos(x) - x; }, 0.0, 1.0, 0.7390851332151607},
        {[](double x) { return x * x - 2.0; }, 2.0, 0.0, std::sqrt(2.0)},
        {[](double x) { return std::exp(x) - 10.0; }, -5.0, 20.0, std::log(10.0)},
        // A root at a bracket end is taken as it is.
        {[](double x) { return x - 3.0; }, 3.0, 7.0, 3.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(zbrent(c.f, c.x1, c.x2, 1e-12), c.root, 1e-12) << c.root;
}

TEST(Zbrent, SameSignBracketFailsBeforeIterating)
{
    int calls = 0;
    const auto f = [&calls](double x) {
        ++calls;
        return x * x + 1.0;
    };
    try
    {
        zbrent(f, -1.0, 2.0, 1e-8);
        FAIL() << "no error";
    }
    catch (const RootFindingError& e)
    {
        EXPECT_STREQ(e.what(), "Root must be bracketed in zbrent");
    }
    EXPECT_EQ(calls, 2);
}

TEST(Zbrent, StopsAfterItsIterationLimit)
{
    // A root at 0 with tolerance 0 asks for a bracket of 2 eps |b| around
    // b -> 0, which 100 iterations cannot reach.
    int calls = 0;
    const auto f = [&calls](double x) {
        ++calls;
        return x * x * x;
    };
    try
    {
        zbrent(f, -1.0, 2.0, 0.0);
        FAIL() << "no error";
    }
    catch (const RootFindingError& e)
    {
        EXPECT_STREQ(e.what(), "Maximum number of iterations exceeded in zbrent");
    }
    EXPECT_EQ(calls, 2 + kBrentMaxIterations);
}
}  // namespace
