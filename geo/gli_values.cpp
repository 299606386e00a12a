#include "geo/gli_values.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/input_files.h"
#include "base/keyword_line_reader.h"

long StrToLongAutoBase(const std::string& text)
{
    // strtol saturates at LONG_MIN / LONG_MAX on overflow.
    return std::strtol(text.c_str(), nullptr, 0);
}

int StrToIntAutoBase(const std::string& text)
{
    return static_cast<int>(std::clamp<long>(StrToLongAutoBase(text), INT_MIN, INT_MAX));
}

double StrToDoubleLeading(const char* text, const char*& end)
{
    end = text;
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    // Only decimal and exponent notation ("nan", "inf" and hexadecimal
    // numbers are no numbers here).
    if (!std::isdigit(static_cast<unsigned char>(*p)) &&
        !(*p == '.' && std::isdigit(static_cast<unsigned char>(p[1]))))
        return 0.0;
    double value = 0.0;
    const char* last = p + std::strlen(p);
    const auto [stop, error] = std::from_chars(p, last, value, std::chars_format::general);
    end = stop;
    if (error == std::errc::result_out_of_range)
    {
        // Too large gives the largest double, too small 0.
        const double v = std::strtod(p, nullptr);
        value = std::isinf(v) ? DBL_MAX : 0.0;
    }
    return negative ? -value : value;
}

double StrToDoubleLeading(const std::string& text)
{
    const char* end = nullptr;
    return StrToDoubleLeading(text.c_str(), end);
}

std::string RemoveBlanks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            out.push_back(c);
    return out;
}

std::unique_ptr<std::istream> OpenGeometryFile(const std::string& path)
{
    if (path.empty() || path.back() == '/')
        return nullptr;
    return trx::OpenInputFile(path);
}

std::string NextWord(std::istream& in)
{
    std::string w;
    if (!(in >> w))
        w.clear();
    return w;
}

std::streampos EndOfInputPosition()
{
    return std::streampos(-1);
}

bool ReadBlockLine(std::istream& in, std::string& line, std::streampos& block_end)
{
    const std::streampos line_start = in.tellg();
    if (!ReadKeywordLine(in, line))
    {
        block_end = EndOfInputPosition();
        return false;
    }
    if (Holds(line, "#"))
    {
        block_end = line_start;
        return false;
    }
    return true;
}

void ReadGliBlocks(std::istream& in, const char* block_tag,
                   const std::function<std::streampos(std::istream&)>& read_block)
{
    std::string line;
    while (ReadKeywordLine(in, line))
    {
        if (Holds(line, "#STOP"))
            return;
        if (!Holds(line, block_tag))
            continue;
        const std::streampos after_header = in.tellg();
        const std::streampos pos = read_block(in);
        // A block ends after its header; anything else would read it again.
        if (pos == EndOfInputPosition() || std::streamoff(pos) < std::streamoff(after_header))
            return;
        in.clear();
        in.seekg(pos);
    }
}
