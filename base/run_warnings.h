#pragma once
// Warnings of a run: every warning or error line after which the run goes on
// is written through one of these writers, which count it. At a normal end
// the driver reports the count in its summary line, so that a run which
// reported something never ends on the termination line alone.
//
//   trx::Warning("Warning in CQVProcess::Create() - no NUM data\n");
//   trx::WarningToStderr("tag #SURFACE not found or input stream error in GEOObjects\n");
//
// The parts are streamed one after the other (std::ostream formatting), so no
// separator or line end is added.

#include <string>

#include "base/fatal_error.h"

namespace trx
{
enum class WarningStream
{
    kStdout,
    kStderr,  // standard error, and once on standard output as well
};

// Writes `message` as given and, when `counted`, counts one warning.
void WriteWarning(WarningStream stream, const std::string& message, bool counted = true);

template <typename... Parts>
void Warning(const Parts&... parts)
{
    WriteWarning(WarningStream::kStdout, detail::JoinParts(parts...));
}

template <typename... Parts>
void WarningToStderr(const Parts&... parts)
{
    WriteWarning(WarningStream::kStderr, detail::JoinParts(parts...));
}

// A notice for standard error that is no warning (a block that a file may
// leave out): written to standard error and standard output, not counted.
template <typename... Parts>
void NoticeToStderr(const Parts&... parts)
{
    WriteWarning(WarningStream::kStderr, detail::JoinParts(parts...), false);
}

// Counts a warning that its writer printed itself.
void CountWarning();
// Warnings counted since the start of the run (or the last reset).
long WarningCount();
void ResetWarningCount();
}  // namespace trx
