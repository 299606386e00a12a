#include "control/time_discretization.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/fatal_error.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "output/output_times.h"
#include "process/process_lookup.h"

std::vector<CTimeDiscretization*> time_registry;
int rwpt_substeps = -1;
double current_time = 0.0;
double current_dt = 0.0;
int current_time_step = 0;

namespace
{
// More prescribed steps than this are taken as a broken count.
constexpr long kMaxPrescribedSteps = 100000000;

constexpr const char* kUnrecognizedControl = "ERROR: Unrecognized time control type.\n";

// How a list of content lines ended.
enum class ListEnd
{
    kBlockEnd,  // a "#" line or the end of input: the block ends at `position`
    kKeyword,   // a "$" line, to be handled as the next keyword line
};

// State of reading one block.
struct BlockReader
{
    std::istream& in;
    const std::string& file_name;
    CTimeDiscretization& tim;
    CQVProcess* process;       // the record's process, null when there is none
    std::string keyword_line;  // a "$" line that ended a list
    std::streampos position;   // where the block ended

    // Reads the next content line of a list into `line`; false when the
    // list ends (and then says how).
    bool NextListLine(std::string& line, ListEnd& end)
    {
        const std::streampos at = in.tellg();
        line = ReadContentLine(in);
        if (line.empty() || ContainsKeyword(line, "#"))
        {
            position = at;
            end = ListEnd::kBlockEnd;
            return false;
        }
        if (ContainsKeyword(line, "$"))
        {
            keyword_line = line;
            end = ListEnd::kKeyword;
            return false;
        }
        return true;
    }

    [[noreturn]] void BadListLine(const char* keyword, const std::string& line)
    {
        trx::FatalError("Error in ", file_name, ": ", keyword, " line \"", line,
                        "\" does not hold the expected numbers\n");
    }

    // The next word of the file, read directly from the stream, as a number
    // (its leading numeric part; 0.0 when it has none).
    double NextWordAsNumber()
    {
        std::string word;
        in >> word;
        return std::strtod(word.c_str(), nullptr);
    }

    ListEnd ReadTimeSteps()
    {
        std::string line;
        ListEnd end;
        while (NextListLine(line, end))
        {
            std::istringstream values(line);
            long count;
            double step;
            if (!(values >> count >> step))
                BadListLine("$TIME_STEPS", line);
            if (count > kMaxPrescribedSteps - static_cast<long>(tim.step_history.size()))
            {
                trx::FatalError("Error in ", file_name, ": $TIME_STEPS count ", count,
                                " exceeds the limit of ", kMaxPrescribedSteps, " steps\n");
            }
            if (count > 0)
                tim.step_history.insert(tim.step_history.end(), count, step);
        }
        return end;
    }

    ListEnd ReadCriticalTimes()
    {
        std::string line;
        ListEnd end;
        while (NextListLine(line, end))
        {
            std::istringstream values(line);
            double t;
            if (!(values >> t))
                BadListLine("$CRITICAL_TIME", line);
            tim.critical_times.push_back(t);
        }
        return end;
    }

    void ReadPiAutoStepSize()
    {
        std::istringstream values(ReadContentLine(in));
        int code = tim.pi_control_mode;
        ReadInto(values, code);
        ReadInto(values, tim.relative_tolerance);
        ReadInto(values, tim.absolute_tolerance);
        ReadInto(values, tim.next_step_size);
        if (code / 10 >= 1 && code / 10 <= 9)
        {
            tim.pi_control_mode = code / 10;
            ReadInto(values, tim.min_step_ratio);
            ReadInto(values, tim.max_step_ratio);
            ReadInto(values, tim.max_step_size);
        }
        else
        {
            tim.pi_control_mode = code;
            tim.max_step_size = 0.0;
        }
    }

    void ReadDynamicVariable()
    {
        std::istringstream values(ReadContentLine(in));
        values >> tim.dynamic_error_method_word;
        const ErrorMethod method = convertErrorMethod(tim.dynamic_error_method_word);
        if (method == ErrorMethod::BNORM)
        {
            trx::FatalError("ERROR in TIMRead. BNORM not configured for time control.\n",
                            "We suggest ENORM as a valid companion for NEWTON couplings.\n");
        }
        double unused = 0.0;
        ReadInto(values, unused);
        ReadInto(values, tim.min_step_size);
        ReadInto(values, tim.dynamic_threshold);
        ReadInto(values, unused);
        for (int i = 0; i < ErrorMethodToleranceCount(method); ++i)
            ReadInto(values, tim.dynamic_tolerances[i]);
        tim.dynamic_parameter = -1.0;
        ReadInto(values, tim.dynamic_parameter);
    }

    void ReadDynamicPressure()
    {
        std::istringstream values(ReadContentLine(in));
        double unused = 0.0;
        ReadInto(values, unused);
        ReadInto(values, tim.min_step_size);
        ReadInto(values, tim.dynamic_parameter);
        ReadInto(values, tim.dynamic_tolerances[0]);
    }

