/*
 * Covers the program's start: the banner, reading the model's base name from an input stream, and
 * TrxMain from its arguments to the model input. Streams stand in for the keyboard, and Capture
 * collects the printed text and the exit code of a run that ends early.
 */
#include "driver/program_entry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "base/model_paths.h"
#include "tests/support/capture.h"
#include "tests/support/startup_texts.h"

namespace
{
using trx::test::Capture;
using trx::test::TempDir;

constexpr const char* kBanner = trx::test::kBannerText;

TEST(PrintBanner, FramedVersionLineAndPromptWithoutNewline)
{
    EXPECT_EQ(Capture([] { PrintBanner(); }).out, kBanner);
}

TEST(ReadBaseNameFromStdin, FirstWordOfTheLineRestDiscarded)
{
    // Leading blanks, the newline and the tab are skipped, "model/one" is taken and " two three"
    // is dropped with its newline, so the second call starts at "next". The third finds the stream
    // exhausted and returns an empty name.
    std::istringstream in("  \n\t model/one two three\nnext\n");
    EXPECT_EQ(ReadBaseNameFromStdin(in), "model/one");
    EXPECT_EQ(ReadBaseNameFromStdin(in), "next");
    EXPECT_EQ(ReadBaseNameFromStdin(in), "");
    std::istringstream last("word-without-newline");
    EXPECT_EQ(ReadBaseNameFromStdin(last), "word-without-newline");
}

TEST(ReadBaseNameFromStdin, AcceptsUpTo255CharactersRefusesLonger)
{
    const std::string longest(255, 'a');
    std::istringstream ok(longest + " rest\n");
    EXPECT_EQ(ReadBaseNameFromStdin(ok), longest);

    // 256 characters is one past the limit; the name is refused, not cut short.
    std::istringstream too_long(std::string(256, 'a') + "\n");
    const auto r = Capture([&] { ReadBaseNameFromStdin(too_long); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              " Error: File name longer than 255 characters; type a shorter base path or give it "
              "on the command line\n");
}

TEST(TrxMain, OptionsWithoutModelEndWithZeroAndNoBanner)
{
    std::istringstream in("m\n");
    // Starts at -1 so that the 0 checked below can only come from TrxMain returning normally.
    int code = -1;
    const auto r = Capture([&] { code = TrxMain({"--version", "-m"}, in); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(r.out, "5.5(QX)\n");
}

TEST(TrxMain, ExistingModelIsReadFromItsBasePath)
{
    TempDir dir;
    dir.Write("sub/m.pcs", "#STOP\n");
    const std::string base = (dir.path() / "sub" / "m").string();
    std::istringstream in(base + " ignored\n");
    const auto r = Capture([&] { TrxMain({}, in); });
    // The model is read from the typed base path; it has no mesh, which
    // ends the run.
    EXPECT_EQ(r.exit_code, 1);
    // rfind with position 0 matches only at the start of the output, so this tests a prefix.
    EXPECT_EQ(r.out.rfind(std::string(kBanner) + "\n---------------------------------------------\n"
                                                 "Data input:\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("Error: mesh file " + base + ".msh: cannot be opened"),
              std::string::npos);
    // The directory keeps its trailing slash: a base of "<dir>/sub/m" gives "<dir>/sub/".
    EXPECT_EQ(model_base_name, base);
    EXPECT_EQ(model_directory, (dir.path() / "sub").string() + "/");
    struct sigaction now = {};
    // A null new action only queries the handler, here after a run that ended with an error.
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    // The model paths are globals and would otherwise carry over into later tests.
    SetModelPaths("");
}
}  // namespace
