/*
 * Moves a single position, pos_, through a text held in memory. Number reads first convert while
 * scanning and fall back on PeekWord and trx::ParseNumber for unusual words; word reads use
 * PeekWord alone. A read stores its new position only after it succeeds, so a caller can try
 * another kind of read or pass DescribeNext to Fail. Words and lines are handed out as views into
 * the text, not as copies, so they must not outlive it.
 */
#include "mesh/mesh_text_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "base/keyword_values.h"

namespace MeshLib
{
namespace
{
// The range from tab to CR covers the codes 9 to 13, which include LF; in-line reads therefore
// have to test for '\n' separately.
bool IsWhite(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
}  // namespace

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Cannot be npos here, since a character other than blank or tab was already found.
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Members are initialised in declaration order, so owned_ must stay declared before text_: the
// view is taken from the text after it has moved into the reader.
MeshTextReader::MeshTextReader(std::string name, trx::InputText text)
    : name_(std::move(name)), owned_(std::move(text)), text_(owned_.View())
{
}

MeshTextReader::MeshTextReader(std::string name, std::string_view text)
    : MeshTextReader(std::move(name), trx::InputText(text))
{
}

bool MeshTextReader::ReadLine(std::string_view& line)
{
    if (AtEnd())
        return false;
    // The last line may lack its line end. For "ab\r\ncd" the first call gives "ab" and moves to
    // 4, the second gives "cd" and moves to 6, the end. An empty line is a success with an empty
    // view.
    const std::size_t eol = text_.find('\n', pos_);
    const std::size_t end = eol == std::string_view::npos ? text_.size() : eol;
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    pos_ = eol == std::string_view::npos ? text_.size() : eol + 1;
    return true;
}

void MeshTextReader::SkipToNextLine()
{
    std::string_view ignored;
    ReadLine(ignored);
}

void MeshTextReader::SkipWhitespace()
{
    while (pos_ < text_.size() && IsWhite(text_[pos_]))
        ++pos_;
}

// When in_line meets a line end first, the word is empty and word_start rests on the '\n';
// DescribeNext relies on this to tell the end of a line from the end of the text.
std::string_view MeshTextReader::PeekWord(bool in_line, std::size_t& word_start) const
{
    std::size_t p = pos_;
    while (p < text_.size() && IsWhite(text_[p]) && !(in_line && text_[p] == '\n'))
        ++p;
    std::size_t e = p;
    while (e < text_.size() && !IsWhite(text_[e]))
        ++e;
    word_start = p;
    return text_.substr(p, e - p);
}

bool MeshTextReader::ReadWordImpl(std::string_view& word, bool in_line)
{
    std::size_t start = 0;
    const std::string_view w = PeekWord(in_line, start);
    if (w.empty())
        return false;
    word = w;
    pos_ = start + w.size();
    return true;
}

std::size_t MeshTextReader::SkipBlanks(bool in_line) const
{
    std::size_t p = pos_;
    const char* t = text_.data();
    const std::size_t n = text_.size();
    while (p < n && IsWhite(t[p]) && !(in_line && t[p] == '\n'))
        ++p;
    return p;
}

bool MeshTextReader::ReadIntImpl(int& value, bool in_line)
{
    // The common word, an optional "-" and up to nine digits, is converted as it is scanned;
    // anything else goes through the whole-word conversion.
    const char* t = text_.data();
    const std::size_t n = text_.size();
    const std::size_t p = SkipBlanks(in_line);
    const bool negative = p < n && t[p] == '-';
    const std::size_t first = negative ? p + 1 : p;
    int v = 0;
    const std::size_t q = ScanDigits(t, n, first, v);
    // Needs at least one digit and a word end right after, so "-" alone, "12.5" and "12a" are not
    // accepted here. For "1234567890" the scan stops after nine digits in front of another digit,
    // and the whole-word conversion below takes over.
    if (q > first && (q == n || IsWhite(t[q])))
    {
        value = negative ? -v : v;
        pos_ = q;
        return true;
    }
    std::size_t start = 0;
    const std::string_view w = PeekWord(in_line, start);
    if (!trx::ParseNumber(w, value))
        return false;
    pos_ = start + w.size();
    return true;
}

bool MeshTextReader::ReadDoubleImpl(double& value, bool in_line)
{
    // A word that from_chars takes whole is converted in place; anything else ("+" in front, not
    // finite, not a number) goes through the whole-word conversion.
    const char* t = text_.data();
    const std::size_t n = text_.size();
    const std::size_t p = SkipBlanks(in_line);
    double v = 0.0;
    // from_chars skips no white space, which is why SkipBlanks runs first and why an in-line read
    // cannot run on past a '\n'. It also accepts a numeric prefix, as in "1.5abc", and words such
    // as "inf", so the end of the word and finiteness are tested separately. The result goes to a
    // local, leaving value unchanged if a test fails.
    const auto [end, ec] = std::from_chars(t + p, t + n, v);
    if (ec == std::errc() && end > t + p && (end == t + n || IsWhite(*end)) && std::isfinite(v))
    {
        value = v;
        pos_ = static_cast<std::size_t>(end - t);
        return true;
    }
    std::size_t start = 0;
    const std::string_view w = PeekWord(in_line, start);
    if (!trx::ParseNumber(w, value))
        return false;
    pos_ = start + w.size();
    return true;
}

bool MeshTextReader::ReadWord(std::string_view& word)
{
    return ReadWordImpl(word, false);
}
bool MeshTextReader::ReadInt(int& value)
{
    return ReadIntImpl(value, false);
}
bool MeshTextReader::ReadDouble(double& value)
{
    return ReadDoubleImpl(value, false);
}
bool MeshTextReader::ReadWordInLine(std::string_view& word)
{
    return ReadWordImpl(word, true);
}
bool MeshTextReader::ReadDoubleInLine(double& value)
{
    return ReadDoubleImpl(value, true);
}

std::string MeshTextReader::DescribeNext(bool in_line) const
{
    std::size_t start = 0;
    const std::string_view w = PeekWord(in_line, start);
    if (!w.empty())
    {
        // Limits how much of a long run without white space ends up in a message.
        constexpr std::size_t kShownCharacters = 40;
        std::string shown(w.substr(0, kShownCharacters));
        if (w.size() > kShownCharacters)
            shown += "...";
        return "\"" + shown + "\"";
    }
    // Only an in-line read can stop at a '\n' without a word; other reads run through white space
    // to the end of the text.
    return start < text_.size() ? "the end of the line" : "the end of the file";
}

std::size_t MeshTextReader::LineNumberAt(std::size_t position) const
{
    position = std::min(position, text_.size());
    // A '\n' counts as part of the line it ends. Each call counts from the start of the text, a
    // cost suited to messages rather than to every record.
    return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + position, '\n'));
}

