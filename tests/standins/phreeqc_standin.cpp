// phreeqc: the stand-in of the geochemical program, started by the PHREEQC
// coupling as {"phreeqc", <input>, <output>, <database>} in the run's working
// directory.
//
// It reads the input the coupling writes: one part per node, each ended by a
// line "END"; in each part the SOLUTION species ("<name> <value> # comp",
// "pH <value> ...", "pe <value> ..."), the EQUILIBRIUM_PHASES amounts
// ("<name> <SI> <amount> # comp"), the EXCHANGE amounts, the GAS_PHASE
// partial pressures and the KINETICS amounts ("-m <amount>" after the
// species line); from the first part the selected-output name ("-file") and
// the USER_PUNCH heading and PUNCH lines.
//
// Its chemistry: one mineral at a fixed solubility. When a part holds the
// mineral (an equilibrium phase) and the species it dissolves into (a
// SOLUTION species), a concentration below the solubility is raised to it
// while the mineral lasts, and the mineral's amount falls by what dissolved:
// d = min(solubility - c, m), c + d, m - d. Everything else passes through.
//
// It writes the selected output: a heading (the "-head" names), then per
// part `rows` rows of one number per PUNCH item, in the order of the PUNCH
// lines: TOT and MOL of line 10 the species' value, line 20 pH, 10^-pH and
// pe, EQUI a phase's amount, MOL of line 60 an exchanger's amount, GAS a
// partial pressure, KIN a kinetic amount, every line from 90 on the value of
// `additional`. The first row of a part holds the values as read, the other
// rows the reacted ones. Numbers are written with 17 significant digits.
// It also writes a line to its output file.
//
// Knobs of its control file (besides those of every stand-in):
//   mineral <name>          the mineral (none: no reaction)
//   dissolves <name>        the species it dissolves into
//   solubility <value>      the solubility (default 0)
//   rows <n>                rows per part (default 2)
//   additional <value>      the value of the additional punch lines (0)
//   no_output 1             writes no selected output
//   short_row <k>           the last row of part k (from 1) lacks its last number
//   bad_value <k>           the last row of part k holds "x" for its first number

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/standins/standin.h"

