#include "driver/program_entry.h"

#include <cstdio>

int TrxMain(int, char*[])
{
    std::printf("trx: not built yet\n");
    return 1;
}
