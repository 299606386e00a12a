#include "process/linear_distribution_function.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
struct SingleCase
{
    const char* text;
    double a, b, c, d;
};

TEST(LinearDistributionFunction, SingleFormCoefficients)
{
    const SingleCase cases[] = {
        {"1.5+2*x+0.5*z", 1.5, 2, 0, 0.5},
        {"7", 7, 0, 0, 0},
        {"2*x", 2, 0, 0, 0},  // the first term is always the constant
        {"1+-3*y", 1, 0, -3, 0},
        {"1+3*t+4*y", 1, 0, 4, 0},   // an unknown letter changes nothing
        {"1+5+2*z", 1, 0, 0, 2},     // a term without a star is ignored
        {"0+1*x+3*x", 0, 3, 0, 0},   // a later term for the same coordinate wins
    };
    for (const SingleCase& c : cases)
    {
        std::istringstream in(c.text);
        const CLinearDistributionFunction f(in, -1);
        EXPECT_EQ(f.getEntryCount(), 1) << c.text;
        // The value at (0,0,0) is a; unit steps along each axis add b, c, d.
        EXPECT_DOUBLE_EQ(f.getValue(0, 0, 0), c.a) << c.text;
        EXPECT_DOUBLE_EQ(f.getValue(1, 0, 0) - c.a, c.b) << c.text;
        EXPECT_DOUBLE_EQ(f.getValue(0, 1, 0) - c.a, c.c) << c.text;
        EXPECT_DOUBLE_EQ(f.getValue(0, 0, 1) - c.a, c.d) << c.text;
        EXPECT_DOUBLE_EQ(f.getValue(0, 2.0, 3.0, 4.0), 0.0) << "no sub-domains: " << c.text;
    }
}

TEST(LinearDistributionFunction, ReadsOneWordAndLeavesTheRest)
{
    std::istringstream in("2+1*z  \nnext line");
    const CLinearDistributionFunction f(in, 0);
    EXPECT_DOUBLE_EQ(f.getValue(5, 5, 3), 5.0);
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "next line");
}

TEST(LinearDistributionFunction, SubdomainFormSelectsByMaterialGroup)
{
    std::istringstream in("0 1+1*x\n2 10+2*y\n");
    const CLinearDistributionFunction f(in, 2);
    EXPECT_EQ(f.getSubdomainNumbers(), (std::vector<int>{0, 2}));
    EXPECT_DOUBLE_EQ(f.getValue(0, 3, 0, 0), 4.0);
    EXPECT_DOUBLE_EQ(f.getValue(2, 0, 3, 0), 16.0);
    EXPECT_DOUBLE_EQ(f.getValue(1, 3, 3, 3), 0.0);
    EXPECT_DOUBLE_EQ(f.getValue(3, 0, 0), 4.0);  // the plain query uses the first entry
}

TEST(LinearDistributionFunction, CountBeyondTheInputKeepsOnlyWhatWasRead)
{
    std::istringstream in("0 1\n");
    const CLinearDistributionFunction f(in, 1000000000);
    EXPECT_EQ(f.getEntryCount(), 1);
    EXPECT_DOUBLE_EQ(f.getValue(0, 0, 0, 0), 1.0);
    std::istringstream empty("");
    EXPECT_DOUBLE_EQ(CLinearDistributionFunction(empty, -1).getValue(1, 2, 3), 0.0);
}
}  // namespace
