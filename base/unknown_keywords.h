#pragma once
// Keyword lines that no keyword of their block knows, and words that a reader
// chooses by their first letter: warnings that name the word, the file and
// the line, and the nearest known keyword where one is close (edit distance
// at most 2, letter case not counted). What the reader does after the warning
// is its own affair (most skip the line).
//
//   constexpr const char* kKnown[] = {"$DENSITY", "$VISCOSITY"};
//   if (!matched)
//       trx::WarnUnknownKeyword(line, "#FLUID_PROPERTIES", trx::KnownWords(kKnown));
//
//   Warning: unknown keyword "$VISCOSTY" in #FLUID_PROPERTIES is skipped; did you mean
//   "$VISCOSITY"?
//     file "m.mfp", line 7, word "$VISCOSTY"
//
// The location line is the one of base/input_context.h: the line last read.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trx
{
// The words a block, or a keyword's value, may hold, in the reader's order.
using KnownWords = std::vector<std::string_view>;

// From an array of words.
template <std::size_t N>
KnownWords MakeKnownWords(const char* const (&words)[N])
{
    return KnownWords(words, words + N);
}

// From a keyword table: the member `word` of every row.
template <typename Row, std::size_t N>
KnownWords MakeKnownWords(const Row (&rows)[N], const char* const Row::*word)
{
    KnownWords known;
    known.reserve(N);
    for (const Row& row : rows)
        known.emplace_back(row.*word);
    return known;
}

// The first of `known` nearest to `word` when it lies at an edit distance of
// at most 2 (letter case not counted); empty when none does.
std::string_view NearestKnownWord(std::string_view word, const KnownWords& known);

// The keyword of a keyword line: from its first "$" to the next blank (the
// first word when the line holds no "$").
std::string KeywordOfLine(std::string_view line);

// Warns that the keyword line `line` of a `block` block is unknown, with
// the nearest of `known` where one is close; a keyword of `known` that its
// reader takes only on a line of its own is told so.
void WarnUnknownKeyword(std::string_view line, std::string_view block, const KnownWords& known);

// Warns, for a word that `label` reads by its first letter, that `word` is
// none of `known` and is read as `taken`; silent when `word` is one of them.
void WarnWordTakenByFirstLetter(std::string_view label, std::string_view word,
                                const KnownWords& known, std::string_view taken);

// Ends the run for a value `word` of `label` that is none of `known`:
//   Error: <label> "<word>" is <what> (did you mean "<nearest>"?)<; names>
// with the nearest of `known` where one is close and, when `names` is not
// empty, the text after "; " (the names the model has, for instance).
[[noreturn]] void UnknownWord(std::string_view label, std::string_view word, std::string_view what,
                              const KnownWords& known, std::string_view names = {});

// The words, each in double quotes, separated by ", " ("none" when empty).
std::string QuotedList(const std::vector<std::string>& words);
}  // namespace trx
