#include "base/block_headers.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "base/input_context.h"
#include "base/keyword_line_reader.h"
#include "tests/support/capture.h"

namespace
{
TEST(BlockHeaderOfLine, TheWordFromTheHashInTheContent)
{
    EXPECT_EQ(trx::BlockHeaderOfLine("#OUTPT"), "#OUTPT");
    EXPECT_EQ(trx::BlockHeaderOfLine("  #OUTPT\tsecond ; note"), "#OUTPT");
    EXPECT_EQ(trx::BlockHeaderOfLine("; #OUTPT in a comment"), "");
    EXPECT_EQ(trx::BlockHeaderOfLine(" $NAME"), "");
}

// Reads the first line of `text` at file level and checks it as a line its
// reader did not take: how the check ends, what it wrote, and the line the
// stream stands at afterwards.
struct Checked
{
    std::optional<int> exit_code;
    std::string out;
    std::string next_line;
};

Checked Check(const std::string& text, const trx::KnownWords& known)
{
    std::istringstream in(text);
    trx::InputFileScope scope("m.bc", in);
    std::string line;
    ReadKeywordLine(in, line);
    const auto r = trx::test::Capture([&] { trx::CheckBlockHeader(in, line, known); });
    std::string next;
    ReadKeywordLine(in, next);
    return {r.exit_code, r.out, next};
}

TEST(CheckBlockHeader, AnUnknownHeaderWithContentEndsTheRun)
{
    const trx::KnownWords known = {"#BOUNDARY_CONDITION"};
    const Checked near = Check("#BOUNDARY_CONDITON\n $PCS_TYPE\n", known);
    EXPECT_EQ(near.exit_code, 1);
    EXPECT_EQ(near.out,
              "Error: block header \"#BOUNDARY_CONDITON\" is no block of this file (did you mean "
              "\"#BOUNDARY_CONDITION\"?); its block would be skipped; the blocks of this file are "
              "\"#BOUNDARY_CONDITION\", \"#STOP\"\n  file \"m.bc\", line 1, word "
              "\"#BOUNDARY_CONDITON\"\n");
    const Checked far = Check("#GEOMETRY\n$POINTS\n", known);
    EXPECT_EQ(far.exit_code, 1);
    EXPECT_EQ(far.out.rfind("Error: block header \"#GEOMETRY\" is no block of this file; its "
                            "block would be skipped",
                            0),
              0u)
        << far.out;
}

TEST(CheckBlockHeader, LinesThatDropNothingPass)
{
    const trx::KnownWords known = {"#BOUNDARY_CONDITION"};
    const std::pair<const char*, const char*> cases[] = {
        {"#NOTES\n; a comment\n   \n#BOUNDARY_CONDITION\n", "; a comment"},
        {"#NOTES\n", ""},                                    // at the end of the file
        {"#BOUNDARY_CONDITIONS\n$PCS_TYPE\n", "$PCS_TYPE"},  // holds a known header
        {"#STOP_HERE\n$PCS_TYPE\n", "$PCS_TYPE"},
        {"; #NOTES\n$PCS_TYPE\n", "$PCS_TYPE"},  // in a comment
        {" $PCS_TYPE\n GROUNDWATER_FLOW\n", " GROUNDWATER_FLOW"},
    };
    for (const auto& [text, next] : cases)
    {
        const Checked c = Check(text, known);
        EXPECT_EQ(c.exit_code, std::nullopt) << text << c.out;
        EXPECT_EQ(c.out, "") << text;
        EXPECT_EQ(c.next_line, next) << text;  // the stream is where it was
    }
}
}  // namespace
