#pragma once
// The command line: trx [MODEL_ROOT] [OPTIONS].
//
// Options: "-h"/"--help" prints the usage text, "-b"/"--build-info" the
// version and build date, "--version" the version; "-m"/"--model-root"
// takes the next argument as the model root. Any other argument that starts
// with "-" ends the run: `Error: unknown option "<arg>"` and the usage text,
// exit code 1 (a model whose name starts with "-" is given after "-m"). Any
// other argument becomes the model root while none is set. No option ends
// the scan: every argument is looked at, in order, and each option prints its
// text when it is reached.

#include <string>
#include <vector>

// Scans the arguments after the program name, prints what the options ask
// for and returns the model root (empty when no argument named a model).
// "-m" as the last argument has nothing to take and leaves the model root
// as it was.
std::string ScanCommandLine(const std::vector<std::string>& args);
