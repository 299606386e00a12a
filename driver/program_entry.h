#pragma once
// Program entry: the whole life of a run.
//
// The command line is scanned (driver/command_line.h); arguments that name
// no model end the run with exit code 0 and no banner. Otherwise SIGINT is
// ignored, run timer 0 starts, the banner and the file-name prompt are
// printed, and the base name is taken from the command line or, with no
// argument at all, typed on standard input. A model whose "<base>.pcs" does
// not exist is refused with exit code 1; otherwise the model paths are set
// and the simulation is built and run, the clock times are reported, and a
// run that got this far prints the summary of what it reported (when there
// was anything), the normal-termination line and the elapsed time. Every
// error of the model ends the run before, on its own message.

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

// The run with the process's arguments and standard input; returns the exit
// code (main adds only the handling of ProgramExit and of exceptions).
int TrxMain(int argc, char* argv[]);

// The same with the arguments after the program name and the stream the base
// name is typed on.
int TrxMain(const std::vector<std::string>& args, std::istream& input);

// Prints the start banner and the prompt "File name (without extension): "
// (no newline after it).
void PrintBanner();

// Longest base name accepted from standard input.
constexpr std::size_t kMaxTypedBaseNameLength = 255;

// The first word of the next line of `input` (leading white space skipped,
// the rest of the line discarded); empty at end of input. A word longer
// than kMaxTypedBaseNameLength characters is refused: the message names the
// limit and the run ends with exit code 1 (a shortened name would open
// another model).
std::string ReadBaseNameFromStdin(std::istream& input);
