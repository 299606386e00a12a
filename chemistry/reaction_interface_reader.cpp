// REIRead and REACTINT::Read: the keyword file "<base>.rei".

#include <cstdlib>
#include <iostream>
#include <memory>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/run_warnings.h"
#include "base/unknown_keywords.h"
#include "chemistry/data_file_text.h"
#include "chemistry/reaction_interface.h"

namespace
{
using trx::ValueLine;
using trx::ValueNeed;

// The value line of a keyword, which must be there.
ValueLine Values(std::istream& in, const char* keyword)
{
    return ValueLine(in, keyword, ValueNeed::kRequired);
}

// Warns and returns; the callers then leave their member alone, so its default or the value of an
// earlier line stands.
void NoValidKeyword(const char* what)
{
    trx::Warning(" Warning in REACTINT::Read - No valid keyword for ", what, "\n");
}

// One word of two, exactly as written: true for `yes`, false for `no`;
// any other word warns with `what` and leaves `flag` unchanged.
void ReadChoice(std::istream& in, const char* keyword, const char* yes, const char* no,
                bool& flag, const char* what)
{
    ValueLine values = Values(in, keyword);
    const std::string word = values.NeedWord();
    if (word == yes)
        flag = true;
    else if (word == no)
        flag = false;
    else
        NoValidKeyword(what);
}

// CONSTANT with a value, or VARIABLE.
void ReadConstantOrVariable(std::istream& in, const char* keyword, bool& constant, double& value,
                            const char* what)
{
    // VARIABLE does not touch `value`. For the temperature this matters, because GetTemperature
    // falls back on that number when the model has no HEAT_TRANSPORT process.
    ValueLine values = Values(in, keyword);
    const std::string word = values.NeedWord();
    if (word == "CONSTANT")
    {
        values.Need(value);
        constant = true;
    }
    else if (word == "VARIABLE")
        constant = false;
    else
        NoValidKeyword(what);
}

// The two signs count anywhere in the line, not just at its start, so a name that contains "#" or
// "$" ends a list too.
bool EndsList(const std::string& line)
{
    return line.find('#') != std::string::npos || line.find('$') != std::string::npos;
}

void ReadMolPer(REACTINT& r, std::istream& in, const char* keyword)
{
    ReadChoice(in, keyword, "VOLUME", "WEIGHT", r.mol_per_volume,
               "$MOL_PER (unit conversions).");
}

// CONSTANT, or VARIABLE and the names of the components whose composition
// enters the water concentration, one per line up to the next "#" or "$"
// line.
void ReadWaterConcentration(REACTINT& r, std::istream& in, const char* keyword)
{
    ValueLine values = Values(in, keyword);
    const std::string word = values.NeedWord();
    if (word == "CONSTANT")
    {
        r.constant_water_concentration = true;
        return;
    }
    if (word != "VARIABLE")
    {
        NoValidKeyword("$WATER_CONCENTRATION.");
        return;
    }
    r.constant_water_concentration = false;
    while (true)
    {
        // Remembered before each line, because only the line itself shows whether it still belongs
        // to the list. A line that does not is handed back for REACTINT::Read to see as a keyword
        // or block end.
        const std::streampos start = in.tellg();
        const std::string line = ReadContentLine(in);
        if (line.empty())
            break;
        if (EndsList(line))
        {
            // Reading the last line of a file can set the end-of-file and fail flags, and seekg
            // does nothing on a failed stream, so the flags go first.
            in.clear();
            in.seekg(start);
            break;
        }
        // A line of tabs alone holds no name.
        const std::vector<std::string> words = SplitIntoWords(line);
        // Only the first word is the name; whatever follows it on the line is dropped. Names are
        // appended, so a second VARIABLE list in the block adds to the first.
        if (!words.empty())
            r.water_relevant_species.push_back(words.front());
    }
}

template <std::string REACTINT::*field>
void ReadName(REACTINT& r, std::istream& in, const char* keyword)
{
    // The member is a template argument, which gives every instance the plain signature that the
    // keyword table needs.
    Values(in, keyword).Need(r.*field);
}

void ReadPressure(REACTINT& r, std::istream& in, const char* keyword)
{
    ReadConstantOrVariable(in, keyword, r.constant_pressure, r.pressure, "$PRESSURE.");
}

void ReadTemperature(REACTINT& r, std::istream& in, const char* keyword)
{
    ReadConstantOrVariable(in, keyword, r.constant_temperature, r.temperature, "$TEMPERATURE.");
}

void ReadSaturationLimit(REACTINT& r, std::istream& in, const char* keyword)
{
    Values(in, keyword).Need(r.water_saturation_limit);
    r.saturation_limit_given = true;
}

void ReadResidual(REACTINT& r, std::istream& in, const char* keyword)
{
    ReadChoice(in, keyword, "RECORD", "REMOVE", r.residual_record,
               "$RESIDUAL (for equilibrium reaction input value).");
}

// The keyword itself turns the output on, whatever interval follows. An interval of 0 or less
// therefore does not switch it off: the output at the last step remains. The same holds for
// ReadProcessDump.
void ReadMineralDump(REACTINT& r, std::istream& in, const char* keyword)
{
    Values(in, keyword).Need(r.mineral_dump_interval);
    r.write_mineral_moles = true;
}

void ReadProcessDump(REACTINT& r, std::istream& in, const char* keyword)
{
    Values(in, keyword).Need(r.pcs_dump_interval);
    r.write_pcs_dumps = true;
}

// This keyword has no value line, so the stream is left untouched and the next line is read as a
// keyword line. ReadUpdateInitialSolids works alike.
void ReadInitialConditionOutput(REACTINT& r, std::istream&, const char*)
{
    r.initial_condition_output = true;
}

void ReadUpdateInitialSolids(REACTINT& r, std::istream&, const char*)
{
    r.update_initial_solid_composition = true;
}

// A vapour and an aqueous process name.
void ReadPair(std::istream& in, const char* keyword, std::vector<VLEPair>& pairs)
{
    // Both names stand on one line, and one keyword brings one pair; further pairs need the
    // keyword again. The process numbers stay -1 until the set-up resolves the names.
    ValueLine values = Values(in, keyword);
    VLEPair pair;
    values.Need(pair.vp_name);
    values.Need(pair.aq_name);
    pairs.push_back(std::move(pair));
}

void ReadVLE(REACTINT& r, std::istream& in, const char* keyword)
{
    r.vle = true;
    std::cout << " VLE load...\n";
    ReadPair(in, keyword, r.vle_pairs);
}

void ReadPVLE(REACTINT& r, std::istream& in, const char* keyword)
{
    r.p_vle = true;
    std::cout << " P_VLE load...\n";
    ReadPair(in, keyword, r.p_vle_pairs);
}

void ReadPorosityRestart(REACTINT& r, std::istream& in, const char* keyword)
{
    Values(in, keyword).Need(r.porosity_restart_file);
    r.porosity_restart = true;
}

void ReadHeatpump(REACTINT& r, std::istream& in, const char* keyword)
{
    Values(in, keyword).Need(r.heatpump_row_z);
    r.heatpump_mapping = true;
}

// The number that `text` is; 0, with a warning naming `what`, when it is
// none.
double NumberOrZero(const std::string& text, const char* keyword, const std::string& what)
{
    double value = 0.0;
    if (trx::ParseNumber(text, value))
        return value;
    trx::InputWarning(std::string(keyword) + ": " + what + " \"" + text +
                      "\" is no number and is taken as 0");
    return 0.0;
}

// The code of an operator word; a "pow" word appends its exponent.
double OperatorCode(const std::string& word, const char* keyword, std::vector<double>& exponents)
{
    using namespace rename_code;
    constexpr struct
    {
        const char* word;
        double code;
    } kOperators[] = {{"*", kTimes},  {"/", kDivide},     {"exp", kExp},
                      {"log", kLog},  {"log10", kLog10},  {"delta", kDelta}};
    // Whole words are compared, so "log10" is not mistaken for "log" and the order of the table
    // does not matter.
    for (const auto& op : kOperators)
        if (word == op.word)
            return op.code;
    // The exponent is written onto the word: "pow0.5" appends 0.5 and returns kPow, while "pow"
    // alone appends 0. In "pow 2 A" the 2 would be taken as the operand name. Each kPow must add
    // exactly one exponent, as the evaluation matches them by order alone.
    if (word.compare(0, 3, "pow") == 0)
    {
        const std::string exponent = word.substr(3);
        exponents.push_back(exponent.empty() ? 0.0
                                             : NumberOrZero(exponent, keyword, "the exponent of"));
        return kPow;
    }
    // A plain number such as "2.5" is its own code. An unknown word such as "sqrt" becomes the
    // factor 0 after the warning, so its operand adds nothing to the sum.
    const double factor = NumberOrZero(word, keyword, "the operator or factor");
    // A factor equal to the code of "pow" is "pow" without an exponent.
    if (factor == kPow)
        exponents.push_back(0.0);
    return factor;
}

// Expression lines up to the line whose first word begins with "END": the
// target, then pairs of operator word and operand name.
void ReadRenaming(const RenameList& list, std::istream& in)
{
    // `list` is const, but its fields refer to members of the REACTINT, so everything written here
    // stays in the record. The tables are emptied first: a repeated keyword replaces the earlier
    // list instead of extending it.
    list.given = true;
    list.targets.clear();
    list.target_pcs.clear();
    list.operands.clear();
    list.operand_pcs.clear();
    list.operators.clear();
    list.exponents.clear();
    while (true)
    {
        const std::streampos start = in.tellg();
        const std::string line = ReadContentLine(in);
        if (line.empty())
        {
            trx::InputWarning(std::string(list.keyword) + ": the file ends before the END line");
            return;
        }
        const std::vector<std::string> words = SplitIntoWords(line);
        if (words.empty())
            continue;  // tabs alone
        // Only the first three letters are compared, so a target whose name begins with "END"
        // would close the list as well.
        if (words.front().compare(0, 3, "END") == 0)
            return;
        if (EndsList(line))
        {
            trx::InputWarning(std::string(list.keyword) +
                              ": the list ends without an END line before this line");
            in.clear();
            in.seekg(start);
            return;
        }
        // Example: "T 1 A -0.5 B" gives the target T, the operands A and B and the codes 1 and
        // -0.5, that is T = A - 0.5 B. Every line adds one entry to each of the five tables, even
        // a target without terms, which keeps index k the same in all of them.
        list.targets.push_back(words.front());
        list.target_pcs.push_back(-1);
        std::vector<std::string> operands;
        std::vector<double> codes;
        for (std::size_t w = 1; w < words.size(); w += 2)
        {
            // Tested before OperatorCode is called, so a dangling "pow2" leaves no exponent behind
            // that would shift those of later terms.
            if (w + 1 >= words.size())
            {
                trx::InputWarning(std::string(list.keyword) + ": the operator \"" + words[w] +
                                  "\" at the end of the line has no operand and is ignored");
                break;
            }
            codes.push_back(OperatorCode(words[w], list.keyword, list.exponents));
            operands.push_back(words[w + 1]);
        }
        // Must come before the move below, which leaves `operands` without a reliable size. The -1
        // entries wait for the process numbers from the set-up.
        list.operand_pcs.emplace_back(operands.size(), -1);
        list.operands.push_back(std::move(operands));
        list.operators.push_back(std::move(codes));
    }
}

void ReadRenameInit(REACTINT& r, std::istream& in, const char*)
{
    ReadRenaming(r.InitRenaming(), in);
}

void ReadRenamePre(REACTINT& r, std::istream& in, const char*)
{
    ReadRenaming(r.PreRenaming(), in);
}

void ReadRenamePost(REACTINT& r, std::istream& in, const char*)
{
    ReadRenaming(r.PostRenaming(), in);
}

// One row of the dispatch table: the word looked for in a line and the function that reads what
// follows it. The function gets the word back for its messages.
struct InterfaceKeyword
{
    const char* keyword;
    void (*read)(REACTINT&, std::istream&, const char* keyword);
};

// Every keyword a line contains reads, in this order.
constexpr InterfaceKeyword kInterfaceKeywords[] = {
    {"$MOL_PER", ReadMolPer},
    {"$WATER_CONCENTRATION", ReadWaterConcentration},
    {"$WATER_SPECIES_NAME", ReadName<&REACTINT::water_species_name>},
    {"$DISSOLVED_NEUTRAL_CO2_SPECIES_NAME", ReadName<&REACTINT::co2_species_name>},
    {"$SODIUM_SPECIES_NAME", ReadName<&REACTINT::sodium_species_name>},
    {"$PRESSURE", ReadPressure},
    {"$TEMPERATURE", ReadTemperature},
    {"$WATER_SATURATION_LIMIT", ReadSaturationLimit},
    {"$RESIDUAL", ReadResidual},
    {"$SOLID_SPECIES_DUMP_MOLES", ReadMineralDump},
    {"$ALL_PCS_DUMP", ReadProcessDump},
    {"$INITIAL_CONDITION_OUTPUT", ReadInitialConditionOutput},
    {"$UPDATE_INITIAL_SOLID_COMPOSITION", ReadUpdateInitialSolids},
    {"$VLE", ReadVLE},
    {"$P_VLE", ReadPVLE},
    {"$POROSITY_RESTART", ReadPorosityRestart},
    {"$HEATPUMP_2DH_TO_2DV", ReadHeatpump},
    {"$PCS_RENAME_INIT", ReadRenameInit},
    {"$PCS_RENAME_PRE", ReadRenamePre},
    {"$PCS_RENAME_POST", ReadRenamePost},
};
}  // namespace

