#include "output/output.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/program_version.h"
#include "base/unknown_keywords.h"
#include "geo/geo_io.h"
#include "geo/polyline.h"
#include "output/vtk.h"
#include "process/process_lookup.h"

std::vector<COutput*> output_registry;

namespace
{
// A $TIM_TYPE STEPPING list longer than this is refused: its step is too
// small for its end to be reached in a useful number of outputs.
constexpr std::size_t kMaxSteppingTimes = 10000000;

enum class Keyword
{
    kNodValues,
    kPconValues,
    kEleValues,
    kRwptValues,
    kGeoType,
    kTimType,
    kDatType,
    kVariableSharing,
    kAmplifier,
    kPcsType,
    kDisType,
    kMshType,
    kMmpValues,
    kMfpValues,
    kTecplotZoneShare,
};

struct KeywordEntry
{
    const char* word;
    Keyword keyword;
};

// A line is taken by the first keyword of this table that it contains.
constexpr KeywordEntry kKeywords[] = {
    {"$NOD_VALUES", Keyword::kNodValues},
    {"$PCON_VALUES", Keyword::kPconValues},
    {"$ELE_VALUES", Keyword::kEleValues},
    {"$RWPT_VALUES", Keyword::kRwptValues},
    {"$GEO_TYPE", Keyword::kGeoType},
    {"$TIM_TYPE", Keyword::kTimType},
    {"$DAT_TYPE", Keyword::kDatType},
    {"$VARIABLESHARING", Keyword::kVariableSharing},
    {"$AMPLIFIER", Keyword::kAmplifier},
    {"$PCS_TYPE", Keyword::kPcsType},
    {"$DIS_TYPE", Keyword::kDisType},
    {"$MSH_TYPE", Keyword::kMshType},
    {"$MMP_VALUES", Keyword::kMmpValues},
    {"$MFP_VALUES", Keyword::kMfpValues},
    {"$TECPLOT_ZONE_SHARE", Keyword::kTecplotZoneShare},
};

// The $DAT_TYPE words of the writers; a word that holds "PVD" is the PVD
// writer's ("PVD_A" writes appended data).
constexpr const char* kDataTypes[] = {"TECPLOT", "MATLAB", "GNUPLOT",       "BINARY",        "VTK",
                                      "PVD",     "PVD_A",  "WATER_BALANCE", "COMBINE_POINTS"};

bool IsDataType(const std::string& word)
{
    return word.find("PVD") != std::string::npos ||
           std::find(std::begin(kDataTypes), std::end(kDataTypes), word) != std::end(kDataTypes);
}

// The tag that a "#VERSION" line adds to the file base names of the outputs
// read after it.
std::string VersionTag()
{
    std::string version = kTrxVersion;
    for (char& c : version)
        if (c == '/')
            c = '_';
    return "(V" + version + ")";
}

// True when the whole word is a finite number; the value goes to `value`.
bool ParseNumber(const std::string& word, double& value)
{
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size() && errno == 0 && std::isfinite(value);
}

// Reads the keyword lines of one OUTPUT block into an output.
class BlockReader
{
public:
    BlockReader(std::istream& in, COutput& out, const GEOLIB::GEOObjects& geo_obj,
                const std::string& unique_geo_name, const std::string& file_name)
        : in_(in), out_(out), geo_obj_(geo_obj), unique_geo_name_(unique_geo_name),
          file_name_(file_name)
    {
    }

    std::streampos Run()
    {
        while (true)
        {
            const std::streampos line_start = in_.tellg();
            const std::string line = ReadContentLine(in_);
            if (line.empty())
                return EndOfInput();
            if (HasKeywordMark(line))
                return line_start;
            if (Handle(line))
                return end_;
        }
    }

private:
    // Where reading goes on after the last line: the end of the input.
    std::streampos EndOfInput()
    {
        in_.clear();
        in_.seekg(0, std::ios::end);
        return in_.tellg();
    }

    // Next blank-separated word of the input (line ends included) and the
    // position where it starts; false at the end of the input.
    bool NextWord(std::string& word, std::streampos& start)
    {
        in_ >> std::ws;
        if (!in_.good())
            return false;
        start = in_.tellg();
        return static_cast<bool>(in_ >> word);
    }

