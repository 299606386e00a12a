/*
 * Covers the reading of values that follow a keyword. ParseNumber judges one token; ValueLine
 * looks up the value line after the keyword and hands out its tokens from left to right;
 * ReadValueWord takes a single word from the stream. A bad value ends the run, while an absent one
 * warns or ends the run depending on the need asked for. Messages name the file and line noted by
 * the InputFileScope, so the tests open a scope and read the keyword line before they ask for
 * values.
 */
#include "base/keyword_values.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/input_context.h"
#include "base/keyword_line_reader.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

// A token is accepted only if all of it is a number that fits the type. On refusal the target
// keeps its value, which the tests see by setting it to a known number first.
TEST(ParseNumber, WholeTokenFiniteAndFitting)
{
    int i = 7;
    EXPECT_TRUE(trx::ParseNumber("+5", i));
    EXPECT_EQ(i, 5);
    // "3000000000" is a well-formed integer but exceeds the 2147483647 of a 32-bit int; "5.0" and
    // "1e3" are refused although their values are whole.
    for (const char* bad : {"5junk", "5.0", "", "3000000000", "0x10", "1e3", "--1", "+"})
    {
        i = 7;
        EXPECT_FALSE(trx::ParseNumber(bad, i)) << bad;
        EXPECT_EQ(i, 7) << bad;
    }
    long l = 0;
    // The same size of number that int refuses fits a 64-bit long.
    EXPECT_TRUE(trx::ParseNumber("-3000000000", l));
    EXPECT_EQ(l, -3000000000L);
    unsigned u = 1;
    // A minus sign is refused for unsigned types instead of wrapping round to a huge number, while
    // 4000000000 still fits below 4294967295.
    EXPECT_FALSE(trx::ParseNumber("-1", u));
    EXPECT_TRUE(trx::ParseNumber("4000000000", u));

    const std::pair<const char*, double> good[] = {
        {"1e-12", 1e-12}, {".5", 0.5}, {"5.", 5.0}, {"+1.5", 1.5}, {"-2E3", -2000.0}};
    for (const auto& [token, value] : good)
    {
        double d = 0.0;
        EXPECT_TRUE(trx::ParseNumber(token, d)) << token;
        EXPECT_EQ(d, value) << token;
    }
    // "1e999" is written correctly but overflows a double; "1,5" must not be read as 1 with a rest
    // left over.
    for (const char* bad : {"nan", "inf", "-inf", "1e999", "1e5x", "1,5", "1e", "0x1p3"})
    {
        double d = 3.0;
        EXPECT_FALSE(trx::ParseNumber(bad, d)) << bad;
        EXPECT_EQ(d, 3.0) << bad;
    }
}

// Reads the keyword line and then the value line of `text` as file "m.num",
// reading an int (ranged) or a double with `read`.
trx::test::CallResult ReadValues(const std::string& text,
                                 const std::function<void(trx::ValueLine&)>& read)
{
    return Capture(
        [&]
        {
            std::istringstream in(text);
            // The scope has to exist before the first read, or the lines would not be counted for
            // the messages.
            trx::InputFileScope scope("m.num", in);
            std::string keyword;
            ReadKeywordLine(in, keyword);
            // Construction already moves on to the value line, past blank and comment lines;
            // `read` then only takes tokens from it.
            trx::ValueLine values(in, keyword);
            read(values);
        });
}

TEST(ValueLine, BadValuesEndTheRunNamingKeywordValueFileAndLine)
{
    // One value line, the reads made on it and the message that the last read must end with.
    struct Case
    {
        const char* line;
        std::function<void(trx::ValueLine&)> read;
        const char* message;
    };
    int i = 0;
    unsigned u = 0;
    double d = 0.0;
    // The reads must match the tokens up to the bad one: in "2 1 nan" two integers pass and the
    // third read fails. Syntax, size and range have messages of their own, so "5junk" is not an
    // integer but "99999999999" is too large for one.
    const Case cases[] = {
        {"2 1 nan", [&](trx::ValueLine& v) { v.Read(i), v.Read(i), v.Read(d); },
         "$LINEAR_SOLVER value \"nan\" is not a finite number"},
        {"1e999", [&](trx::ValueLine& v) { v.Read(d); },
         "$LINEAR_SOLVER value \"1e999\" is not a finite number"},
        {"5junk", [&](trx::ValueLine& v) { v.Read(i); },
         "$LINEAR_SOLVER value \"5junk\" is not an integer"},
        {"99999999999", [&](trx::ValueLine& v) { v.Read(i); },
         "$LINEAR_SOLVER value \"99999999999\" is too large for an integer"},
        {"-1", [&](trx::ValueLine& v) { v.Read(u); },
         "$LINEAR_SOLVER value \"-1\" is not a whole number"},
        {"-4", [&](trx::ValueLine& v) { v.Read(i, trx::kAtLeastOne); },
         "$LINEAR_SOLVER value \"-4\" must be at least 1"},
        {"-4", [&](trx::ValueLine& v) { v.Read(i, trx::kAtLeastZero); },
         "$LINEAR_SOLVER value \"-4\" must be at least 0"},
        {"0", [&](trx::ValueLine& v) { v.Read(d, trx::kAboveZero); },
         "$LINEAR_SOLVER value \"0\" must be greater than 0"},
        {"7", [&](trx::ValueLine& v) { v.Read(i, trx::Between(0, 6)); },
         "$LINEAR_SOLVER value \"7\" must be from 0 to 6"},
    };
    for (const Case& c : cases)
    {
        const auto r = ReadValues(std::string("$LINEAR_SOLVER\n ; note\n") + c.line + "\n", c.read);
        EXPECT_EQ(r.exit_code, 1) << c.line;
        EXPECT_EQ(r.out, std::string("Error: ") + c.message + "\n  file \"m.num\", line 3\n")
            << c.line;
    }
}

