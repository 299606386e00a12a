// Text files as vectors of lines: what a file reads as, that writing the
// lines back keeps its bytes, the "#STOP" line, the line limit and the
// failures of both sides.

#include "base/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/result_file.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::ReadFile;
using trx::test::TempDir;
using Lines = std::vector<std::string>;

TEST(TextFile, ReadsLinesAndWritesTheSameBytesBack)
{
    struct Case
    {
        std::string bytes;
        Lines lines;
    };
    // Lines are the pieces between "\n" characters, so a closing line break yields an empty last
    // line: "a\nb\n" gives "a", "b" and "". Without that empty line the writer could not restore
    // the final break. A "\r" stays part of its line for the same reason, and "#STOPPED" shows
    // that a line merely beginning with "#STOP" does not end the reading.
    const Case cases[] = {
        {"a\nb\n", {"a", "b", ""}},
        {"a\nb", {"a", "b"}},
        {"", {""}},
        {"\n\n", {"", "", ""}},
        {"x\r\ny\r\n", {"x\r", "y\r", ""}},
        {"a\n#STOPPED\n", {"a", "#STOPPED", ""}},
        {std::string(2046, 'w'), {std::string(2046, 'w')}},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.bytes.substr(0, 20) << '"');
        const std::string name = dir.Write("in.txt", c.bytes).string();
        CTextFileReader reader;
        // Read returns true on failure, so success is the false result.
        ASSERT_FALSE(reader.Read(name));
        EXPECT_EQ(reader.lines, c.lines);
        EXPECT_EQ(reader.line_count, static_cast<int>(c.lines.size()));
        const std::string copy = (dir.path() / "out.txt").string();
        CTextFileWriter().Write(copy, reader.lines);
        EXPECT_EQ(ReadFile(copy), c.bytes);
    }
}

TEST(TextFile, ReadingEndsAtAStopLineAndAppendsToWhatWasRead)
{
    TempDir dir;
    CTextFileReader reader;
    // Neither the "#STOP" line nor the "c" behind it is kept. The next Read adds to the same
    // vector, so a reader used for a second file needs Clear first if the old lines are not
    // wanted.
    ASSERT_FALSE(reader.Read(dir.Write("a.txt", "a\n#STOP\nc").string()));
    EXPECT_EQ(reader.lines, Lines({"a"}));
    ASSERT_FALSE(reader.Read(dir.Write("b.txt", "b").string()));
    EXPECT_EQ(reader.lines, Lines({"a", "b"}));
    EXPECT_EQ(reader.line_count, 2);
    reader.Clear();
    EXPECT_TRUE(reader.lines.empty());
    EXPECT_EQ(reader.line_count, 0);
}

TEST(TextFile, AMissingFileIsReportedAndLeavesTheLines)
{
    TempDir dir;
    const std::string name = (dir.path() / "none.txt").string();
    CTextFileReader reader;
    // The line set beforehand shows that a failed Read does not empty the vector.
    reader.lines = {"kept"};
    bool failed = false;
    const auto r = Capture([&] { failed = reader.Read(name); });
    EXPECT_TRUE(failed);
    EXPECT_EQ(r.out, "The file " + name + " can not be opened!\n");
    EXPECT_EQ(reader.lines, Lines({"kept"}));
}

TEST(TextFile, ALineAtTheLimitEndsTheRun)
{
    TempDir dir;
    // One character more than the 2046 that the first test reads without trouble.
    const std::string line(2047, 'z');
    const std::string name = dir.Write("long.txt", "a\n" + line + "\n").string();
    CTextFileReader reader;
    const auto r = Capture([&] { reader.Read(name); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              " Error - increase MAX_ZEILEN in order to read ECLIPSE data file \n Or "
              "shorten the line in " +
                  name + ": " + line + " to 2048 characters \n");
}

TEST(TextFile, WritingNoLinesLeavesAnEmptyFileAndAFailedWriteIsALostResult)
{
    TempDir dir;
    const std::string name = dir.Write("old.txt", "old contents\n").string();
    CTextFileWriter().Write(name, {});
    EXPECT_EQ(ReadFile(name), "");
    CTextFileWriter().Write(name, {"one"});
    // Breaks go only between lines, so a single line is written without one.
    EXPECT_EQ(ReadFile(name), "one");

    const std::string unwritable = (dir.path() / "no_folder" / "x.csv").string();
    // The failure is not reported at this call; it stays noted until CheckResultFiles ends the run
    // with exit code 1.
    CTextFileWriter().Write(unwritable, {"line"});
    const auto r = Capture([] { trx::CheckResultFiles(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error: the result file " + unwritable + " could not be written"),
              std::string::npos)
        << r.out;
}
}  // namespace
