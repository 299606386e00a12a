// The species database reader: sections, entry lengths, match modes, the
// section filter, the parameter layouts by type and the result codes.

#include "chemistry/hkf_species.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace trx::test
{
namespace
{
// Entries in the sections 0 (calcite), 1 (quartz, one transition), 4 (a
// gas) and 5 (the sodium ion, and an aqueous entry that shares the
// calcite's name); sections 2 and 3 are empty.
constexpr const char* kDatabase =
    "* a species database of four sections\n"
    "minerals that do not undergo phase transitions\n"
    "CALCITE  CaCO3\n"
    "Calcite  Ca(1)C(1)O(3)\n"
    "ref:1   78\n"
    "-269880. -288552. 22.150 36.934\n"
    "24.98 5.24 6.20\n"
    "1200.\n"
    "minerals that undergo one phase transition\n"
    "QUARTZ SiO2\n"
    "alpha-Qz Si(1)O(2)\n"
    "ref:2 78\n"
    "-204646. -217650. 9.88 22.688\n"
    "11.22 8.20 2.70 848. 290. .372 38.5\n"
    "14.41 1.94\n"
    "2000. K\n"
    "minerals that undergo two phase transitions\n"
    "minerals that undergo three phase transitions\n"
    "\n"
    "gases\n"
    "CO2,g CO2\n"
    "Carbon-Dioxide C(1)O(2)\n"
    "ref:3\n"
    "-94254. -94051. 51.08 0.\n"
    "10.57 2.10 2.06\n"
    "2500.\n"
    "aqueous species\n"
    "NA+ Na(+1)\n"
    "Na(+1)\n"
    "ref:4 88\n"
    "-62591. -57433. 13.96\n"
    "1.8390 -2.2850 3.2560 -2.7260\n"
    "18.18 -2.981 0.3306 1.\n"
    "CALCITE CaCO3\n"
    "Calcite-aq Ca(1)C(1)O(3)\n"
    "ref:5 97\n"
    "-1. -2. -3.\n"
    "4. 5. 6. 7.\n"
    "8. 9. 10. 2.\n";

class SpeciesDatabase : public testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    void WriteDatabase(const std::string& text = kDatabase) { dir_.Write("slop98.dat", text); }

    struct Search
    {
        std::vector<HKFSpecies> species;
        int result = 0;
        CallResult call;
    };
    // Looks the names up with their modes and sections.
    static Search Find(const std::vector<std::string>& names, const std::vector<int>& modes,
                       const std::vector<int>& sections)
    {
        Search s;
        for (const std::string& name : names)
            s.species.emplace_back().name = name;
        s.call = Capture([&] { s.result = ReadSlopSpecies(s.species, modes, sections); });
        return s;
    }

    TempDir dir_;
    std::filesystem::path previous_;
};

TEST_F(SpeciesDatabase, EveryMatchModeFindsItsWord)
{
    WriteDatabase();
    const struct
    {
        const char* name;
        int mode;
        const char* file_name;
    } cases[] = {
        {"QUARTZ", 0, "QUARTZ"},       // first word of the name line
        {"SiO2", 1, "QUARTZ"},         // its second word
        {"Carbon-Dioxide", 2, "CO2,g"},  // first word of the second line
        {"Si(1)O(2)", 3, "QUARTZ"},    // its second word
        {"alpha-Qz", -1, "QUARTZ"},    // any word: the abbreviation
        {"SiO2", -1, "QUARTZ"},        // any word: the formula
        {"Na(+1)", 3, "NA+"},          // a line of one word: any word
    };
    for (const auto& c : cases)
    {
        const Search s = Find({c.name}, {c.mode}, {-1});
        EXPECT_EQ(s.result, 1) << c.name << " " << c.mode;
        EXPECT_EQ(s.species[0].file_name, c.file_name) << c.name << " " << c.mode;
    }
    // Mode 1 compares with the formula only.
    EXPECT_EQ(Find({"QUARTZ"}, {1}, {-1}).result, -2);
}

TEST_F(SpeciesDatabase, SectionFilterAndTheLaterEntryWins)
{
    WriteDatabase();
    const Search s = Find({"CALCITE", "CALCITE", "CALCITE", "CALCITE"}, {0, 0, 0, 0}, {-1, 0, 5, 7});
    ASSERT_EQ(s.result, 1);
    EXPECT_EQ(s.species[0].type, 5);  // the aqueous entry comes later
    EXPECT_EQ(s.species[0].abbreviation, "Calcite-aq");
    EXPECT_EQ(s.species[1].type, 0);  // only minerals without transition
    EXPECT_EQ(s.species[1].abbreviation, "Calcite");
    EXPECT_EQ(s.species[2].type, 5);
    EXPECT_EQ(s.species[3].type, 5);  // above 5: any section
    EXPECT_EQ(Find({"QUARTZ"}, {0}, {5}).result, -2);
}

TEST_F(SpeciesDatabase, ParametersByType)
{
    WriteDatabase();
    const Search s = Find({"CALCITE", "QUARTZ", "CO2,g", "NA+"}, {0, 0, 0, 0}, {0, 1, 4, 5});
    ASSERT_EQ(s.result, 1) << s.call.out;

    const HKFSpecies& calcite = s.species[0];
    EXPECT_EQ(calcite.formula, "CaCO3");
    EXPECT_EQ(calcite.elements, "Ca(1)C(1)O(3)");
    EXPECT_EQ(calcite.references[0], "ref:1");
    EXPECT_EQ(calcite.references[1], "78");
    HKFParams expected{};
    expected[0] = {-269880.0, -288552.0, 22.150, 36.934};
    expected[1] = {24.98, 5.24, 6.20, 0.0};
    expected[2] = {1200.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(calcite.params, expected);
    EXPECT_EQ(calcite.charge, 0.0);

    // One transition: the phases' a, b, c in rows 1 and 3, the transition in
    // row 2 (a missing number is 0), the maximum temperature in row 4.
    const HKFSpecies& quartz = s.species[1];
    EXPECT_EQ(quartz.type, 1);
    expected = HKFParams{};
    expected[0] = {-204646.0, -217650.0, 9.88, 22.688};
    expected[1] = {11.22, 8.20, 2.70, 0.0};
    expected[2] = {848.0, 290.0, 0.372, 38.5};
    expected[3] = {14.41, 1.94, 0.0, 0.0};
    expected[4] = {2000.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(quartz.params, expected);

    const HKFSpecies& gas = s.species[2];
    EXPECT_EQ(gas.type, 4);
    EXPECT_EQ(gas.references[0], "ref:3");
    EXPECT_EQ(gas.references[1], "");
    expected = HKFParams{};
    expected[0] = {-94254.0, -94051.0, 51.08, 0.0};
    expected[1] = {10.57, 2.10, 2.06, 0.0};
    expected[2] = {2500.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(gas.params, expected);

    // An aqueous species: its charge is Z of row 2; a second line of one
    // word is the elements, the abbreviation is "N/A".
    const HKFSpecies& sodium = s.species[3];
    EXPECT_EQ(sodium.type, 5);
    EXPECT_EQ(sodium.abbreviation, "N/A");
    EXPECT_EQ(sodium.elements, "Na(+1)");
    expected = HKFParams{};
    expected[0] = {-62591.0, -57433.0, 13.96, 0.0};
    expected[1] = {1.8390, -2.2850, 3.2560, -2.7260};
    expected[2] = {18.18, -2.981, 0.3306, 1.0};
    EXPECT_EQ(sodium.params, expected);
    EXPECT_EQ(sodium.charge, 1.0);
}

TEST_F(SpeciesDatabase, ResultsAndWarnings)
{
    WriteDatabase();
    const Search some = Find({"QUARTZ", "GOLD", "SiO2"}, {0, -1, 2}, {-1, -1, -1});
    EXPECT_EQ(some.result, -1);
    EXPECT_EQ(some.call.out,
              "\n Warning! GOLD (-1) is NOT in the species list!\n"
              "\n Warning! SiO2 (2) is NOT in the species list!\n");
    EXPECT_EQ(some.species[1].type, -1);  // a record not found keeps its values
    const Search none = Find({"GOLD"}, {0}, {-1});
    EXPECT_EQ(none.result, -2);
    EXPECT_EQ(none.call.out, "");

    std::filesystem::remove("slop98.dat");
    const Search missing = Find({"QUARTZ"}, {0}, {-1});
    EXPECT_EQ(missing.result, -2);
    EXPECT_EQ(missing.call.out, "\n Warning ! Could not open data file.\n");
}

TEST_F(SpeciesDatabase, VectorsOfOtherLengthsEndTheRun)
{
    WriteDatabase();
    for (const auto& [modes, sections] :
         {std::pair<std::vector<int>, std::vector<int>>{{0}, {0, 0}}, {{0, 0, 0}, {0, 0}}})
    {
        const Search s = Find({"QUARTZ", "NA+"}, modes, sections);
        EXPECT_EQ(s.call.exit_code, 1);
        EXPECT_NE(s.call.out.find("Error in ReadSlopSpecies: 2 species need as many match modes "
                                  "and sections"),
                  std::string::npos)
            << s.call.out;
    }
}

TEST_F(SpeciesDatabase, LoadHKFSpeciesParamsCopiesOutOnlyWhatItFound)
{
    WriteDatabase();
    int type = -1;
    double charge = -99.0;
    HKFParams params{};
    int found = 0;
    Capture([&] { found = LoadHKFSpeciesParams("Na(+1)", type, charge, params); });
    EXPECT_EQ(found, 1);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(charge, 1.0);
    EXPECT_EQ(params[1][3], -2.7260);

    type = -1;
    charge = -99.0;
    Capture([&] { found = LoadHKFSpeciesParams("GOLD", type, charge, params); });
    EXPECT_EQ(found, 0);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(charge, -99.0);
}
}  // namespace
}  // namespace trx::test
