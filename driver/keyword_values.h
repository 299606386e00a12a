#pragma once
// Small helpers of the keyword-file readers: keyword tests by containment and
// values read from a content line that leave their field alone when the line
// does not hold them.

#include <istream>
#include <string>

// True when the line contains the keyword anywhere.
inline bool ContainsKeyword(const std::string& line, const char* keyword)
{
    return line.find(keyword) != std::string::npos;
}

// Reads the next value of `values` into `field`; a value missing from the
// line (or not of the field's type) leaves the field unchanged and every
// later read of the line fails too.
template <typename T>
void ReadInto(std::istream& values, T& field)
{
    T v;
    if (values >> v)
        field = v;
}
