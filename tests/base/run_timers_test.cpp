#include "base/run_timers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The timers are process-wide state; the "threadsafe" style runs the check in
// a freshly started copy of the test program, where no timer has run yet.
TEST(RunTimersDeathTest, NoTimerBeforeTheFirstStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(RunTimerSeconds(0) == -1 ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(RunTimers, StartedTimersCountSecondsOthersGiveMinusOne)
{
    StartRunTimer(0);
    const long elapsed = RunTimerSeconds(0);
    EXPECT_GE(elapsed, 0);
    EXPECT_LE(elapsed, 1);
    EXPECT_EQ(RunTimerSeconds(-1), -1);

    StartRunTimer(3);
    EXPECT_LE(RunTimerSeconds(3), 1);
    EXPECT_EQ(RunTimerSeconds(4), -1);
    StartRunTimer(-5);
    EXPECT_EQ(RunTimerSeconds(4), -1);
}
}  // namespace
