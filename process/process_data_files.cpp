// Process data files: source-term and Dirichlet node records, primary values
// and the node lists of a process (see process/process_data_files.h).

#include "process/process_data_files.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string_view>
#include <vector>

#include "base/fatal_error.h"
#include "base/input_files.h"
#include "base/keyword_values.h"
#include "base/model_paths.h"
#include "base/result_file.h"
#include "base/text_tools.h"
#include "control/time_discretization.h"
#include "mesh/fem_mesh.h"
#include "process/boundary_condition.h"
#include "process/condition_placement.h"
#include "process/process.h"
#include "process/source_term.h"
#include "process/source_term_group.h"

namespace
{
// Goes out as the third header line. ReadRecordFile steps over the first three lines without
// comparing them, so the wording matters to a human reader only.
constexpr const char* kColumnLine = "geo_node_number  msh_node_number  CurveIndex node_value ";

// The file's own suffix, after "<base>_<TYPE>" (and "_<PV>").
constexpr const char* kSuffixes[] = {"_ST_RHS.asc", "_eqs_BC.asc", "_BC_ST.asc",
                                     "_primary_value.asc"};

// The enumerator's value is the index into kSuffixes, so the table has to keep the order in which
// ProcessDataFile lists its files.
const char* SuffixOf(ProcessDataFile file)
{
    return kSuffixes[static_cast<int>(file)];
}

// 1 for the first process of its type (and, with `by_variable`, first primary
// variable) in process_registry, k for the k-th; 1 for a process not in it.
int RankAmongNamesakes(const CQVProcess& process, bool by_variable)
{
    // With `by_variable` set, element 0 of the primary variable names is read, so the process and
    // the namesakes it is compared with need at least one primary variable.
    const auto it = std::find(process_registry.begin(), process_registry.end(), &process);
    int rank = 1;
    // A process that is not in the registry gives `it` == end(); the second loop test then stops
    // at once, and the rank stays 1 instead of counting every namesake.
    for (auto p = process_registry.begin(); p != it && it != process_registry.end(); ++p)
        if ((*p)->getType() == process.getType() &&
            (!by_variable || (*p)->primary_variable_names[0] == process.primary_variable_names[0]))
            ++rank;
    return rank;
}

// Truncates an existing file on opening, so a check that may end the run should come before this
// call if the old contents are to survive it. WritePrimaryValueFile looks up its slots first for
// that effect.
trx::ResultFile OpenForWriting(const std::string& path)
{
    trx::ResultFile out(path, std::ios::out | std::ios::trunc);
    if (!out)
        trx::FatalError("Failure to open file: ", path, "\n");
    return out;
}

// Slot of the old level of primary variable i; the new level is slot + 1.
int PrimaryOldSlot(const CQVProcess& process, int i, const char* where)
{
    return process.RequireNodeValueSlot(process.primary_variable_names[i], false, where);
}

// ---- record files ------------------------------------------------------------

template <typename Record>
void WriteRecordFile(const CQVProcess& process, ProcessDataFile file,
                     const std::vector<Record*>& records)
{
    const std::string path = ProcessDataFileName(process, file);
    trx::ResultFile out = OpenForWriting(path);
    out << "$PCS_TYPE  " << "\n" << process.TypeName() << "\n" << kColumnLine << "\n"
        << records.size() << "\n";
    // The format flags stay set on the stream, so one setting before the loop serves the records
    // that follow.
    out << std::scientific << std::setprecision(14);
    for (const Record* record : records)
        record->Write(out);
}

// One parsed record, kept apart from CSTNodeRecord and CBCNodeRecord so that a whole file can be
// checked before a record of the process is deleted.
struct RecordFields
{
    long geo_node_number;
    long msh_node_number;
    int curve_index;
    double node_value;
};

// The whitespace-separated words of `text` from position `from`.
std::vector<std::string_view> Words(std::string_view text, std::size_t from)
{
    // The words are views into the caller's text, not copies, so that buffer has to outlive the
    // returned vector.
    std::vector<std::string_view> words;
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    for (std::size_t i = text.find_first_not_of(kBlanks, from); i != std::string_view::npos;)
    {
        // The last word may end with the text, without a blank after it. The search then gives
        // npos and min() cuts it to text.size(): in "a bc" the second word runs from 2 to 4.
        const std::size_t end = std::min(text.find_first_of(kBlanks, i), text.size());
        words.push_back(text.substr(i, end - i));
        i = text.find_first_not_of(kBlanks, end);
    }
    return words;
}

// The caller names T, so one template checks the integer and the floating-point fields alike.
// `record` counts from 1 and appears in the message only.
template <typename T>
T RecordField(const std::string& path, std::size_t record, std::string_view word,
              const char* field)
{
    T value{};
    if (!trx::ParseNumber(word, value))
        trx::FatalError("Error in ", path, ": record ", record, " holds \"", word, "\" where its ",
                        field, " is expected\n");
    return value;
}

// The checked records of a record file of `process`.
std::vector<RecordFields> ReadRecordFile(const CQVProcess& process, ProcessDataFile file)
{
    const std::string path = ProcessDataFileName(process, file);
    std::string text;
    if (!trx::ReadInputFile(path, text))
        trx::FatalError("File ", path, " is not found\n");
    if (process.mesh == nullptr)
        trx::FatalError("Error in ", path, ": the ", process.TypeName(),
                        " process has no mesh for the node numbers of the file\n");

    // Three header lines, then the count on line 4.
    std::size_t start = 0;
    for (int line = 0; line < 3 && start != std::string::npos; ++line)
    {
        start = text.find('\n', start);
        if (start != std::string::npos)
            ++start;
    }
    // From the count on, line breaks mean no more than blanks: the records are taken as one flat
    // sequence of words.
    const std::vector<std::string_view> words =
        start == std::string::npos ? std::vector<std::string_view>{} : Words(text, start);
    long count = -1;
    if (words.empty() || !trx::ParseNumber(words.front(), count) || count < 0)
        trx::FatalError("Error in ", path, ": line 4 holds no record count (\"",
                        words.empty() ? std::string_view() : words.front(), "\")\n");
    // Four words make a record, after one word for the count: 9 words hold (9 - 1) / 4 = 2
    // records. The empty list was refused above, so the subtraction cannot wrap. Words beyond the
    // announced records are ignored.
    const std::size_t available = (words.size() - 1) / 4;
    if (static_cast<unsigned long>(count) > available)
        trx::FatalError("Error in ", path, ": ", count, " records announced, the file holds ",
                        available, "\n");

    // geo_node_number is limited by the nodes, msh_node_number by the unknowns: 100 nodes with 3
    // unknowns each allow 0 to 99 for the first and 0 to 299 for the second. The 1 in the maximum
    // leaves one unknown per node when both counts are 0.
    const long node_count = static_cast<long>(process.mesh->nodes.size());
    const long equation_count =
        node_count * std::max({1, process.primary_variable_count, process.unknowns_per_node});
    std::vector<RecordFields> records;
    // The count has been compared with the words present, so a wrong number in the file cannot ask
    // for a huge reservation here.
    records.reserve(static_cast<std::size_t>(count));
    for (std::size_t r = 0; r < static_cast<std::size_t>(count); ++r)
    {
        // Word 0 is the count, so record r takes words 1 + 4r to 4 + 4r; for r = 2 these are words
        // 9 to 12.
        const std::string_view* w = &words[1 + 4 * r];
        const std::size_t number = r + 1;
        // Braced initialisers are evaluated from left to right, so the first bad word of a record
        // is the one reported.
        RecordFields f{RecordField<long>(path, number, w[0], "geo_node_number"),
                       RecordField<long>(path, number, w[1], "msh_node_number"),
                       RecordField<int>(path, number, w[2], "CurveIndex"),
                       RecordField<double>(path, number, w[3], "node_value")};
        if (f.geo_node_number < 0 || f.geo_node_number >= node_count)
            trx::FatalError("Error in ", path, ": record ", number, ": geo_node_number ",
                            f.geo_node_number, " is not a node of the mesh (", node_count,
                            " nodes)\n");
        if (f.msh_node_number < 0 || f.msh_node_number >= equation_count)
            trx::FatalError("Error in ", path, ": record ", number, ": msh_node_number ",
                            f.msh_node_number, " lies outside the ", equation_count,
                            " unknowns of the ", process.TypeName(), " process\n");
        records.push_back(f);
    }
    // Reached only when every announced record has passed its checks, so the callers can replace
    // their lists without a way back.
    return records;
}

// Fits both record classes because they share these four member names. Other members keep what the
// constructor gave them.
template <typename Record>
void FillRecord(Record& record, const RecordFields& f)
{
    record.geo_node_number = f.geo_node_number;
    record.msh_node_number = f.msh_node_number;
    record.CurveIndex = f.curve_index;
    record.node_value = f.node_value;
}

// ---- node lists ----------------------------------------------------------------

void WriteNodeLine(std::ostream& out, const CFEMesh& mesh, long node, const std::string& name,
                   double value, const std::string& path)
{
    const MeshLib::CNode& n =
        *mesh.nodes[static_cast<std::size_t>(CheckedMeshNode(mesh, node, "node list of " + path))];
    // An empty name leaves three blanks between the node number and x, so such a line has one word
    // fewer than a named one.
    out << node << "  " << name << " " << std::setw(14) << n.x << " " << std::setw(14) << n.y
        << " " << std::setw(14) << n.z << " " << std::setw(14) << value << "\n";
}
}  // namespace

