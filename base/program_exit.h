#pragma once
// Ending the program from anywhere in the code.
//
// Fatal input and model errors print their message and then call
// ExitProgram with the exit code. ExitProgram flushes the standard streams
// and unwinds to main by throwing ProgramExit, which main turns into the
// process exit code; tests catch it to check the code and the message.
// ProgramExit derives from no standard exception, so a handler for
// std::exception never swallows it; nothing but main catches it.

namespace trx
{
struct ProgramExit
{
    int code;
};

// Flushes stdout and stderr and ends the run with the given exit code.
[[noreturn]] void ExitProgram(int code);
}  // namespace trx
