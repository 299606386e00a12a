/*
 * Checks the conversion of date texts into whole numbers of the form year * 10000 + month * 100 +
 * day, so that 24 December 2013 becomes 20131224. Both tests run a table of text, expected number
 * and expected output. Rejected input gives 0, with or without a message depending on the case.
 */
#include "base/date_tools.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

constexpr const char* kFormatError = "Error: date2double() -- input not in expected format.\n";

TEST(date2double, Table)
{
    const std::tuple<const char*, int, std::string> cases[] = {
        {"24.12.2013", 20131224, ""},
        {"31.02.2000", 20000231, ""},  // no calendar check
        {"1.1.1999", 19990101, ""},
        {"24.12.2013 12:00", 20131224, ""},
        {"01.13.2013", 0, kFormatError},
        {"00.12.2013", 0, kFormatError},
        {"24.12.13", 0, kFormatError},
        {"24122013", 0, kFormatError},
        {"", 0, kFormatError}};
    for (const auto& [text, number, message] : cases)
    {
        // Starts at -1 so that an expected 0 must really come from the call.
        int result = -1;
        // Copies the text into t because a structured binding cannot be captured by a lambda
        // before C++20.
        const auto r = Capture([&, t = text] { result = date2double(t); });
        EXPECT_EQ(result, number) << text;
        EXPECT_EQ(r.out, message) << text;
    }
}

TEST(xmlDate2double, Table)
{
    // A wrong length is silent, a month or day out of range gives its warning before the format
    // error, and the year 0999 gives the format error alone.
    const std::tuple<const char*, int, std::string> cases[] = {
        {"2013-12-24", 20131224, ""},
        {"2013-12-2", 0, ""},  // not 10 characters: silent
        {"2013-12-245", 0, ""},
        {"2013-00-24", 0,
         std::string("Warning: xmlDate2double() -- month not in [1:12]\n") + kFormatError},
        {"2013-12-32", 0,
         std::string("Warning: xmlDate2double() -- day not in [1:31]\n") + kFormatError},
        {"0999-12-24", 0, kFormatError}};
    for (const auto& [text, number, message] : cases)
    {
        int result = -1;
        const auto r = Capture([&, t = text] { result = xmlDate2double(t); });
        EXPECT_EQ(result, number) << text;
        EXPECT_EQ(r.out, message) << text;
    }
}
}  // namespace
