#pragma once
// Message log: five small writers for progress and error text.
//
// While the model is read, the log goes to "<base>.msg", but only when that
// file already exists and can be appended to; at every other time the text
// goes to standard output. The log never creates the file and never stops
// the program: a file that cannot be opened or closed is reported and the
// text goes to standard output instead. Each writer opens the log, writes
// one item and closes it again, so the file is complete after every call.

#include <cstdio>
#include <string>

// "<text>\n" followed by twelve blanks; standard output is flushed.
void LogLine(const char* text);
// The text as it stands.
void LogText(const char* text);
// "\n!!!!!!!!  <text>\n\n" followed by twelve blanks.
void LogError(const char* text);
// "%ld".
void LogLong(long value);
// "% *.*g" with width and precision, or "%g" when both are 0.
void LogDouble(double value, int width, int precision);

inline void LogLine(const std::string& text)
{
    LogLine(text.c_str());
}
inline void LogText(const std::string& text)
{
    LogText(text.c_str());
}
inline void LogError(const std::string& text)
{
    LogError(text.c_str());
}

// The stream the next item goes to: "<base>.msg" opened for appending while
// the log path is set, else standard output.
std::FILE* OpenMsgLog();
// Closes a stream from OpenMsgLog unless it is standard output.
void CloseMsgLog(std::FILE* stream);

// Called at the start of reading the model: sets the log path to
// "<base>.msg" when that file exists and can be appended to.
void StartMsgLog(const std::string& base_name);
// Called at the end of reading the model: from now on the log goes to
// standard output.
void StopMsgLog();
// The current log path, empty while the log goes to standard output.
const std::string& MsgLogPath();
