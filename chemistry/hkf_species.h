#pragma once
// Species thermodynamic data: HKFSpecies, the record of one species, and the
// reader of the species database "slop98.dat" (the layout of the published
// SUPCRT92 data files), which finds species by name and fills their records.
// The kinetic HKF species of the ChemApp coupling are read once each at the
// set-up through LoadHKFSpeciesParams.
//
// The database, as read by ReadDataFileLines (comments and blank lines gone,
// words joined by single blanks): a line that begins with "min", "gas" or
// "aqu" opens the next section (the first opens section 0, the last section
// is 5). A section's entries have a fixed number of lines: 6 in sections 0
// (minerals without phase transition), 4 (gases) and 5 (aqueous species),
// 6 + k in sections k = 1, 2, 3 (minerals with k phase transitions). An
// entry's lines: name and formula; abbreviation and elemental formula;
// references; the parameter lines (HKFParams). Numbers are read word by
// word with the standard text-to-number conversion; a word that is no
// number gives 0.

#include <array>
#include <string>
#include <vector>

// The database file, in the working directory.
inline constexpr const char* kSpeciesDatabaseFile = "slop98.dat";

// Parameters as stored in the file, by the species' type:
//  - types 0 and 4: row 0 G, H, S, V; row 1 the Maier-Kelley a, b, c (b as
//    b x 10^3, c as c x 10^-5); row 2 column 0 the maximum temperature;
//  - type 5: row 0 G, H, S; row 1 a1, a2, a3, a4 (as a1 x 10, a2 x 10^-2,
//    a3, a4 x 10^-4); row 2 c1, c2, omega, Z (c2 x 10^-4, omega x 10^-5);
//  - types 1, 2, 3 with k transitions: row 0 G, H, S, V; row 1 + 2p the a,
//    b, c of phase p = 0..k (column 3 is 0); row 2 + 2p for p < k the
//    transition temperature, enthalpy, volume change and slope (the 4th to
//    7th numbers of phase p's line); row 2 + 2k column 0 the maximum
//    temperature.
// Every other entry is 0; a number missing from its line gives 0.
using HKFParams = std::array<std::array<double, 4>, 9>;

struct HKFSpecies
{
    // The name looked for; set before the search.
    std::string name;
    // First and second word of the entry's first line.
    std::string file_name;
    std::string formula;
    // First word of the entry's second line ("N/A" when that line has fewer
    // than two words), and its second or only word.
    std::string abbreviation;
    std::string elements;
    // First and second word of the entry's third line (empty when missing).
    std::array<std::string, 2> references;
    // Ionic charge Z (params[2][3] of an aqueous species, else 0).
    double charge = 0.0;
    // The section of the entry: 0 mineral without phase transition, 1 to 3
    // mineral with that many transitions, 4 gas, 5 aqueous species; -1 until
    // an entry was read.
    int type = -1;
    HKFParams params{};
};

// Finds every species of `species` in "slop98.dat" and fills its record.
// Match modes, one per species: 0 the name is the first word of the entry's
// first line, 1 its second word, 2 the first word of the second line, 3 its
// second word; any other mode (or a line with too few words for the mode):
// any word of the two lines. Sections, one per species: only entries of
// that section match, any section when negative or above 5. Of several
// matching entries the last one wins; a species not found keeps its record.
// Results: 1 all found; -1 some not found, each reported with
// "\n Warning! <name> (<mode>) is NOT in the species list!\n"; -2 none found
// or the file cannot be read (then only the data-file warning). Vectors of
// different lengths end the run naming them (exit code 1).
int ReadSlopSpecies(std::vector<HKFSpecies>& species, const std::vector<int>& match_modes,
                    const std::vector<int>& sections);

// Looks `name` up by any word of an entry in any section; when it is found,
// copies its type, charge and parameters out and returns 1; otherwise
// returns 0 and leaves the outputs as they were.
int LoadHKFSpeciesParams(const std::string& name, int& type, double& charge, HKFParams& params);

// The number of records, and the record at `index`.
inline std::size_t HKFSpeciesCount(const std::vector<HKFSpecies>& species)
{
    return species.size();
}
inline const HKFSpecies& HKFSpeciesAt(const std::vector<HKFSpecies>& species, std::size_t index)
{
    return species.at(index);
}
