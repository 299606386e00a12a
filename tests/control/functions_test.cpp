/*
 * Checks how function blocks are read from a .fct file and how the functions are then evaluated,
 * either at an x value from data points or at a temperature and pressure from a matrix. Nearly
 * every test writes its text to a temporary file, reads it with FCTRead under output capture, and
 * then looks up the result in the global function_registry. Reading has to come before any lookup,
 * and functions stay registered until they are deleted. Broken input is judged by the exit code
 * and the exact console text.
 */
#include "control/functions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "control/data_files.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;
using trx::test::TempDir;

class Functions : public testing::Test
{
protected:
    // FCTRead takes the path without its extension and adds ".fct" itself. A further call in one
    // test replaces the file, but the functions already read stay in the registry.
    trx::test::CallResult Read(const std::string& text)
    {
        dir_.Write("m.fct", text);
        return Capture([&] { FCTRead((dir_.path() / "m").string()); });
    }

    trx::test::FreshModel model_;
    TempDir dir_;
};

// Both functions hold the same triangle, so any difference between them comes from the TRANSIENT
// type of the second.
constexpr const char* kTriangle =
    "#FUNCTION\n$TYPE\n  F\n$VARIABLES\n TIME VALUE\n$DATA\n0 0\n10 10\n20 0\n"
    "#FUNCTION\n$TYPE\nSWITCH\n$DIS_TYPE\nTRANSIENT\n$DATA\n0 0\n10 10\n20 0\n#STOP\n";

// One evaluation: the x value and method passed in, then the value and the validity flag expected
// back.
struct Expect
{
    double x;
    int method;
    double value;
    int valid;
};

// Method 0 interpolates linearly: x = 15 lies halfway between (10, 10) and (20, 0) and gives 5.
// Outside the points the end value is returned with the flag at 0. Method 1 gives the value of the
// last point strictly below x, so 15 gives 10 and 10 gives 0.
TEST_F(Functions, DataValuesAtBetweenAndBeyondThePoints)
{
    EXPECT_EQ(Read(kTriangle).out, "FCTRead\n");
    const CFunction* f = FCTGet("F");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->variable_names, (std::vector<std::string>{"TIME", "VALUE"}));
    const Expect cases[] = {{15, 0, 5, 1},  {0, 0, 0, 1},  {-5, 0, 0, 0}, {25, 0, 0, 0},
                            {15, 1, 10, 1}, {10, 1, 0, 1}, {5, 0, 5, 1},  {15, 4, 0, 1}};
    for (const Expect& c : cases)
    {
        // Starting from -1, which is never expected, shows that the call sets the flag itself.
        int valid = -1;
        EXPECT_DOUBLE_EQ(f->GetValue(c.x, valid, c.method), c.value) << c.x;
        EXPECT_EQ(valid, c.valid) << c.x;
    }
}

// The function is on from the first point, which is excluded, to the second, which is included: 5
// and 10 give their values, while 0 and 15 give -1 with the flag at 0.
TEST_F(Functions, TransientFunctionIsOnlyOnInsideItsIntervals)
{
    Read(kTriangle);
    const CFunction* f = FCTGet("SWITCH");
    ASSERT_NE(f, nullptr);
    const Expect cases[] = {{5, 0, 5, 1}, {15, 0, -1, 0}, {10, 0, 10, 1}, {0, 0, -1, 0}};
    for (const Expect& c : cases)
    {
        int valid = -1;
        EXPECT_DOUBLE_EQ(f->GetValue(c.x, valid, c.method), c.value) << c.x;
        EXPECT_EQ(valid, c.valid) << c.x;
    }
}

TEST_F(Functions, LookupsAndFunctionWithoutData)
{
    Read("#FUNCTION\n$TYPE\nEMPTY\n$GEO_TYPE\nPOINT P1\n#FUNCTION\n$TYPE\nOTHER\n");
    ASSERT_EQ(function_registry.size(), 2u);
    EXPECT_EQ(FCTGet("X"), nullptr);
    // A name has to match in full; the beginning of one finds nothing.
    EXPECT_EQ(FCTGet("EMPT"), nullptr);
    // Indices count from 0 in the order of the file, and one past the end gives a null pointer.
    EXPECT_EQ(FCTGetByIndex(1), FCTGet("OTHER"));
    EXPECT_EQ(FCTGetByIndex(2), nullptr);
    const CFunction* f = FCTGet("EMPTY");
    EXPECT_EQ(f->geometry_type, "POINT");
    EXPECT_EQ(f->geometry_name, "P1");
    // Without data points the value is 1 and the flag is not touched, so a caller has to set the
    // flag before the call.
    int valid = 7;
    EXPECT_EQ(f->GetValue(3.0, valid), 1.0);
    EXPECT_EQ(valid, 7);
    EXPECT_EQ(FindDataFileByType("mmp"), nullptr);
}

