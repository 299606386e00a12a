#pragma once
// The key wait before a fatal end: where the run used to wait for a key
// through the command processor, it calls WaitForKey instead. Nothing is
// spawned. An interactive run (standard input is a terminal) waits for one
// line from standard input; any other run (a script, a batch job, a test)
// goes on at once, so an unattended run never blocks here.

namespace trx
{
// Waits for the user when standard input is a terminal; returns at once
// otherwise.
void WaitForKey();
}  // namespace trx
