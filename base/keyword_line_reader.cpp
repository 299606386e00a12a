#include "base/keyword_line_reader.h"

#include "base/input_context.h"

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

bool IsContent(const std::string& line)
{
    const ContentBounds c = FindContent(line);
    return c.begin != std::string::npos && c.comment != c.begin;
}

// The stream slot that keeps which over-long line was reported.
int LongLineSlot()
{
    static const int slot = std::ios_base::xalloc();
    return slot;
}

// Warns once per over-long line of a stream; `in` has just failed to read it.
void ReportLongLine(std::istream& in)
{
    // The position after the failed read tells the line apart from others.
    const long key = static_cast<long>(in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in)) + 2;
    long& reported = in.iword(LongLineSlot());
    if (reported == key)
        return;
    reported = key;
    trx::InputWarning("a line longer than " + std::to_string(kMaxKeywordLineLength) +
                      " characters ends the input here");
}
}  // namespace

bool ReadKeywordLine(std::istream& in, std::string& line)
{
    line.clear();
    if (!in.good())
    {
        in.setstate(std::ios::failbit);
        return false;
    }
    trx::NoteInputLine(in);
    // The line, its CR and the terminating zero; one character more shows
    // that the line is too long.
    char buffer[kMaxKeywordLineLength + 3];
    in.getline(buffer, sizeof buffer);
    const std::streamsize extracted = in.gcount();
    if (extracted == 0 && in.fail())
    {
        trx::CancelInputLine(in);  // end of input: no line was there
        return false;
    }
    bool too_long = in.fail() && !in.eof();  // the buffer filled before the line end
    std::size_t length = static_cast<std::size_t>(extracted);
    if (!in.eof() && !too_long)
        --length;  // the LF
    if (!too_long)
    {
        if (length > 0 && buffer[length - 1] == '\r')
            --length;
        too_long = length > kMaxKeywordLineLength;
    }
    if (too_long)
    {
        in.setstate(std::ios::failbit);
        ReportLongLine(in);
        return false;
    }
    line.assign(buffer, length);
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
        if (IsContent(line))
            return true;
    return false;
}

void WarnIfNoRecords(std::istream& in, std::size_t records, const char* what)
{
    if (records > 0)
        return;
    in.clear();
    in.seekg(0);
    bool content = false;
    std::string line;
    while (!content && ReadKeywordLine(in, line) && line.find("#STOP") == std::string::npos)
        content = IsContent(line);
    trx::ForgetInputLine();
    if (content)
        trx::InputWarning(std::string("the file has content, but no ") + what +
                          " was read from it");
}
