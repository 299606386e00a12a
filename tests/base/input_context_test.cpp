#include "base/input_context.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/fatal_error.h"
#include "base/keyword_line_reader.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

TEST(InputFileScope, FatalErrorsNameTheFileLineAndWordWhileItLives)
{
    auto r = Capture(
        [&]
        {
            std::istringstream in("a\n\nb c\nd\n");
            trx::InputFileScope scope("m.tim", in);
            std::string line;
            ReadKeywordLine(in, line);
            ReadContentLine(in);  // the blank line 2, then line 3
            trx::NoteInputWord("STEPS");
            trx::FatalError("ERROR: Unrecognized time control type.\n");
        });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "ERROR: Unrecognized time control type.\n  file \"m.tim\", line 3, word "
              "\"STEPS\"\n");

    // A message without its own line end gets one; a file without a noted
    // line is named alone; outside every scope nothing is added.
    r = Capture(
        []
        {
            std::istringstream in("x\n");
            trx::InputFileScope scope("m.num", in);
            trx::FatalError("no line end");
        });
    EXPECT_EQ(r.out, "no line end\n  file \"m.num\"\n");
    r = Capture([] { trx::FatalError("plain\n"); });
    EXPECT_EQ(r.out, "plain\n");
}

TEST(InputFileScope, InnermostScopeCountsAndLinesAreCountedAfterSeeks)
{
    std::istringstream outer_in("p\nq\nr\ns\n");
    trx::InputFileScope outer("m.gli", outer_in);
    std::string line;
    ReadKeywordLine(outer_in, line);
    ReadKeywordLine(outer_in, line);
    ReadKeywordLine(outer_in, line);
    EXPECT_EQ(trx::CurrentInputLine(), 3u);
    {
        std::istringstream inner_in("t1\n");
        trx::InputFileScope inner("t.tin", inner_in);
        EXPECT_EQ(trx::CurrentInputFile(), "t.tin");
        // A line of a stream that belongs to the outer scope is noted there.
        ReadKeywordLine(outer_in, line);
        EXPECT_EQ(trx::CurrentInputLine(), 0u);
    }
    EXPECT_EQ(trx::CurrentInputFile(), "m.gli");
    EXPECT_EQ(trx::CurrentInputLine(), 4u);
    outer_in.clear();
    outer_in.seekg(2);
    ReadKeywordLine(outer_in, line);
    EXPECT_EQ(line, "q");
    EXPECT_EQ(trx::CurrentInputLine(), 2u);
    EXPECT_EQ(trx::InputLocation(), "  file \"m.gli\", line 2\n");
    trx::ForgetInputLine();
    EXPECT_EQ(trx::InputLocation(), "  file \"m.gli\"\n");
}
}  // namespace
