#pragma once
// The end of a run that reaches a part of the program that is not built yet
// (a subsystem whose model file exists, a process type or an external
// simulator without its code): one line naming the part, exit code 1.
//
//   trx::NotBuiltYet("kinetic reactions, asked for by model.krc");
//   -> "Error: not built yet: kinetic reactions, asked for by model.krc\n"

#include <string>

namespace trx
{
// Writes "Error: not built yet: <what>\n" on standard output and ends the
// run with exit code 1.
[[noreturn]] void NotBuiltYet(const std::string& what);
// For a model file whose subsystem is not built yet: when `file_name` can be
// opened, NotBuiltYet("<part> (asked for by <file_name>)"); otherwise it
// returns (the model does without the subsystem).
void NotBuiltIfModelFileExists(const std::string& file_name, const std::string& part);
}  // namespace trx
