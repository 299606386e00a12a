// The chemical formula parser: counts of Li, Na, K, Mg, Ca, Cl, S, C, H, O.

#include "chemistry/mineral_formula.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace
{
// The ten counts from the counts of the elements named (all others 0).
std::vector<int> Counts(const std::map<std::string, int>& named)
{
    std::vector<int> counts(kFormulaElements.size(), 0);
    for (std::size_t e = 0; e < kFormulaElements.size(); ++e)
    {
        const auto it = named.find(kFormulaElements[e]);
        if (it != named.end())
            counts[e] = it->second;
    }
    return counts;
}

TEST(ParseMineralFormula, Table)
{
    const struct
    {
        const char* formula;
        std::map<std::string, int> counts;
    } cases[] = {
        {"CaCO3", {{"Ca", 1}, {"C", 1}, {"O", 3}}},
        {"Ca(HCO3)2", {{"Ca", 1}, {"H", 2}, {"C", 2}, {"O", 6}}},
        {"KAl(SO4)2", {{"K", 1}, {"S", 2}, {"O", 8}}},  // Al is counted nowhere
        {"NaCl", {{"Na", 1}, {"Cl", 1}}},               // no C in Cl
        {"Ca[CO3]", {{"Ca", 1}, {"C", 1}, {"O", 3}}},
        {"(CaMg)(CO3)2", {{"Ca", 1}, {"Mg", 1}, {"C", 2}, {"O", 6}}},
        {"Mg(Al(OH)2)3", {{"Mg", 1}, {"O", 2}, {"H", 2}}},  // only the inner group
        {"CaSO4*2H2O", {{"Ca", 1}, {"S", 1}, {"O", 5}, {"H", 2}}},
        {"", {}},
        {"12CaCO3", {{"Ca", 1}, {"C", 1}, {"O", 3}}},  // a leading coefficient
        {"2NaCl", {{"Na", 1}, {"Cl", 1}}},
        {"Li2SO4", {{"Li", 2}, {"S", 1}, {"O", 4}}},
        {"Co3O4", {{"O", 4}}},  // Co is not C
        {"MgCl2(H2O)12", {{"Mg", 1}, {"Cl", 2}, {"H", 24}, {"O", 12}}},
        {"Ca+2", {{"Ca", 1}}},  // the charge follows no symbol
        {"K)(O", {{"K", 1}, {"O", 1}}},  // brackets that pair nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseMineralFormula(c.formula), Counts(c.counts)) << c.formula;
}

TEST(ParseMineralFormula, AbsurdNumbersSaturate)
{
    EXPECT_EQ(ParseMineralFormula("H99999999999999999999")[8], INT_MAX);
    EXPECT_EQ(ParseMineralFormula("(H9999999)9999999")[8], INT_MAX);
}
}  // namespace
