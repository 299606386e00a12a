#pragma once
// Starting another program: the couplings to external simulators and to the
// chemistry program run them through here, and nothing else starts a
// program. The program gets its arguments as a vector, exactly as given: no
// shell reads them, so blanks, quotes, ";" or "$(...)" in a model path are
// plain characters of one argument.
//
//   const int status = trx::RunProgram({exe, folder + "DuMux.dgf", input}, "");
//   if (status != 0) ...  // failed, or could not be started
//   std::cout << trx::CommandLineText(argv);  // what the run is shown as
//
// The program inherits standard input, output and error and the environment;
// the call waits for it to end.

#include <string>
#include <vector>

namespace trx
{
// The status RunProgram gives a program that could not be started (not
// found, not executable, the working directory missing).
constexpr int kProgramNotStarted = 127;

// Runs argv[0] with the arguments argv (argv[0] included) and waits for it.
// A name without "/" is looked up on PATH; a relative path with "/" is taken
// from the current directory. With a non-empty `working_directory` the
// program runs there. Returns the program's exit status, 128 + the signal
// number when a signal ended it, kProgramNotStarted when it could not be
// started (an empty argv included).
int RunProgram(const std::vector<std::string>& argv, const std::string& working_directory = "");

// The arguments joined by single blanks: the command line as the run's
// messages show it. For display only: it is never run.
std::string CommandLineText(const std::vector<std::string>& argv);
}  // namespace trx
