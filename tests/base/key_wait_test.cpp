#include "base/key_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/capture.h"

namespace
{
// The tests run without a terminal on standard input: the wait returns at
// once and writes nothing.
TEST(KeyWait, ReturnsAtOnceWithoutATerminal)
{
    if (isatty(STDIN_FILENO) != 0)
        GTEST_SKIP() << "standard input is a terminal";
    const auto r = trx::test::Capture([] { trx::WaitForKey(); });
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.exit_code.has_value());
}
}  // namespace
