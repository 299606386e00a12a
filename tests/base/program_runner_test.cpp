// Starting other programs: the arguments arrive as given with no shell in
// between, the exit status comes back, a program that cannot start gives a
// non-zero status, and the working directory is the one asked for. The
// program started is the stand-in probe, which logs what it was given; its
// control knobs are tested here as well.

#include "base/program_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/standin_scope.h"

namespace
{
namespace fs = std::filesystem;
using trx::test::ReadFile;
using trx::test::StandInScope;
using trx::test::TempDir;
using Args = std::vector<std::string>;

const std::string kProbe = "standin_probe";

class ProgramRunner : public testing::Test
{
protected:
    std::string probe_ = StandInScope::Program(kProbe).string();
    TempDir dir_;
    StandInScope standins_{dir_.path()};
};

TEST_F(ProgramRunner, ArgumentsReachTheProgramUnchanged)
{
    const Args argv = {probe_, "a b  c",      ";",           "$(touch x)", "\"", "it's",
                       "",     "back\\slash", "line\nbreak", "*",          "> y"};
    ASSERT_EQ(trx::RunProgram(argv, dir_.path().string()), 0);
    const auto calls = standins_.Calls(kProbe);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, argv);
    for (const fs::path& folder : {dir_.path(), fs::current_path()})
    {
        EXPECT_FALSE(fs::exists(folder / "x")) << folder;
        EXPECT_FALSE(fs::exists(folder / "y")) << folder;
    }
}

TEST_F(ProgramRunner, ReturnsTheExitStatus)
{
    for (const int status : {0, 3, 1, 126, 255})
    {
        SCOPED_TRACE(status);
        standins_.Control(kProbe, "exit " + std::to_string(status) + "\n");
        EXPECT_EQ(trx::RunProgram({probe_}), status);
    }
}

TEST_F(ProgramRunner, AProgramThatCannotStartGivesNonZero)
{
    const std::string text_file = dir_.Write("not_a_program", "just text\n").string();
    const struct
    {
        Args argv;
        std::string working_directory;
    } cases[] = {
        {{(dir_.path() / "no_such_program").string()}, ""},
        {{"no_such_program_anywhere_on_the_path"}, ""},
        {{text_file}, ""},
        {{probe_}, (dir_.path() / "no_such_folder").string()},
        {{}, ""},
        {{""}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(trx::CommandLineText(c.argv) + " in " + c.working_directory);
        const int status = trx::RunProgram(c.argv, c.working_directory);
        EXPECT_NE(status, 0);
        EXPECT_EQ(status, trx::kProgramNotStarted);
    }
    EXPECT_TRUE(standins_.Calls(kProbe).empty());
}

TEST_F(ProgramRunner, RunsInTheWorkingDirectoryAskedFor)
{
    const fs::path work = dir_.path() / "work folder";
    fs::create_directories(work);
    ASSERT_EQ(trx::RunProgram({probe_}, work.string()), 0);
    ASSERT_EQ(trx::RunProgram({probe_}), 0);
    // A relative program path names the program from here, also when it
    // runs elsewhere; a bare name is found on PATH.
    const fs::path relative = fs::relative(probe_, fs::current_path());
    ASSERT_EQ(trx::RunProgram({relative.string()}, work.string()), 0);
    ASSERT_EQ(trx::RunProgram({kProbe}, work.string()), 0);

    const auto calls = standins_.Calls(kProbe);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(fs::path(calls[0].working_directory), fs::canonical(work));
    EXPECT_EQ(fs::path(calls[1].working_directory), fs::current_path());
    EXPECT_EQ(fs::path(calls[2].working_directory), fs::canonical(work));
    EXPECT_EQ(calls[2].args, Args{relative.string()});
    EXPECT_EQ(calls[3].args, Args{kProbe});
}

TEST(CommandLineText, JoinsTheArgumentsWithSingleBlanks)
{
    EXPECT_EQ(trx::CommandLineText({"/opt/dumux/run", "/m/DuMux.dgf", "/m/dataForDumux.dat"}),
              "/opt/dumux/run /m/DuMux.dgf /m/dataForDumux.dat");
    EXPECT_EQ(trx::CommandLineText({"a", "", "b c"}), "a  b c");
    EXPECT_EQ(trx::CommandLineText({}), "");
}

TEST_F(ProgramRunner, StandInKnobsCountCallsWriteFilesAndChooseTheStatus)
{
    standins_.Control(kProbe,
                      "# two calls without results, then results\n"
                      "silent_calls 2\n"
                      "write out.txt 1 2 3\n"
                      "write sub/none.txt never written\n"
                      "exit_on_call 2 7\n");
    const std::string work = dir_.path().string();
    EXPECT_EQ(trx::RunProgram({probe_}, work), 0);
    EXPECT_EQ(trx::RunProgram({probe_}, work), 7);
    EXPECT_FALSE(fs::exists(dir_.path() / "out.txt"));
    // The third call writes; the file in a missing folder fails the call.
    EXPECT_EQ(trx::RunProgram({probe_}, work), 91);
    EXPECT_EQ(ReadFile(dir_.path() / "out.txt"), "1 2 3\n");

    const auto calls = standins_.Calls(kProbe);
    ASSERT_EQ(calls.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(calls[static_cast<std::size_t>(i)].number, i + 1);
}
}  // namespace