bool REACTINT::Read(std::istream& in)
{
    // ReadPair only appends, so the pair lists have to start empty here; the renaming lists are
    // emptied by ReadRenaming.
    vle_pairs.clear();
    p_vle_pairs.clear();
    while (true)
    {
        const std::streampos start = in.tellg();
        const std::string line = ReadContentLine(in);
        // An empty line stands for the end of the input. A "#" anywhere in the line ends the
        // block, even behind a keyword.
        if (line.empty() || line.find('#') != std::string::npos)
        {
            in.clear();
            in.seekg(start);
            return true;
        }
        bool known = false;
        for (const InterfaceKeyword& k : kInterfaceKeywords)
            if (ContainsKeyword(line, k.keyword))
            {
                // The reader moves the stream past its own lines while `line` stays the keyword
                // line, so the remaining rows are still compared with the same text.
                k.read(*this, in, k.keyword);
                known = true;
            }
        // A line without "$", such as a surplus value line, is passed over without a warning.
        if (!known && ContainsKeyword(line, "$"))
            trx::WarnUnknownKeyword(
                line, "#REACTION_INTERFACE",
                trx::MakeKnownWords(kInterfaceKeywords, &InterfaceKeyword::keyword));
    }
}

bool REIRead(const std::string& base_name)
{
    const std::string file_name = base_name + ".rei";
    const std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    if (!in)
        return false;
    std::cout << "REIRead\n";
    bool any_block = false;
    {
        trx::InputFileScope scope(file_name, *in);
        ReadKeywordBlocks(*in, "#REACTION_INTERFACE",
                          [&](std::istream& block)
                          {
                              // The record belongs to the unique_ptr while it is being read and
                              // passes to the registry afterwards; REIDelete frees it.
                              auto rei = std::make_unique<REACTINT>();
                              rei->Read(block);
                              reactint_registry.push_back(rei.release());
                              any_block = true;
                              // Read has put the stream back before the line that ended the block,
                              // so the search goes on with that line and finds a block that
                              // follows directly.
                              return block.tellg();
                          });
    }
    if (!any_block)
    {
        std::cout << " No keyword #REACTION_INTERFACE specified - setting defaults\n";
        // An existing file without a block thus still switches the interface on, since the driver
        // skips it only for an empty registry.
        reactint_registry.push_back(new REACTINT());
    }
    std::cout.flush();
    return true;
}