std::string ProcessDataFileName(const CQVProcess& process, ProcessDataFile file)
{
    // Only the primary-value file carries a variable in its name, so only there does the variable
    // take part in the ranking: two processes of one type with different first variables both get
    // rank 1.
    const bool by_variable = file == ProcessDataFile::kPrimaryValues;
    std::string name = model_base_name + "_" + process.TypeName();
    if (by_variable)
        name += "_" + FileNameWord(process.primary_variable_names[0]);
    // The rank follows the registry order, so a later run finds the right file only if it
    // registers the namesakes in the same order as the run that wrote it.
    const int rank = RankAmongNamesakes(process, by_variable);
    if (rank > 1)
        name += "_" + std::to_string(rank);
    return name + SuffixOf(file);
}

void CQVProcess::WriteSTRHSFile() const
{
    // st_node_sources is not part of the file, so records that are read back have no source term
    // attached.
    WriteRecordFile(*this, ProcessDataFile::kSourceTermValues, st_node_records);
}

void CQVProcess::WriteEqsBCFile() const
{
    WriteRecordFile(*this, ProcessDataFile::kBoundaryValues, bc_node_records);
}

void CQVProcess::ReadSTRHSFile()
{
    const std::vector<RecordFields> fields =
        ReadRecordFile(*this, ProcessDataFile::kSourceTermValues);
    // Records made earlier go with the list they belonged to.
    if (!st_node_records_borrowed)
        for (CSTNodeRecord* record : st_node_records)
            if (record != nullptr && record->owned)
                delete record;
    // Borrowed records, and records not marked as owned, are only dropped from the list here and
    // not deleted.
    st_node_records.clear();
    // This list runs parallel to the records by index. Left standing, it would make
    // WriteBCSTNodeList print the names of old source terms beside the new records.
    st_node_sources.clear();
    // Cleared only after the loop above has tested it; from here on the list holds records created
    // by this method.
    st_node_records_borrowed = false;
    for (const RecordFields& f : fields)
    {
        auto* record = new CSTNodeRecord();
        FillRecord(*record, f);
        st_node_records.push_back(record);
    }
}

