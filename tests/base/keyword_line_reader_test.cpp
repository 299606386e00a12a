/*
 * Pins down how lines are taken from a keyword file: comments from the semicolon on and
 * surrounding blanks are cut, and lines left empty are skipped. An empty string is the end mark of
 * ReadContentLine, so callers loop until they get one. ReadUntilSubKeyword gathers up to the next
 * keyword line, while ReadRawContentLine returns the line uncut. Warnings take their file and line
 * from the InputFileScope around the stream.
 */
#include "base/keyword_line_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/input_context.h"
#include "tests/support/capture.h"

namespace
{
// Collects lines up to the first empty string. That cannot cut the list short at a blank line,
// because ReadContentLine skips those itself.
std::vector<std::string> AllContentLines(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l = ReadContentLine(in); !l.empty(); l = ReadContentLine(in))
        lines.push_back(l);
    return lines;
}

TEST(ReadContentLine, CutsCommentsTrimsBlanksAndSkipsEmptyLines)
{
    // Only blanks are trimmed, not tabs: "\tx" keeps its tab and "\t\t" counts as content, while
    // the line of five blanks is skipped.
    const std::vector<std::string> expected = {"1 2", "v", "\tx", "\t\t", "last"};
    EXPECT_EQ(AllContentLines("\n   ; c\n   1 2   ; c\n; skipped\nv;\n\tx\n\t\t\n     \nlast"),
              expected);
}

TEST(ReadContentLine, ReturnsLastLineWithoutNewlineThenEmpty)
{
    std::istringstream in("a\nb");
    EXPECT_EQ(ReadContentLine(in), "a");
    EXPECT_EQ(ReadContentLine(in), "b");
    // Reading on after the end is allowed and keeps giving the end mark.
    EXPECT_EQ(ReadContentLine(in), "");
    EXPECT_EQ(ReadContentLine(in), "");
}

TEST(ReadContentLine, HandlesCrLf)
{
    // The carriage return goes before the trimming, so "a b \r" gives "a b" and a line with
    // nothing but "\r" counts as empty.
    EXPECT_EQ(AllContentLines("a b \r\n\r\nc\r\n"), (std::vector<std::string>{"a b", "c"}));
}

TEST(ReadContentLine, LineLengthLimit)
{
    const std::string longest(kMaxKeywordLineLength, 'x');
    // The limit is inclusive: a line of exactly kMaxKeywordLineLength characters is read and the
    // next line follows.
    EXPECT_EQ(AllContentLines(longest + "\nnext\n"), (std::vector<std::string>{longest, "next"}));
    // One character more cannot be read and ends the input.
    EXPECT_TRUE(AllContentLines(longest + "y\nnext\n").empty());
}

TEST(ReadContentLine, LongLineEndsTheInputOnceWithAWarningAndIsNotReadWhole)
{
    std::streamoff stopped_at = 0;
    const auto r = trx::test::Capture(
        [&]
        {
            std::istringstream in("#NUMERICS\n$PCS_TYPE\n" + std::string(5000, 'x') + "\nnext\n");
            trx::InputFileScope scope("m.num", in);
            EXPECT_EQ(ReadContentLine(in), "#NUMERICS");
            EXPECT_EQ(ReadContentLine(in), "$PCS_TYPE");
            EXPECT_EQ(ReadContentLine(in), "");
            // Asks the buffer, not the stream, since tellg gives -1 once the stream has failed.
            stopped_at = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
            // Read again after a seek back (as the block readers do): no second warning.
            in.clear();
            // "#NUMERICS" and its line end take 10 characters, so this goes back to the start of
            // "$PCS_TYPE".
            in.seekg(10);
            EXPECT_EQ(ReadContentLine(in), "$PCS_TYPE");
            EXPECT_EQ(ReadContentLine(in), "");
        });
    EXPECT_EQ(r.out,
              "Warning: a line longer than 2047 characters ends the input here\n  file "
              "\"m.num\", line 3\n");
    // The long line starts at offset 20, after two lines of 10 characters each with their ends.
    // Reading may pass the limit by two characters at most, far short of the 5000 in the line.
    EXPECT_LE(stopped_at, static_cast<std::streamoff>(20 + kMaxKeywordLineLength + 2));
}

