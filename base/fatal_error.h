#pragma once
// The one way to end the run on an error: the message is written, exactly as
// given, to the stream the error belongs on, and the run ends through
// trx::ExitProgram (exit code 1 unless a caller says otherwise). A message
// for standard error is written to standard output too, so that the log of
// the run ends on it.
//
//   trx::FatalError("Error in ", file_name, ": no MSH data\n");
//   trx::FatalErrorToStderr("error in CInitialCondition::Read: point name \"", name, "\" not
//   found!\n"); trx::FatalLogError("Fatal error: No valid PCS type");
//
// The parts are streamed one after the other (std::ostream formatting), so no
// separator or line end is added.

#include <sstream>
#include <string>

namespace trx
{
enum class FatalStream
{
    kStdout,
    kStderr,
    kMessageLogError,  // LogError of the message log
    kMessageLogText,   // LogText of the message log
};

// Writes `message` to `stream` and ends the run with `code`. While a file is
// read (trx::InputFileScope, base/input_context.h) a line naming the file and
// the line follows the message.
[[noreturn]] void EndWithMessage(FatalStream stream, const std::string& message, int code = 1);

namespace detail
{
template <typename... Parts>
std::string JoinParts(const Parts&... parts)
{
    std::ostringstream text;
    (text << ... << parts);
    return text.str();
}
}  // namespace detail

template <typename... Parts>
[[noreturn]] void FatalError(const Parts&... parts)
{
    EndWithMessage(FatalStream::kStdout, detail::JoinParts(parts...));
}

template <typename... Parts>
[[noreturn]] void FatalErrorToStderr(const Parts&... parts)
{
    EndWithMessage(FatalStream::kStderr, detail::JoinParts(parts...));
}

template <typename... Parts>
[[noreturn]] void FatalLogError(const Parts&... parts)
{
    EndWithMessage(FatalStream::kMessageLogError, detail::JoinParts(parts...));
}

template <typename... Parts>
[[noreturn]] void FatalLogText(const Parts&... parts)
{
    EndWithMessage(FatalStream::kMessageLogText, detail::JoinParts(parts...));
}
}  // namespace trx
