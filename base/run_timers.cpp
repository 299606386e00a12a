#include "base/run_timers.h"

#include <cstdint>
#include <ctime>
#include <vector>

namespace
{
// Start time (whole seconds of calendar time) and running flag per timer;
// both lists always have the same length, the highest timer number plus one.
std::vector<std::int32_t> timer_start;
std::vector<int> timer_running;

std::int32_t CalendarSeconds()
{
    return static_cast<std::int32_t>(std::time(nullptr));
}
}  // namespace

void StartRunTimer(int timer)
{
    if (timer < 0)
        return;
    const auto n = static_cast<std::size_t>(timer);
    if (n >= timer_start.size())
    {
        timer_start.resize(n + 1, 0);
        timer_running.resize(n + 1, 0);
    }
    timer_start[n] = CalendarSeconds();
    timer_running[n] = 1;
}

long RunTimerSeconds(int timer)
{
    if (timer < 0 || static_cast<std::size_t>(timer) >= timer_start.size())
        return -1;
    const auto n = static_cast<std::size_t>(timer);
    if (!timer_running[n])
        return timer_start[n];
    return static_cast<long>(CalendarSeconds()) - timer_start[n];
}
