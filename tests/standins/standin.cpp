/*
 * Turns one run of a test program into a log record and a set of knobs that steer it. Construction
 * does the work in a fixed order: count the earlier records, append this call, then load the
 * control file. The queries afterwards only search the loaded knob list. Finish comes last, since
 * it writes the requested files and picks the exit status from the knobs and the call number.
 */
#include "tests/standins/standin.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace trx::standin
{
StandIn::StandIn(const std::string& name, int argc, char** argv) : folder_(Folder())
{
    // The log is the only memory between runs: with two records in it, this call is number 3. It
    // must be read before this call is appended.
    call_.number = static_cast<int>(ReadLog(LogPath(folder_, name)).size()) + 1;
    std::error_code error;
    call_.working_directory = std::filesystem::current_path(error).string();
    for (int i = 0; i < argc; ++i)
        call_.args.emplace_back(argv[i]);
    if (!AppendToLog(LogPath(folder_, name), call_))
    {
        std::cerr << name << " stand-in: cannot write " << LogPath(folder_, name) << "\n";
        std::exit(90);
    }

    // A missing control file yields no lines, so there are no knobs and the fallbacks apply.
    std::ifstream control(ControlPath(folder_, name));
    std::string line;
    while (std::getline(control, line))
    {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const std::size_t end = line.find_first_of(" \t", start);
        // For a key alone on its line, end is npos and the length still reaches past the line's
        // end, so substr takes the whole rest.
        std::string key = line.substr(start, end - start);
        std::string value;
        if (end != std::string::npos)
        {
            const std::size_t value_start = line.find_first_not_of(" \t", end);
            if (value_start != std::string::npos)
                value = line.substr(value_start);
        }
        knobs_.emplace_back(std::move(key), std::move(value));
    }
}

bool StandIn::Has(const std::string& key) const
{
    for (const auto& knob : knobs_)
        if (knob.first == key)
            return true;
    return false;
}

std::string StandIn::Text(const std::string& key, const std::string& fallback) const
{
    // No early return here, so a later line of the same key overrides an earlier one.
    std::string value = fallback;
    for (const auto& knob : knobs_)
        if (knob.first == key)
            value = knob.second;
    return value;
}

double StandIn::Number(const std::string& key, double fallback) const
{
    // The fallback covers only an absent key; a key whose text is no number gives 0.
    return Has(key) ? std::strtod(Text(key).c_str(), nullptr) : fallback;
}

int StandIn::Integer(const std::string& key, int fallback) const
{
    return Has(key) ? std::atoi(Text(key).c_str()) : fallback;
}

std::vector<std::string> StandIn::All(const std::string& key) const
{
    std::vector<std::string> values;
    for (const auto& knob : knobs_)
        if (knob.first == key)
            values.push_back(knob.second);
    return values;
}

bool StandIn::Silent() const
{
    return call_.number <= Integer("silent_calls", 0);
}

int StandIn::Finish() const
{
    if (!Silent())
        for (const std::string& w : All("write"))
        {
            // Only the first blank separates file from text: "a.txt 1 2" writes "1 2" to a.txt.
            const std::size_t blank = w.find(' ');
            const std::string file = w.substr(0, blank);
            std::ofstream out(file);
            out << (blank == std::string::npos ? "" : w.substr(blank + 1)) << "\n";
            out.close();
            if (!out)
                return 91;
        }
    for (const std::string& rule : All("exit_on_call"))
    {
        // The rule "2 7" returns 7 on call 2; other calls, and rules that don't parse, fall
        // through to "exit".
        std::istringstream words(rule);
        int call = 0;
        int status = 0;
        if (words >> call >> status && call == call_.number)
            return status;
    }
    return Integer("exit", 0);
}
}  // namespace trx::standin
