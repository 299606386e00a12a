#include "base/keyword_line_reader.h"

namespace
{
// Position of the first ';' at or after the first non-blank character and
// that character's position; npos when the line is blank.
struct ContentBounds
{
    std::size_t begin;
    std::size_t comment;
};

ContentBounds FindContent(const std::string& line)
{
    const std::size_t b = line.find_first_not_of(' ');
    if (b == std::string::npos)
        return {std::string::npos, std::string::npos};
    return {b, line.find(';', b)};
}
}  // namespace

bool ReadKeywordLine(std::istream& in, std::string& line)
{
    line.clear();
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxKeywordLineLength)
    {
        line.clear();
        in.setstate(std::ios::failbit);
        return false;
    }
    return true;
}

std::string CutCommentAndTrim(const std::string& line)
{
    const ContentBounds c = FindContent(line);
    if (c.begin == std::string::npos || c.comment == c.begin)
        return std::string();
    std::string text = line.substr(
        c.begin, c.comment == std::string::npos ? std::string::npos : c.comment - c.begin);
    const std::size_t last = text.find_last_not_of(' ');
    text.erase(last + 1);
    return text;
}

std::string ReadContentLine(std::istream& in)
{
    std::string line;
    while (ReadKeywordLine(in, line))
    {
        std::string text = CutCommentAndTrim(line);
        if (!text.empty())
            return text;
    }
    return std::string();
}

std::streampos ReadUntilSubKeyword(std::istream& in, std::string& line, bool& new_block)
{
    const std::streampos entry = in.tellg();
    new_block = false;
    std::string raw;
    while (true)
    {
        if (!ReadKeywordLine(in, raw))
        {
            new_block = true;
            break;
        }
        if (raw.find('#') != std::string::npos)
        {
            new_block = true;
            break;
        }
        const ContentBounds c = FindContent(raw);
        if (c.begin != std::string::npos)
            line = raw.substr(
                c.begin, c.comment == std::string::npos ? std::string::npos : c.comment - c.begin);
        if (raw.find('$') != std::string::npos)
            break;
    }
    return entry;
}

bool ReadRawContentLine(std::string& line, std::istream& in)
{
    while (ReadKeywordLine(in, line))
    {
        const ContentBounds c = FindContent(line);
        if (c.begin != std::string::npos && c.comment != c.begin)
            return true;
    }
    return false;
}
