/*
 * Reads time-stepping blocks into heap-allocated records and offers lookups on them. TIMRead
 * creates a record per block and hands it to Read, where a BlockReader takes one keyword line
 * after another and stores the values in the record. Lists of unknown length end at the next "$"
 * or "#" line; a "$" line is already consumed by then, so it is kept and handled before anything
 * more is read. The count of prescribed steps is carried across the blocks of a file, and the
 * sub-step count is a global that a later block overwrites. The records live until TIMDelete.
 */
#include "control/time_discretization.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/unknown_keywords.h"

// Owns its records through raw pointers: TIMRead allocates them and TIMDelete frees them.
std::vector<CTimeDiscretization*> time_registry;
int rwpt_substeps = -1;
double current_time = 0.0;
double current_dt = 0.0;
int current_time_step = 0;

double FirstRecordStepSize()
{
    // Looks at the first record only, whatever process type it belongs to.
    return time_registry.empty() ? current_dt : time_registry.front()->step_size;
}

namespace
{
constexpr const char* kUnrecognizedControl = "ERROR: Unrecognized time control type.\n";

// How a list of content lines ended.
enum class ListEnd
{
    kBlockEnd,  // a "#" line or the end of input: the block ends at `position`
    kKeyword,   // a "$" line, to be handled as the next keyword line
};

// Seconds per time unit: the first word the unit text contains.
struct TimeUnit
{
    const char* word;
    double seconds;
};
// Matching is by contained word and the first hit wins, so "HOURS" counts as HOUR. A month is 30
// days (30 * 86400 = 2592000) and a year 365 days.
constexpr TimeUnit kTimeUnits[] = {{"MINUTE", 60.0},     {"HOUR", 3600.0},     {"DAY", 86400.0},
                                   {"MONTH", 2592000.0}, {"YEAR", 31536000.0}, {"SECOND", 1.0}};

// The keywords of a block, in the order they are tested.
constexpr const char* kKeywords[] = {"$PCS_TYPE",    "$TIME_START",    "$TIME_END",
                                     "$TIME_UNIT",   "$INDEPENDENT",   "$TIME_STEPS",
                                     "$TIME_SPLITS", "$CRITICAL_TIME", "$TIME_CONTROL"};

// Value ranges of the time-stepping keywords.
constexpr trx::ValueRange kStep = trx::kAboveZero;
constexpr trx::ValueRange kTolerance = trx::kAboveZero;
constexpr trx::ValueRange kStepFactor = trx::kAboveZero;

// State of reading one block.
struct BlockReader
{
    // The struct is filled by position in CTimeDiscretization::Read, so the order of its fields
    // must match that initializer.
    std::istream& in;
    CTimeDiscretization& tim;
    long& file_steps;          // prescribed steps of the whole file so far
    // The process type the block's controls refer to: the last one its
    // "$PCS_TYPE" named so far, else GROUNDWATER_FLOW.
    std::string process_type;
    // Empty means that no line is waiting; ReadKeywords relies on this to decide whether to read
    // from the stream.
    std::string keyword_line;  // a "$" line that ended a list
    std::streampos position;   // where the block ended

    // Reads the next content line of a list into `line`; false when the
    // list ends (and then says how).
    bool NextListLine(std::string& line, ListEnd& end)
    {
        // Taken before the read, so a block end is reported as the start of the line that ended
        // it.
        const std::streampos at = in.tellg();
        line = ReadContentLine(in);
        // The "#" test comes before the "$" test, so a line holding both ends the block.
        if (line.empty() || ContainsKeyword(line, "#"))
        {
            position = at;
            end = ListEnd::kBlockEnd;
            return false;
        }
        if (ContainsKeyword(line, "$"))
        {
            // The stream is already past this line, so without the copy the keyword would be lost.
            keyword_line = line;
            end = ListEnd::kKeyword;
            return false;
        }
        return true;
    }

    [[noreturn]] void BadListLine(const char* keyword, const std::string& line)
    {
        trx::FatalError("Error in ", trx::CurrentInputFile(), ": ", keyword, " line \"", line,
                        "\" does not hold the expected numbers\n");
    }

