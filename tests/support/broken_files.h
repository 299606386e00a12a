#pragma once
// Tables of broken model files for the reader tests: each row holds the text
// of a file, what its reader must report (a piece of standard output: the
// message and, where the row gives one, the location line after it) and
// whether the report ends the run.
//
//   const BrokenFile cases[] = {
//       {"$DENSITY without value", "#FLUID_PROPERTIES\n $DENSITY\n#STOP\n",
//        "Error: $DENSITY has no value\n", ".mfp\", line 2\n"},
//   };
//   for (const BrokenFile& c : cases)
//       ExpectReport(Read(c.text), c);

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/capture.h"

namespace trx::test
{
struct BrokenFile
{
    BrokenFile(const char* what_, std::string text_, std::string message_,
               std::string location_ = {}, bool fatal_ = true)
        : what(what_),
          text(std::move(text_)),
          message(std::move(message_)),
          location(std::move(location_)),
          fatal(fatal_)
    {
    }
    const char* what;      // the mistake, for the test's messages
    std::string text;      // the file
    std::string message;   // a piece of standard output
    std::string location;  // the piece that follows it (empty: not checked)
    bool fatal;            // exit code 1; otherwise the reader goes on
};

inline void ExpectReport(const CallResult& r, const BrokenFile& c)
{
    if (c.fatal)
        EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.out;
    else
        EXPECT_EQ(r.exit_code, std::nullopt) << c.what << "\n" << r.out;
    const std::size_t at = r.out.find(c.message);
    ASSERT_NE(at, std::string::npos) << c.what << ": missing\n" << c.message << "\nin\n" << r.out;
    if (c.location.empty())
        return;
    const std::size_t line_end = r.out.find('\n', at + c.message.size());
    const std::string after = r.out.substr(
        at + c.message.size(),
        line_end == std::string::npos ? std::string::npos : line_end + 1 - at - c.message.size());
    EXPECT_NE(after.find(c.location), std::string::npos) << c.what << ": location\n"
                                                         << c.location << "\nnot in\n"
                                                         << after;
}
}  // namespace trx::test
