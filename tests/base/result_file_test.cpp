// Result files note what they could not write; the next check ends the run
// naming the file and the reason.

#include "base/result_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

TEST(ResultFile, AWrittenFileLeavesNothingToReport)
{
    trx::test::TempDir dir;
    {
        trx::ResultFile out((dir.path() / "a.tec").string(), std::ios::trunc);
        out << "1 2 3\n";
    }
    EXPECT_EQ(trx::test::ReadFile(dir.path() / "a.tec"), "1 2 3\n");
    const auto r = Capture([] { trx::CheckResultFiles(); });
    EXPECT_FALSE(r.exit_code.has_value());
    EXPECT_EQ(r.out, "");
}

TEST(ResultFile, OpenAndWriteFailuresEndTheRunAtTheCheck)
{
    trx::test::TempDir dir;
    struct Case
    {
        std::string name;
        std::string reason;
    } cases[] = {
        {(dir.path() / "no_such_folder" / "a.tec").string(),
         "it cannot be opened (No such file or directory)"},
        {"/dev/full", "No space left on device"},
    };
    for (const Case& c : cases)
    {
        {
            trx::ResultFile out(c.name, std::ios::app);
            out << std::string(100000, 'x');
        }
        const auto r = Capture([] { trx::CheckResultFiles(); });
        EXPECT_EQ(r.exit_code, 1) << c.name;
        EXPECT_EQ(r.out,
                  "Error: the result file " + c.name + " could not be written: " + c.reason + "\n");
    }
    // The first failure of a step is the one reported; the check clears it.
    {
        trx::ResultFile first("/dev/full", std::ios::app);
        first << std::string(100000, 'x');
        first.Close();
        trx::ResultFile second((dir.path() / "none" / "b.tec").string(), std::ios::app);
    }
    const auto r = Capture([] { trx::CheckResultFiles(); });
    EXPECT_NE(r.out.find("/dev/full"), std::string::npos) << r.out;
    EXPECT_FALSE(Capture([] { trx::CheckResultFiles(); }).exit_code.has_value());
}
}  // namespace