    // The next word of the file, read directly from the stream, as a step
    // size: its leading numeric part, 0.0 when it has none; a number that is
    // there must be finite and above 0. A missing word leaves the field.
    void ReadStepWord(const char* label, double& field)
    {
        std::string word;
        if (!trx::ReadValueWord(in, label, word))
            return;
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        // No digits were converted. A word such as "0.5s" does convert, to 0.5, and its rest is
        // ignored.
        if (end == word.c_str())
        {
            field = 0.0;
            return;
        }
        // strtod also accepts words such as "inf" and "nan" and yields infinity on overflow, which
        // is why finiteness is tested and passed on.
        trx::CheckNumber(label, word, std::isfinite(v), v, kStep, trx::NumberKind::kReal);
        field = v;
    }

    ListEnd ReadTimeSteps()
    {
        std::string line;
        ListEnd end;
        while (NextListLine(line, end))
        {
            trx::ValueLine values = trx::ValueLine::Of(line, "$TIME_STEPS");
            long count = 0;
            double step = 0.0;
            // Each line holds a count and a step size: "10 0.5" stands for ten steps of 0.5. The
            // step must be valid even when the count is 0.
            if (!values.Read(count, trx::kAtLeastZero) || !values.Read(step, kStep))
                BadListLine("$TIME_STEPS", line);
            if (count == 0)
                continue;
            // Subtracting from the limit avoids the overflow that adding a huge count could cause.
            // file_steps never passes the limit: at 99999990 a count of 10 still fits and 11 ends
            // the run.
            if (count > kMaxPrescribedSteps - file_steps)
                trx::FatalError("Error: $TIME_STEPS count ", count,
                                " takes the prescribed steps of the file beyond the limit of ",
                                kMaxPrescribedSteps, "\n");
            file_steps += count;
            tim.step_history.Append(static_cast<std::size_t>(count), step);
        }
        return end;
    }

    ListEnd ReadCriticalTimes()
    {
        std::string line;
        ListEnd end;
        while (NextListLine(line, end))
        {
            double t = 0.0;
            if (!trx::ValueLine::Of(line, "$CRITICAL_TIME").Read(t))
                BadListLine("$CRITICAL_TIME", line);
            // Kept in file order, duplicates included; sorting waits for
            // AddOutputTimesToCriticalTimes.
            tim.critical_times.push_back(t);
        }
        return end;
    }

    void ReadPiAutoStepSize()
    {
        trx::ValueLine values(in, "PI_AUTO_STEP_SIZE");
        if (values.Missing())
            return;
        int code = tim.pi_control_mode;
        values.Read(code);
        values.Read(tim.relative_tolerance, kTolerance);
        values.Read(tim.absolute_tolerance, kTolerance);
        values.Read(tim.next_step_size, kStep);
        // A code from 10 to 99 carries the mode in its tens digit and announces three more values:
        // 23 sets mode 2 and reads both step ratios and the largest step. The units digit is not
        // stored. A code such as 3 is the mode itself, and no further values are read.
        if (code / 10 >= 1 && code / 10 <= 9)
        {
            tim.pi_control_mode = code / 10;
            values.Read(tim.min_step_ratio, kStepFactor);
            values.Read(tim.max_step_ratio, kStepFactor);
            values.Read(tim.max_step_size, kStep);
        }
        else
        {
            tim.pi_control_mode = code;
            // Replaces the 1e10 default as well as a largest step set by an earlier entry of the
            // block.
            tim.max_step_size = 0.0;
        }
    }

    void ReadDynamicVariable()
    {
        trx::ValueLine values(in, "DYNAMIC_VARIABLE");
        if (values.Missing())
            return;
        values.Read(tim.dynamic_error_method_word);
        // The method must be known before the rest of the line is read, because it decides how
        // many tolerances follow.
        const ErrorMethod method = convertErrorMethod(tim.dynamic_error_method_word);
        if (method == ErrorMethod::BNORM)
        {
            trx::FatalError("ERROR in TIMRead. BNORM not configured for time control.\n",
                            "We suggest ENORM as a valid companion for NEWTON couplings.\n");
        }
        // Takes up values that stand on the line but are not stored, so that the ones after them
        // are read from the right place.
        double unused = 0.0;
        values.Read(unused);
        values.Read(tim.min_step_size, kStep);
        values.Read(tim.dynamic_threshold);
        values.Read(unused);
        // dynamic_tolerances has six entries, so the count for a method must not exceed six.
        // Entries beyond the count keep their earlier value, -1.0 by default.
        for (int i = 0; i < ErrorMethodToleranceCount(method); ++i)
            values.Read(tim.dynamic_tolerances[i], kTolerance);
        // Reset first, so that a parameter from an earlier control entry of the same block does
        // not carry over.
        tim.dynamic_parameter = -1.0;
        values.Read(tim.dynamic_parameter);
    }