TEST(ValueLine, MissingValuesLeaveFieldsAndRangesAccepted)
{
    int method = 2;
    int iterations = 1000;
    double tolerance = 1e-12;
    std::string word;
    // Two tokens stand before the comment and three reads follow. "+3" and 1e-9 are stored; the
    // third read finds nothing.
    const auto r = ReadValues("$LINEAR_SOLVER\n  +3 1e-9  ; comment\n",
                              [&](trx::ValueLine& v)
                              {
                                  EXPECT_TRUE(v.Read(method, trx::Between(0, 6)));
                                  EXPECT_TRUE(v.Read(tolerance, trx::kAboveZero));
                                  // A missing optional value gives false and leaves the default of
                                  // 1000 in place, without a message.
                                  EXPECT_FALSE(v.Read(iterations, trx::kAtLeastOne));
                                  EXPECT_TRUE(v.AtEnd());
                                  EXPECT_EQ(v.Word(), "");
                                  // Missing tells that there was no value line at all. It stays
                                  // false when the tokens of an existing line are used up.
                                  EXPECT_FALSE(v.Missing());
                              });
    EXPECT_EQ(r.exit_code, std::nullopt);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(method, 3);
    EXPECT_EQ(tolerance, 1e-9);
    EXPECT_EQ(iterations, 1000);
}

TEST(ValueLine, BlockOrKeywordLineIsNotAValue)
{
    // A line that starts a block or names another keyword must not be swallowed as a value, or the
    // block reader would lose it.
    for (const char* next : {"#NUMERICS", "$PCS_TYPE"})
    {
        std::string after;
        const auto r = Capture(
            [&]
            {
                std::istringstream in(std::string("$PCS_TYPE\n\n") + next + "\n B\n");
                trx::InputFileScope scope("m.num", in);
                std::string keyword;
                ReadKeywordLine(in, keyword);
                trx::ValueLine values(in, "$PCS_TYPE");
                EXPECT_TRUE(values.Missing());
                EXPECT_EQ(values.Word(), "");
                after = ReadContentLine(in);  // the line is read again by the block reader
            });
        EXPECT_EQ(after, next);
        EXPECT_EQ(r.out,
                  "Warning: $PCS_TYPE has no value; the line in its place is read as the next "
                  "keyword line\n  file \"m.num\", line 3\n");
    }
    const auto r =
        ReadValues("$PCS_TYPE\n  \n", [](trx::ValueLine& v) { EXPECT_TRUE(v.Missing()); });
    EXPECT_EQ(r.out,
              "Warning: $PCS_TYPE has no value; the input ends after it\n  file \"m.num\", line "
              "2\n");
}

