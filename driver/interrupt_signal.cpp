/*
 * Switches SIGINT process-wide between ignored and default, remembering no earlier handler.
 */
#include "driver/interrupt_signal.h"

#include <csignal>

void IgnoreInterruptSignal()
{
    std::signal(SIGINT, SIG_IGN);
}

void RestoreInterruptSignal()
{
    std::signal(SIGINT, SIG_DFL);
}
