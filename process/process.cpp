// The process record: the run-wide process state and process_registry, the
// construction of a process, its value tables and variable tables. What a
// process owns above its record is released by its destructor
// (process/process_creation.cpp).

#include "process/process.h"

#include <algorithm>

#include "base/fatal_error.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "kinetics/reactive_system_kinetics.h"
#include "math/aligned_doubles.h"
#include "math/bulirsch_stoer_stepper.h"
#include "math/dense_matrix.h"
#include "math/large_block.h"
#include "math/sparse_matrix_dok.h"
#include "mechanics/deformation_globals.h"

// PCSResetRunState repeats the start values of this block, so a variable added here needs its line
// there too. The registry holds plain pointers: clearing it frees no process.
std::vector<CQVProcess*> process_registry;
int flow_process_index = -1;
bool has_flow_process = false;
bool has_heat_process = false;
bool has_deformation_process = false;
bool has_mass_transport_process = false;
bool has_multicomponential_flow_process = false;
bool has_multiphase_process = false;
bool has_deformation_flow_process = false;
bool has_dual_richards = false;
int deformation_coupling_mode = 0;
int deformation_dimension = 0;
bool strong_discontinuity = false;
bool any_deactivated_subdomains = false;
int mass_transport_count = 0;
std::vector<int> mass_transport_process_list;

namespace
{
// The direction matters because a primary name stands twice in the node names. With P P T T,
// searching T upwards gives 2, the old level, and from the end 3, the new one, unless a later
// secondary entry has the same name.
int FindSlot(const std::vector<std::string>& names, const std::string& name, bool from_end)
{
    const int count = static_cast<int>(names.size());
    if (from_end)
    {
        for (int s = count - 1; s >= 0; --s)
            if (names[static_cast<std::size_t>(s)] == name)
                return s;
    }
    else
    {
        for (int s = 0; s < count; ++s)
            if (names[static_cast<std::size_t>(s)] == name)
                return s;
    }
    return kNoValueSlot;
}

// Appends name and unit at `count` (raised by one); beyond `capacity` the run
// ends with a message naming the table and the process type.
void AppendVariable(std::string* names, std::string* units, int& count, int capacity,
                    const char* name, const char* unit, const char* table,
                    const std::string& type_name)
{
    // Tested before the write because the tables are fixed arrays. With capacity 7, the seventh
    // entry goes to index 6 and an eighth ends the run.
    if (count >= capacity)
        trx::FatalError("Error: the ", type_name, " process has more than ", capacity, " ", table,
                        " variables (", name, ")\n");
    names[count] = name;
    units[count] = unit;
    ++count;
}
}  // namespace

CQVProcess::CQVProcess()
{
    // Appends rather than resizes, so positions already entered by earlier processes stay where
    // they are; three constructions add 18 entries.
    mass_transport_process_list.insert(mass_transport_process_list.end(), kMassTransportListReserve,
                                       -1);
    // Gives -1 while no mass transport process has been counted.
    component_index = mass_transport_count - 1;
}

// Needs the complete CQVProcess type, and an owner must be set before the call.
int ProcessInfo::getOwnerComponentIndex() const
{
    return owner_process_->component_index;
}

// Read from the record at each call, so a changed step size takes effect at once. A caller that
// divides by it must handle the 0 returned without a record.
double CQVProcess::StepSize() const
{
    return time_record != nullptr ? time_record->step_size : 0.0;
}

bool CQVProcess::IsDynamic() const
{
    // The empty test must come first, since front() on an empty vector is undefined. The text may
    // stand anywhere within the first word.
    return !type_words.empty() && type_words.front().find("DYNAMIC") != std::string::npos;
}

bool CQVProcess::SolvesForIncrements() const
{
    // Without a numerics record this is false, and the answer then rests on the type code alone.
    const bool newton = numerics != nullptr &&
                        static_cast<int>(numerics->nonlinear_iteration_type) >= 1;
    return newton || type_code == 4 || type_code == 41 || type_code == 42;
}

int CQVProcess::FindNodeValueSlot(const std::string& name, bool from_end) const
{
    return FindSlot(node_value_names, name, from_end);
}

int CQVProcess::FindElementValueSlot(const std::string& name, bool from_end) const
{
    return FindSlot(element_value_names, name, from_end);
}

int CQVProcess::RequireNodeValueSlot(const std::string& name, bool from_end,
                                     const std::string& where) const
{
    const int slot = FindNodeValueSlot(name, from_end);
    // kNoValueSlot is negative, so this one test catches a missing name before the slot can be
    // used as an index.
    if (slot < 0)
        trx::FatalError("Error: ", where, ": the ", TypeName(), " process has no node variable ",
                        name, "\n");
    return slot;
}

