// The fatal form: the message on its stream, and standard output ending on
// it whatever the stream.

#include "base/fatal_error.h"

#include <gtest/gtest.h>

#include "base/message_log.h"
#include "tests/support/capture.h"

namespace
{
// Capture hands back the exit code, so the test goes on after the fatal call. The three arguments
// are joined without separators, which is why the first ends in a blank.
TEST(FatalError, AMessageForStandardErrorEndsStandardOutputToo)
{
    const auto r = trx::test::Capture(
        [] { trx::FatalErrorToStderr("error opening stream from ", "m.gli", "\n"); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "error opening stream from m.gli\n");
    EXPECT_EQ(r.out, "error opening stream from m.gli\n");
}

TEST(FatalError, AMessageForTheLogFileEndsStandardOutputToo)
{
    trx::test::TempDir dir;
    const std::string base = (dir.path() / "m").string();
    dir.Write("m.msg", "");
    StartMsgLog(base);
    const auto r = trx::test::Capture([] { trx::FatalLogText("PCSMoveNOD: no valid process\n"); });
    // Ends the global log before its file is read, and keeps later tests from writing into it.
    StopMsgLog();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(trx::test::ReadFile(dir.path() / "m.msg"), "PCSMoveNOD: no valid process\n");
    EXPECT_EQ(r.out, "PCSMoveNOD: no valid process\n");
}
}  // namespace
