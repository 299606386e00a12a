#include "driver/program_entry.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>

#include "base/clock_times.h"
#include "base/message_log.h"
#include "base/model_paths.h"
#include "base/program_exit.h"
#include "base/program_version.h"
#include "base/result_file.h"
#include "base/run_timers.h"
#include "base/run_warnings.h"
#include "driver/command_line.h"
#include "driver/interrupt_signal.h"
#include "driver/simulation.h"

namespace
{
constexpr const char* kBannerFrame =
    "          ###################################################\n";
constexpr const char* kBannerBlank =
    "          ##                                               ##\n";
constexpr const char* kBannerTitle =
    "          ##               Quennavale-Project              ##\n";
constexpr const char* kPrompt = "\n          File name (without extension): ";
// Width of the banner's inner column that the version line is centred in.
constexpr int kBannerInnerWidth = 45;

constexpr const char* kNormalTermination = "\n^O^: Your simulation is terminated normally ^O^ \n";
constexpr const char* kCannotFindFile = " Error: Cannot find file ";
constexpr const char* kTypedNameTooLong =
    " Error: File name longer than 255 characters; type a shorter base path or give it "
    "on the command line\n";
constexpr const char* kNoBaseNameTyped = " Error: No file name was typed\n";

// Ignores SIGINT while it lives, so that every way out of the run restores
// the default action.
class InterruptSignalGuard
{
public:
    InterruptSignalGuard() { IgnoreInterruptSignal(); }
    ~InterruptSignalGuard() { RestoreInterruptSignal(); }
    InterruptSignalGuard(const InterruptSignalGuard&) = delete;
    InterruptSignalGuard& operator=(const InterruptSignalGuard&) = delete;
};

// Deletes the clock-time record on every way out of the run (the report is
// written only on a normal end).
class ClockTimesGuard
{
public:
    ClockTimesGuard() = default;
    ~ClockTimesGuard() { DeleteClockTimes(); }
    ClockTimesGuard(const ClockTimesGuard&) = delete;
    ClockTimesGuard& operator=(const ClockTimesGuard&) = delete;
};

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Builds the model from its files, runs its time loop and destroys it (an
// error of the model ends the run on the way); returns the summary line of
// what the run reported.
std::string RunSimulation(const std::string& base_name)
{
    auto simulation = std::make_unique<CSimulation>(base_name);
    simulation->RunTimeLoop();
    std::string summary = simulation->RunSummary();
    simulation.reset();
    return summary;
}
}  // namespace

void PrintBanner()
{
    char version[64];
    const int length =
        std::snprintf(version, sizeof version, "Version %s  Date %s", kTrxVersion, kTrxBuildDate);
    const int before = length < kBannerInnerWidth ? (kBannerInnerWidth - length) / 2 : 0;
    const int after = length < kBannerInnerWidth ? kBannerInnerWidth - length - before : 0;

    std::fputs("\n", stdout);
    std::fputs(kBannerFrame, stdout);
    std::fputs(kBannerBlank, stdout);
    std::fputs(kBannerTitle, stdout);
    std::fputs(kBannerBlank, stdout);
    std::fputs(kBannerBlank, stdout);
    std::printf("          ## %*s%s%*s ##\n", before, "", version, after, "");
    std::fputs(kBannerBlank, stdout);
    std::fputs(kBannerFrame, stdout);
    std::fputs(kPrompt, stdout);
    std::fflush(stdout);
}

std::string ReadBaseNameFromStdin(std::istream& input)
{
    std::string word;
    input >> word;
    if (!input.eof())
        input.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (word.size() > kMaxTypedBaseNameLength)
    {
        std::fputs(kTypedNameTooLong, stdout);
        trx::ExitProgram(1);
    }
    return word;
}

int TrxMain(int argc, char* argv[])
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return TrxMain(args, std::cin);
}

int TrxMain(const std::vector<std::string>& args, std::istream& input)
{
    const std::string model_root = ScanCommandLine(args);
    if (!args.empty() && model_root.empty())
        return 0;

    InterruptSignalGuard interrupt_signal;
    StartRunTimer(0);
    PrintBanner();

    std::string base_name;
    if (args.empty())
        base_name = ReadBaseNameFromStdin(input);
    else
    {
        base_name = model_root;
        LogLine(base_name);
    }

    if (base_name.empty())
    {
        std::fputs(kNoBaseNameTyped, stdout);
        std::fflush(stdout);
        return 1;
    }
    if (!FileExists(base_name + ".pcs"))
    {
        std::printf("%s%s\n", kCannotFindFile, base_name.c_str());
        // The process file named instead of the model: tell the base name.
        constexpr std::string_view kExtension = ".pcs";
        if (base_name.size() > kExtension.size() &&
            std::string_view(base_name).substr(base_name.size() - kExtension.size()) ==
                kExtension &&
            FileExists(base_name))
            std::printf("  a model is named by its base name, without the extension: trx %s\n",
                        base_name.substr(0, base_name.size() - kExtension.size()).c_str());
        std::fflush(stdout);
        return 1;
    }
    SetModelPaths(base_name);

    ClockTimesGuard clock_times;
    trx::ResetWarningCount();
    const std::string summary = RunSimulation(base_name);

    if (!clocktimes_registry.empty())
        clocktimes_registry.front()->WriteReport();
    trx::CheckResultFiles();
    // Only a run that got here ends normally: the termination line comes
    // after everything that can still fail.
    std::fputs(summary.c_str(), stdout);
    std::fputs(kNormalTermination, stdout);
    std::cout << "Simulation time: " << RunTimerSeconds(0) << "s"
              << "\n";
    std::cout.flush();
    return 0;
}
