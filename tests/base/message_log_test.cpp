/*
 * Checks where log text goes: to the .msg file of the model between StartMsgLog and StopMsgLog if
 * that file already exists, otherwise to standard output.
 */
#include "base/message_log.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::ReadFile;
using trx::test::TempDir;

TEST(MessageLog, WritersFormatOnStandardOutput)
{
    // The log target is shared state, so it is reset before output is captured.
    StopMsgLog();
    const auto r = Capture([] {
        LogLine("line");
        LogText("text");
        LogError("bad");
        LogLong(-42);
        LogDouble(0.5, 0, 0);
        LogDouble(3.14159, 10, 3);
    });
    // The last number is 10 characters wide with 3 significant digits.
    EXPECT_EQ(r.out, "line\n            text\n!!!!!!!!  bad\n\n            -42" "0.5" "      3.14");
}

TEST(MessageLog, AppendsToExistingMsgFileOnlyWhileStarted)
{
    TempDir dir;
    const auto msg = dir.Write("m.msg", "earlier\n");
    const std::string base = (dir.path() / "m").string();
    const auto r = Capture([&] {
        StartMsgLog(base);
        LogText("reading");
        StopMsgLog();
        LogText("after");
    });
    // The earlier text stays, as the log appends.
    EXPECT_EQ(ReadFile(msg), "earlier\nreading");
    EXPECT_EQ(r.out, "after");
}

TEST(MessageLog, WithoutMsgFileEverythingGoesToStandardOutput)
{
    TempDir dir;
    const auto r = Capture([&] {
        StartMsgLog((dir.path() / "m").string());
        LogText("reading");
        StopMsgLog();
    });
    EXPECT_EQ(r.out, "reading");
    // Starting the log must not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "m.msg"));
}
}  // namespace
