// The word and data-file helpers of the chemistry readers.

#include "chemistry/data_file_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace trx::test
{
namespace
{
using Lines = std::vector<std::string>;

TEST(SplitIntoWords, RunsOfBlanksTabsAndLineBreaksSeparate)
{
    // A carriage return separates words too, so lines with "\r\n" endings leave no stray character
    // on the last word.
    EXPECT_EQ(SplitIntoWords("  a\tb"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitIntoWords("name  formula \r\n"), (Lines{"name", "formula"}));
    EXPECT_TRUE(SplitIntoWords("").empty());
    EXPECT_TRUE(SplitIntoWords(" \t ").empty());
}

TEST(ReadDataFileLines, CommentsAndBlankLinesGoAndEndCloses)
{
    TempDir dir;
    const std::string name = dir.Write("d.dat", "* c\n\n x  y   z\n*also a comment\nlast\n").string();
    Lines lines{"kept"};
    const CallResult r = Capture([&] { EXPECT_EQ(ReadDataFileLines(name, lines), 1); });
    // Each kept line is rebuilt from its words with one blank after every word, hence "x y z "
    // with a blank at the end. Lines starting with "*" and empty ones are dropped, and "END" is
    // added behind what the vector already held.
    EXPECT_EQ(lines, (Lines{"kept", "x y z ", "last ", "END"}));
    EXPECT_EQ(r.out, "");
}

TEST(ReadDataFileLines, MissingFileWarnsAndAddsNothing)
{
    TempDir dir;
    Lines lines;
    const CallResult r = Capture(
        [&] { EXPECT_EQ(ReadDataFileLines((dir.path() / "none.dat").string(), lines), 1); });
    // The return value is 1 here as well, so it does not tell a missing file from a read one; the
    // missing "END" does.
    EXPECT_EQ(r.out, "\n Warning ! Could not open data file.\n");
    EXPECT_TRUE(lines.empty());
}

TEST(FilesHaveSameLines, EqualOnlyWithTheSameLinesToTheSameEnd)
{
    TempDir dir;
    const std::string a = dir.Write("a", "one\ntwo\nthree\n").string();
    const struct
    {
        const char* text;
        bool same;
    } cases[] = {
        {"one\ntwo\nthree\n", true},
        {"one\ntwo\nthree", true},  // the last line break makes no line
        {"one\ntwO\nthree\n", false},
        {"one\ntwo\nthree\nfour\n", false},  // the first file is a strict prefix
        {"one\ntwo\n", false},               // the second is
        {"one\ntwo \nthree\n", false},
    };
    for (const auto& c : cases)
    {
        const std::string b = dir.Write("b", c.text).string();
        EXPECT_EQ(FilesHaveSameLines(a, b), c.same) << c.text;
        // Both orders are compared, because a check that stops at the end of the first file would
        // take a strict prefix for equal.
        EXPECT_EQ(FilesHaveSameLines(b, a), c.same) << c.text;
    }
    EXPECT_FALSE(FilesHaveSameLines(a, (dir.path() / "none").string()));
    EXPECT_FALSE(FilesHaveSameLines((dir.path() / "none").string(), a));
}

TEST(DropBlankLines, KeepsLinesWithWordsUnchanged)
{
    // Unlike ReadDataFileLines, this keeps the blanks inside and around a line; a line of tabs or
    // blanks alone counts as blank.
    EXPECT_EQ(DropBlankLines({"", " a  b ", "\t", "c", "  "}), (Lines{" a  b ", "c"}));
}
}  // namespace
}  // namespace trx::test
