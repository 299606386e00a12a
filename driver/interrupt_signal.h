#pragma once
// The interrupt-signal switch: SIGINT is ignored for the length of a run so
// that an interrupt from the console does not end it. No handler function
// is installed.

// Sets SIGINT to be ignored.
void IgnoreInterruptSignal();
// Sets SIGINT back to its default action.
void RestoreInterruptSignal();
