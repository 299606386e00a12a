#include "base/fatal_error.h"

#include <cstdio>

#include "base/input_context.h"
#include "base/message_log.h"
#include "base/program_exit.h"

namespace trx
{
void EndWithMessage(FatalStream stream, const std::string& text, int code)
{
    // While a file is read, the line after the message names it.
    const std::string location = InputLocation();
    const bool own_line = location.empty() || text.empty() || text.back() == '\n';
    const std::string message = text + (own_line ? "" : "\n") + location;
    switch (stream)
    {
        case FatalStream::kStdout:
            std::fputs(message.c_str(), stdout);
            break;
        case FatalStream::kStderr:
            // Standard output ends on the error as well.
            std::fflush(stdout);
            std::fputs(message.c_str(), stderr);
            std::fputs(message.c_str(), stdout);
            break;
        case FatalStream::kMessageLogError:
            LogError(message);
            break;
        case FatalStream::kMessageLogText:
            LogText(message);
            break;
    }
    // A message log in its file: standard output ends on the error too.
    if ((stream == FatalStream::kMessageLogError || stream == FatalStream::kMessageLogText) &&
        !MsgLogPath().empty())
        std::fputs(message.c_str(), stdout);
    ExitProgram(code);
}
}  // namespace trx