// Not even the "FCTRead" line is printed, so a model without functions adds nothing to the output.
TEST_F(Functions, MissingFileIsSilent)
{
    const auto r = Capture([] { FCTRead("/nonexistent/dir/m"); });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(function_registry.empty());
}

// The second B ends the variable list, so C is not taken either.
TEST_F(Functions, VariablesStopAtARepeatedWordAndDataEndsItsBlock)
{
    // The "$DIMENSION" line after "$DATA" ends the data and is consumed.
    Read("#FUNCTION\n$VARIABLES\nA B B C\n$TYPE\nF\n$DATA\n1 2\n3 4 ; c\n$DIMENSION\n5 6\n");
    const CFunction* f = FCTGet("F");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->variable_names, (std::vector<std::string>{"A", "B"}));
    // The comment after "3 4" does not spoil its point, and "5 6" is not taken as a third one.
    EXPECT_EQ(f->data_points.size(), 2u);
    EXPECT_TRUE(f->dimensions.empty());
}

// The message quotes the offending line and names the function, which works here because $TYPE
// stands before $DATA.
TEST_F(Functions, DataLineWithoutTwoNumbersIsFatal)
{
    const auto r = Read("#FUNCTION\n$TYPE\nF\n$DATA\n1 2\n3\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("m.fct: function F: data line \"3\" does not hold two numbers"),
              std::string::npos);
}

// Each row holds temperature, pressure and value. The temperature runs fastest, so the rows of one
// pressure stand together.
constexpr const char* kMatrix =
    "#FUNCTION\n$TYPE\nRHO\n$DIMENSION\n2 2\n$MATRIX\n"
    "273.15 0 1\n373.15 0 2\n273.15 1e6 3\n373.15 1e6 4\n#STOP\n";

// At the centre all four corners weigh the same: (1 + 2 + 3 + 4) / 4 = 2.5. A pressure of 2e6 is
// cut to 1e6, giving (3 + 4) / 2 = 3.5 with the flag at 0. NAN stands for a default instead, and
// the flag stays 1: 15 K of 100 K above the first column gives 1.15.
TEST_F(Functions, MatrixIsInterpolatedBilinearlyAndClampedAtItsEdges)
{
    Read(kMatrix);
    const std::tuple<double, double, double, int> cases[] = {
        {323.15, 5e5, 2.5, 1},    // centre
        {273.15, 0, 1, 1},        // corner
        {373.15, 1e6, 4, 1},      // opposite corner, last axis values
        {273.15, 2.5e5, 1.5, 1},  // on the first temperature
        {348.15, 0, 1.75, 1},     // on the first pressure
        {323.15, 2e6, 3.5, 0},    // pressure clamped to the last row
        {200, 5e5, 2, 0},         // temperature clamped to the first column
        {NAN, NAN, 1.15, 1},      // 288.15 K and 0 Pa
    };
    for (const auto& [T, p, value, expected_valid] : cases)
    {
        // The flag starts at 1, so the cases that expect 1 show only that the call does not clear
        // it.
        int valid = 1;
        EXPECT_NEAR(FCTInterpolateMatrix(T, p, "RHO", valid), value, 1e-12) << T << " " << p;
        EXPECT_EQ(valid, expected_valid) << T << " " << p;
    }
}

// The size 2 x 2 asks for four rows and only two follow. This does not end the run: the function
// stays registered without a usable table, and only interpolating in it is fatal.
TEST_F(Functions, MatrixSizeMismatchIsReportedAndTheNextBlockIsRead)
{
    const auto r = Read(
        "#FUNCTION\n$TYPE\nBAD\n$DIMENSION\n2 2\n$MATRIX\n273.15 0 1\n373.15 0 2\n"
        "#FUNCTION\n$TYPE\nNEXT\n");
    EXPECT_EQ(r.out,
              "FCTRead\nFCT function: Error! The number of data does not correspond to the "
              "specified matrix size\n  file \"" +
                  (dir_.path() / "m.fct").string() + "\", function \"BAD\"\n");
    ASSERT_EQ(function_registry.size(), 2u);
    EXPECT_NE(FCTGet("NEXT"), nullptr);
    int valid;
    const auto bad = Capture([&] { FCTInterpolateMatrix(300, 0, "BAD", valid); });
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_EQ(bad.out,
              "Error in FCTInterpolateMatrix: function BAD holds no complete $MATRIX table\n");
}

