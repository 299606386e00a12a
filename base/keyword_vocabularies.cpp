/*
 * Translates between the words of the keyword files and their enum codes through constant tables.
 * In the word tables a word's position is its code, so they must keep the exact order of the enums
 * in the header: an entry inserted or moved shifts the codes after it without a compile error.
 * Reading a word searches linearly from entry 1, which leaves 0 for "no match"; writing a code
 * indexes the table after a range check and falls back to entry 0. Time controls differ: each row
 * carries its code, and row order is only the order of testing.
 */
#include "base/keyword_vocabularies.h"

#include <iostream>
#include <iterator>

#include "base/fatal_error.h"

namespace
{
// Word and traits of one process type. The three flags are independent of each other:
// DEFORMATION_H2 sets all of them, HEAT_TRANSPORT none. Row 0 must keep its flags false, because
// codes outside the table are answered from it.
struct ProcessTypeEntry
{
    const char* word;
    bool deformation;
    bool flow;
    bool multi_phase_flow;
};

// Indexed by ProcessType code.
constexpr ProcessTypeEntry kProcessTypes[] = {
    {"INVALID_PROCESS", false, false, false},
    {"AIR_FLOW", false, true, false},
    {"DEFORMATION", true, false, false},
    {"DEFORMATION_DYNAMIC", true, false, false},
    {"DEFORMATION_FLOW", true, true, false},
    {"DEFORMATION_H2", true, true, true},
    {"FLUID_FLOW", false, true, false},
    {"FLUID_MOMENTUM", false, false, false},
    {"FLUX", false, false, false},
    {"GROUNDWATER_FLOW", false, true, false},
    {"HEAT_TRANSPORT", false, false, false},
    {"LIQUID_FLOW", false, true, false},
    {"MASS_TRANSPORT", false, false, false},
    {"MULTI_PHASE_FLOW", false, true, true},
    {"NO_PCS", false, false, false},
    {"OVERLAND_FLOW", false, true, false},
    {"PS_GLOBAL", false, true, true},
    {"MULTI_COMPONENTIAL_FLOW", false, true, false},
    {"TNEQ", false, true, false},
    {"RANDOM_WALK", false, false, false},
    {"RICHARDS_FLOW", false, true, false},
    {"TWO_PHASE_FLOW", false, true, true},
};

// Indexed by PrimaryVariable code. Code 30 has no word of its own and is
// written like code 29; the word search finds 29 first.
constexpr const char* kPrimaryVariableWords[] = {
    "INVALID_PRIMARY_VARIABLE",
    "ACCELERATION_X1",
    "ACCELERATION_Y1",
    "ACCELERATION_Z1",
    "CONCENTRATION1",
    "DISPLACEMENT_X1",
    "DISPLACEMENT_Y1",
    "DISPLACEMENT_Z1",
    "DISPLACEMENT_N",
    "EXCAVATION",
    "HEAD",
    "PRESSURE1",
    "PRESSURE2",
    "PRESSURE_RATE1",
    "SATURATION1",
    "SATURATION2",
    "STRAIN_XX",
    "STRAIN_XY",
    "STRAIN_XZ",
    "STRAIN_YY",
    "STRAIN_YZ",
    "STRAIN_ZZ",
    "STRAIN_PLS",
    "STRESS_XX",
    "STRESS_XY",
    "STRESS_XZ",
    "STRESS_YY",
    "STRESS_YZ",
    "STRESS_ZZ",
    "TEMPERATURE1",
    "TEMPERATURE1",
    "TEMPERATURE2",
    "VELOCITY_DM_X",
    "VELOCITY_DM_Y",
    "VELOCITY_DM_Z",
    "VELOCITY1_X",
    "VELOCITY1_Y",
    "VELOCITY1_Z",
    "CARBON1",
    "WATER1",
    "METHANE1",
    "NITROGEN1",
};

// Indexed by DistributionType code.
constexpr const char* kDistributionWords[] = {
    "INVALID_DIS_TYPE",
    "ANALYTICAL",
    "AVERAGE",
    "CONSTANT",
    "CONSTANT_GEO",
    "CONSTANT_NEUMANN",
    "CRITICALDEPTH",
    "DIRECT",
    "RECHARGE_DIRECT",
    "FUNCTION",
    "GRADIENT",
    "GREEN_AMPT",
    "RESTART",
    "LINEAR",
    "LINEAR_NEUMANN",
    "NORMALDEPTH",
    "POINT",
    "PRECIPITATION",
    "SYSTEM_DEPENDENT",
    "TRANSFER_SURROUNDING",
    "CLIMATE",
    "RECHARGE",
};

// Indexed by ErrorMethod code.
constexpr const char* kErrorMethodWords[] = {"", "LMAX", "ENORM", "EVNORM", "ERNORM", "BNORM"};

struct TimeControlEntry
{
    const char* word;
    // When false, the word must match whole: "STEPS2" is not STEPS.
    bool contained;  // the word may stand inside a longer one
    TimeControlType type;
};

// Tested in this order; the first entry that holds wins.
constexpr TimeControlEntry kTimeControls[] = {
    {"STEPS", false, TimeControlType::STEPS},
    {"PI_AUTO_STEP_SIZE", false, TimeControlType::PI_AUTO_STEP_SIZE},
    {"DYNAMIC_VARIABLE", false, TimeControlType::DYNAMIC_VARIABLE},
    {"DYNAMIC_COURANT", true, TimeControlType::DYNAMIC_COURANT},
    {"DYNAMIC_PRESSURE", false, TimeControlType::DYNAMIC_PRESSURE},
    {"STEP_SIZE_RESTRICTION", false, TimeControlType::STEP_SIZE_RESTRICTION},
    {"NEUMANN", false, TimeControlType::NEUMANN},
    {"ERROR_CONTROL_ADAPTIVE", false, TimeControlType::ERROR_CONTROL_ADAPTIVE},
    {"SELF_ADAPTIVE", true, TimeControlType::SELF_ADAPTIVE},
};

// Returns the lowest code whose word matches, or 0. N is deduced from the array, so the search
// covers added entries without a separate count.
template <std::size_t N>
int FindWord(const char* const (&words)[N], const std::string& word)
{
    // Entry 0 is never compared, so its own word gives 0 by falling through, the same result as an
    // unknown word.
    for (std::size_t code = 1; code < N; ++code)
        if (word == words[code])
            return static_cast<int>(code);
    return 0;
}

// Negative codes and codes past the end give entry 0. With the 22 distribution entries, code 21
// gives "RECHARGE" and code 22 gives "INVALID_DIS_TYPE".
template <std::size_t N>
const char* WordOf(const char* const (&words)[N], int code)
{
    return code > 0 && static_cast<std::size_t>(code) < N ? words[code] : words[0];
}

// Common access to the process table for the string conversion and the three trait queries, so an
// invalid type is handled alike in all of them.
const ProcessTypeEntry& EntryOf(ProcessType type)
{
    // A negative code wraps to a very large unsigned value, so the single comparison below covers
    // both ends of the range: -1 and 22 both lead to row 0.
    const auto code = static_cast<std::size_t>(type);
    constexpr std::size_t count = sizeof(kProcessTypes) / sizeof(kProcessTypes[0]);
    return code < count ? kProcessTypes[code] : kProcessTypes[0];
}

// The code of a word that must be in the list; any other word ends the run with
// "<converter> #<word># not found".
template <std::size_t N>
int FindRequiredWord(const char* const (&words)[N], const char* converter, const std::string& word)
{
    const int code = FindWord(words, word);
    // Code 0 covers the INVALID word as well: convertDisType("INVALID_DIS_TYPE") ends the run like
    // a misspelt word, so the converters built on this never return their INVALID code.
    if (code == 0)
    {
        trx::FatalError(converter, " #", word, "# not found\n");
    }
    return code;
}
}  // namespace

