#include "driver/interrupt_signal.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
void (*CurrentInterruptAction())(int)
{
    struct sigaction now = {};
    sigaction(SIGINT, nullptr, &now);
    return now.sa_handler;
}

TEST(InterruptSignal, IgnoredThenDefault)
{
    IgnoreInterruptSignal();
    EXPECT_EQ(CurrentInterruptAction(), SIG_IGN);
    // An interrupt while ignored does not end the process.
    std::raise(SIGINT);
    RestoreInterruptSignal();
    EXPECT_EQ(CurrentInterruptAction(), SIG_DFL);
}
}  // namespace
