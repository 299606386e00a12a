#pragma once
// CPhreeqcCoupling: equilibrium chemistry at the mesh nodes through the
// external program PHREEQC, asked for by the reaction template "<base>.pqc".
//
// Lifecycle: PQCRead registers the coupling during model input when the
// template can be opened -> at the end of the set-up InitComponentArrays,
// GetTransportResults and a first ExecuteReactionsPHREEQCNew equilibrate
// every node -> the mass-transport step runs ExecuteReactionsPHREEQCNew
// after transport and kinetics -> DestroyPhreeqcCoupling at shutdown
// (PCSDestroyAll).
//
// One reaction step writes "phinp.dat" with one part per reacting node
// (WriteInputPhreeqc, chemistry/phreeqc_input_writer.cpp), starts
// {"phreeqc", "phinp.dat", "phinp.out", <database>} from PATH in the working
// directory (RunPhreeqc) and reads the selected output back into the node
// values of the transport processes (ReadSelectedOutput,
// chemistry/phreeqc_selected_output.cpp). The first step reads the template's
// species list (ReadInputPhreeqc, chemistry/phreeqc_template_reader.cpp).
// The step owns the working directory's "phinp.dat", "phinp.out" and
// selected-output file: two runs in one folder overwrite each other's.
//
// The template: PHREEQC input with marks. A block opens at a line holding its
// keyword (DATABASE, SOLUTION, EQUILIBRIUM_PHASES, EXCHANGE, GAS_PHASE,
// KINETICS, ADDITIONAL_OUTPUT, ADDITIONAL_PUNCH, SELECTED_OUTPUT, PRINT,
// USER_PUNCH, KNOBS, RATES; found anywhere in the line, case-sensitive) and
// runs up to and including the next line holding "#ende"; a line holding
// "# comp" names a species the transport supplies (its first word), "# temp"
// marks the temperature line, "#STOP" ends the template. The species blocks
// come in the order of the species list below.
//
// Failures end the run (exit code 1) with their message: a template that
// cannot be read, a species that no transport process carries, a
// "phinp.dat" that cannot be written, PHREEQC that fails or cannot be
// started, a selected output that is missing or malformed.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

class CPhreeqcCoupling
{
public:
    // "<base>.pqc" (CheckPQCFile).
    std::string pqc_file;
    // The second word of the template's DATABASE line; empty: "phreeqc.dat".
    std::string database_file;
    // The input every step writes (the command names "phinp.dat" whatever
    // this holds).
    std::string input_file = "phinp.dat";
    // The selected output PHREEQC writes: the second word of the template's
    // "-file" line in SELECTED_OUTPUT.
    std::string selected_output_file = "phout_sel.dat";
    // The template could be opened.
    bool pqc_valid = false;
    // The nodes without reactions have been taken out (from step 2 on).
    bool no_reaction_nodes_done = false;
    // Linear nodes of the last process's mesh (InitComponentArrays).
    int node_count = 0;
    // node_count entries: above 0 the node is equilibrated, 0 it is skipped.
    std::vector<int> reaction_node_flags;
    // The template's SOLUTION temperature (degrees Celsius); -1 when none.
    double pqc_temperature = -1.0;
    // Species of each block: SOLUTION without pH, H+ and pe; the phases,
    // the exchangers, the gas species, the kinetic species not listed
    // before, the ADDITIONAL_OUTPUT species.
    int master_count = 0;
    int phase_count = 0;
    int kinetic_count = 0;
    int exchange_count = 0;
    int gas_count = 0;
    int additional_count = 0;
    // 1: the "# temp" line takes the node temperature of HEAT_TRANSPORT.
    int temperature_from_heat = 0;
    // Selected-output rows of a node before the row that is read.
    int skipped_rows_per_node = 1;
    // 1: the template's pH line holds "charge".
    int ph_charge = 0;
    // The species list, three vectors in parallel, in the column order of
    // the selected output: the master species, "pH" at master_count, "H+"
    // at master_count + 1, "pe" at master_count + 2, then the phases, the
    // exchangers, the gas species, the kinetic species and the additional
    // species. Per species the position of its transport process in
    // process_registry and the slot of its node variable's new level; -1
    // for both when none (H+ when no process transports it).
    std::vector<std::string> pqc_names;
    std::vector<int> pqc_process;
    std::vector<int> pqc_slot;
    // Activity coefficient of H+; above 0 only when H+ is transported.
    double gamma_Hplus = -1.0;
    // The template's ADDITIONAL_PUNCH lines, as they stand.
    std::vector<std::string> additional_punch;

    // pqc_file := base + ".pqc"; pqc_valid when it can be opened.
    void CheckPQCFile(const std::string& base);
    // node_count from the mesh of every process in turn (the last decides);
    // reaction_node_flags gets node_count entries of 0.
    void InitComponentArrays();
    // Warns on the message log about every negative concentration of a
    // MASS_TRANSPORT process (but pe) larger in size than the double
    // epsilon; then every node reacts.
    void GetTransportResults();
    // One reaction step over the reacting nodes: write, run, read back.
    void ExecuteReactionsPHREEQCNew();
    // From the first step with current_time_step 2 or more, once: the nodes
    // that the kinetic settings ($NO_REACTIONS) or the reaction interface
    // (dried out) exclude stop reacting. Returns 1.
    int CheckNoReactionNodes();
    // Runs PHREEQC and waits for it; returns 1. A program that fails or
    // cannot be started ends the run.
    int RunPhreeqc();

    // Reads the species list and the settings from the template `in` (from
    // its start); returns 1. A species that no transport process carries
    // ends the run.
    int ReadInputPhreeqc(std::istream& in);
    // Writes the part of `node` to `out` from the template with the node's
    // values; `leading_part` (the first part of the file) adds the blocks
    // PHREEQC reads once: SELECTED_OUTPUT, PRINT, USER_PUNCH, KNOBS.
    // Returns 1.
    int WriteInputPhreeqc(long node, std::ostream& out, bool leading_part);
    // Reads the selected output into the node values of the reacting nodes:
    // 1 when it was read, 0 (reported) when it is missing or a value of it
    // cannot be read.
    int ReadSelectedOutput();
    // The rows per node before the row that is read, from the lines of the
    // selected output of `written_nodes` node parts: (lines - 1) /
    // written_nodes - 1, not below 0; 1 when the file is missing,
    // skipped_rows_per_node when no node was written.
    int CountSelectedOutputLines(int written_nodes);
};

// At most one coupling (owned).
extern std::vector<CPhreeqcCoupling*> phreeqc_registry;
// The template name: the base name followed by ".pqc" (set by the model
// input).
extern std::string pqc_file_name;

// Registers a coupling when "<base>.pqc" can be opened; otherwise nothing
// happens and nothing is printed.
void PQCRead(const std::string& base_name);
// The registered coupling, or null.
CPhreeqcCoupling* GetPhreeqcCoupling();
// Deletes the registered coupling and empties the registry.
void DestroyPhreeqcCoupling();
