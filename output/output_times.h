#pragma once
// What the time-stepping settings need of the output definitions: their
// output times, which become critical times of every time record.
//
// Until the output definitions exist, the times come from a stand-in list
// (empty unless set; tests set it).

#include <vector>

// The output times of every output definition of output_registry, in
// registry order, each definition's times in file order.
std::vector<double> OUTOutputTimes();

// Sets the stand-in list of output times.
void SetOutputTimesStandIn(const std::vector<double>& times);
