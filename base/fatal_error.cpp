#include "base/fatal_error.h"

#include <cstdio>

#include "base/message_log.h"
#include "base/program_exit.h"

namespace trx
{
void EndWithMessage(FatalStream stream, const std::string& message, int code)
{
    switch (stream)
    {
        case FatalStream::kStdout:
            std::fputs(message.c_str(), stdout);
            break;
        case FatalStream::kStderr:
            std::fputs(message.c_str(), stderr);
            break;
        case FatalStream::kMessageLogError:
            LogError(message);
            break;
        case FatalStream::kMessageLogText:
            LogText(message);
            break;
    }
    ExitProgram(code);
}
}  // namespace trx
