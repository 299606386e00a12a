#include "tests/standins/standin_log.h"

#include <cstdlib>
#include <fstream>

namespace trx::standin
{
namespace
{
std::string Escape(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        // The backslash is doubled so that a literal backslash followed by "n" is not read back as
        // a line break.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A backslash takes the next character with it, so an escaped backslash can't start a
        // second escape; a lone one at the end is kept.
        if (text[i] == '\\' && i + 1 < text.size())
        {
            ++i;
            out += text[i] == 'n' ? '\n' : text[i];
        }
        else
            out += text[i];
    }
    return out;
}

bool StartsWith(const std::string& line, const std::string& key)
{
    return line.compare(0, key.size(), key) == 0;
}
}  // namespace

std::filesystem::path Folder()
{
    const char* folder = std::getenv(kFolderVariable);
    if (folder != nullptr && *folder != '\0')
        return folder;
    std::error_code error;
    return std::filesystem::current_path(error);
}

std::filesystem::path LogPath(const std::filesystem::path& folder, const std::string& name)
{
    return folder / (name + ".log");
}

std::filesystem::path ControlPath(const std::filesystem::path& folder, const std::string& name)
{
    return folder / (name + ".control");
}

std::vector<Call> ReadLog(const std::filesystem::path& log)
{
    std::vector<Call> calls;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
    {
        // Values always follow a "cwd " or "arg " prefix, so an argument "call 5" can't open a
        // record. Other lines, such as "end", are skipped.
        if (StartsWith(line, "call "))
        {
            calls.emplace_back();
            calls.back().number = std::atoi(line.c_str() + 5);
        }
        else if (calls.empty())
            continue;
        else if (StartsWith(line, "cwd "))
            calls.back().working_directory = Unescape(line.substr(4));
        else if (StartsWith(line, "arg "))
            calls.back().args.push_back(Unescape(line.substr(4)));
    }
    return calls;
}

bool AppendToLog(const std::filesystem::path& log, const Call& call)
{
    std::ofstream out(log, std::ios::app);
    out << "call " << call.number << "\n";
    out << "cwd " << Escape(call.working_directory) << "\n";
    for (const std::string& a : call.args)
        out << "arg " << Escape(a) << "\n";
    out << "end\n";
    // Closing flushes the buffer first, so the result also covers a write that fails only then.
    out.close();
    return static_cast<bool>(out);
}
}  // namespace trx::standin
