// The PHREEQC coupling object, its registry and the reaction step (see
// chemistry/phreeqc_coupling.h).

#include "chemistry/phreeqc_coupling.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "base/fatal_error.h"
#include "base/input_files.h"
#include "base/message_log.h"
#include "base/program_runner.h"
#include "chemistry/phreeqc_template.h"
#include "chemistry/reaction_interface.h"
#include "control/time_discretization.h"
#include "kinetics/kinetic_reaction_data.h"
#include "kinetics/kinetic_reactions.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"

std::vector<CPhreeqcCoupling*> phreeqc_registry;
std::string pqc_file_name;

// The new coupling is checked before the old one is destroyed, so a base name without a ".pqc"
// file leaves an already registered coupling in place. Destroying before the push keeps the
// registry at one owned object.
void PQCRead(const std::string& base_name)
{
    auto* coupling = new CPhreeqcCoupling();
    coupling->CheckPQCFile(base_name);
    if (!coupling->pqc_valid)
    {
        delete coupling;
        return;
    }
    DestroyPhreeqcCoupling();
    phreeqc_registry.push_back(coupling);
}

CPhreeqcCoupling* GetPhreeqcCoupling()
{
    return phreeqc_registry.empty() ? nullptr : phreeqc_registry.front();
}

void DestroyPhreeqcCoupling()
{
    for (CPhreeqcCoupling* coupling : phreeqc_registry)
        delete coupling;
    // Emptying the registry after the deletes keeps GetPhreeqcCoupling from handing out a dangling
    // pointer and makes a second call do nothing.
    phreeqc_registry.clear();
}

void CPhreeqcCoupling::CheckPQCFile(const std::string& base)
{
    pqc_file = base + ".pqc";
    // Tests only that the file opens; its content is not looked at until the reaction step.
    pqc_valid = trx::OpenInputFile(pqc_file) != nullptr;
}

void CPhreeqcCoupling::InitComponentArrays()
{
    // The last process with a mesh sets the count, and without one node_count keeps its value.
    for (const CQVProcess* p : process_registry)
        if (p->mesh != nullptr)
            node_count = static_cast<int>(p->mesh->GetNodeCount(false));
    // No node reacts until GetTransportResults raises the flags.
    reaction_node_flags.assign(static_cast<std::size_t>(node_count), 0);
}

void CPhreeqcCoupling::GetTransportResults()
{
    for (const CQVProcess* p : process_registry)
    {
        if (p->getType() != ProcessType::MASS_TRANSPORT || p->mesh == nullptr)
            continue;
        const std::string& name = p->primary_variable_names[0];
        // The slot found is that of the old time level; the one after it holds the new level,
        // which the transport solve has filled.
        const int slot =
            p->RequireNodeValueSlot(name, false, "the transport results for PHREEQC") + 1;
        const long nodes = static_cast<long>(p->mesh->GetNodeCount(false));
        for (long node = 0; node < nodes; ++node)
        {
            const double value = p->NodeValueAt(node, slot);
            // Negative values are only logged, not corrected. The variable "pe" may be negative,
            // and amounts down to DBL_EPSILON below zero pass as round-off.
            if (value < 0.0 && name != "pe" && -value > DBL_EPSILON)
            {
                LogText(" Neg. conc for component ");
                LogLong(p->component_index);
                LogText(" at node ");
                LogLong(node);
                LogText("; conc = ");
                LogDouble(value, 0, 0);
                LogLine(" ");
            }
        }
    }
    // Raises every flag again, including those of excluded nodes, so CheckNoReactionNodes has to
    // run after this to have an effect.
    reaction_node_flags.assign(reaction_node_flags.size(), 1);
}