    void ReadStepSizeRestriction()
    {
        std::istringstream values(ReadContentLine(in));
        ReadInto(values, tim.min_step_ratio);
        ReadInto(values, tim.max_step_ratio);
    }

    // SELF_ADAPTIVE entries; they end the control list.
    ListEnd ReadSelfAdaptive()
    {
        std::string line;
        ListEnd end;
        while (NextListLine(line, end))
        {
            if (ContainsKeyword(line, "MAX_TIME_STEP"))
                tim.max_step_size = NextWordAsNumber();
            if (ContainsKeyword(line, "MIN_TIME_STEP"))
                tim.min_step_size = NextWordAsNumber();
            if (ContainsKeyword(line, "MULTIPLIER"))
                for (int k = 0; k < 2; ++k)
                {
                    std::istringstream values(ReadContentLine(in));
                    int threshold;
                    double multiplier;
                    if (values >> threshold >> multiplier)
                    {
                        tim.adaptive_thresholds.push_back(threshold);
                        tim.adaptive_multipliers.push_back(multiplier);
                    }
                }
            if (ContainsKeyword(line, "INI_TIME_STEP"))
                tim.initial_step_size = NextWordAsNumber();
            if (ContainsKeyword(line, "COUPLED"))
                tim.coupled = true;
        }
        return end;
    }

    ListEnd ReadTimeControl()
    {
        std::string line;
        ListEnd end;
        while (NextListLine(line, end))
        {
            std::istringstream words(line);
            std::string word;
            words >> word;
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
                    PCSSetTimeControlBackup(process);
                    break;
                case TimeControlType::SELF_ADAPTIVE:
                    return ReadSelfAdaptive();
                case TimeControlType::STEPS:
                case TimeControlType::INVALID_TIME_CONTROL:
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
            std::istringstream values(ReadContentLine(in));
            values >> tim.pcs_type_name;
            process = PCSFindByTypeName(tim.pcs_type_name);
        }
        else if (ContainsKeyword(line, "$TIME_START"))
        {
            std::istringstream values(ReadContentLine(in));
            ReadInto(values, tim.start_time);
            tim.record_time = tim.start_time;
        }
        else if (ContainsKeyword(line, "$TIME_END"))
        {
            std::istringstream values(ReadContentLine(in));
            ReadInto(values, tim.end_time);
        }
        else if (ContainsKeyword(line, "$TIME_UNIT"))
            in >> tim.time_unit;
        else if (ContainsKeyword(line, "$INDEPENDENT"))
        {
            std::istringstream values(ReadContentLine(in));
            int flag = tim.independent ? 1 : 0;
            ReadInto(values, flag);
            tim.independent = flag != 0;
        }
        else if (ContainsKeyword(line, "$TIME_STEPS"))
            return ReadTimeSteps() == ListEnd::kBlockEnd;
        else if (ContainsKeyword(line, "$TIME_SPLITS"))
        {
            std::istringstream values(ReadContentLine(in));
            ReadInto(values, rwpt_substeps);
        }
        else if (ContainsKeyword(line, "$CRITICAL_TIME"))
            return ReadCriticalTimes() == ListEnd::kBlockEnd;
        else if (ContainsKeyword(line, "$TIME_CONTROL"))
            return ReadTimeControl() == ListEnd::kBlockEnd;
        return false;
    }
};
}  // namespace

std::streampos CTimeDiscretization::Read(std::istream& in, const std::string& file_name)
{
    BlockReader reader{in, file_name, *this, PCSFindByTypeName("GROUNDWATER_FLOW"), {}, {}};
    std::string line;
    bool new_block = false;
    while (true)
    {
        if (reader.keyword_line.empty())
        {
            const std::streampos position = ReadUntilSubKeyword(in, line, new_block);
            if (new_block)
                return position;
        }
        else
        {
            line = reader.keyword_line;
            reader.keyword_line.clear();
        }
        if (reader.Handle(line))
            return reader.position;
    }
}

void CTimeDiscretization::AddOutputTimesToCriticalTimes()
{
    for (const double t : OUTOutputTimes())
    {
        const bool known = std::any_of(critical_times.begin(), critical_times.end(),
                                       [t](double c) { return std::fabs(c - t) < DBL_MIN; });
        if (!known)
            critical_times.push_back(t);
    }
    std::sort(critical_times.begin(), critical_times.end());
}

bool TIMRead(const std::string& base_name)
{
    const std::string file_name = base_name + ".tim";
    std::ifstream in(file_name);
    if (!in)
        return false;
    std::cout << "TIMRead\n";
    ReadKeywordBlocks(in, "#TIME_STEPPING",
                      [&](std::istream& block)
                      {
                          time_registry.push_back(new CTimeDiscretization);
                          return time_registry.back()->Read(block, file_name);
                      });
    return true;
}

CTimeDiscretization* TIMGet(const std::string& type_name)
{
    for (CTimeDiscretization* tim : time_registry)
        if (tim->pcs_type_name == type_name)
            return tim;
    return nullptr;
}

void TIMDelete()
{
    for (CTimeDiscretization* tim : time_registry)
        delete tim;
    time_registry.clear();
}
