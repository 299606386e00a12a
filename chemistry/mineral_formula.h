#pragma once
// The chemical formula parser: a formula such as CaCO3 or Ca(HCO3)2 to the
// numbers of atoms of the ten elements that the brine and the chemistry
// couplings follow. A pure function of its argument.
//
// Grammar: an element symbol is an upper-case letter, with the lower-case
// letter that follows it; the number right after a symbol is its count (1
// without one). "(" and "[" open, ")" and "]" close a group; the number right
// after a closing is the group's multiplier, applied to every symbol inside
// it. Only the innermost pairs of brackets (and pairs side by side) form
// groups: a pair that encloses another pair counts nothing. A number that
// follows neither a symbol nor a closing (the 2 of CaSO4*2H2O) counts
// nothing, and so does a leading coefficient (the 12 of 12CaCO3). Symbols
// of other elements are parsed but counted nowhere; comparisons are exact
// ("C" counts neither Ca nor Cl).

#include <array>
#include <string>
#include <vector>

// The elements counted, in the order of the counts.
inline constexpr std::array<const char*, 10> kFormulaElements = {"Li", "Na", "K", "Mg", "Ca",
                                                                  "Cl", "S",  "C", "H",  "O"};

// Ten counts, one per element of kFormulaElements (saturating at the
// largest int for absurd numbers).
std::vector<int> ParseMineralFormula(std::string formula);
