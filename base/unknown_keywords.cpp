#include "base/unknown_keywords.h"

#include <algorithm>

#include "base/fatal_error.h"
#include "base/input_context.h"

namespace trx
{
namespace
{
constexpr std::size_t kCloseDistance = 2;

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The edit distance of a and b (insertions, deletions and substitutions,
// letter case not counted), or kCloseDistance + 1 when it is larger.
std::size_t BoundedDistance(std::string_view a, std::string_view b)
{
    const std::size_t far = kCloseDistance + 1;
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > kCloseDistance)
        return far;
    // The table of distances is kept one row at a time; a row whose
    // smallest entry is already too far ends the search. Keywords are short:
    // the row lives on the stack up to kShortWord letters.
    constexpr std::size_t kShortWord = 64;
    std::size_t short_row[kShortWord + 1];
    std::vector<std::size_t> long_row;
    std::size_t* row = short_row;
    if (b.size() > kShortWord)
    {
        long_row.resize(b.size() + 1);
        row = long_row.data();
    }
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
    {
        const char letter = Upper(a[i - 1]);
        std::size_t diagonal = row[0];
        row[0] = i;
        std::size_t smallest = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
        {
            const std::size_t above = row[j];
            std::size_t d = diagonal + (letter == Upper(b[j - 1]) ? 0 : 1);
            if (above + 1 < d)
                d = above + 1;
            if (row[j - 1] + 1 < d)
                d = row[j - 1] + 1;
            row[j] = d;
            diagonal = above;
            if (d < smallest)
                smallest = d;
        }
        if (smallest > kCloseDistance)
            return far;
    }
    return row[b.size()] < far ? row[b.size()] : far;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
}  // namespace

std::string_view NearestKnownWord(std::string_view word, const KnownWords& known)
{
    std::string_view nearest;
    std::size_t best = kCloseDistance + 1;
    for (const std::string_view candidate : known)
    {
        const std::size_t d = BoundedDistance(word, candidate);
        if (d < best)
        {
            best = d;
            nearest = candidate;
        }
    }
    return nearest;
}

std::string KeywordOfLine(std::string_view line)
{
    std::size_t begin = line.find('$');
    if (begin == std::string_view::npos)
    {
        begin = 0;
        while (begin < line.size() && IsBlank(line[begin]))
            ++begin;
    }
    std::size_t end = begin;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    return std::string(line.substr(begin, end - begin));
}

void WarnUnknownKeyword(std::string_view line, std::string_view block, const KnownWords& known)
{
    const std::string word = KeywordOfLine(line);
    NoteInputWord(word);
    if (std::find(known.begin(), known.end(), word) != known.end())
    {
        InputWarning("keyword \"" + word + "\" in " + std::string(block) +
                     " is skipped: it must stand alone on its line");
        return;
    }
    std::string text = "unknown keyword \"" + word + "\" in " + std::string(block) + " is skipped";
    const std::string_view nearest = NearestKnownWord(word, known);
    if (!nearest.empty())
        text += "; did you mean \"" + std::string(nearest) + "\"?";
    InputWarning(text);
}

void WarnWordTakenByFirstLetter(std::string_view label, std::string_view word,
                                const KnownWords& known, std::string_view taken)
{
    if (std::find(known.begin(), known.end(), word) != known.end())
        return;
    std::vector<std::string> words(known.begin(), known.end());
    NoteInputWord(std::string(word));
    InputWarning(std::string(label) + " word \"" + std::string(word) + "\" is none of " +
                 QuotedList(words) + "; it is read as \"" + std::string(taken) +
                 "\" by its first letter");
}

void UnknownWord(std::string_view label, std::string_view word, std::string_view what,
                 const KnownWords& known, std::string_view names)
{
    NoteInputWord(std::string(word));
    std::string text =
        "Error: " + std::string(label) + " \"" + std::string(word) + "\" is " + std::string(what);
    const std::string_view nearest = NearestKnownWord(word, known);
    if (!nearest.empty())
        text += " (did you mean \"" + std::string(nearest) + "\"?)";
    if (!names.empty())
        text += "; " + std::string(names);
    FatalError(text, "\n");
}

std::string QuotedList(const std::vector<std::string>& words)
{
    if (words.empty())
        return "none";
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "\"" : ", \"") + w + "\"";
    return text;
}
}  // namespace trx
