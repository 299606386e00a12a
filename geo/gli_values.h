#pragma once
// Lines, words and values of the geometry file (<base>.gli) as both geometry
// readers take them.
//
// Keywords are found anywhere in a line or word (substring search).
// Integers are read with automatic base detection (decimal, a leading "0x"
// hexadecimal, a leading "0" octal, so "010" is 8), skipping leading white
// space and stopping at the first character that does not fit; text without
// a number gives 0 and a number outside the target type gives the nearest
// value it can hold. Reals are read in decimal or exponent notation alike
// (leading white space skipped, stopping at the first character that does
// not fit); text without such a number, "nan" and "inf" among it, gives 0,
// and a real beyond the range of a double gives the nearest finite value, so
// coordinates and tolerances read are always finite.

#include <cstddef>
#include <functional>
#include <ios>
#include <istream>
#include <memory>
#include <string>
#include <vector>

inline bool Holds(const std::string& text, const char* key)
{
    return text.find(key) != std::string::npos;
}

// Position of the first of `keys` that the line holds, in table order; N
// when it holds none.
template <std::size_t N>
std::size_t FirstKeywordOf(const std::string& line, const char* const (&keys)[N])
{
    for (std::size_t k = 0; k < N; ++k)
        if (Holds(line, keys[k]))
            return k;
    return N;
}

long StrToLongAutoBase(const std::string& text);
int StrToIntAutoBase(const std::string& text);
// 0.0 when the text does not start with a number (after white space).
double StrToDoubleLeading(const std::string& text);
// The same from `text` on; `end` receives the first character after the
// number (`text` when there is none).
double StrToDoubleLeading(const char* text, const char*& end);

// The text without any blank (tabs stay).
std::string RemoveBlanks(const std::string& text);

// The words of a line cut at ";", split at blanks and tabs.
std::vector<std::string> GliWords(const std::string& line);

// The name on the value line of `keyword` ("$NAME" of a polyline, surface or
// volume): one word, whatever blanks or tabs stand around it. A line of no
// word or of more than one ends the run (with the location of the line).
std::string GliName(const std::string& value, const char* keyword);

// A point number of a point list (`label`: where it stands), read strictly:
// the whole word a decimal integer of at least 0; anything else ends the
// run.
long GliPointNumber(const std::string& word, const std::string& label);

// One line of the points block: "id x y z", then any of "$MD" with a number,
// "$NAME" with a name and "$ID" with a word, each at most once.
struct GliPointLine
{
    long id = 0;
    double xyz[3] = {0.0, 0.0, 0.0};
    bool has_mesh_density = false;
    double mesh_density = 0.0;
    std::string name;     // empty: no "$NAME"
    std::string id_word;  // empty: no "$ID"
};
// Reads a line of the points block strictly: false for a blank or comment
// line; a line that is not a point as above (a missing or non-numeric
// coordinate, a word that no keyword takes) ends the run naming the line.
bool ParseGliPointLine(const std::string& line, GliPointLine& point);

// A file named in the geometry file (a point-vector or triangle file), or the
// file itself, opened for reading (trx::OpenInputFile); null when it cannot
// be opened or the name is empty or ends in "/" (a directory).
std::unique_ptr<std::istream> OpenGeometryFile(const std::string& path);

// The next whitespace-separated word; empty when none can be read.
std::string NextWord(std::istream& in);

// The position a block reader returns at the end of the input.
std::streampos EndOfInputPosition();

// Reads the next line of a block (a keyword line or a keyword's value). False
// when the block ends instead: at the end of the input (`block_end` is then
// EndOfInputPosition()) or at a line holding "#", which is the next block's
// header and starts at `block_end`.
bool ReadBlockLine(std::istream& in, std::string& line, std::streampos& block_end);

// The file-level loop of the older geometry readers: reads lines up to one
// holding "#STOP"; at every line holding `block_tag` calls `read_block`,
// which reads one block and returns the position before the line that ended
// it (EndOfInputPosition() to stop), and goes on from there.
void ReadGliBlocks(std::istream& in, const char* block_tag,
                   const std::function<std::streampos(std::istream&)>& read_block);