namespace
{
struct Part
{
    std::map<std::string, double> solution;  // pH and pe included
    std::map<std::string, double> phases;
    std::map<std::string, double> exchangers;
    std::map<std::string, double> gases;
    std::map<std::string, double> kinetics;
};

// One column of the selected output: the PUNCH line number, the function
// and the species of its item.
struct Column
{
    int line = 0;
    std::string function;
    std::string species;
};

struct Input
{
    std::vector<Part> parts;
    std::string selected_output = "phout_sel.dat";
    std::vector<std::string> heading;
    std::vector<Column> columns;
};

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

double Number(const std::vector<std::string>& words, std::size_t index)
{
    return index < words.size() ? std::strtod(words[index].c_str(), nullptr) : 0.0;
}

// The items `F("name"),` of a PUNCH line.
void AddItems(int line_number, const std::string& line, std::vector<Column>& columns)
{
    for (std::size_t at = line.find("(\""); at != std::string::npos; at = line.find("(\"", at + 2))
    {
        std::size_t start = line.rfind(' ', at);
        start = start == std::string::npos ? 0 : start + 1;
        const std::size_t end = line.find("\")", at);
        columns.push_back(
            {line_number, line.substr(start, at - start), line.substr(at + 2, end - at - 2)});
    }
}

bool ReadInput(const std::string& file, Input& input)
{
    std::ifstream in(file);
    if (!in)
        return false;
    Part part;
    std::string block;
    std::string kinetic;
    for (std::string line; std::getline(in, line);)
    {
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        const std::string& first = words[0];
        if (first == "END")
        {
            input.parts.push_back(part);
            part = Part();
            block.clear();
            continue;
        }
        if (first == "SOLUTION" || first == "EQUILIBRIUM_PHASES" || first == "EXCHANGE" ||
            first == "GAS_PHASE" || first == "KINETICS" || first == "SELECTED_OUTPUT" ||
            first == "USER_PUNCH" || first == "RATES" || first == "PRINT" || first == "KNOBS")
        {
            block = first;
            continue;
        }
        const bool species = line.find("# comp") != std::string::npos;
        if (block == "SOLUTION" && species)
            part.solution[first] = Number(words, 1);
        else if (block == "EQUILIBRIUM_PHASES" && species)
            part.phases[first] = Number(words, 2);
        else if (block == "EXCHANGE" && species)
            part.exchangers[first] = Number(words, 1);
        else if (block == "GAS_PHASE" && species)
            part.gases[first] = Number(words, 1);
        else if (block == "KINETICS" && species)
            kinetic = first;
        else if (block == "KINETICS" && first == "-m")
            part.kinetics[kinetic] = Number(words, 1);
        else if (block == "SELECTED_OUTPUT" && first == "-file" && words.size() > 1)
            input.selected_output = words[1];
        else if (block == "USER_PUNCH" && first == "-head")
            input.heading.assign(words.begin() + 1, words.end());
        else if (block == "USER_PUNCH" && words.size() > 1 && words[1] == "PUNCH")
        {
            const int number = std::atoi(first.c_str());
            if (number >= 90)
                input.columns.push_back({number, "ADDITIONAL", ""});
            else
                AddItems(number, line, input.columns);
        }
    }
    return true;
}

// The mineral's reaction in one part.
void React(const trx::standin::StandIn& run, Part& part)
{
    const auto mineral = part.phases.find(run.Text("mineral"));
    const auto dissolved = part.solution.find(run.Text("dissolves"));
    if (mineral == part.phases.end() || dissolved == part.solution.end())
        return;
    const double solubility = run.Number("solubility", 0.0);
    double& c = dissolved->second;
    double& m = mineral->second;
    if (c >= solubility)
        return;
    const double d = std::fmin(solubility - c, m);
    c += d;
    m -= d;
}

double Value(const trx::standin::StandIn& run, const Column& column, const Part& part)
{
    const auto of = [&](const std::map<std::string, double>& values)
    {
        const auto it = values.find(column.species);
        return it == values.end() ? 0.0 : it->second;
    };
    if (column.line == 10)
        return of(part.solution);
    if (column.line == 20)
    {
        const double ph = part.solution.count("pH") ? part.solution.at("pH") : 7.0;
        if (column.species == "e-")
            return part.solution.count("pe") ? part.solution.at("pe") : 4.0;
        return column.function == "-LA" ? ph : std::pow(10.0, -ph);
    }
    if (column.function == "EQUI")
        return of(part.phases);
    if (column.function == "MOL")
        return of(part.exchangers);
    if (column.function == "GAS")
        return of(part.gases);
    if (column.function == "KIN")
        return of(part.kinetics);
    return run.Number("additional", 0.0);
}

std::string Row(const trx::standin::StandIn& run, const Input& input, const Part& part)
{
    std::string row;
    char number[32];
    for (const Column& column : input.columns)
    {
        std::snprintf(number, sizeof number, "%.17g", Value(run, column, part));
        row += (row.empty() ? "" : "\t") + std::string(number);
    }
    return row;
}

int Respond(const trx::standin::StandIn& run)
{
    const std::vector<std::string>& args = run.Args();
    Input input;
    if (args.size() < 3 || !ReadInput(args[1], input))
        return 2;
    if (input.heading.size() != input.columns.size())
        return 3;
    std::ofstream(args[2]) << "phreeqc stand-in: " << input.parts.size() << " parts\n";
    if (run.Has("no_output"))
        return 0;
    std::ofstream out(input.selected_output);
    for (const std::string& name : input.heading)
        out << name << "\t";
    out << "\n";
    const int rows = run.Integer("rows", 2);
    for (std::size_t k = 0; k < input.parts.size(); ++k)
    {
        Part part = input.parts[k];
        std::vector<std::string> part_rows = {Row(run, input, part)};
        React(run, part);
        for (int r = 1; r < rows; ++r)
            part_rows.push_back(Row(run, input, part));
        const int number = static_cast<int>(k) + 1;
        std::string& last = part_rows.back();
        if (run.Integer("short_row", 0) == number)
            last = last.substr(0, last.find_last_of('\t'));
        if (run.Integer("bad_value", 0) == number)
            last = "x" + last.substr(last.find('\t'));
        for (const std::string& row : part_rows)
            out << row << "\n";
    }
    return out ? 0 : 4;
}
}  // namespace

int main(int argc, char** argv)
{
    const trx::standin::StandIn run("phreeqc", argc, argv);
    if (!run.Silent())
    {
        const int status = Respond(run);
        if (status != 0)
            return status;
    }
    return run.Finish();
}
