/*
 * Flushes cout before stdout, since a synchronised cout passes its text into stdout's buffer, then
 * throws to unwind.
 */
#include "base/program_exit.h"

#include <cstdio>
#include <iostream>

namespace trx
{
void ExitProgram(int code)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    throw ProgramExit{code};
}
}  // namespace trx
