#pragma once
// What the rest of the model takes from the output definitions when it is
// set up: their output times, which become critical times of every time
// record, and their node-variable names, which decide the medium output
// variables of the processes (MediumOutputSelection).

#include <string>
#include <vector>

// The output times of every output definition of output_registry, in
// registry order, each definition's times in file order.
std::vector<double> OUTOutputTimes();
// The node-variable names ($NOD_VALUES) of every output definition, in
// registry order.
std::vector<std::vector<std::string>> OutputNodeValueNames();