// The model files need their values: a missing value line is fatal at the
// keyword's line, a short value line names the missing value, an unknown
// model number names itself.
TEST(ValueLine, RequiredValuesEndTheRunNamingKeywordAndLine)
{
    // A whole file text, the reads made once its keyword line has been passed, and the full output
    // expected.
    struct Case
    {
        const char* text;
        std::function<void(std::istream&)> read;
        const char* message;
    };
    double d = 0.0;
    std::string word;
    // Where no value line exists, kRequired names the line of the keyword, not the line where the
    // search stopped. Where the line is too short, the message names that line, the number of the
    // missing value counted from 1, and the text found. Without kRequired, as for $FLUID_TYPE,
    // construction only warns and the later Need ends the run, so both messages appear.
    const Case cases[] = {
        {"; fluid\n$DENSITY\n ; none\n$VISCOSITY\n 1 1e-3\n",
         [](std::istream& in) { trx::ValueLine(in, "$DENSITY", trx::ValueNeed::kRequired); },
         "Error: $DENSITY has no value\n  file \"m.mfp\", line 2\n"},
        {"$DENSITY\n",
         [](std::istream& in) { trx::ValueLine(in, "$DENSITY", trx::ValueNeed::kRequired); },
         "Error: $DENSITY has no value\n  file \"m.mfp\", line 1\n"},
        {"$DENSITY\n 1\n",
         [&](std::istream& in)
         {
             trx::ValueLine v(in, "$DENSITY", trx::ValueNeed::kRequired);
             v.Need(d);
             v.Need(d, trx::kAboveZero);
         },
         "Error: $DENSITY has too few values: value 2 is missing from \"1\"\n"
         "  file \"m.mfp\", line 2\n"},
        {"$DENSITY\n 1 -5\n",
         [&](std::istream& in)
         {
             trx::ValueLine v(in, "$DENSITY", trx::ValueNeed::kRequired);
             v.Need(d);
             v.Need(d, trx::kAboveZero);
         },
         "Error: $DENSITY value \"-5\" must be greater than 0\n  file \"m.mfp\", line 2\n"},
        {"$FLUID_TYPE\n  \n",
         [&](std::istream& in) { trx::ValueLine(in, "$FLUID_TYPE").Need(word); },
         "Warning: $FLUID_TYPE has no value; the input ends after it\n  file \"m.mfp\", line "
         "2\nError: $FLUID_TYPE has too few values: value 1 is missing from \"\"\n  file "
         "\"m.mfp\", line 2\n"},
        {"$DENSITY\n 16\n", [](std::istream&) { trx::UnknownModelNumber("$DENSITY", 16); },
         "Error: $DENSITY model 16 is not a model of this keyword\n  file \"m.mfp\", line 1\n"},
        {"$UNIT\n$X\n",
         [&](std::istream& in)
         { trx::ReadValueWord(in, "$UNIT", word, trx::ValueNeed::kRequired); },
         "Error: $UNIT has no value\n  file \"m.mfp\", line 1\n"},
    };
    for (const Case& c : cases)
    {
        const auto r = Capture(
            [&]
            {
                std::istringstream in(c.text);
                trx::InputFileScope scope("m.mfp", in);
                std::string keyword;
                while (ReadKeywordLine(in, keyword) && CutCommentAndTrim(keyword).empty())
                {
                }
                c.read(in);
            });
        // An exit code of 1 shows that the run ended inside `read` and did not return from it.
        EXPECT_EQ(r.exit_code, 1) << c.text;
        EXPECT_EQ(r.out, c.message) << c.text;
    }
}

TEST(ValueLine, TokensLeftCountsWhatIsNotYetRead)
{
    // Of takes the tokens from a given text, without a stream. The double blank does not count as
    // a token, so three are left at first.
    trx::ValueLine v = trx::ValueLine::Of("ORTHOTROPIC  1e-4 1e-4", "$PERMEABILITY_TENSOR");
    EXPECT_EQ(v.TokensLeft(), 3u);
    // Taking a word lowers the count by one, so a caller can choose by the number of tokens that
    // remain.
    EXPECT_EQ(v.NeedWord(), "ORTHOTROPIC");
    EXPECT_EQ(v.TokensLeft(), 2u);
    EXPECT_EQ(v.Label(), "$PERMEABILITY_TENSOR");
}

TEST(ReadValueWord, NextWordOfTheFileOrTheMissingValue)
{
    std::string unit = "SECOND";
    std::string after;
    auto r = Capture(
        [&]
        {
            std::istringstream in("$TIME_UNIT\n\n   DAY  $X\n#STOP\n");
            trx::InputFileScope scope("m.tim", in);
            std::string line;
            ReadKeywordLine(in, line);
            EXPECT_TRUE(trx::ReadValueWord(in, "$TIME_UNIT", unit));
            // The word found is "$X", a keyword, so the call gives false and `unit` keeps "DAY".
            EXPECT_FALSE(trx::ReadValueWord(in, "$TIME_UNIT", unit));
            ReadKeywordLine(in, after);
        });
    EXPECT_EQ(unit, "DAY");
    EXPECT_EQ(after, "  $X");  // put back before the keyword word
    EXPECT_EQ(r.out,
              "Warning: $TIME_UNIT has no value; the line in its place is read as the next "
              "keyword line\n  file \"m.tim\", line 3\n");
    r = Capture(
        [&]
        {
            // Here the keyword in place of the value is a line of its own. `unit` must still hold
            // "DAY" from the first part.
            std::istringstream in("$TIME_UNIT\n#STOP\n");
            trx::InputFileScope scope("m.tim", in);
            ReadKeywordLine(in, after);
            EXPECT_FALSE(trx::ReadValueWord(in, "$TIME_UNIT", unit));
            ReadKeywordLine(in, after);
        });
    EXPECT_EQ(unit, "DAY");
    EXPECT_EQ(after, "#STOP");
    EXPECT_EQ(r.out,
              "Warning: $TIME_UNIT has no value; the line in its place is read as the next "
              "keyword line\n  file \"m.tim\", line 2\n");
}

TEST(ReadKeywordBlocks, ReadsBlocksUntilStop)
{
    // The "x" before the first block is passed over, and the "#B" after "#STOP" must not be read.
    std::istringstream in("x\n#B\n1\n#B\n2\n#STOP\n#B\n");
    std::vector<std::string> seen;
    ReadKeywordBlocks(in, "#B",
                      [&](std::istream& block)
                      {
                          // The handler returns the position where it stopped: the first block
                          // starts at offset 5 and ends at 7 after "1" and its line end. If the
                          // stream had failed, tellg would give -1, and the start position is
                          // returned instead.
                          const std::streampos end = block.tellg();
                          seen.push_back(ReadContentLine(block));
                          return block.tellg() > end ? block.tellg() : end;
                      });
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
}
}  // namespace