TEST(WarnIfNoRecords, OnlyWhenTheFileHasContentBeforeItsStop)
{
    // The misspelled "#NUMERIC" is content that yields no block, which is the case the warning is
    // for. Comments, blank lines and text after #STOP do not count.
    const std::pair<const char*, bool> cases[] = {{"#NUMERIC\n$PCS_TYPE\n", true},
                                                  {"; only a comment\n   \n", false},
                                                  {"#STOP\n#NUMERICS\n", false},
                                                  {"", false}};
    for (const auto& [text, warned] : cases)
    {
        const auto r = trx::test::Capture(
            [&]
            {
                std::istringstream in(text);
                trx::InputFileScope scope("m.num", in);
                // Brings the stream to its end first, so the check has to find the content of the
                // file from a used-up stream.
                while (ReadContentLine(in) != "")
                {
                }
                WarnIfNoRecords(in, 0, "#NUMERICS block");
                // With one record read there is no warning, whatever the text holds.
                WarnIfNoRecords(in, 1, "#NUMERICS block");
            });
        EXPECT_EQ(r.out, warned ? "Warning: the file has content, but no #NUMERICS block was "
                                  "read from it\n  file \"m.num\"\n"
                                : "")
            << text;
    }
}

TEST(CutCommentAndTrim, Table)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"    ", ""}, {"  ; c", ""}, {" a b  ;c", "a b"}, {"v;", "v"}, {"\tt ", "\tt"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CutCommentAndTrim(in), out) << "input '" << in << "'";
}

TEST(ReadUntilSubKeyword, StopsAtKeywordKeepingTrailingBlank)
{
    std::istringstream in("\n  value ; c\n $KEY ; c\nrest\n");
    std::string line = "old";
    bool new_block = true;
    // The position returned is 0, where this call began reading, not the start of the keyword
    // line.
    const std::streampos pos = ReadUntilSubKeyword(in, line, new_block);
    EXPECT_EQ(pos, std::streampos(0));
    // The leading blank and the comment are cut, but the blank before the semicolon stays, so a
    // comparison with "$KEY" would fail.
    EXPECT_EQ(line, "$KEY ");
    EXPECT_FALSE(new_block);
    EXPECT_EQ(ReadContentLine(in), "rest");
}

TEST(ReadUntilSubKeyword, HashOrEndOfInputSetsFlagAndKeepsLine)
{
    {
        std::istringstream in("x\n#STOP\n");
        std::string line = "old";
        bool new_block = false;
        ReadUntilSubKeyword(in, line, new_block);
        EXPECT_TRUE(new_block);
        // The "#STOP" line only sets the flag; `line` still holds the content line before it.
        EXPECT_EQ(line, "x");
    }
    {
        std::istringstream in("");
        std::string line = "old";
        bool new_block = false;
        ReadUntilSubKeyword(in, line, new_block);
        EXPECT_TRUE(new_block);
        EXPECT_EQ(line, "old");
    }
}

TEST(ReadUntilSubKeyword, CommentMentioningKeywordGivesEmptyLine)
{
    // The "$" is noticed even inside a comment. The line therefore ends the search like a keyword
    // line, and cutting its comment leaves nothing.
    std::istringstream in("; see $PCS_TYPE\n");
    std::string line = "old";
    bool new_block = true;
    ReadUntilSubKeyword(in, line, new_block);
    EXPECT_FALSE(new_block);
    EXPECT_EQ(line, "");
}

TEST(ReadRawContentLine, KeepsBlanksAndComment)
{
    std::istringstream in("\n   \n  ; c\n  $KEY 1 ; note\n");
    std::string line;
    ASSERT_TRUE(ReadRawContentLine(line, in));
    EXPECT_EQ(line, "  $KEY 1 ; note");
    // The end of the input is told by the return value here, not by an empty line.
    EXPECT_FALSE(ReadRawContentLine(line, in));
}
}  // namespace
