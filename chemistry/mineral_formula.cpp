/*
 * Counts atoms in a formula in three passes over positions in the text. The first pass records
 * element symbols and brackets, the second gives each symbol its own number and multiplies it by
 * that of its group, and the third adds up the symbols of each counted element. Ca(HCO3)2 has the
 * symbol counts 1, 1, 1, 3 for Ca, H, C, O, which the group turns into 1, 2, 2, 6.
 */
#include "chemistry/mineral_formula.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace
{
// A run of characters of the formula, first and last position.
struct Span
{
    // Both ends are inclusive, so a one-letter symbol has first equal to last and its number
    // starts at last + 1.
    std::size_t first;
    std::size_t last;
};

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}
bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsOpening(char c)
{
    return c == '(' || c == '[';
}
bool IsClosing(char c)
{
    return c == ')' || c == ']';
}

long long Saturated(long long v)
{
    // Capping after each step keeps the next one within long long: even the product of two capped
    // values still fits.
    return std::min<long long>(v, INT_MAX);
}

// The value of the number that starts at `position`, or 1 when none does.
long long NumberAt(const std::string& formula, std::size_t position)
{
    // Only an absent number means 1; a written 0 is returned as 0 and cancels its symbol or group.
    if (position >= formula.size() || !IsDigit(formula[position]))
        return 1;
    long long value = 0;
    for (std::size_t i = position; i < formula.size() && IsDigit(formula[i]); ++i)
        value = Saturated(value * 10 + (formula[i] - '0'));
    return value;
}

// The brackets that count, paired in order: an opening counts when a closing
// follows it before the next opening; a closing counts when an opening
// precedes it after the previous closing.
std::vector<Span> Groups(const std::vector<std::size_t>& openings,
                         const std::vector<std::size_t>& closings)
{
    // In (Ca(OH)2)3 the openings are at 0 and 3, the closings at 6 and 8. Opening 0 meets opening
    // 3 before any closing and drops out, as does closing 8, which has no opening after closing 6.
    // The group 3 to 6 remains, and the final 3 multiplies nothing.
    std::vector<std::size_t> counted_openings;
    for (std::size_t k = 0; k < openings.size(); ++k)
    {
        const std::size_t next =
            k + 1 < openings.size() ? openings[k + 1] : std::string::npos;
        if (std::any_of(closings.begin(), closings.end(),
                        [&](std::size_t c) { return c > openings[k] && c < next; }))
            counted_openings.push_back(openings[k]);
    }
    std::vector<std::size_t> counted_closings;
    for (std::size_t k = 0; k < closings.size(); ++k)
    {
        // The first closing has no predecessor; comparing with the placeholder 0 alone would
        // reject an opening at position 0.
        const bool first = k == 0;
        const std::size_t previous = first ? 0 : closings[k - 1];
        if (std::any_of(openings.begin(), openings.end(), [&](std::size_t o)
                        { return o < closings[k] && (first || o > previous); }))
            counted_closings.push_back(closings[k]);
    }
    std::vector<Span> groups;
    // A counted opening and its counted closing are neighbours in the sequence of brackets, so the
    // k-th of one list belongs to the k-th of the other.
    const std::size_t n = std::min(counted_openings.size(), counted_closings.size());
    for (std::size_t k = 0; k < n; ++k)
        groups.push_back({counted_openings[k], counted_closings[k]});
    return groups;
}
}  // namespace

std::vector<int> ParseMineralFormula(std::string formula)
{
    // A leading coefficient multiplies a whole formula, not one element.
    std::size_t start = 0;
    while (start < formula.size() && IsDigit(formula[start]))
        ++start;

    std::vector<Span> symbols;
    std::vector<std::size_t> openings;
    std::vector<std::size_t> closings;
    for (std::size_t i = start; i < formula.size(); ++i)
    {
        const char c = formula[i];
        if (IsUpper(c))
        {
            const bool two_letters = i + 1 < formula.size() && IsLower(formula[i + 1]);
            symbols.push_back({i, two_letters ? i + 1 : i});
        }
        else if (IsOpening(c))
            openings.push_back(i);
        else if (IsClosing(c))
            closings.push_back(i);
    }

    std::vector<long long> counts(symbols.size());
    for (std::size_t s = 0; s < symbols.size(); ++s)
        counts[s] = NumberAt(formula, symbols[s].last + 1);
    for (const Span& group : Groups(openings, closings))
    {
        const long long multiplier = NumberAt(formula, group.last + 1);
        for (std::size_t s = 0; s < symbols.size(); ++s)
            if (symbols[s].first > group.first && symbols[s].last < group.last)
                counts[s] = Saturated(counts[s] * multiplier);
    }

    std::vector<int> result(kFormulaElements.size(), 0);
    for (std::size_t e = 0; e < kFormulaElements.size(); ++e)
    {
        // A symbol may occur several times: CH3COOH adds 1 + 1 for C and 3 + 1 for H.
        long long sum = 0;
        for (std::size_t s = 0; s < symbols.size(); ++s)
            if (formula.compare(symbols[s].first, symbols[s].last - symbols[s].first + 1,
                                kFormulaElements[e]) == 0)
                sum = Saturated(sum + counts[s]);
        result[e] = static_cast<int>(sum);
    }
    return result;
}
