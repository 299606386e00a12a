#pragma once
// Run timers: wall-clock stopwatches in whole seconds of calendar time,
// numbered from 0. Timer 0 measures the whole run.

// Starts (or restarts) timer `timer`; a negative number is ignored.
void StartRunTimer(int timer);

// Whole seconds since timer `timer` was started; -1 when that timer has
// never been allocated (no timer at all, or a number above every started
// one).
long RunTimerSeconds(int timer);