void CQVProcess::ReadEqsBCFile()
{
    const std::vector<RecordFields> fields = ReadRecordFile(*this, ProcessDataFile::kBoundaryValues);
    // There is no borrowed flag for this list: each record in it is deleted, so bc_node_records
    // may hold only records that belong to this process.
    for (CBCNodeRecord* record : bc_node_records)
        delete record;
    bc_node_records.clear();
    // The companion lists were built for the deleted records and are emptied with them. The file
    // holds nothing to refill them from.
    bc_node_sources.clear();
    bc_function_group_starts.clear();
    for (const RecordFields& f : fields)
    {
        auto* record = new CBCNodeRecord();
        FillRecord(*record, f);
        bc_node_records.push_back(record);
    }
}

void CQVProcess::WritePrimaryValueFile()
{
    // The interval test comes before the modulo, so an interval of 0 returns instead of dividing
    // by zero. With an interval of 10, steps 10 and 20 are written and step 15 is not.
    if ((reload_mode != 1 && reload_mode != 3) || reload_step_interval < 1 ||
        current_time_step % reload_step_interval != 0)
        return;
    const std::string path = ProcessDataFileName(*this, ProcessDataFile::kPrimaryValues);
    std::vector<int> new_slots;
    for (int i = 0; i < primary_variable_count; ++i)
        new_slots.push_back(PrimaryOldSlot(*this, i, "WritePrimaryValueFile") + 1);
    // Opening truncates, so the file holds the last step written and no earlier ones.
    trx::ResultFile out = OpenForWriting(path);
    out << std::scientific << std::setprecision(15);
    // The length of the first variable's slot decides the number of lines; the other slots have to
    // be at least as long.
    const std::size_t node_count = new_slots.empty() ? 0 : node_values[new_slots[0]].size();
    for (std::size_t j = 0; j < node_count; ++j)
    {
        // Both passes print the new level: two variables A and B give the line A B A B.
        // ReadPrimaryValueFile puts the halves into the old and new slots, so a continued run
        // starts with equal levels.
        for (int level = 0; level < 2; ++level)
            for (const int slot : new_slots)
                out << node_values[slot][j] << "  ";
        out << "\n";
    }
    out.Close();
    std::cout << "Write solutions for timestep " << current_time_step << " into file " << path
              << "\n";
}

