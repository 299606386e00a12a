#pragma once
// What the time-stepping settings need of the output definitions: their
// output times, which become critical times of every time record.

#include <vector>

// The output times of every output definition of output_registry, in
// registry order, each definition's times in file order.
std::vector<double> OUTOutputTimes();

// Ends the run at an output time outside the run from `start` to `end`,
// naming the output's block and the time (such a time is never reached, or
// reached at once).
void OUTCheckTimes(double start, double end);
