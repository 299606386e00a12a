#include "geo/gli_values.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "driver/keyword_line_reader.h"

long StrToLongAutoBase(const std::string& text)
{
    // strtol saturates at LONG_MIN / LONG_MAX on overflow.
    return std::strtol(text.c_str(), nullptr, 0);
}

int StrToIntAutoBase(const std::string& text)
{
    return static_cast<int>(std::clamp<long>(StrToLongAutoBase(text), INT_MIN, INT_MAX));
}

double StrToDoubleLeading(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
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

ValueLine ReadValueLine(std::istream& in, std::string& value, std::streampos& line_start)
{
    line_start = in.tellg();
    if (!ReadKeywordLine(in, value))
        return ValueLine::EndOfInput;
    if (value.find('#') != std::string::npos)
        return ValueLine::BlockEnd;
    return ValueLine::Value;
}