    void SkipRestOfLine() { in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

    // Goes back to `position` so that the block level reads that text again.
    void Rewind(std::streampos position)
    {
        in_.clear();
        in_.seekg(position);
    }

    // The block ends at `position` (a "#" line or word, or the end).
    bool EndBlockAt(std::streampos position)
    {
        end_ = position;
        return true;
    }

    // The value word after $DAT_TYPE, $AMPLIFIER, $PCS_TYPE, $DIS_TYPE and
    // $MSH_TYPE: the next word of the file, without comment handling; the
    // rest of its line is skipped. A keyword or block word in its place, or
    // the end of the input, ends the run.
    bool ValueWord(const char* keyword, std::string& word)
    {
        trx::ReadValueWord(in_, keyword, word, trx::ValueNeed::kRequired);
        SkipRestOfLine();
        return true;
    }

    // Handles one block-level line; true when the block has ended.
    bool Handle(const std::string& line)
    {
        for (const KeywordEntry& entry : kKeywords)
        {
            if (!ContainsKeyword(line, entry.word))
                continue;
            return HandleKeyword(entry);
        }
        if (HasSubKeywordMark(line))
        {
            static const trx::KnownWords known =
                trx::MakeKnownWords(kKeywords, &KeywordEntry::word);
            trx::WarnUnknownKeyword(line, "#OUTPUT", known);
        }
        return false;
    }

    bool HandleKeyword(const KeywordEntry& entry)
    {
        std::string word;
        const char* const label = entry.word;
        switch (entry.keyword)
        {
            case Keyword::kNodValues:
                return ReadLineList(out_.node_value_names);
            case Keyword::kRwptValues:
                return ReadLineList(out_.particle_value_names);
            case Keyword::kPconValues:
                return ReadWordList(out_.pcon_value_names);
            case Keyword::kEleValues:
                return ReadWordList(out_.element_value_names, true);
            case Keyword::kMmpValues:
                return ReadWordList(out_.medium_value_names, true);
            case Keyword::kMfpValues:
                return ReadWordList(out_.fluid_value_names, true);
            case Keyword::kGeoType:
                GeoIO::readRequiredGeoInfo(&out_, in_, out_.geo_name, geo_obj_, unique_geo_name_);
                return false;
            case Keyword::kTimType:
                return ReadTimeList();
            case Keyword::kDatType:
                if (ValueWord(label, word))
                    out_.dat_type_name = word;
                if (!IsDataType(word))
                    trx::UnknownWord(label, word, "no output type", trx::MakeKnownWords(kDataTypes),
                                     "the types are " + trx::QuotedList({std::begin(kDataTypes),
                                                                         std::end(kDataTypes)}));
                return false;
            case Keyword::kVariableSharing:
                out_.variable_sharing = true;
                return false;
            case Keyword::kAmplifier:
                if (ValueWord(label, word) && !ParseNumber(word, out_.amplifier))
                    trx::FatalError("Error in ", file_name_, ": $AMPLIFIER needs a number, not \"",
                                    word, "\"\n");
                return false;
            case Keyword::kPcsType:
                if (ValueWord(label, word))
                    out_.setType(PCSTypeOfModelWord(label, word));
                return false;
            case Keyword::kDisType:
                if (ValueWord(label, word))
                    out_.setDisType(convertDisType(word));
                return false;
            case Keyword::kMshType:
                if (ValueWord(label, word))
                    out_.msh_type_name = word;
                return false;
            case Keyword::kTecplotZoneShare:
                out_.zone_share = true;
                return false;
        }
        return false;
    }

    // Line style: the first word of each following content line.
    bool ReadLineList(std::vector<std::string>& names)
    {
        while (true)
        {
            const std::streampos start = in_.tellg();
            const std::string line = ReadContentLine(in_);
            if (line.empty())
                return EndBlockAt(EndOfInput());
            if (HasKeywordMark(line))
                return EndBlockAt(start);
            if (HasSubKeywordMark(line))
            {
                Rewind(start);
                return false;
            }
            std::istringstream words(line);
            std::string name;
            words >> name;
            names.push_back(name);
        }
    }

    // Word style: every following word, line ends included, no comments;
    // with `first_word_only` the first word of each following non-blank line.
    bool ReadWordList(std::vector<std::string>& names, bool first_word_only = false)
    {
        std::string word;
        std::streampos start;
        while (NextWord(word, start))
        {
            if (HasKeywordMark(word))
                return EndBlockAt(start);
            if (HasSubKeywordMark(word))
            {
                Rewind(start);
                return false;
            }
            names.push_back(word);
            if (first_word_only)
                SkipRestOfLine();
        }
        return EndBlockAt(EndOfInput());
    }

    // The next word as a number for a $TIM_TYPE entry; ends the run with a
    // message naming the entry when there is none.
    double TimeListNumber(const char* entry)
    {
        std::string word;
        std::streampos start;
        double value = 0.0;
        if (!NextWord(word, start) || !ParseNumber(word, value))
            trx::FatalError("Error in ", file_name_, ": $TIM_TYPE ", entry, " needs a number, not \"",
                            word, "\"\n");
        return value;
    }

    bool ReadTimeList()
    {
        std::string word;
        std::streampos start;
        bool listed = false;  // an entry was read
        const trx::InputLineMark keyword_line = trx::MarkInputLine(in_);
        const auto require_entry = [&]
        {
            if (listed)
                return;
            trx::ReturnToInputLine(in_, keyword_line);
            trx::FatalError("Error: $TIM_TYPE has no value\n");
        };
        while (NextWord(word, start))
        {
            if (HasKeywordMark(word) || HasSubKeywordMark(word))
                require_entry();
            listed = true;
            trx::NoteInputLine(in_);
            trx::NoteInputWord(word);
            if (HasKeywordMark(word))
                return EndBlockAt(start);
            if (HasSubKeywordMark(word))
            {
                Rewind(start);
                return false;
            }
            if (ContainsKeyword(word, "STEPS"))
            {
                const double interval = TimeListNumber("STEPS");
                if (interval != std::floor(interval) ||
                    std::fabs(interval) > std::numeric_limits<int>::max())
                    trx::FatalError("Error in ", file_name_,
                                    ": $TIM_TYPE STEPS needs a whole number of steps, not ",
                                    interval, "\n");
                if (interval < 1)
                    trx::FatalError("Error: $TIM_TYPE STEPS value \"",
                                    static_cast<long long>(interval), "\" must be at least 1\n");
                out_.step_interval = static_cast<int>(interval);
                out_.time_mode = "STEPS";
                SkipRestOfLine();
                return false;
            }
            if (ContainsKeyword(word, "STEPPING"))
                AppendStepping();
            else
                out_.output_times.push_back(trx::StrictNumber<double>("$TIM_TYPE", word));
            SkipRestOfLine();
        }
        require_entry();
        return EndBlockAt(EndOfInput());
    }

    // "STEPPING d e": the times d, 2d, ... up to e.
    void AppendStepping()
    {
        const double step = TimeListNumber("STEPPING");
        const double end = TimeListNumber("STEPPING");
        if (!(step > 0.0))
            trx::FatalError("Error in ", file_name_,
                            ": $TIM_TYPE STEPPING needs a positive time step, not ", step, "\n");
        if (end / step > static_cast<double>(kMaxSteppingTimes))
            trx::FatalError("Error in ", file_name_, ": $TIM_TYPE STEPPING ", step, " ", end,
                            " gives more than ", kMaxSteppingTimes, " output times\n");
        for (double t = step; t <= end; t += step)
            out_.output_times.push_back(t);
    }

    std::istream& in_;
    COutput& out_;
    const GEOLIB::GEOObjects& geo_obj_;
    const std::string& unique_geo_name_;
    const std::string& file_name_;
    std::streampos end_;
};
}  // namespace

COutput::COutput(std::size_t output_number)
    : GeoInfo(GeoType::DOMAIN, nullptr), DistributionInfo(DistributionType::INVALID_DIS_TYPE),
      number(output_number)
{
}

COutput::~COutput() = default;

std::streampos COutput::Read(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                             const std::string& unique_geo_name, const std::string& file_name)
{
    read_at = trx::CurrentInputPlace();
    const trx::InputLineMark header = trx::MarkInputLine(in);
    const std::streampos end = BlockReader(in, *this, geo_obj, unique_geo_name, file_name).Run();
    // A writer that takes none of this output's geometry would write nothing.
    const bool domain = getGeometryType() == GeoType::DOMAIN;
    const bool domain_only =
        dat_type_name == "VTK" || dat_type_name.find("PVD") != std::string::npos;
    if ((domain_only && !domain) ||
        (getGeometryType() == GeoType::VOLUME && !domain_only && dat_type_name != "WATER_BALANCE" &&
         dat_type_name != "COMBINE_POINTS"))
    {
        trx::ReturnToInputLine(in, header);
        trx::FatalError("Error: the #OUTPUT block's $DAT_TYPE \"", dat_type_name, "\" writes ",
                        domain_only ? "only DOMAIN outputs" : "no VOLUME outputs",
                        ", and its $GEO_TYPE is ", getGeometryTypeName(), "\n");
    }
    return end;
}

const GEOLIB::Polyline* COutput::GetPolyline() const
{
    return dynamic_cast<const GEOLIB::Polyline*>(getGeometryObject());
}

bool OUTRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_obj,
             const std::string& unique_geo_name)
{
    const std::string file_name = base_path + ".out";
    std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    if (!in)
        return false;
    trx::InputFileScope scope(file_name, *in);
    std::cout << "OUTRead" << "\n";
    bool versioned = false;
    ReadKeywordBlocks(
        *in, "#OUTPUT",
        [&](std::istream& block)
        {
            auto out = std::make_unique<COutput>(output_registry.size());
            out->file_base_name = base_path;
            const std::streampos next = out->Read(block, geo_obj, unique_geo_name, file_name);
            if (versioned)
                out->file_base_name += VersionTag();
            output_registry.push_back(out.release());
            return next;
        },
        [&](const std::string& line)
        {
            if (ContainsKeyword(line, "#VERSION"))
                versioned = true;
        },
        {"#VERSION"});
    WarnIfNoRecords(*in, output_registry.size(), "#OUTPUT block");
    return true;
}

void OUTDelete()
{
    for (COutput* out : output_registry)
        delete out;
    output_registry.clear();
}

bool HasKeywordMark(const std::string& line)
{
    return line.find('#') != std::string::npos;
}

bool HasSubKeywordMark(const std::string& line)
{
    return line.find('$') != std::string::npos;
}

std::string unsignedToString(unsigned int value)
{
    return std::to_string(value);
}
