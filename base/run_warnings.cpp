#include "base/run_warnings.h"

#include <cstdio>

namespace trx
{
namespace
{
long warning_count = 0;
}  // namespace

void WriteWarning(WarningStream stream, const std::string& message, bool counted)
{
    // Standard output is the log of the run: a message for standard error
    // goes there too, so that the log shows it in its place.
    if (stream == WarningStream::kStderr)
    {
        std::fflush(stdout);
        std::fputs(message.c_str(), stderr);
    }
    std::fputs(message.c_str(), stdout);
    if (counted)
        CountWarning();
}

void CountWarning()
{
    ++warning_count;
}

long WarningCount()
{
    return warning_count;
}

void ResetWarningCount()
{
    warning_count = 0;
}
}  // namespace trx
