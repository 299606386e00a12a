/*
 * Checks string helpers that take paths apart and cut text at delimiters, mostly by comparing
 * small inputs with the expected result. The path helpers accept both "/" and "\", and the cases
 * pin down which one wins when a path mixes them. The text helpers are checked at their edges:
 * empty input, delimiters at either end and a missing delimiter.
 */
#include "base/text_tools.h"

#include <gtest/gtest.h>

namespace
{
TEST(extractDirectory, Table)
{
    // A separator in the very first position counts as no directory: "/a.gli" gives "", not "/".
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\model\\a.gli", "C:\\model\\"},
        {"x/y\\a.gli", "x/"},  // the last "/" wins over a later backslash
        {"/usr/m/a.gli", "/usr/m/"},
        {"a.gli", ""},
        {"/a.gli", ""},
        {"\\a.gli", ""},
        {"", ""}};
    for (const auto& [path, directory] : cases)
        EXPECT_EQ(extractDirectory(path), directory) << path;
}

TEST(prependDirectoryOf, BareNamesGoBesideTheReference)
{
    EXPECT_EQ(prependDirectoryOf("s.dat", "data/stations.stn"), "data/s.dat");
    EXPECT_EQ(prependDirectoryOf("s.dat", "stations.stn"), "s.dat");
    EXPECT_EQ(prependDirectoryOf("other/s.dat", "data/stations.stn"), "other/s.dat");
    // A separator of either kind marks the name as more than a bare one, so it is left as it
    // stands.
    EXPECT_EQ(prependDirectoryOf("..\\s.dat", "data/stations.stn"), "..\\s.dat");
}

TEST(fileNameFromPath, WithAndWithoutExtension)
{
    EXPECT_EQ(fileNameFromPath("C:/m/model.gli", true), "model.gli");
    EXPECT_EQ(fileNameFromPath("C:/m/model.gli", false), "model");
    // Here the later separator counts, whichever kind it is, and only the last dot begins the
    // extension: "c.d.gli" becomes "c.d".
    EXPECT_EQ(fileNameFromPath("a/b\\c.d.gli", false), "c.d");
    EXPECT_EQ(fileNameFromPath("a\\b/c", false), "c");
    EXPECT_EQ(fileNameFromPath("plain.txt", true), "plain.txt");
}

TEST(splitString, EmptyPiecesBetweenDelimitersCount)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(splitString("a\t\tb", '\t'), (V{"a", "", "b"}));
    // A delimiter at the end adds no empty piece, while one at the start does.
    EXPECT_EQ(splitString("a,b,", ','), (V{"a", "b"}));
    EXPECT_EQ(splitString(",a", ','), (V{"", "a"}));
    EXPECT_EQ(splitString("", ','), V{});
}

TEST(trimCharacter, BothEnds)
{
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {"x", "x"}, {" x", "x"}};
    for (auto [text, trimmed] : cases)
    {
        trimCharacter(text, ' ');
        EXPECT_EQ(text, trimmed);
    }
}

TEST(SplitAtFirstDelimiter, TokenAndRest)
{
    std::string rest;
    EXPECT_EQ(SplitAtFirstDelimiter("key value more", " ", rest), "key");
    EXPECT_EQ(rest, "value more");
    // Without a delimiter the rest is the whole text again, not empty, so a loop that waits for an
    // empty rest would never end on such input.
    EXPECT_EQ(SplitAtFirstDelimiter("single", " ", rest), "single");
    EXPECT_EQ(rest, "single");
    // A set longer than what follows the delimiter leaves an empty rest.
    EXPECT_EQ(SplitAtFirstDelimiter("a;", ";,:", rest), "a");
    EXPECT_EQ(rest, "");
}
}  // namespace
