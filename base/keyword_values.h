#pragma once
// Values of the keyword files, read strictly, and the file-level loop over
// the blocks of a file.
//
// A keyword's values stand on the content line after its keyword line and
// are read one token (a run of non-white-space characters) at a time through
// a ValueLine:
//  - a value missing from the line leaves its field unchanged;
//  - a value that is there must be a number of the field's type: the whole
//    token parses ("+" allowed in front), is finite, fits the type and
//    lies in the field's range; anything else ends the run with
//    `Error: <keyword> value "<token>" <what is wrong>` and the location line
//    of the file (base/input_context.h), exit code 1;
//  - a "value line" that starts with "#" or "$" is the next block or keyword
//    line, not a value: the warning `<keyword> has no value` names the file
//    and line, the stream is put back before that line so the block reader
//    reads it next, and the line holds no value. The end of the input in
//    place of the value line is reported the same way.
//
//   trx::ValueLine values(in, "$LINEAR_SOLVER");    // in: after the keyword line
//   values.Read(num.ls_method);                     // any int
//   values.Read(num.ls_error_tolerance, trx::kAboveZero);
//   values.Read(num.ls_max_iterations, trx::kAtLeastOne);
//   std::string word = values.Word();               // a word, empty when none

#include <cstddef>
#include <functional>
#include <istream>
#include <limits>
#include <string>
#include <string_view>

#include "base/unknown_keywords.h"

namespace trx
{
// The values a number may take: from `low` to `high`, `low` itself left out
// when `low_open`.
struct ValueRange
{
    double low;
    double high;
    bool low_open;
};
inline constexpr double kNoBound = std::numeric_limits<double>::infinity();
inline constexpr ValueRange kAnyValue{-kNoBound, kNoBound, false};
// Counts that may be zero.
inline constexpr ValueRange kAtLeastZero{0.0, kNoBound, false};
// Iteration limits and counts that must be at least one.
inline constexpr ValueRange kAtLeastOne{1.0, kNoBound, false};
// Tolerances and step sizes.
inline constexpr ValueRange kAboveZero{0.0, kNoBound, true};
// Flags written 0 or 1, weights, codes of a short table.
constexpr ValueRange Between(double low, double high)
{
    return {low, high, false};
}

// Whole-token conversions: true when all of `token` is a number of the
// type ("+" allowed in front, a double finite); `value` is untouched
// otherwise.
bool ParseNumber(std::string_view token, int& value);
bool ParseNumber(std::string_view token, long& value);
bool ParseNumber(std::string_view token, unsigned& value);
bool ParseNumber(std::string_view token, double& value);

// What kind of number a field holds, for messages.
enum class NumberKind
{
    kInteger,
    kWholeNumber,  // unsigned
    kReal,
};
constexpr NumberKind NumberKindOf(int)
{
    return NumberKind::kInteger;
}
constexpr NumberKind NumberKindOf(long)
{
    return NumberKind::kInteger;
}
constexpr NumberKind NumberKindOf(unsigned)
{
    return NumberKind::kWholeNumber;
}
constexpr NumberKind NumberKindOf(double)
{
    return NumberKind::kReal;
}

// Ends the run for a value of `label` (a keyword, or what the reader reads)
// whose token did not parse as a number of its kind or whose value lies
// outside `range`; does nothing for a good value.
void CheckNumber(const std::string& label, std::string_view token, bool parsed, double value,
                 const ValueRange& range, NumberKind kind);

// Parses `token` as the value of `label` and checks it (CheckNumber).
template <typename T>
T StrictNumber(const std::string& label, std::string_view token,
               const ValueRange& range = kAnyValue)
{
    T v{};
    const bool parsed = ParseNumber(token, v);
    CheckNumber(label, token, parsed, static_cast<double>(v), range, NumberKindOf(v));
    return v;
}

// Whether a keyword must have its value line. The model files (processes,
// conditions, materials, outputs) need the values their keywords name: a
// missing value line ends the run with `Error: <label> has no value` and the
// location of the keyword's line (the line last read before the value line).
enum class ValueNeed
{
    kOptional,  // reported as above, a warning
    kRequired,
};

// Ends the run for a `label` whose model number `model` names no model:
// `Error: <label> model <model> is not a model of this keyword`.
[[noreturn]] void UnknownModelNumber(const std::string& label, long model);

// The tokens of one value line, read in order.
class ValueLine
{
public:
    // Reads the next content line of `in` as the value line of `label`.
    ValueLine(std::istream& in, std::string label, ValueNeed need = ValueNeed::kOptional);
    // A line already in hand (list lines); it is never reported missing.
    static ValueLine Of(std::string text, std::string label);

