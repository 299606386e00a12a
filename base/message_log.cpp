/*
 * Each writer takes a stream from OpenMsgLog, prints one item and hands the stream to CloseMsgLog.
 * The shared msg_log_path alone decides where the text goes: StartMsgLog sets it, StopMsgLog
 * clears it.
 */
#include "base/message_log.h"

namespace
{
// "<base>.msg" while the model is read and that file exists; empty otherwise.
std::string msg_log_path;

constexpr const char* kOpenFailed =
    "Fehler: Schreibzugriff auf Message-Protokolldatei nicht moeglich!!";
constexpr const char* kCloseFailed =
    "Fehler: Message-Protokolldatei konnte nicht geschlossen werden !!";
}  // namespace

std::FILE* OpenMsgLog()
{
    if (msg_log_path.empty())
        return stdout;
    std::FILE* f = std::fopen(msg_log_path.c_str(), "a");
    if (f == nullptr)
    {
        // Printed directly, not through LogError, which would call OpenMsgLog again and recurse
        // for as long as the file cannot be opened.
        std::printf("\n!!!!!!!!  %s\n\n            ", kOpenFailed);
        return stdout;
    }
    return f;
}

void CloseMsgLog(std::FILE* stream)
{
    if (stream == stdout || stream == nullptr)
        return;
    if (std::fclose(stream) != 0)
        LogError(kCloseFailed);
}

void LogLine(const char* text)
{
    std::FILE* f = OpenMsgLog();
    std::fprintf(f, "%s\n            ", text);
    CloseMsgLog(f);
    std::fflush(stdout);
}

void LogText(const char* text)
{
    std::FILE* f = OpenMsgLog();
    std::fprintf(f, "%s", text);
    CloseMsgLog(f);
}

void LogError(const char* text)
{
    std::FILE* f = OpenMsgLog();
    std::fprintf(f, "\n!!!!!!!!  %s\n\n            ", text);
    CloseMsgLog(f);
}

void LogLong(long value)
{
    std::FILE* f = OpenMsgLog();
    std::fprintf(f, "%ld", value);
    CloseMsgLog(f);
}

void LogDouble(double value, int width, int precision)
{
    std::FILE* f = OpenMsgLog();
    // The blank in the other format reserves a place for the sign: 1.5 with width 8 and precision
    // 3 becomes five blanks and "1.5".
    if (width == 0 && precision == 0)
        std::fprintf(f, "%g", value);
    else
        std::fprintf(f, "% *.*g", width, precision, value);
    CloseMsgLog(f);
}

void StartMsgLog(const std::string& base_name)
{
    // Cleared first, so that a failed start leaves standard output in use and not the path of an
    // earlier model.
    msg_log_path.clear();
    const std::string path = base_name + ".msg";
    // Opening for reading tests that the file exists; append mode alone would create it.
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr)
        return;
    std::fclose(f);
    f = std::fopen(path.c_str(), "a");
    if (f == nullptr)
        return;
    std::fclose(f);
    msg_log_path = path;
}

void StopMsgLog()
{
    msg_log_path.clear();
}

const std::string& MsgLogPath()
{
    return msg_log_path;
}
