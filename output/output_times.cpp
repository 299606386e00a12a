#include "output/output_times.h"

namespace
{
std::vector<double> stand_in_times;
}

std::vector<double> OUTOutputTimes() { return stand_in_times; }

void SetOutputTimesStandIn(const std::vector<double>& times) { stand_in_times = times; }