int CQVProcess::RequireElementValueSlot(const std::string& name, bool from_end,
                                        const std::string& where) const
{
    const int slot = FindElementValueSlot(name, from_end);
    if (slot < 0)
        trx::FatalError("Error: ", where, ": the ", TypeName(), " process has no element variable ",
                        name, "\n");
    return slot;
}

// Must run after the variable tables are complete, because the slots are laid out from their
// current counts. Primaries P and T with secondary V give the slots P P T T V, five in all. A
// variable appended later has no slot until the tables are laid out again, which also discards the
// stored values.
void CQVProcess::AllocateValueTables(long node_count, long element_count)
{
    node_value_names.clear();
    for (int i = 0; i < primary_variable_count; ++i)
    {
        node_value_names.push_back(primary_variable_names[i]);
        node_value_names.push_back(primary_variable_names[i]);
    }
    for (int i = 0; i < secondary_variable_count; ++i)
        node_value_names.push_back(secondary_variable_names[i]);
    node_value_slot_count = static_cast<int>(node_value_names.size());
    // Slots that no process or output of the model writes (or only late) take no memory until
    // written: the pages of the node tables are given back once zeroed, the element table is
    // made of fresh zero pages (trx::ZeroedTable).
    const auto nodes = static_cast<std::size_t>(std::max(node_count, 0L));
    // Starts with empty arrays and fills them one at a time, so the pages of one slot are given
    // back before the next slot is zeroed.
    node_values.assign(node_value_names.size(), std::vector<double>());
    for (std::vector<double>& slot : node_values)
    {
        slot.assign(nodes, 0.0);
        trx::ReleaseZeroPages(slot.data(), nodes);
    }

    element_value_names.clear();
    element_values.clear();
    // Together with the cleared names, this leaves a process without element variables an empty
    // table, in which each name lookup gives kNoValueSlot.
    element_value_stride = 0;
    if (element_variable_count <= 0)
        return;
    for (int i = 0; i < element_variable_count; ++i)
    {
        element_value_names.push_back(element_variable_names[i]);
        element_value_names.push_back(element_variable_names[i]);
    }
    // Three element variables give rows of 6 doubles, so 10 elements take 60. The new level of
    // variable 1 is slot 3, and for element 4 it lies at 4 x 6 + 3 = 27.
    element_value_stride = 2L * element_variable_count;
    element_values.assign(
        static_cast<std::size_t>(std::max(element_count, 0L) * element_value_stride), 0.0);
    // Both levels of each pair start at zero and are therefore equal, so no slot is marked as
    // needing a copy.
    element_slot_changed.assign(static_cast<std::size_t>(element_value_stride), 0);
}

void CQVProcess::AddPrimaryVariable(const char* name, const char* unit)
{
    AppendVariable(primary_variable_names, primary_variable_units, primary_variable_count,
                   kMaxPrimaryVariables, name, unit, "primary", TypeName());
}

void CQVProcess::AddSecondaryVariable(const char* name, const char* unit, int time_level)
{
    // Taken before AppendVariable raises the count; read afterwards, it would put the time level
    // one entry too far. The capacity test there also covers the time-level array, which has the
    // same length.
    const int index = secondary_variable_count;
    AppendVariable(secondary_variable_names, secondary_variable_units, secondary_variable_count,
                   kMaxSecondaryVariables, name, unit, "secondary", TypeName());
    secondary_variable_time_levels[index] = time_level;
}

void CQVProcess::AddElementVariable(const char* name, const char* unit)
{
    AppendVariable(element_variable_names, element_variable_units, element_variable_count,
                   kMaxElementVariables, name, unit, "element", TypeName());
}

// Processes still in the registry lose their only owner here, so PCSDeleteAll has to come first
// when they are to be freed.
void PCSResetRunState()
{
    process_registry.clear();
    flow_process_index = -1;
    has_flow_process = false;
    has_heat_process = false;
    has_deformation_process = false;
    has_mass_transport_process = false;
    has_multicomponential_flow_process = false;
    has_multiphase_process = false;
    has_deformation_flow_process = false;
    has_dual_richards = false;
    deformation_coupling_mode = 0;
    deformation_dimension = 0;
    strong_discontinuity = false;
    any_deactivated_subdomains = false;
    mass_transport_count = 0;
    mass_transport_process_list.clear();
    ResetDeformationGlobals();
}

// Leaves the flags, counts and flow_process_index as they are; PCSResetRunState restores those.
void PCSDeleteAll()
{
    // The registry still holds the pointers of processes already deleted while this loop runs, so
    // a process destructor must neither follow its entries nor change its length.
    for (CQVProcess* p : process_registry)
        delete p;
    process_registry.clear();
}
