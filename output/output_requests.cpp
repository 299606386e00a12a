/*
 * Collects copies from output_registry in its order: the times joined into one list, the names as
 * one list per output.
 */
#include "output/output_requests.h"

#include "output/output.h"

std::vector<double> OUTOutputTimes()
{
    std::vector<double> times;
    for (const COutput* out : output_registry)
        times.insert(times.end(), out->output_times.begin(), out->output_times.end());
    return times;
}

// An output without node values still adds an empty list, so positions match the registry.
std::vector<std::vector<std::string>> OutputNodeValueNames()
{
    std::vector<std::vector<std::string>> names;
    for (const COutput* output : output_registry)
        names.push_back(output->node_value_names);
    return names;
}