// Broken files: bad numbers and falling x values or axes end the run naming
// the function, the file and the line; a keyword without its value and a
// file without blocks are reported, and the functions read are kept.
TEST_F(Functions, BrokenFiles)
{
    struct Case
    {
        std::string text;
        // Empty when the run is expected to go on after the message.
        std::optional<int> exit_code;
        std::string message;                  // after "FCTRead\n"
        // Compared only when the run goes on. An empty name belongs to a function whose $TYPE had
        // no value; it is kept all the same.
        std::vector<std::string> names = {};  // of the functions kept
    };
    const Case cases[] = {
        {"#FUNCTION\n$TYPE\nF\n$DATA\n0 1\n1 1e5x\n", 1,
         "Error: function F value \"1e5x\" is not a finite number\n  file \"<file>\", line 6\n"},
        {"#FUNCTION\n$TYPE\nF\n$DATA\n0 1\n2 2\n1 3\n", 1,
         "Error: function F: x value 1 lies below the x value 2 before it; x must rise\n  file "
         "\"<file>\", line 7\n"},
        {"#FUNCTION\n$TYPE\nT\n$DIMENSION\n2 0\n", 1,
         "Error: $DIMENSION value \"0\" must be at least 1\n  file \"<file>\", line 5\n"},
        {"#FUNCTION\n$TYPE\nT\n$DIMENSION\n2 2\n$MATRIX\n373 0 1\n273 0 2\n", 1,
         "Error: function T: $MATRIX first-axis value 273 lies below the value 373 before it; "
         "the axis must rise\n  file \"<file>\", line 8\n"},
        {"#FUNCTION\n$TYPE\nT\n$DIMENSION\n2 2\n$MATRIX\n273 5 1\n373 5 2\n273 0 3\n373 0 4\n", 1,
         "Error: function T: $MATRIX second-axis value 0 lies below the value 5 before it; the "
         "axis must rise\n  file \"<file>\", line 9\n"},
        {"#FUNCTION\n$TYPE\nT\n$DIMENSION\n1 1\n$MATRIX\n273 0 inf\n", 1,
         "Error: $MATRIX value \"inf\" is not a finite number\n  file \"<file>\", line 7\n"},
        {"#FUNCTION\n$TYPE\n#FUNCTION\n$TYPE\nB\n",
         std::nullopt,
         "Warning: $TYPE has no value; the line in its place is read as the next keyword line\n"
         "  file \"<file>\", line 3\n",
         {"", "B"}},
        {"#FUNCTIONS_ARE_HERE\n$TYPE\nB\n#STOP\n", std::nullopt, "", {"B"}},
        // A misspelt header would drop its block.
        {"#FUNCTON\n$TYPE\nB\n", 1,
         "Error: block header \"#FUNCTON\" is no block of this file (did you mean "
         "\"#FUNCTION\"?); its block would be skipped; the blocks of this file are "
         "\"#FUNCTION\", \"#STOP\"\n  file \"<file>\", line 1, word \"#FUNCTON\"\n"},
        {"#FUNCTON\n; its block holds comments only\n\n#STOP\n", std::nullopt,
         "Warning: the file has content, but no #FUNCTION block was read from it\n  file "
         "\"<file>\"\n"},
        {"#FUNCTION\n$TYPE\nB\n$DAT\n0 1\n",
         std::nullopt,
         "Warning: unknown keyword \"$DAT\" in #FUNCTION is skipped; did you mean \"$DATA\"?\n"
         "  file \"<file>\", line 4, word \"$DAT\"\n",
         {"B"}},
    };
    for (const Case& c : cases)
    {
        const auto r = Read(c.text);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.text;
        std::string expected = c.message;
        // The temporary path is known only at run time, so the messages carry a placeholder.
        // Replacing the first match is enough, as no message holds it twice.
        if (const auto at = expected.find("<file>"); at != std::string::npos)
            expected.replace(at, 6, (dir_.path() / "m.fct").string());
        EXPECT_EQ(r.out, "FCTRead\n" + expected) << c.text;
        if (!c.exit_code)
        {
            std::vector<std::string> names;
            for (const CFunction* f : function_registry)
                names.push_back(f->name);
            EXPECT_EQ(names, c.names) << c.text;
        }
        // Without this the functions of one case would still be in the registry and show up in the
        // names of the next.
        FCTDelete();
    }
}

// An unknown name is fatal here, whereas FCTGet answers it with a null pointer.
TEST_F(Functions, MatrixOfAnUnknownFunctionEndsTheRun)
{
    Read(kMatrix);
    int valid;
    const auto r = Capture([&] { FCTInterpolateMatrix(300, 0, "NONE", valid); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error in FCTInterpolateMatrix: function NONE is not defined\n");
}
}  // namespace
