#pragma once
// Program entry: command line, banner and prompt, the model's base name and
// directory, the interrupt-signal switch, run timers and the plain heap
// helpers of the equation-system layer and the readers.

#include <cstddef>
#include <string>

// The whole life of a run; returns the exit code (main adds only the
// handling of ProgramExit and of exceptions).
int TrxMain(int argc, char* argv[]);
