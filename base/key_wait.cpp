/*
 * Holds up an interactive run until Enter or end of input; other runs pass straight through.
 */
#include "base/key_wait.h"

#include <unistd.h>

#include <cstdio>

namespace trx
{
void WaitForKey()
{
    if (isatty(STDIN_FILENO) == 0)
        return;
    std::fputs("Press Enter to continue ...", stdout);
    std::fflush(stdout);
    int c;
    do
        c = std::getchar();
    while (c != '\n' && c != EOF);
}
}  // namespace trx
