// Warnings are counted for the summary of a run; a message for standard
// error is written to standard output as well, once.

#include "base/run_warnings.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

TEST(RunWarnings, WarningsAreCountedNoticesAreNot)
{
    trx::ResetWarningCount();
    const auto r = Capture(
        []
        {
            trx::Warning("Warning: ", 2, " double points\n");
            trx::WarningToStderr("ERROR in Polygon::initialise()\n");
            trx::NoticeToStderr("tag #SURFACE not found\n");
        });
    EXPECT_EQ(trx::WarningCount(), 2);
    EXPECT_EQ(r.out,
              "Warning: 2 double points\nERROR in Polygon::initialise()\ntag #SURFACE not found\n");
    EXPECT_EQ(r.err, "ERROR in Polygon::initialise()\ntag #SURFACE not found\n");
    trx::ResetWarningCount();
    EXPECT_EQ(trx::WarningCount(), 0);
}
}  // namespace
