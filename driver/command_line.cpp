/*
 * Walks the arguments once from left to right, printing for each option as it is reached and
 * remembering the model root. The usage text is assembled in one place, so the help output and the
 * unknown-option error show the same wording. Output goes through stdio and is flushed before the
 * scan returns or fails.
 */
#include "driver/command_line.h"

#include <cstdio>

#include "base/fatal_error.h"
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

std::string UsageText()
{
    std::string text;
    for (const char* piece : kUsageText)
        text += piece;
    // The last piece of kUsageText has no newline of its own; this one ends the text.
    return text + "\n";
}

void PrintUsage()
{
    std::fputs(UsageText().c_str(), stdout);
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
            // Stepping i consumes the value, so a root starting with "-" is not tested as an
            // option.
            if (i + 1 < args.size())
                model_root = args[++i];
        }
        else if (a.size() > 1 && a[0] == '-')
        {
            std::fflush(stdout);
            trx::FatalError("Error: unknown option \"", a, "\"\n", UsageText());
        }
        else if (model_root.empty())
            model_root = a;
    }
    std::fflush(stdout);
    return model_root;
}
