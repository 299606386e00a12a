// The trx executable: runs the program and turns every way it can end into
// an exit code.

#include <cstdio>
#include <exception>
#include <iostream>

#include "base/program_exit.h"
#include "driver/program_entry.h"

int main(int argc, char* argv[])
{
    try
    {
        return TrxMain(argc, argv);
    }
    catch (const trx::ProgramExit& e)
    {
        return e.code;
    }
    catch (const std::exception& e)
    {
        std::cout.flush();
        std::fprintf(stdout, "\nError: %s\n", e.what());
        std::fflush(stdout);
        return 1;
    }
    catch (...)
    {
        std::cout.flush();
        std::fprintf(stdout, "\nError: unknown exception\n");
        std::fflush(stdout);
        return 1;
    }
}
