/*
 * Checks how the argument list becomes the model root and which texts the options print on the
 * way. ScanCommandLine runs under Capture, so printed text and exit code can be compared without
 * ending the test program.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"
#include "tests/support/startup_texts.h"

namespace
{
using trx::test::Capture;
using trx::test::kBuildInfoText;
using trx::test::kUsageText;

constexpr const char* kUsage = kUsageText;
constexpr const char* kBuildInfo = kBuildInfoText;

struct ScanCase
{
    std::vector<std::string> args;
    std::string model_root;
    std::string out;
};

TEST(ScanCommandLine, ModelRootAndOptionTexts)
{
    // The first plain word is the root, but a word after -m replaces it. That word is taken even
    // if it looks like an option: "-m -h" gives the root "-h" and prints no usage. A closing -m
    // without a word changes nothing. Texts come out in the order of the options.
    const ScanCase cases[] = {
        {{}, "", ""},
        {{"a"}, "a", ""},
        {{"a", "b"}, "a", ""},
        {{"-m", "a", "b"}, "a", ""},
        {{"a", "-m", "b"}, "b", ""},
        {{"a", "--model-root", "b"}, "b", ""},
        {{"-m"}, "", ""},
        {{"a", "-m"}, "a", ""},
        {{"-m", "-h"}, "-h", ""},
        {{"-h"}, "", kUsage},
        {{"--help", "a"}, "a", kUsage},
        {{"--version"}, "", "5.5(QX)\n"},
        {{"-b"}, "", kBuildInfo},
        {{"--version", "-b"}, "", std::string("5.5(QX)\n") + kBuildInfo},
        {{"--build-info", "-h", "--version"}, "", std::string(kBuildInfo) + kUsage + "5.5(QX)\n"},
        {{"-m", "-H"}, "-H", ""},
    };
    for (const ScanCase& c : cases)
    {
        std::string root;
        const auto r = Capture([&] { root = ScanCommandLine(c.args); });
        std::string label;
        for (const std::string& a : c.args)
            label += "'" + a + "' ";
        EXPECT_EQ(root, c.model_root) << label;
        EXPECT_EQ(r.out, c.out) << label;
    }
}
TEST(ScanCommandLine, UnknownOptionEndsTheRunWithTheUsage)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-x"}, {"a", "--Version"}, {"-h", "-H"}})
    {
        const auto r = Capture([&] { ScanCommandLine(args); });
        EXPECT_EQ(r.exit_code, 1) << args.back();
        const std::string expected = "Error: unknown option \"" + args.back() + "\"\n" + kUsage;
        // The earlier -h prints its own usage, so just the end is compared; this check keeps the
        // subtraction below from wrapping around.
        ASSERT_GE(r.out.size(), expected.size());
        EXPECT_EQ(r.out.substr(r.out.size() - expected.size()), expected);
    }
}
}  // namespace
