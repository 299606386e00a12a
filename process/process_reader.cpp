/*
 * Reads the ".pcs" file: PCSRead finds each #PROCESS header, lets CQVProcess::Read consume the
 * block, checks the type words and appends the process to process_registry, after rebuilding a
 * deformation process as its own class. Inside a block, a $PCS_TYPE line goes to ReadTypeList and
 * other lines go through the table kKeywords, whose rows store a value in a member or call a
 * handler. Control travels as stream positions: an empty BlockEnd continues the block, a position
 * ends it, and PCSRead seeks there to meet the next header again. Run-wide flags and counters are
 * set along the way.
 */
#include "process/process_reader.h"

#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>

#include "base/block_headers.h"
#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/unknown_keywords.h"
#include "process/deformation_process.h"
#include "process/process.h"

namespace
{
// ---- Values after a keyword line -------------------------------------------
// Set when the keyword being handled read a value: only then is there a
// value line whose rest a keyword may discard.
bool value_read = false;

// The next value word after the keyword line (it may stand on a later line);
// false, with the missing value reported, at a "#" or "$" word or at the end
// of the input.
bool NextWord(std::istream& in, const char* keyword, std::string& word)
{
    if (!trx::ReadValueWord(in, keyword, word, trx::ValueNeed::kRequired))
        return false;
    // Dispatch clears this flag before each keyword and skips the rest of a line only if it is
    // set. A keyword without its value therefore does not swallow the keyword line after it.
    value_read = true;
    return true;
}

// When the value is missing, `field` is left untouched and the member keeps its earlier setting.
template <typename T>
bool NextNumber(std::istream& in, const char* keyword, T& field,
                const trx::ValueRange& range = trx::kAnyValue)
{
    std::string word;
    if (!NextWord(in, keyword, word))
        return false;
    field = trx::StrictNumber<T>(keyword, word, range);
    return true;
}

void SkipRestOfLine(std::istream& in)
{
    // The largest streamsize means no limit on the count, so skipping ends just after the line
    // break or at the end of the input.
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

// Value ranges of the keywords whose numbers select something: -1 (or 0)
// stands for "not used".
constexpr trx::ValueRange kReloadModes = trx::Between(-1, 3);
constexpr trx::ValueRange kRhsModes = trx::Between(0, 2);
constexpr trx::ValueRange kProcessedBcModes = trx::Between(-1, 2);
constexpr trx::ValueRange kFlag = trx::Between(0, 1);
constexpr trx::ValueRange kInitialHeadModes = trx::Between(-1, 2);

// A keyword handler; a position ends the block there.
using BlockEnd = std::optional<std::streampos>;
using Handler = BlockEnd (*)(CQVProcess&, std::istream&, const char* keyword);

BlockEnd ReadCouplingType(CQVProcess& p, std::istream& in, const char* k)
{
    // Any word is kept in coupling_type. MONOLITHIC also sets deformation_coupling_mode, which is
    // shared by the whole run and not a member of `p`.
    if (NextWord(in, k, p.coupling_type) && p.coupling_type == "MONOLITHIC")
        deformation_coupling_mode = 11;
    return {};
}

BlockEnd ReadElementMatrixOutput(CQVProcess& p, std::istream& in, const char* k)
{
    // The member is a bool, so the number goes through a local int; without a value the member
    // stays as it is.
    int flag = 0;
    if (NextNumber(in, k, flag, trx::Between(0, 1)))
        p.write_element_matrices = flag != 0;
    return {};
}

BlockEnd ReadReload(CQVProcess& p, std::istream& in, const char* k)
{
    // The interval is read only for modes 1 and 3, the modes in which WritePrimaryValueFile saves.
    // The values "1 10" save every tenth step, while mode 2 takes no second number.
    if (NextNumber(in, k, p.reload_mode, kReloadModes) &&
        (p.reload_mode == 1 || p.reload_mode == 3))
        NextNumber(in, k, p.reload_step_interval, trx::kAtLeastOne);
    return {};
}

// A count, then that many material groups; the groups read are kept (a count
// of 0 or less reads none).
BlockEnd ReadDeactivatedSubdomains(CQVProcess& p, std::istream& in, const char* k)
{
    int count = 0;
    if (!NextNumber(in, k, count, trx::kAtLeastZero))
        return {};
    // Cleared only once a count has been read, so a repeated keyword replaces the earlier list and
    // one without a count leaves it alone.
    p.deactivated_subdomains.clear();
    int group = 0;
    for (int i = 0; i < count && NextNumber(in, k, group, trx::kAtLeastZero); ++i)
        p.deactivated_subdomains.push_back(group);
    // Taken from the list and not from the announced count: if 3 groups are announced and only 2
    // follow, the member becomes 2 and matches the vector.
    p.deactivated_subdomain_count = static_cast<int>(p.deactivated_subdomains.size());
    return {};
}

// Words until "CONTINUUM" and its fraction w (fractions w and 1 - w); a "$"
// word ends the list and is read again as the next keyword line, a "#" word
// ends the block, any other word skips the rest of its line.
BlockEnd ReadMediumType(CQVProcess& p, std::istream& in, const char* k)
{
    while (true)
    {
        in >> std::ws;
        // Taken after the blanks are skipped, so the position points at the word itself and serves
        // both for reading it again and as the end of the block.
        const std::streampos before = in.tellg();
        trx::NoteInputLine(in);
        std::string word;
        if (!(in >> word))
            return {};
        trx::NoteInputWord(word);
        if (word.find('#') != std::string::npos)
            return before;
        if (word.find('$') != std::string::npos)
        {
            // Puts the "$" word back, so that Read meets it as an ordinary keyword line; the empty
            // result keeps the block open.
            in.seekg(before);
            return {};
        }
        if (word.find("CONTINUUM") != std::string::npos)
        {
            double w = 0.0;
            // A fraction of 0.3 stores the pair 0.3 and 0.7. The pair is appended, so a second
            // $MEDIUM_TYPE adds to the list instead of replacing it.
            if (NextNumber(in, k, w, trx::Between(0, 1)))
            {
                p.continuum_fractions.push_back(w);
                p.continuum_fractions.push_back(1.0 - w);
            }
            return {};
        }
        SkipRestOfLine(in);
    }
}

BlockEnd SetVelocitiesForTransport(CQVProcess& p, std::istream&, const char*)
{
    // The type has to be known already, so $PCS_TYPE must stand before this keyword in the block.
    // For other types the keyword changes nothing.
    if (p.getType() == ProcessType::FLUID_MOMENTUM)
        p.use_velocities_for_transport = true;
    return {};
}

BlockEnd ReadPhaseTransition(CQVProcess& p, std::istream& in, const char* k)
{
    std::string word;
    // Other words are read and dropped, leaving phase_transition_model as it was.
    if (NextWord(in, k, word) && word == "CO2_H2O_NaCl")
        p.phase_transition_model = 1;
    return {};
}

// Material group, axis (0 x, 1 y, 2 z), offset and curve of the front.
BlockEnd ReadExcavation(CQVProcess& p, std::istream& in, const char* k)
{
    // The && chain stops at the first missing value, so the members after it keep their earlier
    // settings. The order of the four values in the file is fixed.
    if (NextNumber(in, k, p.excavation_material_group) &&
        NextNumber(in, k, p.excavation_axis, trx::Between(0, 2)) &&
        NextNumber(in, k, p.excavation_offset))
        NextNumber(in, k, p.excavation_curve);
    return {};
}

// How a keyword is compared with a line. $SIMULATOR needs the whole line, because $SIMULATOR_PATH,
// $SIMULATOR_MODEL_PATH and $SIMULATOR_WELL_PATH begin with it and stand after it in the table,
// where a looser match would catch them first.
enum class Match
{
    kContains,
    kWholeLine,
    kStarts,
};

// What a keyword row does: read one word or one integer into a member, set
// a flag member, or hand the line to its own handler.
struct KeywordRow
{
    const char* keyword;
    Match match;
    // The builders below set exactly one of `word`, `number`, `flag` and `handler`. Apply tests
    // them in this order and calls the handler without a null test, so a row with none of them
    // must not exist.
    std::string CQVProcess::*word = nullptr;
    int CQVProcess::*number = nullptr;
    bool CQVProcess::*flag = nullptr;
    Handler handler = nullptr;
    // The rest of the line that held the last value is discarded.
    bool skip_rest = false;
    // The values a number may take.
    trx::ValueRange range = trx::kAnyValue;
};

// The four builders fill KeywordRow by position, so a change in the order of its members has to be
// repeated in their initialiser lists.
constexpr KeywordRow Word(const char* keyword, Match match, std::string CQVProcess::*member,
                          bool skip_rest = false)
{
    return {keyword, match, member, nullptr, nullptr, nullptr, skip_rest};
}
constexpr KeywordRow Number(const char* keyword, Match match, int CQVProcess::*member,
                            bool skip_rest = false, trx::ValueRange range = trx::kAnyValue)
{
    return {keyword, match, nullptr, member, nullptr, nullptr, skip_rest, range};
}
// A flag row reads no value, so there is no value line whose rest could be discarded and skip_rest
// stays false.
constexpr KeywordRow Flag(const char* keyword, Match match, bool CQVProcess::*member)
{
    return {keyword, match, nullptr, nullptr, member, nullptr, false};
}
constexpr KeywordRow Special(const char* keyword, Match match, Handler handler,
                             bool skip_rest = false)
{
    return {keyword, match, nullptr, nullptr, nullptr, handler, skip_rest};
}

// Marks the rows after whose last value the remaining text of the line is dropped. Rows without it
// leave that text in the stream for the next read.
constexpr bool kSkipRest = true;
constexpr Match kContains = Match::kContains;
constexpr Match kStarts = Match::kStarts;

// Tried in this order; the first row that matches acts.
constexpr KeywordRow kKeywords[] = {
    Word("$NUM_TYPE", kContains, &CQVProcess::numerics_type, kSkipRest),
    Special("$CPL_TYPE", kContains, ReadCouplingType, kSkipRest),
    Word("$TIM_TYPE", kContains, &CQVProcess::time_type, kSkipRest),
    Number("$APP_TYPE", kContains, &CQVProcess::application_type, kSkipRest),
    Number("$COUNT", kContains, &CQVProcess::count_option, kSkipRest),
    Word("$PRIMARY_VARIABLE", kContains, &CQVProcess::primary_variable_word, kSkipRest),
    Special("$ELEMENT_MATRIX_OUTPUT", kContains, ReadElementMatrixOutput, kSkipRest),
    Flag("$BOUNDARY_CONDITION_OUTPUT", kContains, &CQVProcess::write_bc_st_node_lists),
    Flag("$OutputMassOfGasInModel", kContains, &CQVProcess::write_gas_mass),
    Number("$ST_RHS", kContains, &CQVProcess::st_rhs_mode, kSkipRest, kRhsModes),
    Number("$PROCESSED_BC", kContains, &CQVProcess::processed_bc_mode, kSkipRest,
           kProcessedBcModes),
    Number("$MEMORY_TYPE", kContains, &CQVProcess::keep_element_matrices, kSkipRest, kFlag),
    Special("$RELOAD", kContains, ReadReload, kSkipRest),
    Special("$DEACTIVATED_SUBDOMAIN", kContains, ReadDeactivatedSubdomains),
    Word("$MSH_TYPE", kContains, &CQVProcess::mesh_type),
    Special("$MEDIUM_TYPE", kContains, ReadMediumType),
    Flag("$SATURATION_SWITCH", kContains, &CQVProcess::saturation_switch),
    Special("$USE_VELOCITIES_FOR_TRANSPORT", kContains, SetVelocitiesForTransport),
    Word("$SIMULATOR", Match::kWholeLine, &CQVProcess::simulator),
    Word("$SIMULATOR_PATH", kStarts, &CQVProcess::simulator_path),
    Word("$SIMULATOR_MODEL_PATH", kStarts, &CQVProcess::simulator_model_path),
    Flag("$USE_PRECALCULATED_FILES", kStarts, &CQVProcess::use_precalculated_files),
    Flag("$SAVE_ECLIPSE_DATA_FILES", kStarts, &CQVProcess::save_eclipse_data_files),
    Word("$SIMULATOR_WELL_PATH", kStarts, &CQVProcess::simulator_well_path),
    Special("$PHASE_TRANSITION", kStarts, ReadPhaseTransition),
    Word("$DISSOLVED_CO2_PCS_NAME", kStarts, &CQVProcess::dissolved_co2_process_name),
    Word("$DISSOLVED_CO2_INGAS_PCS_NAME", kStarts, &CQVProcess::dissolved_co2_ingas_process_name),
    Special("$TIME_CONTROLLED_EXCAVATION", kStarts, ReadExcavation),
    Number("$NEGLECT_H_INI_EFFECT", kStarts, &CQVProcess::neglect_initial_head_effect, false,
           kInitialHeadModes),
    Number("$UPDATE_INI_STATE", kStarts, &CQVProcess::update_initial_state, false, kFlag),
};

// Applies the row to the lines after its keyword line.
BlockEnd Apply(const KeywordRow& row, CQVProcess& p, std::istream& in)
{
    // A missing value does not end the block: word, number and flag rows all give the empty
    // result, and only a handler can return a position.
    if (row.word != nullptr)
        NextWord(in, row.keyword, p.*row.word);
    else if (row.number != nullptr)
        NextNumber(in, row.keyword, p.*row.number, row.range);
    else if (row.flag != nullptr)
        p.*row.flag = true;
    else
        return row.handler(p, in, row.keyword);
    return {};
}

bool Matches(const KeywordRow& row, const std::string& line)
{
    switch (row.match)
    {
        case Match::kContains:
            return line.find(row.keyword) != std::string::npos;
        case Match::kWholeLine:
            return line == row.keyword;
        case Match::kStarts:
            // With a start position of 0, rfind can match only at the beginning of the line, which
            // makes this a prefix test.
            return line.rfind(row.keyword, 0) == 0;
    }
    return false;
}

// Dispatches one cut keyword line; a position ends the block there.
BlockEnd Dispatch(CQVProcess& p, std::istream& in, const std::string& line)
{
    for (const KeywordRow& row : kKeywords)
    {
        if (!Matches(row, line))
            continue;
        // Reset for each keyword; otherwise a value read by an earlier keyword would let this one
        // discard a line that is not its own.
        value_read = false;
        const BlockEnd end = Apply(row, p, in);
        // Nothing is skipped once the block has ended, because the returned position decides where
        // reading goes on, nor when the stream can no longer deliver text.
        if (!end && row.skip_rest && value_read && in.good())
            SkipRestOfLine(in);
        return end;
    }
    // A line without "$" that no row matches is passed over silently; only something that looks
    // like a keyword brings the warning.
    if (line.find('$') != std::string::npos)
    {
        // Built once, on the first unknown keyword. $PCS_TYPE is added by hand because Read
        // handles it outside the table.
        static const trx::KnownWords known = []
        {
            trx::KnownWords words = trx::MakeKnownWords(kKeywords, &KeywordRow::keyword);
            words.insert(words.begin(), "$PCS_TYPE");
            return words;
        }();
        trx::WarnUnknownKeyword(line, "#PROCESS", known);
    }
    return {};
}

// The flags of one type word, with `position` the registry position the
// process will take.
void NoteTypeWord(CQVProcess& p, ProcessType type, int position)
{
    if (isFlowProcess(type))
    {
        has_flow_process = true;
        // With several flow processes the last one read wins, and PCSGetFlowProcess returns that
        // one.
        flow_process_index = position;
        p.flow_mark = true;
    }
    // Not an else branch: a type that both predicates accept gets both marks.
    if (isDeformationProcess(type))
    {
        has_deformation_process = true;
        p.deformation_mark = true;
    }
    switch (type)
    {
        case ProcessType::MASS_TRANSPORT:
        {
            has_flow_process = true;
            has_mass_transport_process = true;
            p.mass_transport_mark = true;
            // The list leads from the k-th mass transport process to its registry position. With
            // two already counted, a third at position 5 takes entry 2: the list grows to three
            // entries if needed, entry 2 becomes 5 and the count 3.
            const auto entry = static_cast<std::size_t>(mass_transport_count);
            if (entry >= mass_transport_process_list.size())
                mass_transport_process_list.resize(entry + 1, -1);
            mass_transport_process_list[entry] = position;
            ++mass_transport_count;
            p.setVariable(PrimaryVariable::CONCENTRATION1);
            break;
        }
        case ProcessType::HEAT_TRANSPORT:
            has_heat_process = true;
            p.heat_mark = true;
            break;
        case ProcessType::MULTI_COMPONENTIAL_FLOW:
            has_multicomponential_flow_process = true;
            break;
        default:
            break;
    }
}

// The type words after "$PCS_TYPE", one per content line. Returns the line
// that ended the list (a "$" line, the next keyword line), or the block end
// at a "#" line or the end of the input.
BlockEnd ReadTypeList(CQVProcess& p, std::istream& in, std::string& next_keyword_line)
{
    // The process joins the registry only after its block has been read, so the present size is
    // the index it will get.
    const int position = static_cast<int>(process_registry.size());
    const trx::InputLineMark keyword_line = trx::MarkInputLine(in);
    // Remembered because the block may hold a second $PCS_TYPE: each must bring a word of its own,
    // which a test for an empty list would miss.
    const std::size_t words_before = p.type_words.size();
    while (true)
    {
        // Noted before the line is read, so that a "#" line can be handed back as the start of the
        // next block.
        const std::streampos before = in.tellg();
        const std::string line = ReadContentLine(in);
        const bool list_ends = line.empty() || line.find_first_of("#$") != std::string::npos;
        if (list_ends && p.type_words.size() == words_before)
        {
            // Goes back to the keyword line first, so that the error is tied to $PCS_TYPE and not
            // to the line that ended the list.
            trx::ReturnToInputLine(in, keyword_line);
            trx::FatalError("Error: $PCS_TYPE has no value\n");
        }
        // An empty line here stands for the end of the input; -1 travels through Read to PCSRead,
        // which then stops.
        if (line.empty())
            return std::streampos(-1);
        if (line.find('#') != std::string::npos)
            return before;
        if (line.find('$') != std::string::npos)
        {
            // The stream already stands behind this line, so its text is passed on for the caller
            // to dispatch.
            next_keyword_line = line;
            return {};
        }
        std::istringstream words(line);
        std::string word;
        // Only the first word of the line counts; whatever follows it is dropped with the local
        // stream.
        words >> word;
        p.type_words.push_back(word);
        trx::NoteInputWord(word);
        const ProcessType type = convertProcessType(word);
        if (type == ProcessType::INVALID_PROCESS)
            trx::UnknownWord("$PCS_TYPE", word, "no process type", ProcessTypeWords());
        // With several type words the last one sets the type, until PCSCheckTypeWords looks at the
        // words together.
        p.setType(type);
        NoteTypeWord(p, type, position);
    }
}

// Copies member by member into a process of the derived class. A new setting read from the ".pcs"
// file has to be added here too, or deformation processes would lose it.
void CopyReadSettings(const CQVProcess& from, CQVProcess& to)
{
    to.setType(from.getType());
    to.setVariable(from.getVariable());
    to.type_words = from.type_words;
    to.file_base_name = from.file_base_name;
    // PCSRead must have set this index before the copy is made, since the copy is what enters the
    // registry.
    to.process_index = from.process_index;
    to.numerics_type = from.numerics_type;
    to.coupling_type = from.coupling_type;
    to.time_type = from.time_type;
    to.application_type = from.application_type;
    to.count_option = from.count_option;
    to.primary_variable_word = from.primary_variable_word;
    to.write_element_matrices = from.write_element_matrices;
    to.write_bc_st_node_lists = from.write_bc_st_node_lists;
    to.write_gas_mass = from.write_gas_mass;
    to.st_rhs_mode = from.st_rhs_mode;
    to.processed_bc_mode = from.processed_bc_mode;
    to.keep_element_matrices = from.keep_element_matrices;
    to.reload_mode = from.reload_mode;
    to.reload_step_interval = from.reload_step_interval;
    to.deactivated_subdomain_count = from.deactivated_subdomain_count;
    to.deactivated_subdomains = from.deactivated_subdomains;
    to.mesh_type = from.mesh_type;
    to.continuum_fractions = from.continuum_fractions;
    to.saturation_switch = from.saturation_switch;
    to.use_velocities_for_transport = from.use_velocities_for_transport;
    to.simulator = from.simulator;
    to.simulator_path = from.simulator_path;
    to.simulator_model_path = from.simulator_model_path;
    to.use_precalculated_files = from.use_precalculated_files;
    to.save_eclipse_data_files = from.save_eclipse_data_files;
    to.simulator_well_path = from.simulator_well_path;
    to.phase_transition_model = from.phase_transition_model;
    to.dissolved_co2_process_name = from.dissolved_co2_process_name;
    to.dissolved_co2_ingas_process_name = from.dissolved_co2_ingas_process_name;
    to.excavation_material_group = from.excavation_material_group;
    to.excavation_axis = from.excavation_axis;
    to.excavation_offset = from.excavation_offset;
    to.excavation_curve = from.excavation_curve;
    to.neglect_initial_head_effect = from.neglect_initial_head_effect;
    to.update_initial_state = from.update_initial_state;
    to.flow_mark = from.flow_mark;
    to.multiphase_mark = from.multiphase_mark;
    to.heat_mark = from.heat_mark;
    to.mass_transport_mark = from.mass_transport_mark;
}
}  // namespace

std::streampos CQVProcess::Read(std::istream& in)
{
    // Reset at the start, so that only a $SATURATION_SWITCH in this block turns it on.
    saturation_switch = false;
    std::string raw;
    while (true)
    {
        const std::streampos before = in.tellg();
        if (!ReadKeywordLine(in, raw))
            return std::streampos(-1);
        // Tests the raw line, before comments are cut: a "#" or "/" anywhere in it ends the block.
        // The position before the line lets PCSRead read the same line again.
        if (raw.find('#') != std::string::npos || raw.find('/') != std::string::npos)
            return before;
        std::string line = CutCommentAndTrim(raw);
        if (line.find("$PCS_TYPE") != std::string::npos)
        {
            std::string next;
            if (const BlockEnd end = ReadTypeList(*this, in, next))
                return *end;
            // The line that ended the type list has already left the stream, so it is dispatched
            // in this same pass; reading on would lose it.
            line = next;
        }
        if (const BlockEnd end = Dispatch(*this, in, line))
            return *end;
    }
}

process::CQVProcessDeformation* CQVProcess::ReplaceByDeformationProcess() const
{
    if (numerics_type == "STRONG_DISCONTINUITY")
        strong_discontinuity = true;
    // Ownership of the new object passes to the caller. PCSRead stores it in the registry, while
    // its unique_ptr destroys the original at the end of the pass.
    auto* deformation = new process::CQVProcessDeformation();
    CopyReadSettings(*this, *deformation);
    // Not among the settings that CopyReadSettings carries over, so it is set here.
    deformation->deformation_mark = true;
    deformation_coupling_mode = 1;
    return deformation;
}

void PCSCheckTypeWords(CQVProcess& p)
{
    if (p.type_words.size() > 1)
    {
        // Joined before pop_back removes a word. Searching the joined text makes the order
        // irrelevant: one word with FLOW and one with DEFORMATION, either way round, become
        // DEFORMATION_FLOW.
        const std::string joined = p.type_words[0] + p.type_words[1];
        p.type_words.pop_back();
        if (joined.find("FLOW") != std::string::npos &&
            joined.find("DEFORMATION") != std::string::npos)
        {
            p.setType(ProcessType::DEFORMATION_FLOW);
            has_deformation_flow_process = true;
            // The type alone does not keep this difference, so the first type word is overwritten
            // to record it.
            if (joined.find("DYNAMIC") != std::string::npos)
                p.type_words[0] = "DYNAMIC";
        }
    }
    else if (p.getType() == ProcessType::DEFORMATION_FLOW)
        trx::FatalError("***Error: DEFORMATION_FLOW is vague definition.\n");

    // The type may have changed above, so the marks follow from the final one. Nothing is cleared:
    // marks that NoteTypeWord set for single words remain. The multiphase marks are set here and
    // not in NoteTypeWord.
    const ProcessType type = p.getType();
    if (isFlowProcess(type))
    {
        has_flow_process = true;
        p.flow_mark = true;
    }
    if (isMultiPhaseFlowProcess(type))
    {
        has_multiphase_process = true;
        p.multiphase_mark = true;
    }
    if (isDeformationProcess(type))
    {
        has_deformation_process = true;
        p.deformation_mark = true;
    }
}

bool PCSRead(const std::string& base)
{
    const std::string file_name = base + ".pcs";
    const std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    // A missing file gives a warning and false, not the end of the run; the caller decides what
    // follows.
    if (!in)
    {
        std::cout << "Warning: no PCS data *.pcs file is missing\n";
        return false;
    }
    trx::InputFileScope scope(file_name, *in);
    std::cout << "PCSRead ... " << std::flush;

    // The registry may already hold processes, so the number of blocks found in this file is the
    // difference taken at the end.
    const std::size_t before = process_registry.size();
    std::string raw;
    while (ReadKeywordLine(*in, raw))
    {
        const std::string line = CutCommentAndTrim(raw);
        if (line.find("#STOP") != std::string::npos)
            break;
        // A #PROCESS line that contains a "/" does not open a block; like other lines outside a
        // block it goes to CheckBlockHeader.
        if (line.find("#PROCESS") == std::string::npos || line.find('/') != std::string::npos)
        {
            trx::CheckBlockHeader(*in, raw, {"#PROCESS"});
            continue;
        }
        // Held by a unique_ptr until the block has been checked, then either released into the
        // registry or replaced by its deformation counterpart.
        auto process = std::make_unique<CQVProcess>();
        process->file_base_name = base;
        const trx::InputLineMark header = trx::MarkInputLine(*in);
        const std::streampos end = process->Read(*in);
        if (process->type_words.empty())
        {
            trx::ReturnToInputLine(*in, header);
            trx::FatalError("Error: a #PROCESS block needs its $PCS_TYPE\n");
        }
        // Has to run before the class is chosen below, because it may turn the type into
        // DEFORMATION_FLOW.
        PCSCheckTypeWords(*process);
        // Equals the place that the following push_back fills, which PCSTwoPhasePartner relies on.
        // It is set before the replacement so that the copy receives it.
        process->process_index = static_cast<int>(process_registry.size());
        if (isDeformationProcess(process->getType()))
            process_registry.push_back(process->ReplaceByDeformationProcess());
        else
            process_registry.push_back(process.release());
        if (end == std::streampos(-1))
            break;
        // A failed read leaves a state in which seekg would do nothing, so the flags are cleared
        // first. The seek then puts the line that ended the block in front of the loop again.
        in->clear();
        in->seekg(end);
    }
    std::cout << "done, read " << process_registry.size() << " processes\n";
    WarnIfNoRecords(*in, process_registry.size() - before, "#PROCESS block");
    return true;
}
