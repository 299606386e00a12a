/*
 * Checks the allocators for vectors and matrices with freely chosen index ranges, and the error
 * exit they share. Bounds are inclusive, and each block has to be freed with the lower bounds it
 * was allocated with.
 */
#include "math/ode_arrays.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

TEST(OdeArrays, RangesAreAddressableAndZeroed)
{
    double* v = dvector(1, 4);
    for (int i = 1; i <= 4; ++i)
    {
        EXPECT_EQ(v[i], 0.0);
        v[i] = i;
    }
    FreeDVector(v, 1);

    double** m = matrix(1, 3, 2, 4);
    for (int i = 1; i <= 3; ++i)
        for (int j = 2; j <= 4; ++j)
        {
            EXPECT_EQ(m[i][j], 0.0);
            // The value 10 * i + j differs for every entry, so overlapping rows would show when
            // m[1][2] is read after m[3][4] was written.
            m[i][j] = 10 * i + j;
        }
    EXPECT_EQ(m[3][4], 34.0);
    EXPECT_EQ(m[1][2], 12.0);
    FreeMatrix(m, 1, 2);

    // n = 0 systems still get valid storage.
    FreeDVector(dvector(1, 0), 1);
    FreeMatrix(matrix(1, 0, 1, 0), 1, 1);
}

TEST(OdeArrays, NumericalErrorEndsWithExitCode1)
{
    const auto r = Capture([] { NumericalError("something failed"); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err,
              "\n \n Numerical Recipes run-time error...\nsomething failed\n"
              "...now exiting to system...\n");
}

TEST(OdeArrays, UnstorableRangeIsAnAllocationFailure)
{
    // A lower bound of -1 is refused and ends the program; no pointer comes back to the caller.
    const auto r = Capture([] { dvector(-1, 3); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out.rfind("allocation failure in dvector()\n", 0), 0u) << r.out;
    EXPECT_NE(r.err.find("allocation failure in dvector()\n"), std::string::npos);
    // Standard output ends on the message of standard error as well.
    EXPECT_EQ(r.out.substr(r.out.size() - r.err.size()), r.err);
}
}  // namespace