void CQVProcess::ReadPrimaryValueFile()
{
    const std::string path = ProcessDataFileName(*this, ProcessDataFile::kPrimaryValues);
    std::string text;
    if (!trx::ReadInputFile(path, text))
        trx::FatalError("Failure to open file: ", path, "\n");
    std::vector<int> old_slots;
    for (int i = 0; i < primary_variable_count; ++i)
        old_slots.push_back(PrimaryOldSlot(*this, i, "ReadPrimaryValueFile"));
    const std::size_t n = old_slots.size();
    const std::size_t node_count = n == 0 ? 0 : node_values[old_slots[0]].size();

    const std::vector<std::string_view> words = Words(text, 0);
    // The total has to match exactly, while the division into lines is not checked: 2 variables on
    // 100 nodes need 2 * 2 * 100 = 400 words.
    if (words.size() != 2 * n * node_count)
        trx::FatalError("Error in ", path, ": ", words.size(), " values, the ", node_count,
                        " nodes of the mesh need ", 2 * n * node_count, " (", 2 * n,
                        " per node)\n");
    // The numbers are collected here first, so a bad word near the end of the file cannot leave
    // node_values half replaced.
    std::vector<double> values(words.size());
    // For the message, values count from 1 and nodes from 0: with n = 2, k = 7 is value 7 % 4 + 1
    // = 4 of node 7 / 4 = 1.
    for (std::size_t k = 0; k < words.size(); ++k)
        if (!trx::ParseNumber(words[k], values[k]))
            trx::FatalError("Error in ", path, ": value ", k % (2 * n) + 1, " of node ",
                            k / (2 * n), " (\"", words[k], "\") is not a number\n");
    // Node j starts at word 2nj, with n old values followed by n new ones. For n = 2 and j = 3,
    // words 12 and 13 go to the old slots, 14 and 15 to the slots after them.
    for (std::size_t j = 0; j < node_count; ++j)
        for (std::size_t i = 0; i < n; ++i)
        {
            node_values[old_slots[i]][j] = values[2 * n * j + i];
            node_values[old_slots[i] + 1][j] = values[2 * n * j + n + i];
        }
}

void CQVProcess::WriteBCSTNodeList() const
{
    // Returns before the file is opened, so with both lists empty a file left by an earlier run
    // stays as it was.
    if (bc_node_records.empty() && st_node_records.empty())
        return;
    const std::string path = ProcessDataFileName(*this, ProcessDataFile::kNodeLists);
    if (mesh == nullptr)
        trx::FatalError("Error in ", path, ": the ", TypeName(),
                        " process has no mesh for the node coordinates\n");
    trx::ResultFile out = OpenForWriting(path);
    out << std::scientific << std::setprecision(12);
    if (!bc_node_records.empty())
    {
        out << "#Dirchilet BC  (from " << path << ".bc file) " << "\n"
            << "#Total BC nodes  " << bc_node_records.size() << "\n"
            << "#Node index, name, x, y, z,   value: " << "\n";
        // A Dirichlet record carries its variable name itself, whereas the name for a source-term
        // record is looked up in st_node_sources below.
        for (const CBCNodeRecord* r : bc_node_records)
            WriteNodeLine(out, *mesh, r->geo_node_number, r->variable_name, r->node_value, path);
    }
    if (!st_node_records.empty())
    {
        out << "#Source term or Neumann BC  (from " << path << ".st file) " << "\n"
            << "#Total ST nodes  " << st_node_records.size() << "\n"
            << "#Node index, x, y, z, name    value: " << "\n";
        // Runs by index because the name comes from the parallel list, which may be shorter than
        // the records or hold null entries.
        for (std::size_t i = 0; i < st_node_records.size(); ++i)
        {
            // Records read from _ST_RHS.asc have no source term: no name.
            const std::string name =
                i < st_node_sources.size() && st_node_sources[i] != nullptr
                    ? convertPrimaryVariableToString(st_node_sources[i]->getVariable())
                    : std::string();
            WriteNodeLine(out, *mesh, st_node_records[i]->geo_node_number, name,
                          st_node_records[i]->node_value, path);
        }
    }
    out << "#STOP" << "\n";
}