trx::KnownWords ProcessTypeWords()
{
    trx::KnownWords words;
    for (std::size_t code = 1; code < std::size(kProcessTypes); ++code)
        words.emplace_back(kProcessTypes[code].word);
    return words;
}

// Lists 40 words for 41 valid codes: the second temperature code is left out, since it would show
// "TEMPERATURE1" twice.
trx::KnownWords PrimaryVariableWords()
{
    trx::KnownWords words;
    for (std::size_t code = 1; code < std::size(kPrimaryVariableWords); ++code)
        if (code != static_cast<std::size_t>(PrimaryVariable::TEMPERATURE1_UNNAMED))
            words.emplace_back(kPrimaryVariableWords[code]);
    return words;
}

// The + 1 steps over entry 0, as the loops of the other two lists do by starting at 1.
trx::KnownWords DistributionWords()
{
    return trx::KnownWords(std::begin(kDistributionWords) + 1, std::end(kDistributionWords));
}

// Searches by hand because FindWord takes a plain array of words, while here the word is a member
// of each row.
ProcessType convertProcessType(const std::string& word)
{
    constexpr std::size_t count = sizeof(kProcessTypes) / sizeof(kProcessTypes[0]);
    for (std::size_t code = 1; code < count; ++code)
        if (word == kProcessTypes[code].word)
            return static_cast<ProcessType>(code);
    return ProcessType::INVALID_PROCESS;
}

std::string convertProcessTypeToString(ProcessType type)
{
    return EntryOf(type).word;
}

PrimaryVariable convertPrimaryVariable(const std::string& word)
{
    return static_cast<PrimaryVariable>(FindWord(kPrimaryVariableWords, word));
}

// Not a full inverse of convertPrimaryVariable: TEMPERATURE1_UNNAMED (30) is written as
// "TEMPERATURE1", which reads back as 29.
std::string convertPrimaryVariableToString(PrimaryVariable variable)
{
    return WordOf(kPrimaryVariableWords, static_cast<int>(variable));
}

DistributionType convertDisType(const std::string& word)
{
    return static_cast<DistributionType>(
        FindRequiredWord(kDistributionWords, "convertDisType", word));
}

std::string convertDisTypeToString(DistributionType type)
{
    return WordOf(kDistributionWords, static_cast<int>(type));
}

ErrorMethod convertErrorMethod(const std::string& word)
{
    return static_cast<ErrorMethod>(
        FindRequiredWord(kErrorMethodWords, "convertErrorMethod", word));
}

// INVALID_ERROR_METHOD gets 1 too.
int ErrorMethodToleranceCount(ErrorMethod method)
{
    return method == ErrorMethod::LMAX || method == ErrorMethod::EVNORM ? 6 : 1;
}

TimeControlType convertTimeControlType(const std::string& word)
{
    // The order matters for words that hold more than one contained word:
    // "SELF_ADAPTIVE_DYNAMIC_COURANT" gives DYNAMIC_COURANT, because that row comes before
    // SELF_ADAPTIVE.
    for (const TimeControlEntry& e : kTimeControls)
        if (e.contained ? word.find(e.word) != std::string::npos : word == e.word)
            return e.type;
    return TimeControlType::INVALID_TIME_CONTROL;
}

bool isDeformationProcess(ProcessType type)
{
    return EntryOf(type).deformation;
}

bool isFlowProcess(ProcessType type)
{
    return EntryOf(type).flow;
}

bool isMultiPhaseFlowProcess(ProcessType type)
{
    return EntryOf(type).multi_phase_flow;
}
