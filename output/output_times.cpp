/*
 * Gathers the listed times of all outputs and ends the run at one that lies outside the simulated
 * period.
 */
#include "output/output_times.h"

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "output/output.h"

// The joined list is neither sorted nor cleared of duplicates.
std::vector<double> OUTOutputTimes()
{
    std::vector<double> times;
    for (const COutput* out : output_registry)
        times.insert(times.end(), out->output_times.begin(), out->output_times.end());
    return times;
}

// Times equal to `start` or `end` are accepted; the first one outside ends the run.
void OUTCheckTimes(double start, double end)
{
    for (const COutput* out : output_registry)
        for (const double t : out->output_times)
            if (t < start || t > end)
                trx::FatalError("Error: the #OUTPUT block of ",
                                trx::DescribeInputPlace(out->read_at), " lists the output time ", t,
                                ", outside the run from ", start, " to ", end,
                                " ($TIME_START, $TIME_END)\n");
}