    // True when the keyword had no value line (reported already).
    bool Missing() const { return missing_; }
    // The whole line (cut at ";" and trimmed).
    const std::string& Text() const { return text_; }
    // True when no token is left.
    bool AtEnd();

    // The next token as a number of T's type within `range`; false, with
    // `value` unchanged, when no token is left.
    template <typename T>
    bool Read(T& value, const ValueRange& range = kAnyValue)
    {
        std::string_view token;
        if (!NextToken(token))
            return false;
        value = StrictNumber<T>(label_, token, range);
        return true;
    }
    // The next token as a word; false, with `word` unchanged, when none.
    bool Read(std::string& word);
    // The next word, empty when none is left.
    std::string Word();

    // As Read, but a value that the line lacks ends the run:
    // `Error: <label> has too few values: value <k> is missing from "<line>"`
    // (k counts the tokens of the line from 1).
    template <typename T>
    void Need(T& value, const ValueRange& range = kAnyValue)
    {
        std::string_view token;
        if (!NextToken(token))
            TooFewValues();
        value = StrictNumber<T>(label_, token, range);
    }
    void Need(std::string& word);
    std::string NeedWord();
    // The number of tokens not yet read.
    std::size_t TokensLeft() const;
    const std::string& Label() const { return label_; }

private:
    ValueLine(std::string text, std::string label, bool missing);
    bool NextToken(std::string_view& token);
    [[noreturn]] void TooFewValues() const;

    std::string text_;
    std::string label_;
    bool missing_;
    std::size_t pos_ = 0;
};

// Reads the next word of the file itself (white space and line ends skipped,
// comments not) as the value of `label`. A word that starts with "#" or "$",
// or the end of the input, is reported as the missing value of `label` (as
// for a ValueLine, fatal when required), the stream is put back, and the
// result is false.
bool ReadValueWord(std::istream& in, const std::string& label, std::string& word,
                   ValueNeed need = ValueNeed::kOptional);

}  // namespace trx

// True when the line contains the keyword anywhere.
inline bool ContainsKeyword(const std::string& line, const char* keyword)
{
    return line.find(keyword) != std::string::npos;
}

// Lenient: reads the next value of `values` into `field`; a value missing
// from the line, or not of the field's type, leaves the field unchanged.
// New readers use trx::ValueLine, which reports bad values.
template <typename T>
void ReadInto(std::istream& values, T& field)
{
    T v;
    if (values >> v)
        field = v;
}

// Reads a keyword file at file level: raw lines until the end of input or a
// line that contains "#STOP". `on_line` (when given) sees every other line
// first; a line that contains `block_keyword` then calls `read_block` with
// the stream after it, and reading goes on at the position it returns. Any
// other line goes through trx::CheckBlockHeader (base/block_headers.h) with
// `block_keyword` and `other_headers`, the headers `on_line` takes.
// Returns true when a "#STOP" line ended the reading, false at end of input.
bool ReadKeywordBlocks(std::istream& in, const char* block_keyword,
                       const std::function<std::streampos(std::istream&)>& read_block,
                       const std::function<void(const std::string&)>& on_line = nullptr,
                       const trx::KnownWords& other_headers = {});
