/*
 * Turns the text of a geometry file into words, numbers and blocks. ReadGliBlocks looks for a
 * header and hands the stream to a callback; ReadBlockLine gives such a callback its lines and
 * tells where the block stopped, and the loop seeks back to that place. The stream position is the
 * state they share, so the stream must be seekable. The StrTo functions take what fits and fall
 * back to 0, while the point functions read strictly and end the run on a bad value.
 */
#include "geo/gli_values.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/block_headers.h"
#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"

long StrToLongAutoBase(const std::string& text)
{
    // strtol saturates at LONG_MIN / LONG_MAX on overflow.
    return std::strtol(text.c_str(), nullptr, 0);
}

int StrToIntAutoBase(const std::string& text)
{
    // Where long has 64 bits a bare cast would not saturate: "3000000000" has to become INT_MAX,
    // 2147483647.
    return static_cast<int>(std::clamp<long>(StrToLongAutoBase(text), INT_MIN, INT_MAX));
}

double StrToDoubleLeading(const char* text, const char*& end)
{
    // Set first, so that a return without a number reports the start of the text, before any white
    // space or sign.
    end = text;
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // The sign is taken by hand because std::from_chars accepts no leading plus; a minus is
    // applied to the result at the end.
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
    // "1.5e3m" gives 1500 with the end at "m", and "0x10" gives 0 with the end at "x".
    const auto [stop, error] = std::from_chars(p, last, value, std::chars_format::general);
    end = stop;
    // from_chars leaves the value untouched in this case, so strtod has to tell the two apart:
    // "1e999" is infinite there, "1e-999" is not.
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

std::vector<std::string> GliWords(const std::string& line)
{
    const std::string content = CutCommentAndTrim(line);
    std::vector<std::string> words;
    // "a  b" runs with begin at 0, then 3, then npos, so a run of separators makes no empty word.
    for (std::size_t begin = content.find_first_not_of(" \t"); begin != std::string::npos;)
    {
        const std::size_t end = content.find_first_of(" \t", begin);
        words.push_back(content.substr(begin, end == std::string::npos ? end : end - begin));
        begin = end == std::string::npos ? end : content.find_first_not_of(" \t", end);
    }
    return words;
}

std::string GliName(const std::string& value, const char* keyword)
{
    const std::vector<std::string> words = GliWords(value);
    if (words.empty())
        trx::FatalError("Error: ", keyword, " has no value\n");
    if (words.size() > 1)
    {
        trx::NoteInputWord(words[1]);
        trx::FatalError("Error: ", keyword, " \"", CutCommentAndTrim(value),
                        "\" is more than one word: a name is one word\n");
    }
    return words.front();
}

long GliPointNumber(const std::string& word, const std::string& label)
{
    trx::NoteInputWord(word);
    return trx::StrictNumber<long>(label, word, trx::kAtLeastZero);
}

bool ParseGliPointLine(const std::string& line, GliPointLine& point)
{
    const std::vector<std::string> words = GliWords(line);
    if (words.empty())
        return false;
    // Clears what an earlier line left in the caller's struct, since the optional values are set
    // only when present. A blank line returns before this and leaves the struct alone.
    point = GliPointLine();
    const char* const kLabel = "#POINTS";
    point.id = GliPointNumber(words[0], std::string(kLabel) + " point number");
    static constexpr const char* kAxes[] = {"x", "y", "z"};
    for (std::size_t k = 0; k < 3; ++k)
    {
        const std::string label =
            std::string(kLabel) + " point " + std::to_string(point.id) + " coordinate " + kAxes[k];
        // Word 0 is the number, so coordinate k is word k + 1; "7 1.0 2.0" fails at k = 2 with z
        // missing.
        if (k + 1 >= words.size())
            trx::FatalError("Error: ", label,
                            " is missing: a point line holds its number and "
                            "three coordinates\n");
        trx::NoteInputWord(words[k + 1]);
        point.xyz[k] = trx::StrictNumber<double>(label, words[k + 1]);
    }
    // Keywords and values come in pairs from word 4 on. Keywords must match whole here, unlike the
    // substring search for block headers.
    for (std::size_t k = 4; k < words.size(); k += 2)
    {
        const std::string& key = words[k];
        trx::NoteInputWord(key);
        if (key != "$MD" && key != "$NAME" && key != "$ID")
            trx::FatalError("Error: the line of point ", point.id, " holds \"", key,
                            "\" after its coordinates; a point line may go on with \"$MD\", "
                            "\"$NAME\" or \"$ID\" and their values only\n");
        if (k + 1 >= words.size())
            trx::FatalError("Error: ", key, " of point ", point.id, " has no value\n");
        const std::string& value = words[k + 1];
        if (key == "$MD")
        {
            trx::NoteInputWord(value);
            point.has_mesh_density = true;
            point.mesh_density = trx::StrictNumber<double>("$MD", value);
        }
        else if (key == "$NAME")
            point.name = value;
        else
            point.id_word = value;
    }
    return true;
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
    // Taken before the read, because a header is recognised only once its line has been consumed,
    // and the caller must be able to read it again.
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
        {
            constexpr const char* kHeaders[] = {"#POINTS", "#POLYLINE", "#SURFACE", "#VOLUME"};
            trx::CheckBlockHeader(in, line, trx::MakeKnownWords(kHeaders));
            continue;
        }
        // A header directly followed by another can make the block return this very position,
        // which passes the check below.
        const std::streampos after_header = in.tellg();
        const std::streampos pos = read_block(in);
        // A block ends after its header; anything else would read it again.
        if (pos == EndOfInputPosition() || std::streamoff(pos) < std::streamoff(after_header))
            return;
        // The block reader may have left the stream failed, and seekg does nothing on a failed
        // stream.
        in.clear();
        in.seekg(pos);
    }
}