    void ReadDynamicPressure()
    {
        // Stores into the same fields as DYNAMIC_VARIABLE (smallest step, parameter, first
        // tolerance), so whichever entry comes later in the block overwrites the other's values.
        trx::ValueLine values(in, "DYNAMIC_PRESSURE");
        double unused = 0.0;
        values.Read(unused);
        values.Read(tim.min_step_size, kStep);
        values.Read(tim.dynamic_parameter);
        values.Read(tim.dynamic_tolerances[0], kTolerance);
    }

    void ReadStepSizeRestriction()
    {
        // These are the same two limits that a two-digit PI_AUTO_STEP_SIZE code reads.
        trx::ValueLine values(in, "STEP_SIZE_RESTRICTION");
        values.Read(tim.min_step_ratio, kStepFactor);
        values.Read(tim.max_step_ratio, kStepFactor);
    }

    // The two lines after a MULTIPLIER entry: an iteration count and a step
    // factor each.
    void ReadMultipliers()
    {
        for (int k = 0; k < 2; ++k)
        {
            trx::ValueLine values(in, "MULTIPLIER");
            // Input that stops early is not an error here; a pair read before it stays.
            if (values.Missing())
                return;
            int threshold = 0;
            double multiplier = 0.0;
            if (!values.Read(threshold, trx::kAtLeastZero) || !values.Read(multiplier, kStepFactor))
                BadListLine("MULTIPLIER", values.Text());
            // The two vectors grow together, so entry k of one belongs to entry k of the other.
            // Both values are checked before either is stored.
            tim.adaptive_thresholds.push_back(threshold);
            tim.adaptive_multipliers.push_back(multiplier);
        }
    }

    // SELF_ADAPTIVE entries; they end the control list.
    ListEnd ReadSelfAdaptive()
    {
        std::string line;
        ListEnd end;
        while (NextListLine(line, end))
        {
            // The tests are independent, not an else chain, so one line may name several entries.
            // Their values are then taken from the following input in the order of these tests,
            // not in the order of the words on the line.
            if (ContainsKeyword(line, "MAX_TIME_STEP"))
                ReadStepWord("MAX_TIME_STEP", tim.max_step_size);
            if (ContainsKeyword(line, "MIN_TIME_STEP"))
                ReadStepWord("MIN_TIME_STEP", tim.min_step_size);
            if (ContainsKeyword(line, "MULTIPLIER"))
                ReadMultipliers();
            if (ContainsKeyword(line, "INI_TIME_STEP"))
                ReadStepWord("INI_TIME_STEP", tim.initial_step_size);
            if (ContainsKeyword(line, "COUPLED"))
                tim.coupled = true;
        }
        // `end` was set by the NextListLine call that returned false, so the caller learns whether
        // a keyword line is waiting.
        return end;
    }

