/*
 * Turns an unrecognised input word into a warning or a fatal error, with a suggestion where a
 * known word is close. WarnUnknownKeyword cuts the keyword out of its line, while the other two
 * reporters receive the word itself. Each reporter hands the word to NoteInputWord before it
 * reports. Suggestions come from NearestKnownWord, which measures a bounded edit distance to the
 * known words in their order.
 */
#include "base/unknown_keywords.h"

#include <algorithm>
#include <cstddef>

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
    constexpr std::size_t far = kCloseDistance + 1;
    // An insertion or deletion changes the length by one, so the length difference is a lower
    // bound on the distance. This return also keeps the index read at the end inside the band.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > kCloseDistance)
        return far;
    // Only the band of the table within kCloseDistance of its diagonal is
    // kept: a cell outside it is already too far. Cell t of the band of row i
    // is the distance of a's first i letters to b's first i + t - kCloseDistance
    // letters. A row whose smallest entry is too far ends the search.
    constexpr std::size_t width = 2 * kCloseDistance + 1;
    const auto column = [](std::size_t i, std::size_t t) -> std::ptrdiff_t
    { return static_cast<std::ptrdiff_t>(i + t) - static_cast<std::ptrdiff_t>(kCloseDistance); };
    const auto last = static_cast<std::ptrdiff_t>(b.size());
    std::size_t above[width];
    std::size_t row[width];
    for (std::size_t t = 0; t < width; ++t)
    {
        const std::ptrdiff_t j = column(0, t);
        // When b has at least two letters this row is 3, 3, 0, 1, 2: columns -2 and -1 do not
        // exist, and column j takes j insertions.
        above[t] = j < 0 || j > last ? far : static_cast<std::size_t>(j);
    }
    for (std::size_t i = 1; i <= a.size(); ++i)
    {
        const char letter = Upper(a[i - 1]);
        std::size_t smallest = far;
        for (std::size_t t = 0; t < width; ++t)
        {
            const std::ptrdiff_t j = column(i, t);
            std::size_t d = far;
            if (j == 0)
                d = std::min(i, far);
            else if (j > 0 && j <= last)
            {
                // The band moves one column right per row, so above[t] is the diagonal neighbour,
                // above[t + 1] the cell directly above and row[t - 1] the one to the left.
                d = above[t] + (letter == Upper(b[static_cast<std::size_t>(j) - 1]) ? 0 : 1);
                if (t + 1 < width)
                    d = std::min(d, above[t + 1] + 1);
                if (t > 0)
                    d = std::min(d, row[t - 1] + 1);
                d = std::min(d, far);
            }
            row[t] = d;
            smallest = std::min(smallest, d);
        }
        if (smallest > kCloseDistance)
            return far;
        std::copy(row, row + width, above);
    }
    // The cell t for which column(a.size(), t) is b.size(): "$VISCOSTY" (9 letters) against
    // "$VISCOSITY" (10) reads cell 3, which holds 1.
    return above[b.size() + kCloseDistance - a.size()];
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
        // The strict comparison keeps the earlier of two equally near words, and a distance of 3
        // never beats the starting value. The view returned refers to the characters behind
        // `known`, which must outlive it.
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
    // A "$" wins over text in front of it: "x $TYPE 3" gives "$TYPE". An empty or blank line gives
    // an empty word.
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
    // This match counts letter case, unlike the distance: with "$DENSITY" known, "$density" is
    // reported as unknown and gets "$DENSITY" suggested at distance 0.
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
    // Letter case counts here too, so a listed word in other case still warns.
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
    // The quotes leave text non-empty after the first word, even an empty one, so each later word
    // gets its separator.
    for (const std::string& w : words)
        text += (text.empty() ? "\"" : ", \"") + w + "\"";
    return text;
}
}  // namespace trx
