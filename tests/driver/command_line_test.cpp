#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

constexpr const char* kUsage =
    "Usage: trx [MODEL_ROOT] [OPTIONS]\n"
    "Where OPTIONS are:\n"
    "  -h [--help]       print this message and exit\n"
    "  -b [--build-info] print build info and exit\n"
    "  --version         print trx version and exit\n";
constexpr const char* kBuildInfo = "trx version: 5.5(QX)\ntrx date: 22.05.2014\n";

struct ScanCase
{
    std::vector<std::string> args;
    std::string model_root;
    std::string out;
};

TEST(ScanCommandLine, ModelRootAndOptionTexts)
{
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
        {{"-H", "--Version"}, "-H", ""},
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
}  // namespace
