#pragma once
// The lines and words of the PHREEQC reaction template "<base>.pqc", as the
// template reader and the input writer read them.
//
// A line is read whole (at most 2047 characters, base/keyword_line_reader.h);
// keywords and marks are found anywhere in it. A block runs from its keyword
// line up to and including the next line that holds "#ende"; the keyword line
// itself may end it. Words are separated by blanks and tabs. A number the
// template gives must be one: a word that stands where a number may stand
// and does not start with "#" (the mark of a PHREEQC comment) is read
// strictly (base/keyword_values.h).

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "base/keyword_values.h"

namespace phreeqc_template
{
// The marks of the template.
inline constexpr const char* kBlockEnd = "#ende";
inline constexpr const char* kSpeciesMark = "# comp";
inline constexpr const char* kTemperatureMark = "# temp";
inline constexpr const char* kStop = "#STOP";

inline bool Holds(const std::string& line, const char* text)
{
    return line.find(text) != std::string::npos;
}

// Ends the run for a template `file` that cannot be opened (exit code 1).
[[noreturn]] void TemplateMissing(const std::string& file);

// The next line; false at the end of the template (or at a line too long
// to be read).
bool ReadLine(std::istream& in, std::string& line);
// The next line of the block `block` that `line` is in, for a block that
// has not met its "#ende" line yet. The end of the template before it ends
// the run naming the block (exit code 1).
void ReadBlockLine(std::istream& in, std::string& line, const char* block);

// Reads on from the keyword line `line` of `block` to the block's "#ende"
// line, handing every line after the keyword line (the "#ende" line
// included) to `take`; `line` is left at the "#ende" line.
template <typename Take>
void ReadBlock(std::istream& in, std::string& line, const char* block, Take take)
{
    while (!Holds(line, kBlockEnd))
    {
        ReadBlockLine(in, line, block);
        take(line);
    }
}

// The words of the line.
std::vector<std::string> Words(const std::string& line);
// The first word, empty for a blank line.
std::string FirstWord(const std::string& line);

// Word `index` of `words` as a number of `value`'s type, when the line has
// that word and it does not start with "#": true then. A word that is no
// such number ends the run (`Error: <label> value "<word>" ...`). Otherwise
// `value` is left as it was.
template <typename T>
bool OptionalNumber(const std::vector<std::string>& words, std::size_t index, T& value,
                    const std::string& label)
{
    if (index >= words.size() || words[index][0] == '#')
        return false;
    value = trx::StrictNumber<T>(label, words[index]);
    return true;
}
}  // namespace phreeqc_template
