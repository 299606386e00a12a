// CPhreeqcCoupling::ReadSelectedOutput and CountSelectedOutputLines: the
// selected output of a PHREEQC run back into the transport processes.
//
// The file: one heading line, then per written node, in ascending order,
// rows of numbers in the column order of the species list; per node the
// first skipped_rows_per_node rows are read past and the next one is used.
// Numbers are counted, not line breaks.

#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>

#include "chemistry/phreeqc_coupling.h"
#include "chemistry/phreeqc_units.h"
#include "control/time_discretization.h"
#include "process/process.h"

namespace
{
constexpr const char* kMissingFile = "The selected output file doesn't exist!!!\n";

// What becomes of one column of a row.
struct Column
{
    bool store;     // the value goes into the node value
    int divide_by;  // -1: kept as written; 0: by the factor of the species'
                    // transport phase; 1: by the liquid factor
};
}  // namespace

int CPhreeqcCoupling::ReadSelectedOutput()
{
    // The set-up run stores no amounts of phases, exchangers, kinetic and
    // additional species: PHREEQC's first answer to the initial state.
    const bool setup_run = !time_registry.empty() && time_registry.front()->step_count == 0;
    std::ifstream in(selected_output_file);
    if (!in)
    {
        std::cout << kMissingFile;
        return 0;
    }
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');

    const int m = master_count;
    const int phases_end = m + 3 + phase_count;
    const int exchangers_end = phases_end + exchange_count;
    const int gas_end = exchangers_end + gas_count;
    const int kinetic_end = gas_end + kinetic_count;
    const int columns = kinetic_end + additional_count;
    const auto column = [&](int k) -> Column
    {
        if (k < m)
            return {true, 0};
        if (k == m || k == m + 2)
            return {true, -1};
        if (k == m + 1)
            return {gamma_Hplus > 0.0, 1};
        if (k < phases_end)
            return {!setup_run, 0};
        if (k < exchangers_end)
            return {!setup_run, -1};
        if (k < gas_end)
            return {true, -1};
        if (k < kinetic_end)
            return {!setup_run, 0};
        const std::string& punch =
            static_cast<std::size_t>(k - kinetic_end) < additional_punch.size()
                ? additional_punch[static_cast<std::size_t>(k - kinetic_end)]
                : std::string();
        const bool amount =
            punch.find(" MOL") != std::string::npos || punch.find(" ACT") != std::string::npos;
        return {!setup_run, amount ? 0 : -1};
    };

    // A number that cannot be read ends the reading (reported, result 0).
    const auto unreadable = [&](long node, long row, int k)
    {
        std::cout << "Error: the selected output " << selected_output_file
                  << (in.eof() ? " ends before" : " holds no number at") << " node " << node
                  << ", row " << row + 1 << " of the node, column " << k + 1 << " ("
                  << pqc_names[static_cast<std::size_t>(k)] << ")\n";
        return 0;
    };
    const auto process_of = [&](int k) {
        return process_registry[static_cast<std::size_t>(pqc_process[static_cast<std::size_t>(k)])];
    };
    const auto slot_of = [&](int k) { return pqc_slot[static_cast<std::size_t>(k)]; };

    PhreeqcUnitFactors factors;
    double value = 0.0;
    for (long node = 0; node < node_count; ++node)
    {
        if (reaction_node_flags[static_cast<std::size_t>(node)] > 0)
        {
            factors = PhreeqcFactorsAt(node);
            for (long row = 0; row < skipped_rows_per_node; ++row)
                for (int k = 0; k < columns; ++k)
                    if (!(in >> value))
                        return unreadable(node, row, k);
            for (int k = 0; k < columns; ++k)
            {
                if (!(in >> value))
                    return unreadable(node, skipped_rows_per_node, k);
                const Column what = column(k);
                const std::string& name = pqc_names[static_cast<std::size_t>(k)];
                if (what.divide_by == 1)
                    value /= factors.Of(0);
                else if (what.divide_by == 0 && factors.converting)
                {
                    const int phase = ComponentTransportPhase(name);
                    value /= factors.Of(phase);
                    if (phase == 1)
                        std::cout << " phreeqc concentration " << value << " " << factors.solid
                                  << "\n";
                }
                if (k >= exchangers_end && k < gas_end && node < 2)
                    std::cout << " Read gas phase for " << name << " " << value << "\n";
                if (what.store && pqc_process[static_cast<std::size_t>(k)] >= 0)
                    process_of(k)->SetNodeValueAt(node, slot_of(k), value);
            }
        }
        // The activity coefficient of H+ from the node's pH and H+; a node
        // without H+ keeps the coefficient as it is.
        if (gamma_Hplus > 0.0 && factors.converting)
        {
            const double hplus =
                process_of(m + 1)->NodeValueAt(node, slot_of(m + 1)) * factors.liquid;
            if (hplus > 0.0)
                gamma_Hplus = std::pow(10.0, -process_of(m)->NodeValueAt(node, slot_of(m))) / hplus;
        }
    }
    return 1;
}

int CPhreeqcCoupling::CountSelectedOutputLines(int written_nodes)
{
    if (written_nodes < 1)
        return skipped_rows_per_node;
    std::ifstream in(selected_output_file);
    if (!in)
    {
        std::cout << kMissingFile;
        return 1;
    }
    // The heading and the rows; the read that meets the end counts as well.
    long reads = 1;
    for (std::string line; std::getline(in, line);)
        ++reads;
    const long rows_before = (reads - 2) / written_nodes - 1;
    return rows_before < 0 ? 0 : static_cast<int>(rows_before);
}