    ListEnd ReadTimeControl()
    {
        std::string line;
        ListEnd end;
        while (NextListLine(line, end))
        {
            const std::string word = trx::ValueLine::Of(line, "$TIME_CONTROL").Word();
            // Each entry replaces the type, so the last one in the list decides it, while values
            // stored by earlier entries stay in the record.
            tim.time_control_type = convertTimeControlType(word);
            switch (tim.time_control_type)
            {
                case TimeControlType::PI_AUTO_STEP_SIZE:
                    ReadPiAutoStepSize();
                    break;
                case TimeControlType::DYNAMIC_VARIABLE:
                    ReadDynamicVariable();
                    break;
                case TimeControlType::DYNAMIC_COURANT:
                    trx::FatalError(
                        "Tamsel apologizes (especially to Brindo), but promises "
                        "DYNAMIC_COURANT will be merged into the next release.\n",
                        "emoticon:: sad face\n");
                case TimeControlType::DYNAMIC_PRESSURE:
                    ReadDynamicPressure();
                    break;
                case TimeControlType::STEP_SIZE_RESTRICTION:
                    ReadStepSizeRestriction();
                    break;
                case TimeControlType::NEUMANN:
                    break;
                case TimeControlType::ERROR_CONTROL_ADAPTIVE:
                    // Uses the process type known at this point; a "$PCS_TYPE" further down the
                    // block does not change an entry already stored.
                    tim.backup_process_types.push_back(process_type);
                    break;
                case TimeControlType::SELF_ADAPTIVE:
                    // From here on the remaining lines of the list are read as SELF_ADAPTIVE
                    // entries, so another control type after it would not be recognized as one.
                    return ReadSelfAdaptive();
                case TimeControlType::STEPS:
                case TimeControlType::INVALID_TIME_CONTROL:
                    // STEPS is a word of the vocabulary but no valid control entry, so it ends the
                    // run like an unknown word.
                    trx::NoteInputWord(word);
                    trx::FatalError(kUnrecognizedControl);
            }
        }
        return end;
    }

    // Handles one keyword line; true when the block ended in a list.
    bool Handle(const std::string& line)
    {
        if (ContainsKeyword(line, "$PCS_TYPE"))
        {
            trx::ValueLine values(in, "$PCS_TYPE");
            // Only a name that was read replaces the GROUNDWATER_FLOW default; the record's own
            // pcs_type_name has no such default.
            if (values.Read(tim.pcs_type_name))
                process_type = tim.pcs_type_name;
        }
        else if (ContainsKeyword(line, "$TIME_START"))
        {
            // The record time starts at the start time, so both move together.
            if (trx::ValueLine(in, "$TIME_START").Read(tim.start_time))
                tim.record_time = tim.start_time;
        }
        else if (ContainsKeyword(line, "$TIME_END"))
            trx::ValueLine(in, "$TIME_END").Read(tim.end_time);
        else if (ContainsKeyword(line, "$TIME_UNIT"))
        {
            // The word is stored in the record before it is checked, and the check runs only when
            // there was a word.
            if (trx::ReadValueWord(in, "$TIME_UNIT", tim.time_unit) &&
                std::none_of(std::begin(kTimeUnits), std::end(kTimeUnits),
                             [&](const TimeUnit& u)
                             { return ContainsKeyword(tim.time_unit, u.word); }))
            {
                std::vector<std::string> units;
                for (const TimeUnit& u : kTimeUnits)
                    units.emplace_back(u.word);
                trx::UnknownWord("$TIME_UNIT", tim.time_unit, "no time unit",
                                 trx::MakeKnownWords(kTimeUnits, &TimeUnit::word),
                                 "the units are " + trx::QuotedList(units));
            }
        }
        else if (ContainsKeyword(line, "$INDEPENDENT"))
        {
            // Read as an integer so that a value other than 0 or 1 can be refused before it is
            // turned into a bool.
            int flag = tim.independent ? 1 : 0;
            trx::ValueLine(in, "$INDEPENDENT").Read(flag, trx::Between(0, 1));
            tim.independent = flag != 0;
        }
        else if (ContainsKeyword(line, "$TIME_STEPS"))
            return ReadTimeSteps() == ListEnd::kBlockEnd;
        else if (ContainsKeyword(line, "$TIME_SPLITS"))
            trx::ValueLine(in, "$TIME_SPLITS").Read(rwpt_substeps, trx::kAtLeastOne);
        else if (ContainsKeyword(line, "$CRITICAL_TIME"))
            return ReadCriticalTimes() == ListEnd::kBlockEnd;
        else if (ContainsKeyword(line, "$TIME_CONTROL"))
            return ReadTimeControl() == ListEnd::kBlockEnd;
        else
            trx::WarnUnknownKeyword(line, "#TIME_STEPPING", trx::MakeKnownWords(kKeywords));
        // Reached after single-value keywords and after an unknown one, which is reported while
        // the block reads on.
        return false;
    }