std::size_t MeshTextReader::MaxRecords(std::size_t min_words) const
{
    // Each word takes at least one character and one separator; the last
    // record may lack its final separator.
    const std::size_t remaining = text_.size() - pos_;
    // With "1 2\n3 4" left, 7 characters, and two words per record, 7 / 4 + 1 gives 2. A min_words
    // of 0 is treated as 1, which avoids dividing by zero.
    return remaining / (2 * std::max<std::size_t>(min_words, 1)) + 1;
}

int MeshTextReader::ReadRecordCount(const std::string& what, std::size_t min_words)
{
    int count = 0;
    if (!ReadInt(count))
        Fail("expected the number of " + what + ", found " + DescribeNext());
    // Has to precede the size check, where the unsigned cast would turn -1 into a huge count and
    // report the wrong error.
    if (count < 0)
        Fail("the number of " + what + " is negative: " + std::to_string(count));
    if (static_cast<std::size_t>(count) > MaxRecords(min_words))
        Fail("the number of " + what + ", " + std::to_string(count) +
             ", is more than the rest of the file can hold");
    return count;
}

void MeshTextReader::FailAtLine(std::size_t line, const std::string& what) const
{
    trx::FatalError("Error: mesh file ", name_, ", line ", line, ": ", what, "\n");
}

void MeshTextReader::FailFile(const std::string& what) const
{
    trx::FatalError("Error: mesh file ", name_, ": ", what, "\n");
}
}  // namespace MeshLib
