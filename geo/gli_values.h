#pragma once
// Values of the geometry file (<base>.gli) as both geometry readers take them.
//
// Integers are read with automatic base detection (decimal, a leading "0x"
// hexadecimal, a leading "0" octal, so "010" is 8), skipping leading white
// space and stopping at the first character that does not fit; text without
// a number gives 0 and a number outside the target type gives the nearest
// value it can hold. Reals are read in decimal or exponent notation alike.

#include <istream>
#include <string>

long StrToLongAutoBase(const std::string& text);
int StrToIntAutoBase(const std::string& text);
// 0.0 when the text does not start with a number (after white space).
double StrToDoubleLeading(const std::string& text);

// The text without any blank (tabs stay).
std::string RemoveBlanks(const std::string& text);

// Outcome of reading the value line that follows a keyword line.
enum class ValueLine
{
    Value,       // `value` holds the line
    EndOfInput,  // no line could be read
    BlockEnd,    // the line holds "#": it is no value but the next block's
                 // header, which starts at `line_start`
};

// Reads the next line (at most the keyword-line length) as a keyword's value.
ValueLine ReadValueLine(std::istream& in, std::string& value, std::streampos& line_start);