    // Reads the block's keywords; returns the position of the line that
    // ended it.
    std::streampos ReadKeywords()
    {
        std::string line;
        bool new_block = false;
        while (true)
        {
            // A waiting line goes first. If a "$TIME_STEPS" list is ended by "$TIME_END", Handle
            // returns false with that line stored, and this loop then handles it without touching
            // the stream.
            if (keyword_line.empty())
            {
                const std::streampos at = ReadUntilSubKeyword(in, line, new_block);
                // This end was found between keywords, so its position comes from
                // ReadUntilSubKeyword; `position` is set only when a list ends the block.
                if (new_block)
                    return at;
            }
            else
            {
                line = keyword_line;
                // Must be cleared before Handle runs, since Handle may store the next waiting line
                // here.
                keyword_line.clear();
            }
            if (Handle(line))
                return position;
        }
    }
};
}  // namespace

std::streampos CTimeDiscretization::Read(std::istream& in, long& file_steps)
{
    // Must be taken before any keyword is read, while the current place is still the block's
    // opening line.
    read_at = trx::CurrentInputPlace();
    BlockReader reader{in, *this, file_steps, "GROUNDWATER_FLOW", {}, {}};
    const std::streampos end = reader.ReadKeywords();
    // Tested after the whole block, so the two keywords may come in either order. The defaults
    // take part: a start time of 5 without an end time compares 1 with 5 and ends the run. The
    // negated form also refuses a NaN.
    if (!(end_time > start_time))
    {
        trx::ForgetInputLine();
        trx::FatalError("Error: the end time ", end_time, " ($TIME_END) of ", pcs_type_name,
                        " is not after its start time ", start_time, " ($TIME_START)\n");
    }
    return end;
}

bool CTimeDiscretization::SizesSteps() const
{
    // Other control types, and a record without any control, give false.
    return time_control_type == TimeControlType::NEUMANN ||
           time_control_type == TimeControlType::SELF_ADAPTIVE ||
           time_control_type == TimeControlType::ERROR_CONTROL_ADAPTIVE ||
           time_control_type == TimeControlType::PI_AUTO_STEP_SIZE;
}

void CTimeDiscretization::AddOutputTimesToCriticalTimes(const std::vector<double>& output_times)
{
    for (const double t : output_times)
    {
        // DBL_MIN is so small that this amounts to equality: 0.3 and 0.1 + 0.2 differ by about
        // 5.6e-17 and both stay in the list.
        const bool known = std::any_of(critical_times.begin(), critical_times.end(),
                                       [t](double c) { return std::fabs(c - t) < DBL_MIN; });
        if (!known)
            critical_times.push_back(t);
    }
    // Also puts the times read from the file in order, since they were stored as they came.
    std::sort(critical_times.begin(), critical_times.end());
}

bool TIMRead(const std::string& base_name)
{
    const std::string file_name = base_name + ".tim";
    const std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    if (!in)
        return false;
    trx::InputFileScope scope(file_name, *in);
    std::cout << "TIMRead\n";
    // Records are appended to whatever the registry already holds, so the old size is needed to
    // count those of this file.
    const std::size_t records = time_registry.size();
    // Lives outside the lambda so that the step limit covers all blocks of the file together.
    long file_steps = 0;
    ReadKeywordBlocks(*in, "#TIME_STEPPING",
                      [&](std::istream& block)
                      {
                          // Registered before it is read, so the registry owns the record from the
                          // start.
                          time_registry.push_back(new CTimeDiscretization);
                          return time_registry.back()->Read(block, file_steps);
                      });
    WarnIfNoRecords(*in, time_registry.size() - records, "#TIME_STEPPING block");
    return true;
}

double TimeUnitSeconds(const std::string& unit)
{
    for (const TimeUnit& u : kTimeUnits)
        if (unit.find(u.word) != std::string::npos)
            return u.seconds;
    // Reached for a text without any known unit word; it is then treated like seconds.
    return 1.0;
}

CTimeDiscretization* TIMGet(const std::string& type_name)
{
    // The name must match exactly, and with two records of the same name the later one is never
    // returned. The pointer stays owned by the registry and is invalid after TIMDelete.
    for (CTimeDiscretization* tim : time_registry)
        if (tim->pcs_type_name == type_name)
            return tim;
    return nullptr;
}

void TIMDelete()
{
    for (CTimeDiscretization* tim : time_registry)
        delete tim;
    // Removes the pointers just freed, so that a second call finds nothing to delete and TIMRead
    // can fill the registry anew.
    time_registry.clear();
}
