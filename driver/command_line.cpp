#include "driver/command_line.h"

#include <cstdio>

#include "base/program_version.h"

namespace
{
constexpr const char* kUsageText[] = {
    "Usage: trx [MODEL_ROOT] [OPTIONS]\n",
    "Where OPTIONS are:\n",
    "  -h [--help]       print this message and exit\n",
    "  -b [--build-info] print build info and exit\n",
    "  --version         print trx version and exit",
};

void PrintUsage()
{
    for (const char* piece : kUsageText)
        std::fputs(piece, stdout);
    std::fputs("\n", stdout);
}

void PrintBuildInfo()
{
    std::printf("trx version: %s\ntrx date: %s\n", kTrxVersion, kTrxBuildDate);
}

void PrintVersion()
{
    std::printf("%s\n", kTrxVersion);
}
}  // namespace

std::string ScanCommandLine(const std::vector<std::string>& args)
{
    std::string model_root;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h")
            PrintUsage();
        else if (a == "--build-info" || a == "-b")
            PrintBuildInfo();
        else if (a == "--version")
            PrintVersion();
        else if (a == "--model-root" || a == "-m")
        {
            if (i + 1 < args.size())
                model_root = args[++i];
        }
        else if (model_root.empty())
            model_root = a;
    }
    std::fflush(stdout);
    return model_root;
}
