/*
 * Finds species in the database by walking its lines entry by entry. ReadSlopSpecies follows the
 * section through the header lines, tests the first two lines of an entry against the species
 * wanted in that section, and has FillRecord rewrite the record on a match. The step to the next
 * entry is a fixed number of lines per section, so a line too many or too few in the data shifts
 * the entries read after it. LoadHKFSpeciesParams wraps the search for a single name and parses
 * the whole file again at each call.
 */
#include "chemistry/hkf_species.h"

#include <cstdlib>

#include "base/fatal_error.h"
#include "base/run_warnings.h"
#include "chemistry/data_file_text.h"

namespace
{
constexpr int kLastSection = 5;
constexpr int kAqueousSection = 5;
constexpr int kGasSection = 4;

// Lines of one entry by section (a section of minerals with k transitions
// has 6 + k); 1 while no section has opened.
int EntryLines(int section)
{
    // Section 2 gives 8 lines: three of text, one of G, H, S, V, three phase lines and the maximum
    // temperature. The single line before any section lets the search creep forward to the first
    // header.
    return section >= 1 && section <= 3 ? 6 + section : section < 0 ? 1 : 6;
}

bool OpensSection(const std::string& line)
{
    return line.compare(0, 3, "min") == 0 || line.compare(0, 3, "gas") == 0 ||
           line.compare(0, 3, "aqu") == 0;
}

// The number at the start of `text` by the standard conversion, 0 when it
// holds none.
double NumberOf(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// The words of line `i` of `lines`, none when the line is missing.
std::vector<std::string> WordsOfLine(const std::vector<std::string>& lines, std::size_t i)
{
    return i < lines.size() ? SplitIntoWords(lines[i]) : std::vector<std::string>{};
}

// The first `count` numbers of line `i` from its word `first` on into the
// row, from column 0; missing ones are 0.
void ReadRow(const std::vector<std::string>& lines, std::size_t i, std::size_t first,
             std::size_t count, std::array<double, 4>& row)
{
    const std::vector<std::string> words = WordsOfLine(lines, i);
    // Columns from count on are not touched; they stay 0 because FillRecord clears the parameters
    // first.
    for (std::size_t k = 0; k < count; ++k)
        row[k] = first + k < words.size() ? NumberOf(words[first + k]) : 0.0;
}

bool Matches(const std::string& name, int mode, const std::vector<std::string>& line1,
             const std::vector<std::string>& line2)
{
    // A mode whose word exists decides alone, with no second try on the other words. Only a line
    // too short for its mode, or a mode outside 0 to 3, leaves the switch and reaches the search
    // over both lines.
    switch (mode)
    {
        case 0:
            if (!line1.empty())
                return name == line1[0];
            break;
        case 1:
            if (line1.size() > 1)
                return name == line1[1];
            break;
        case 2:
            if (!line2.empty())
                return name == line2[0];
            break;
        case 3:
            if (line2.size() > 1)
                return name == line2[1];
            break;
        default:
            break;
    }
    for (const auto* words : {&line1, &line2})
        for (const std::string& word : *words)
            if (word == name)
                return true;
    return false;
}

// Fills the record from the entry whose first line is `i` in `section`.
void FillRecord(HKFSpecies& s, const std::vector<std::string>& lines, std::size_t i, int section,
                const std::vector<std::string>& line1, const std::vector<std::string>& line2)
{
    s.file_name = !line1.empty() ? line1[0] : std::string();
    s.formula = line1.size() > 1 ? line1[1] : std::string();
    // A second line with a single word is taken as the elemental formula, not as the abbreviation.
    s.abbreviation = line2.size() > 1 ? line2[0] : "N/A";
    s.elements = line2.size() > 1 ? line2[1] : !line2.empty() ? line2[0] : std::string();
    const std::vector<std::string> references = WordsOfLine(lines, i + 2);
    for (std::size_t k = 0; k < 2; ++k)
        s.references[k] = k < references.size() ? references[k] : std::string();
    s.type = section;
    // Clears what an earlier matching entry may have left, since the branches below fill only the
    // cells their type uses.
    s.params = HKFParams{};
    s.charge = 0.0;
    const std::size_t p = i + 3;  // the first parameter line
    if (section == 0 || section == kGasSection)
    {
        ReadRow(lines, p, 0, 4, s.params[0]);
        ReadRow(lines, p + 1, 0, 3, s.params[1]);
        ReadRow(lines, p + 2, 0, 1, s.params[2]);
    }
    else if (section == kAqueousSection)
    {
        ReadRow(lines, p, 0, 3, s.params[0]);
        ReadRow(lines, p + 1, 0, 4, s.params[1]);
        ReadRow(lines, p + 2, 0, 4, s.params[2]);
        s.charge = s.params[2][3];
    }
    else if (section >= 1 && section <= 3)
    {
        const std::size_t k = static_cast<std::size_t>(section);
        ReadRow(lines, p, 0, 4, s.params[0]);
        // With k = 2 the phase lines are p + 1 to p + 3: the coefficients go to rows 1, 3 and 5,
        // the transitions after phases 0 and 1 to rows 2 and 4, and the maximum temperature from
        // line p + 4 to row 6. With k = 3 the last row is 8, which uses up the nine rows of
        // HKFParams.
        for (std::size_t phase = 0; phase <= k; ++phase)
        {
            ReadRow(lines, p + 1 + phase, 0, 3, s.params[1 + 2 * phase]);
            if (phase < k)
                ReadRow(lines, p + 1 + phase, 3, 4, s.params[2 + 2 * phase]);
        }
        const std::size_t t_max = p + 2 + k;
        s.params[2 + 2 * k][0] = t_max < lines.size() ? NumberOf(lines[t_max]) : 0.0;
    }
}
}  // namespace

int ReadSlopSpecies(std::vector<HKFSpecies>& species, const std::vector<int>& match_modes,
                    const std::vector<int>& sections)
{
    if (match_modes.size() != species.size() || sections.size() != species.size())
        trx::FatalError("Error in ReadSlopSpecies: ", species.size(), " species need as many ",
                        "match modes and sections, but ", match_modes.size(),
                        " match modes and ", sections.size(), " sections were given\n");
    std::vector<std::string> lines;
    ReadDataFileLines(kSpeciesDatabaseFile, lines);

    std::vector<bool> found(species.size(), false);
    int section = -1;
    std::size_t i = 0;
    while (i < lines.size())
    {
        // A section without entries is followed by the next one's header.
        while (i < lines.size() && OpensSection(lines[i]))
        {
            // Stops at the last section, so a further header leaves the number at 5.
            section = section < kLastSection ? section + 1 : kLastSection;
            ++i;
        }
        const std::vector<std::string> line1 = WordsOfLine(lines, i);
        const std::vector<std::string> line2 = WordsOfLine(lines, i + 1);
        for (std::size_t j = 0; j < species.size(); ++j)
        {
            const int wanted = sections[j];
            // A wanted section of 2 skips entries of other sections, while -1 or 9 lies outside 0
            // to 5 and lets entries of any section through.
            if (wanted != section && wanted >= 0 && wanted <= kLastSection)
                continue;
            if (!Matches(species[j].name, match_modes[j], line1, line2))
                continue;
            found[j] = true;
            // The search does not stop at a match, which is why a later matching entry overwrites
            // this record.
            FillRecord(species[j], lines, i, section, line1, line2);
        }
        // Moves past the whole entry, so headers are looked for only where an entry could begin
        // and a data line starting with "min" inside an entry opens no section.
        i += static_cast<std::size_t>(EntryLines(section));
    }

    std::size_t found_count = 0;
    for (bool f : found)
        found_count += f ? 1 : 0;
    // Tested before the complete case, so an empty species list gives -2 and not 1.
    if (found_count == 0)
        return -2;
    if (found_count == species.size())
        return 1;
    for (std::size_t j = 0; j < species.size(); ++j)
        if (!found[j])
            trx::Warning("\n Warning! ", species[j].name, " (", match_modes[j],
                         ") is NOT in the species list!\n");
    return -1;
}

int LoadHKFSpeciesParams(const std::string& name, int& type, double& charge, HKFParams& params)
{
    std::vector<HKFSpecies> species(1);
    species[0].name = name;
    // Mode -1 and section -1 accept any word in any section. With one species the result is either
    // 1 or -2, so the partial result and its warning cannot occur here.
    if (ReadSlopSpecies(species, {-1}, {-1}) != 1)
        return 0;
    type = species[0].type;
    charge = species[0].charge;
    params = species[0].params;
    return 1;
}
