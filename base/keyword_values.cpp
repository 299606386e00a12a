/*
 * Turns keyword file text into checked numbers and words, and drives the loop over a file's
 * blocks. A ValueLine takes one content line from the stream when it is built and hands out its
 * tokens through a position that only moves forward; number tokens then pass through ParseNumber
 * and CheckNumber, which ends the run on a bad one. ReadValueWord takes its word straight from the
 * stream instead. Both remember the stream position before they read, so that a "#" or "$" found
 * in place of a value can be given back to the block reader.
 */
#include "base/keyword_values.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "base/block_headers.h"
#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/keyword_line_reader.h"

namespace trx
{
namespace
{
// Tokens are shown in messages up to this many characters.
constexpr std::size_t kShownCharacters = 60;

std::string Shown(std::string_view token)
{
    if (token.size() <= kShownCharacters)
        return std::string(token);
    return std::string(token.substr(0, kShownCharacters)) + "...";
}

// Drops a "+" in front of a number (from_chars takes only "-").
std::string_view WithoutPlus(std::string_view token)
{
    // Only a plus that stands before something other than a sign is dropped: "+5" becomes "5",
    // while "+-5" and a lone "+" keep theirs and so fail to parse.
    if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+')
        token.remove_prefix(1);
    return token;
}

template <typename T>
bool ParseInteger(std::string_view token, T& value)
{
    token = WithoutPlus(token);
    T v{};
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, v);
    // from_chars stops at the first character it cannot use, so "3.0" yields 3 with `ptr` at the
    // point; comparing with `end` rejects it. An overflow shows up in `ec`.
    if (token.empty() || ec != std::errc() || ptr != end)
        return false;
    value = v;
    return true;
}

// True when the token is written as an integer (it may still not fit).
bool LooksLikeInteger(std::string_view token)
{
    if (!token.empty() && (token[0] == '+' || token[0] == '-'))
        token.remove_prefix(1);
    if (token.empty())
        return false;
    for (const char c : token)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string Bound(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string RangeText(const ValueRange& range)
{
    // kAboveZero reads "greater than 0", kAtLeastOne "at least 1" and Between(0, 1) "from 0 to 1".
    if (range.low_open)
        return "greater than " + Bound(range.low);
    if (range.high == kNoBound)
        return "at least " + Bound(range.low);
    if (range.low == -kNoBound)
        return "at most " + Bound(range.high);
    return "from " + Bound(range.low) + " to " + Bound(range.high);
}

bool InRange(double v, const ValueRange& range)
{
    return (range.low_open ? v > range.low : v >= range.low) && v <= range.high;
}

bool StartsBlockOrKeyword(const std::string& text)
{
    return !text.empty() && (text[0] == '#' || text[0] == '$');
}

// Reports a missing value; fatal when it is required, at the line of the
// keyword (`keyword_line`).
void ReportMissingValue(const std::string& label, bool at_end, ValueNeed need, std::istream& in,
                        const InputLineMark& keyword_line)
{
    if (need == ValueNeed::kRequired)
    {
        // The read has already moved past the keyword, so its line is made current again before
        // the error reports a location.
        ReturnToInputLine(in, keyword_line);
        FatalError("Error: ", label, " has no value\n");
    }
    InputWarning(label + " has no value; " +
                 (at_end ? std::string("the input ends after it")
                         : std::string("the line in its place is read as the next keyword line")));
}

bool IsWhite(char c)
{
    // The cast is needed because isspace is undefined for negative values other than EOF, which a
    // plain char above 127 may have.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
}  // namespace

bool ParseNumber(std::string_view token, int& value)
{
    return ParseInteger(token, value);
}

bool ParseNumber(std::string_view token, long& value)
{
    return ParseInteger(token, value);
}

bool ParseNumber(std::string_view token, unsigned& value)
{
    // The minus is tested first, so even "-0" is no whole number.
    return (token.empty() || token[0] != '-') && ParseInteger(token, value);
}

bool ParseNumber(std::string_view token, double& value)
{
    token = WithoutPlus(token);
    double v = 0.0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, v);
    // from_chars accepts "inf" and "nan"; the isfinite test turns them down.
    if (token.empty() || ec != std::errc() || ptr != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

void CheckNumber(const std::string& label, std::string_view token, bool parsed, double value,
                 const ValueRange& range, NumberKind kind)
{
    if (parsed && InRange(value, range))
        return;
    const std::string opening = "Error: " + label + " value \"" + Shown(token) + "\" ";
    // A parsed token can only have failed the range test, so the kind matters just for tokens that
    // did not parse. For an int, "99999999999" is then too large, while "1.5" is not an integer.
    if (parsed)
        FatalError(opening, "must be ", RangeText(range), "\n");
    switch (kind)
    {
        case NumberKind::kInteger:
            FatalError(
                opening,
                LooksLikeInteger(token) ? "is too large for an integer" : "is not an integer",
                "\n");
        case NumberKind::kWholeNumber:
            FatalError(opening,
                       LooksLikeInteger(token) && token[0] != '-' ? "is too large for an integer"
                                                                  : "is not a whole number",
                       "\n");
        case NumberKind::kReal:
            break;
    }
    FatalError(opening, "is not a finite number\n");
}

ValueLine::ValueLine(std::string text, std::string label, bool missing)
    : text_(std::move(text)), label_(std::move(label)), missing_(missing)
{
}

void UnknownModelNumber(const std::string& label, long model)
{
    FatalError("Error: ", label, " model ", model, " is not a model of this keyword\n");
}

ValueLine::ValueLine(std::istream& in, std::string label, ValueNeed need)
    : label_(std::move(label)), missing_(false)
{
    // Taken before the read, as the place to return to. A stream that is not good gives -1, but
    // then ReadContentLine returns an empty text and the branch that seeks is not entered.
    const std::streampos start = in.good() ? in.tellg() : std::streampos(-1);
    const InputLineMark keyword_line = MarkInputLine(in);
    text_ = ReadContentLine(in);
    if (text_.empty())
    {
        missing_ = true;
        ReportMissingValue(label_, true, need, in, keyword_line);
    }
    else if (StartsBlockOrKeyword(text_))
    {
        missing_ = true;
        ReportMissingValue(label_, false, need, in, keyword_line);
        // With the text emptied, later reads find no token and leave their fields unchanged. The
        // seek goes back to before the blank and comment lines that were skipped, so these are
        // read again too.
        text_.clear();
        in.clear();
        in.seekg(start);
    }
}

ValueLine ValueLine::Of(std::string text, std::string label)
{
    return ValueLine(std::move(text), std::move(label), false);
}

// The token is a view into `text_` and is valid only as long as this ValueLine and its text. For
// "1 2.5" the first call gives "1" and leaves `pos_` at 1; the second skips the blank, gives "2.5"
// and leaves it at 5.
bool ValueLine::NextToken(std::string_view& token)
{
    while (pos_ < text_.size() && IsWhite(text_[pos_]))
        ++pos_;
    if (pos_ >= text_.size())
        return false;
    std::size_t end = pos_;
    while (end < text_.size() && !IsWhite(text_[end]))
        ++end;
    token = std::string_view(text_).substr(pos_, end - pos_);
    pos_ = end;
    return true;
}

bool ValueLine::AtEnd()
{
    while (pos_ < text_.size() && IsWhite(text_[pos_]))
        ++pos_;
    return pos_ >= text_.size();
}

bool ValueLine::Read(std::string& word)
{
    std::string_view token;
    if (!NextToken(token))
        return false;
    word = std::string(token);
    return true;
}

std::string ValueLine::Word()
{
    std::string word;
    Read(word);
    return word;
}

void ValueLine::TooFewValues() const
{
    // A token starts at a non-white character that is first in the line or follows white space.
    // This runs once all tokens are used up, so for "3 0.5" the count is 2 and value 3 is reported
    // missing.
    std::size_t tokens = 0;
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (!IsWhite(text_[i]) && (i == 0 || IsWhite(text_[i - 1])))
            ++tokens;
    FatalError("Error: ", label_, " has too few values: value ", tokens + 1, " is missing from \"",
               Shown(text_), "\"\n");
}

void ValueLine::Need(std::string& word)
{
    if (!Read(word))
        TooFewValues();
}

std::string ValueLine::NeedWord()
{
    std::string word;
    Need(word);
    return word;
}

// Between calls `pos_` stands at the line's start, on white space or at its end, or on a token's
// first character after AtEnd, so no partly read token is counted.
std::size_t ValueLine::TokensLeft() const
{
    std::size_t tokens = 0;
    for (std::size_t i = pos_; i < text_.size(); ++i)
        if (!IsWhite(text_[i]) && (i == pos_ || IsWhite(text_[i - 1])))
            ++tokens;
    return tokens;
}

bool ReadValueWord(std::istream& in, const std::string& label, std::string& word, ValueNeed need)
{
    const std::streampos start = in.good() ? in.tellg() : std::streampos(-1);
    const InputLineMark keyword_line = MarkInputLine(in);
    in >> std::ws;
    NoteInputLine(in);
    std::string text;
    // The loop may collect one character more than the limit, which is how a word that is too long
    // is recognised below. Peeking leaves the white space after the word in the stream.
    while (text.size() <= kMaxKeywordLineLength)
    {
        const int c = in.peek();
        if (c == std::char_traits<char>::eof() || IsWhite(static_cast<char>(c)))
            break;
        text.push_back(static_cast<char>(in.get()));
    }
    if (text.size() > kMaxKeywordLineLength)
    {
        // No line holds a longer word: the input ends here, as at a long line.
        in.setstate(std::ios::failbit);
        InputWarning("a word longer than " + std::to_string(kMaxKeywordLineLength) +
                     " characters ends the input here");
        return false;
    }
    if (text.empty() || StartsBlockOrKeyword(text))
    {
        ReportMissingValue(label, text.empty(), need, in, keyword_line);
        // An empty text means the input has ended, so there is nothing to give back.
        if (!text.empty() && start != std::streampos(-1))
        {
            in.clear();
            in.seekg(start);
        }
        return false;
    }
    word = std::move(text);
    return true;
}
}  // namespace trx

// The position `read_block` returns must lie after the block's header line, or the same block
// would be read again without end. It should be at or before the next header, since lines ahead of
// it are not seen by this loop.
bool ReadKeywordBlocks(std::istream& in, const char* block_keyword,
                       const std::function<std::streampos(std::istream&)>& read_block,
                       const std::function<void(const std::string&)>& on_line,
                       const trx::KnownWords& other_headers)
{
    std::string line;
    while (ReadKeywordLine(in, line))
    {
        if (ContainsKeyword(line, "#STOP"))
            return true;
        if (on_line)
            on_line(line);
        if (!ContainsKeyword(line, block_keyword))
        {
            trx::KnownWords headers = other_headers;
            headers.insert(headers.begin(), block_keyword);
            trx::CheckBlockHeader(in, line, headers);
            continue;
        }
        const std::streampos end = read_block(in);
        // A block reader that ran into the end of the input leaves the stream failed, and seekg
        // does nothing on a failed stream, so the state is cleared first.
        in.clear();
        in.seekg(end);
    }
    return false;
}
