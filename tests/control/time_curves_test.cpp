/*
 * Loads small curve files with CURRead into the global curve_table and checks the table, the
 * printed text and the values, slopes and inverse values computed from it. The curve number in a
 * query is an index into that table: entry 0 is there without any file and gives 1, and curves
 * from the file count from 1. A query reads the shared table, so the file has to be loaded first.
 * The queries also set a flag that is 1 within the points and 0 beyond them.
 */
#include "control/time_curves.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;
using trx::test::TempDir;

// Reads `text` as "<dir>/m.qvd" and leaves the curves in curve_table.
class TimeCurves : public testing::Test
{
protected:
    // Hands back only the printed text. Tests that need the exit code call Capture themselves.
    std::string Read(const std::string& text)
    {
        dir_.Write("m.qvd", text);
        return Capture([&] { CURRead((dir_.path() / "m").string()); }).out;
    }

    trx::test::FreshModel model_;
    TempDir dir_;
};

// Rises with slope 1 up to (10, 10) and falls with slope -1 back to 0 at x = 20.
constexpr const char* kTriangle = "#CURVE\n0 0\n10 10\n20 0\n#STOP\n";

struct Expect
{
    double x;
    int method;
    double value;
    int valid;
};

TEST_F(TimeCurves, ValueAtBetweenAndBeyondThePoints)
{
    Read(kTriangle);
    // Method 0 interpolates: x = 15 lies halfway between 10 and 0 and gives 5. Method 1 is a step
    // that holds the y of the interval's left point, so 15 gives 10. An interval includes its
    // right end, which is why x = 10 still gives 0 with method 1.
    const Expect cases[] = {{5, 0, 5, 1},  {5, 1, 0, 1},  {10, 0, 10, 1}, {10, 1, 0, 1},
                            {0, 0, 0, 1},  {15, 0, 5, 1}, {15, 1, 10, 1}, {20, 0, 0, 1},
                            {25, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const Expect& c : cases)
    {
        // The start value is neither 0 nor 1, so a call that leaves the flag unset is noticed.
        int valid = -1;
        EXPECT_DOUBLE_EQ(GetCurveValue(1, c.method, c.x, valid), c.value) << c.x;
        EXPECT_EQ(valid, c.valid) << c.x;
    }
}

TEST_F(TimeCurves, InvalidMethodEndsTheRun)
{
    Read(kTriangle);
    int valid;
    // x = 5 lies inside the curve, so the method number 7 is what ends the run.
    const auto r = Capture([&] { GetCurveValue(1, 7, 5.0, valid); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "ERROR: GetCurveValue() --> Invalid curve.\n");
}

TEST_F(TimeCurves, DerivativeIsTheSlopeAndClampsToTheEnds)
{
    Read(kTriangle);
    // Beyond the ends the slope of the nearest interval is returned with the flag at 0: -1 at x =
    // 25 and 1 at x = -3.
    const Expect cases[] = {
        {5, 0, 1, 1}, {15, 0, -1, 1}, {25, 0, -1, 0}, {-3, 0, 1, 0}, {25, 1, -1, 0}};
    for (const Expect& c : cases)
    {
        int valid = -1;
        EXPECT_DOUBLE_EQ(GetCurveDerivative(1, c.method, c.x, valid), c.value) << c.x;
        EXPECT_EQ(valid, c.valid) << c.x;
    }
}

TEST_F(TimeCurves, BlendedDerivativeInsideTheCurve)
{
    // y = x^2 at x = 0..5: the central slopes at x = 2 and 3 are 4 and 6.
    Read("#CURVE\n0 0\n1 1\n2 4\n3 9\n4 16\n5 25\n");
    // At 2.5 the blend is halfway between 4 and 6. At 2.25 it is 4 + 0.25 * 2 = 4.5, which differs
    // from the secant slope 5 of that interval.
    int valid;
    EXPECT_DOUBLE_EQ(GetCurveDerivative(1, 1, 2.5, valid), 5.0);
    EXPECT_DOUBLE_EQ(GetCurveDerivative(1, 1, 2.25, valid), 4.5);
    // First interval and the last two use the secant slope.
    EXPECT_DOUBLE_EQ(GetCurveDerivative(1, 1, 0.5, valid), 1.0);
    // The secants are 16 - 9 = 7 and 25 - 16 = 9.
    EXPECT_DOUBLE_EQ(GetCurveDerivative(1, 1, 3.5, valid), 7.0);
    EXPECT_DOUBLE_EQ(GetCurveDerivative(1, 1, 4.5, valid), 9.0);
}

TEST_F(TimeCurves, DerivativeOfAJumpStaysInsideTheCurve)
{
    // Zero-width intervals, inside and at the end of the curve, and a single point.
    Read("#CURVE\n0 0\n1 0\n1 5\n2 9\n#CURVE\n0 0\n1 2\n1 7\n#CURVE\n3 4\n");
    int valid;
    EXPECT_DOUBLE_EQ(GetCurveDerivative(1, 0, 1.0, valid), 0.0);  // first interval holding 1
    // The last interval has no width. The result is 2 to the power 52, the inverse of the double
    // epsilon, so it stays finite and does not depend on the jump from 2 to 7.
    EXPECT_DOUBLE_EQ(GetCurveDerivative(2, 0, 5.0, valid), 4503599627370496.0);
    EXPECT_EQ(valid, 0);
    // A single point forms no interval, so the slope is 0.
    EXPECT_DOUBLE_EQ(GetCurveDerivative(3, 0, 3.0, valid), 0.0);
}

TEST_F(TimeCurves, InverseOfRisingAndFallingCurves)
{
    Read("#CURVE\n0 0\n10 100\n#CURVE\n0 100\n10 50\n20 0\n");
    // Entries are curve, method, y, expected x and flag. Method 1 gives the x at the right end of
    // the interval, so 50 on the first curve gives 10 instead of 5. On the falling curve the ends
    // swap roles: 120 lies before the start and gives x = 0, and -1 lies past the end and gives
    // 20.
    const std::tuple<int, int, double, double, int> cases[] = {
        {1, 0, 50, 5, 1},  {1, 1, 50, 10, 1}, {1, 0, 150, 10, 0},
        {1, 0, -5, 0, 0},  {2, 0, 75, 5, 1},  {2, 0, 25, 15, 1},
        {2, 1, 75, 10, 1}, {2, 0, 120, 0, 0}, {2, 0, -1, 20, 0}};
    for (const auto& [curve, method, y, x, expected_valid] : cases)
    {
        int valid = -1;
        EXPECT_DOUBLE_EQ(GetCurveValueInverse(curve, method, y, valid), x) << curve << " " << y;
        EXPECT_EQ(valid, expected_valid) << curve << " " << y;
    }
    int valid;
    EXPECT_DOUBLE_EQ(GetCurveValueInverse(0, 0, 7.0, valid), 1.0);
}

TEST_F(TimeCurves, WithoutFileOnlyCurveZeroExists)
{
    const auto out = Capture([] { CURRead("/nonexistent/dir/m"); }).out;
    EXPECT_EQ(out, "");
    int valid = -1;
    EXPECT_EQ(GetCurveValue(0, 0, 123.0, valid), 1.0);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(curve_table.size(), 1u);
    // With only curve 0 loaded, 1 is the first index past the table and -1 lies below it; both
    // must be refused.
    for (const int curve : {1, -1})
    {
        const auto r = Capture([&] { GetCurveValue(curve, 0, 0.0, valid); });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out,
                  "\nPANIC! Curve " + std::to_string(curve) + " is requested but not defined!\n");
    }
}

TEST_F(TimeCurves, BlocksWithoutPairsGetNoNumberAndTheLastBlockRunsToTheEnd)
{
    // The empty second block takes no number, so the points 5 6 belong to curve 2. Comments, the
    // blank line and the third number 99 are skipped, and the last line counts although no line
    // break ends it.
    const std::string out = Read(
        "ignored line\n#CURVE\n; comment\n0 1\n1 2 99 ; extra number\n"
        "#CURVE\n#CURVE\n  5 6\n\n#CURVE\n7 8");
    EXPECT_EQ(out, "CURRead\n");
    ASSERT_EQ(curve_table.size(), 4u);
    EXPECT_EQ(curve_table[1].points.size(), 2u);
    EXPECT_EQ(curve_table[1].points[1].y, 2.0);
    EXPECT_EQ(curve_table[2].points[0].x, 5.0);
    EXPECT_EQ(curve_table[3].points[0].y, 8.0);
}

TEST_F(TimeCurves, StopEndsTheFileAndRereadingReplacesTheTable)
{
    Read("#CURVE\n0 1\n#STOP\n#CURVE\n2 3\n");
    EXPECT_EQ(curve_table.size(), 2u);
    // Appending to the old table would give 3 entries here.
    Read("#CURVE\n0 1\n");
    EXPECT_EQ(curve_table.size(), 2u);
}

// Broken files: bad numbers and falling x end the run naming the curve, the
// file and the line; an over-long line and a file without curves are
// reported, and the curves read are kept.
TEST_F(TimeCurves, BrokenFiles)
{
    struct Case
    {
        std::string text;
        std::optional<int> exit_code;
        std::string message;     // after "CURRead\n"
        std::size_t curves = 1;  // curve 0 and the curves kept
    };
    // The 2048 digits are one more than the limit; the curve before them is kept, giving 2 entries
    // with curve 0. The header #CURVES is accepted like #CURVE and prints nothing more.
    const Case cases[] = {
        {"#CURVE\n0 0\n1 1e5x\n", 1,
         "Error: curve 1 value \"1e5x\" is not a finite number\n  file \"<file>\", line 3\n"},
        {"#CURVE\n0 0\n#CURVE\n0 nan\n", 1,
         "Error: curve 2 value \"nan\" is not a finite number\n  file \"<file>\", line 4\n"},
        {"#CURVE\n0 0\n2 1\n1 2\n", 1,
         "Error: curve 1: x value 1 lies below the x value 2 before it; x must rise\n  file "
         "\"<file>\", line 4\n"},
        {"#CURVE\n0 0\n1 1\n" + std::string(2048, '1') + "\n#CURVE\n0 1\n", std::nullopt,
         "Warning: a line longer than 2047 characters ends the input here\n  file \"<file>\", "
         "line 4\n",
         2},
        {"#CURVE\n; no points\n#CURVE\n", std::nullopt,
         "Warning: the file has content, but no #CURVE block with points was read from it\n  "
         "file \"<file>\"\n"},
        {"#CURVES\n0 1\n", std::nullopt, "", 2},
    };
    for (const Case& c : cases)
    {
        dir_.Write("m.qvd", c.text);
        const auto r = Capture([&] { CURRead((dir_.path() / "m").string()); });
        EXPECT_EQ(r.exit_code, c.exit_code) << c.text.substr(0, 40);
        std::string expected = c.message;
        // The #CURVES case expects no message and so has no mark to replace.
        if (const auto at = expected.find("<file>"); at != std::string::npos)
            expected.replace(at, 6, (dir_.path() / "m.qvd").string());
        EXPECT_EQ(r.out, "CURRead\n" + expected) << c.text.substr(0, 40);
        if (!c.exit_code)
        {
            EXPECT_EQ(curve_table.size(), c.curves) << c.text.substr(0, 40);
        }
    }
}

TEST_F(TimeCurves, JumpAtTheFirstXGivesTheValueBeforeIt)
{
    // Equal x in a row are a jump; at the first x the interval has no width.
    Read("#CURVE\n0 0\n0 1\n1 2\n");
    // The first interval runs from (0, 0) to (0, 1), where interpolation would divide by zero, so
    // both methods give the first y. At x = 0.5 the interval from (0, 1) to (1, 2) applies and
    // gives 1.5.
    int valid = -1;
    for (const int method : {0, 1})
    {
        EXPECT_EQ(GetCurveValue(1, method, 0.0, valid), 0.0);
        EXPECT_EQ(valid, 1);
    }
    EXPECT_EQ(GetCurveValue(1, 0, 0.5, valid), 1.5);
}

TEST_F(TimeCurves, LineWithoutTwoNumbersIsFatal)
{
    dir_.Write("m.qvd", "#CURVE\n0 1\n5\n");
    const auto r = Capture([&] { CURRead((dir_.path() / "m").string()); });
    EXPECT_EQ(r.exit_code, 1);
    // Only the part from the file name on is compared, which leaves the temporary directory out of
    // it.
    EXPECT_NE(r.out.find("m.qvd: curve line \"5\" does not hold two numbers"), std::string::npos);
}
}  // namespace