int CPhreeqcCoupling::CheckNoReactionNodes()
{
    if (mesh_registry.empty())
        trx::FatalError("No mesh in CheckNoReactionNodes\n");
    std::cout << " CheckNoReactionNodes \n";
    // In time steps 0 and 1 no node is excluded, and the cleared mark makes
    // ExecuteReactionsPHREEQCNew call this method again.
    if (current_time_step < 2)
    {
        no_reaction_nodes_done = false;
        return 1;
    }
    // Node 0 is excluded like every other node: the blocks PHREEQC reads
    // once go with the first node written, whichever it is.
    const std::size_t nodes =
        std::min(mesh_registry.front()->GetNodeCount(), reaction_node_flags.size());
    if (kinreactdata_registry.empty())
        std::cout << "No CKinReactData available in CheckNoReactionNodes\n";
    else
    {
        // Nodes beyond the end of the exclusion list keep their flag. Both exclusions only lower
        // flags, so their order does not matter.
        const std::vector<bool>& excluded = kinreactdata_registry.front()->no_reaction_nodes;
        for (std::size_t node = 0; node < nodes && node < excluded.size(); ++node)
            if (excluded[node])
                reaction_node_flags[node] = 0;
    }
    const REACTINT* interface = reactint_registry.empty() ? nullptr : reactint_registry.front();
    if (interface != nullptr && interface->saturation_limit_given)
        for (std::size_t node = 0; node < nodes && node < interface->dried_out_nodes.size(); ++node)
            if (interface->dried_out_nodes[node])
                reaction_node_flags[node] = 0;
    no_reaction_nodes_done = true;
    return 1;
}

int CPhreeqcCoupling::RunPhreeqc()
{
    // The program and the two file names are fixed; the database is one
    // argument, whatever it holds.
    const std::vector<std::string> argv = {"phreeqc", "phinp.dat", "phinp.out",
                                           database_file.empty() ? "phreeqc.dat" : database_file};
    if (trx::RunProgram(argv) != 0)
        trx::FatalLogText("Warnung: Phreeqc doesn't run properly!!! \n", "            ");
    return 1;
}

// Performs one reaction step: writes the flagged nodes into one PHREEQC input, runs the program
// once for all of them and reads the results back. node_count and the flags must have been set up
// before, since the loop indexes the flags by node number.
void CPhreeqcCoupling::ExecuteReactionsPHREEQCNew()
{
    std::cout << "   ExecuteReactionsPHREEQCNew:\n";
    const std::unique_ptr<std::istream> pqc = trx::OpenInputFile(pqc_file);
    if (pqc == nullptr)
        phreeqc_template::TemplateMissing(pqc_file);
    std::ofstream input(input_file, std::ios::out | std::ios::trunc);
    if (!input)
        trx::FatalError("Error: Outfile phinp.dat could not be opened for writing \n");

    // The template is parsed only while pqc_names is empty, though its file is opened in each
    // step.
    if (pqc_names.empty())
        ReadInputPhreeqc(*pqc);
    if (!no_reaction_nodes_done)
        CheckNoReactionNodes();
    int written = 0;
    for (int node = 0; node < node_count; ++node)
        if (reaction_node_flags[static_cast<std::size_t>(node)] > 0)
        {
            // The last argument is true for the first node written only. With the flags 0, 1, 1
            // node 1 gets true, node 2 gets false, and written ends at 2.
            WriteInputPhreeqc(node, input, written == 0);
            ++written;
        }
    // Closing flushes the buffer, so PHREEQC finds the complete input and the test below also
    // catches a write that fails only at this point.
    input.close();
    if (!input)
        trx::FatalError("Error: the PHREEQC input ", input_file, " could not be written\n");

    // Without a reacting node there is nothing to equilibrate: PHREEQC is not
    // started, nothing is read back, and the rows per node stay as they are.
    if (written > 0)
    {
        RunPhreeqc();
        // The rows per node are counted at time step 0 only, from the output just produced and the
        // number of nodes written, and before that output is read.
        if (current_time_step == 0)
            skipped_rows_per_node = CountSelectedOutputLines(written);
        if (ReadSelectedOutput() == 0)
            trx::FatalError(" Error in call to PHREEQC !!!\n");
    }
    std::cout << " Calculated equilibrium geochemistry at " << written << " nodes.\n";
}
