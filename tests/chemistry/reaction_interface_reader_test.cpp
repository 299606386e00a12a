// REIRead and REACTINT::Read: defaults, the keywords with their value and
// list formats, the renaming lines and their operator codes, warnings, and
// the strict reading of values.

#include "chemistry/reaction_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
namespace
{
using Names = std::vector<std::string>;

// Every text goes through a real file: Read writes it to the temporary directory and runs REIRead
// on it, and the resulting interfaces land in the global reactint_registry, where the tests
// inspect them. Block wraps keywords into a complete block and expects exactly one interface in
// the registry. A test that calls Block repeatedly therefore calls REIDelete in between; otherwise
// the older interface would still be at the front and the size check would fail.
class InterfaceFile : public testing::Test
{
protected:
    // Reads `text` as "m.rei".
    CallResult Read(const std::string& text)
    {
        // The file is written before the capture starts, so the captured text comes from REIRead
        // alone and can be compared in full.
        dir_.Write("m.rei", text);
        // The lambda stores the return value in the fixture, since the CallResult is needed for
        // the output and the exit code.
        return Capture([&] { read_ = REIRead(Base()); });
    }
    // Reads one block of `keywords` and expects it read without an end.
    REACTINT& Block(const std::string& keywords, CallResult* result = nullptr)
    {
        const CallResult r = Read("#REACTION_INTERFACE\n" + keywords + "#STOP\n");
        // EXPECT is needed here, since GoogleTest's ASSERT macros return without a value and do
        // not compile in a function that returns a reference.
        EXPECT_FALSE(r.exit_code) << r.out;
        if (result)
            *result = r;
        EXPECT_EQ(reactint_registry.size(), 1u);
        return *reactint_registry.front();
    }
    // The path goes to REIRead without its extension; the messages of the reader name the file
    // with ".rei" appended.
    std::string Base() const { return (dir_.path() / "m").string(); }

    // GoogleTest builds a new fixture object for each test, so these members start afresh per test
    // but persist through the loops inside one.
    FreshModel model_;
    TempDir dir_;
    bool read_ = false;
};

// Nothing is written to the directory here. An absent file is no error: REIRead returns false,
// prints nothing and leaves the registry empty, in contrast to a file that exists but holds no
// block.
TEST_F(InterfaceFile, MissingFileMakesNoInterface)
{
    const CallResult r = Capture([&] { read_ = REIRead(Base()); });
    EXPECT_FALSE(read_);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(reactint_registry.empty());
}

// A file that exists counts as read even without a block: REIRead returns true, says that it sets
// defaults and registers one interface. The values below are thus the starting point for the other
// reader tests, which expect them wherever a keyword is absent or rejected.
TEST_F(InterfaceFile, FileWithoutBlockGivesOneInterfaceOfDefaults)
{
    const CallResult r = Read("#STOP\n");
    EXPECT_TRUE(read_);
    EXPECT_EQ(r.out, "REIRead\n No keyword #REACTION_INTERFACE specified - setting defaults\n");
    ASSERT_EQ(reactint_registry.size(), 1u);
    const REACTINT& rei = *reactint_registry.front();
    EXPECT_FALSE(rei.mol_per_volume);
    EXPECT_TRUE(rei.constant_water_concentration);
    EXPECT_TRUE(rei.constant_temperature);
    EXPECT_TRUE(rei.constant_pressure);
    EXPECT_FALSE(rei.residual_record);  // defined without $RESIDUAL
    EXPECT_EQ(rei.temperature, 298.15);
    EXPECT_EQ(rei.pressure, 1.0);
    // Both dump intervals are -1 as long as no dump keyword is given; the separate write flags
    // below say whether dumps are wanted.
    EXPECT_EQ(rei.mineral_dump_interval, -1);
    EXPECT_EQ(rei.pcs_dump_interval, -1);
    EXPECT_FALSE(rei.write_mineral_moles || rei.write_pcs_dumps || rei.saturation_limit_given);
    EXPECT_EQ(rei.water_saturation_limit, 0.0);
    // An unset species name is the four-letter text "NULL", neither an empty string nor a null
    // pointer, so a test for emptiness would take it for a name.
    EXPECT_EQ(rei.water_species_name, "NULL");
    EXPECT_EQ(rei.co2_species_name, "NULL");
    EXPECT_EQ(rei.sodium_species_name, "NULL");
    EXPECT_FALSE(rei.initial_condition_output || rei.update_initial_solid_composition ||
                 rei.porosity_restart || rei.vle || rei.p_vle || rei.rename_init ||
                 rei.rename_pre || rei.rename_post || rei.porosity_update ||
                 rei.heatpump_mapping);
    EXPECT_EQ(rei.porosity_restart_file, "");
    EXPECT_EQ(rei.heatpump_row_z, -9999.0);
    EXPECT_EQ(rei.node_count, 0);
}

// One block with a wide range of keywords shows that none swallows the value lines of its
// neighbour. $INITIAL_CONDITION_OUTPUT and $UPDATE_INITIAL_SOLID_COMPOSITION take no value line;
// their mention sets the flag. $WATER_CONCENTRATION stands last with an open list that #STOP ends.
TEST_F(InterfaceFile, EveryKeywordAsWritten)
{
    CallResult r;
    const REACTINT& rei = Block(
        "$MOL_PER\n VOLUME\n"
        "$WATER_SPECIES_NAME\n H2O_w\n"
        "$DISSOLVED_NEUTRAL_CO2_SPECIES_NAME\n CO2_aq\n"
        "$SODIUM_SPECIES_NAME\n Na+\n"
        "$PRESSURE\n VARIABLE\n"
        "$TEMPERATURE\n CONSTANT 310.5\n"
        "$WATER_SATURATION_LIMIT\n 0.05\n"
        "$RESIDUAL\n RECORD\n"
        "$SOLID_SPECIES_DUMP_MOLES\n 5\n"
        "$ALL_PCS_DUMP\n 3\n"
        "$INITIAL_CONDITION_OUTPUT\n"
        "$UPDATE_INITIAL_SOLID_COMPOSITION\n"
        "$VLE\n CO2_g CO2_w\n"
        "$P_VLE\n H2O_g H2O_w\n"
        "$POROSITY_RESTART\n poro.txt\n"
        "$HEATPUMP_2DH_TO_2DV\n -1.5\n"
        "$PCS_RENAME_INIT\n C 1 A\n END\n"
        "$PCS_RENAME_PRE\n D 2 A\n END\n"
        "$PCS_RENAME_POST\n E -1 B\n END\n"
        "$WATER_CONCENTRATION\n VARIABLE\n Na+\n",
        &r);
    // The comparison covers the whole output, so it also proves that no keyword here draws a
    // warning; the two VLE keywords announce themselves.
    EXPECT_EQ(r.out, "REIRead\n VLE load...\n P_VLE load...\n");
    EXPECT_TRUE(rei.mol_per_volume);
    EXPECT_FALSE(rei.constant_water_concentration);
    EXPECT_EQ(rei.water_relevant_species, (Names{"Na+"}));
    EXPECT_EQ(rei.water_species_name, "H2O_w");
    EXPECT_EQ(rei.co2_species_name, "CO2_aq");
    EXPECT_EQ(rei.sodium_species_name, "Na+");
    EXPECT_FALSE(rei.constant_pressure);
    // VARIABLE clears the flag but leaves the number at its default of 1.0.
    EXPECT_EQ(rei.pressure, 1.0);
    EXPECT_TRUE(rei.constant_temperature);
    EXPECT_EQ(rei.temperature, 310.5);
    EXPECT_TRUE(rei.saturation_limit_given);
    EXPECT_EQ(rei.water_saturation_limit, 0.05);
    EXPECT_TRUE(rei.residual_record);
    EXPECT_TRUE(rei.write_mineral_moles);
    EXPECT_EQ(rei.mineral_dump_interval, 5);
    EXPECT_TRUE(rei.write_pcs_dumps);
    EXPECT_EQ(rei.pcs_dump_interval, 3);
    EXPECT_TRUE(rei.initial_condition_output);
    EXPECT_TRUE(rei.update_initial_solid_composition);
    ASSERT_TRUE(rei.vle);
    ASSERT_EQ(rei.vle_pairs.size(), 1u);
    EXPECT_EQ(rei.vle_pairs[0].vp_name, "CO2_g");
    EXPECT_EQ(rei.vle_pairs[0].aq_name, "CO2_w");
    // The reader stores names; -1 marks an index that is still unresolved until Initialize looks
    // up the process.
    EXPECT_EQ(rei.vle_pairs[0].aq_index, -1);
    ASSERT_TRUE(rei.p_vle);
    ASSERT_EQ(rei.p_vle_pairs.size(), 1u);
    EXPECT_EQ(rei.p_vle_pairs[0].vp_name, "H2O_g");
    EXPECT_EQ(rei.p_vle_pairs[0].aq_name, "H2O_w");
    EXPECT_TRUE(rei.porosity_restart);
    EXPECT_EQ(rei.porosity_restart_file, "poro.txt");
    EXPECT_TRUE(rei.heatpump_mapping);
    EXPECT_EQ(rei.heatpump_row_z, -1.5);
    EXPECT_TRUE(rei.rename_init && rei.rename_pre && rei.rename_post);
    EXPECT_EQ(rei.rename_init_targets, (Names{"C"}));
    EXPECT_EQ(rei.rename_pre_operators, (std::vector<std::vector<double>>{{2.0}}));
    EXPECT_EQ(rei.rename_post_operands, (std::vector<Names>{{"B"}}));
    EXPECT_EQ(rei.rename_post_operators, (std::vector<std::vector<double>>{{-1.0}}));
    // As with the VLE pairs, -1 holds the place of the target's process number until the names are
    // resolved.
    EXPECT_EQ(rei.rename_post_target_pcs, (std::vector<int>{-1}));
}

// The value line may stand below blank lines and lines starting with a semicolon, and a semicolon
// after the value starts a comment too, so "100 ; bar" reads as 100.
TEST_F(InterfaceFile, ValueLinesAfterCommentsAndTheirComments)
{
    REACTINT& rei = Block("$PRESSURE\n\n; a comment\n CONSTANT 100 ; bar\n");
    EXPECT_TRUE(rei.constant_pressure);
    EXPECT_EQ(rei.pressure, 100.0);
}

// An unknown word is a warning and not an error, and it changes nothing: for "constant 5" the 5 is
// not taken either, so the pressure stays at 1.0. $TEMPERATURE is checked for VARIABLE alone,
// which keeps 298.15.
TEST_F(InterfaceFile, PressureAndTemperatureWords)
{
    const struct
    {
        const char* value;
        bool constant;
        double pressure;
        bool warned;
    } cases[] = {
        {"CONSTANT 5", true, 5.0, false},
        {"VARIABLE", false, 1.0, false},
        {"constant 5", true, 1.0, true},  // the words are matched exactly
        {"FIXED", true, 1.0, true},
    };
    for (const auto& c : cases)
    {
        CallResult r;
        REACTINT& rei = Block(std::string("$PRESSURE\n ") + c.value + "\n", &r);
        EXPECT_EQ(rei.constant_pressure, c.constant) << c.value;
        EXPECT_EQ(rei.pressure, c.pressure) << c.value;
        // Comparing the search result with `warned` checks both directions: the warning appears
        // for the bad words and is absent for the good ones.
        EXPECT_EQ(r.out.find(" Warning in REACTINT::Read - No valid keyword for $PRESSURE.\n") !=
                      std::string::npos,
                  c.warned)
            << r.out;
        // Without this the next round's Block would find two interfaces and return the one of this
        // round.
        REIDelete();
    }
    REACTINT& rei = Block("$TEMPERATURE\n VARIABLE\n");
    EXPECT_FALSE(rei.constant_temperature);
    EXPECT_EQ(rei.temperature, 298.15);
}

// Lower-case or unknown words leave the three settings at their defaults and give one warning
// each. The second part repeats a keyword within one block, where the later value wins.
TEST_F(InterfaceFile, WordChoicesWarnOnOtherWords)
{
    const struct
    {
        const char* keywords;
        const char* warning;
    } cases[] = {
        {"$MOL_PER\n volume\n",
         " Warning in REACTINT::Read - No valid keyword for $MOL_PER (unit conversions).\n"},
        {"$WATER_CONCENTRATION\n variable\n",
         " Warning in REACTINT::Read - No valid keyword for $WATER_CONCENTRATION.\n"},
        {"$RESIDUAL\n KEEP\n",
         " Warning in REACTINT::Read - No valid keyword for $RESIDUAL (for equilibrium reaction "
         "input value).\n"},
    };
    for (const auto& c : cases)
    {
        CallResult r;
        const REACTINT& rei = Block(c.keywords, &r);
        // Equality with the whole output shows that the rejected word is reported once and not
        // again as an unknown keyword.
        EXPECT_EQ(r.out, std::string("REIRead\n") + c.warning);
        EXPECT_FALSE(rei.mol_per_volume);
        EXPECT_TRUE(rei.constant_water_concentration);
        EXPECT_FALSE(rei.residual_record);
        REIDelete();
    }
    // VOLUME sets the flag and WEIGHT clears it again, so WEIGHT is an active choice and not just
    // the default. REMOVE does the same for $RESIDUAL below.
    EXPECT_FALSE(Block("$MOL_PER\n VOLUME\n$MOL_PER\n WEIGHT\n").mol_per_volume);
    REIDelete();
    EXPECT_FALSE(Block("$RESIDUAL\n RECORD\n$RESIDUAL\n REMOVE\n").residual_record);
}

// The list has no end line of its own. It takes the first word of each line and passes over the
// line holding just a tab, until a line that starts a keyword or a block; that line must not be
// consumed, or $PRESSURE would be lost.
TEST_F(InterfaceFile, VariableWaterListEndsAtTheNextKeywordOrBlock)
{
    REACTINT& rei = Block(
        "$WATER_CONCENTRATION\n VARIABLE\n Na+\n\t\n Cl- second words are ignored\n"
        "$PRESSURE\n CONSTANT 5\n");
    EXPECT_EQ(rei.water_relevant_species, (Names{"Na+", "Cl-"}));
    EXPECT_EQ(rei.pressure, 5.0);
    REIDelete();
    // A list that runs into the next block ends the block; the next block
    // is read as well.
    const CallResult r = Read(
        "#REACTION_INTERFACE\n$WATER_CONCENTRATION\n VARIABLE\n Ca+2\n"
        "#REACTION_INTERFACE\n$PRESSURE\n CONSTANT 7\n#STOP\n");
    ASSERT_FALSE(r.exit_code) << r.out;
    ASSERT_EQ(reactint_registry.size(), 2u);
    EXPECT_EQ(reactint_registry[0]->water_relevant_species, (Names{"Ca+2"}));
    // The second block's $PRESSURE must not reach the first interface, which keeps the default.
    EXPECT_EQ(reactint_registry[0]->pressure, 1.0);
    EXPECT_EQ(reactint_registry[1]->pressure, 7.0);
}

// Both keywords share a line, so their value lines follow one after the other and are handed out
// in table order: $PRESSURE takes "CONSTANT 20" and $TEMPERATURE "CONSTANT 300". Reordering the
// table would swap the two numbers.
TEST_F(InterfaceFile, SeveralKeywordsOnOneLineReadInTableOrder)
{
    // $PRESSURE comes before $TEMPERATURE in the table, whatever the line
    // says.
    REACTINT& rei = Block("$TEMPERATURE $PRESSURE\n CONSTANT 20\n CONSTANT 300\n");
    EXPECT_EQ(rei.pressure, 20.0);
    EXPECT_EQ(rei.temperature, 300.0);
}

TEST_F(InterfaceFile, RenamingLinesAndTheirCodes)
{
    REACTINT& rei = Block(
        "$PCS_RENAME_PRE\n"
        " C_total 1 C_a 1 C_b\n"
        " X * A / B exp C log D log10 E delta F pow3 G 2.5 H\n"
        " Y pow0.5 A pow B\n"
        "\t\n"
        " ENDE\n"
        "$PRESSURE\n CONSTANT 2\n");
    using namespace rename_code;
    EXPECT_EQ(rei.rename_pre_targets, (Names{"C_total", "X", "Y"}));
    EXPECT_EQ(rei.rename_pre_operands,
              (std::vector<Names>{{"C_a", "C_b"}, {"A", "B", "C", "D", "E", "F", "G", "H"},
                                  {"A", "B"}}));
    EXPECT_EQ(rei.rename_pre_operators,
              (std::vector<std::vector<double>>{
                  {1.0, 1.0},
                  {kTimes, kDivide, kExp, kLog, kLog10, kDelta, kPow, 2.5},
                  {kPow, kPow}}));
    // One exponent per pow term of the list, in input order ("pow" alone: 0).
    EXPECT_EQ(rei.rename_pre_exponents, (std::vector<double>{3.0, 0.5, 0.0}));
    // The process tables get the shape of the name lists at once, filled with -1, so that
    // resolving can write into them by the same indices.
    EXPECT_EQ(rei.rename_pre_target_pcs, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(rei.rename_pre_operand_pcs,
              (std::vector<std::vector<int>>{{-1, -1}, std::vector<int>(8, -1), {-1, -1}}));
    EXPECT_EQ(rei.pressure, 2.0);  // ENDE ended the list
    REIDelete();
    // A second list of the same kind replaces the first.
    REACTINT& again = Block("$PCS_RENAME_POST\n A 1 B\n END\n$PCS_RENAME_POST\n C 2 D\n END\n");
    EXPECT_EQ(again.rename_post_targets, (Names{"C"}));
    EXPECT_EQ(again.rename_post_operators, (std::vector<std::vector<double>>{{2.0}}));
}

// Two faulty lines that the reader survives. In "C 1 A 2" the trailing 2 has no operand and is
// dropped, leaving one pair; in "D plus A" the unknown operator becomes the factor 0, so the term
// stays in the line but contributes nothing as a factor.
TEST_F(InterfaceFile, RenamingLineProblemsAreReported)
{
    CallResult r;
    REACTINT& rei = Block("$PCS_RENAME_INIT\n C 1 A 2\n D plus A\n END\n", &r);
    // The dangling operator is left out of its line.
    EXPECT_EQ(rei.rename_init_operands, (std::vector<Names>{{"A"}, {"A"}}));
    EXPECT_EQ(rei.rename_init_operators, (std::vector<std::vector<double>>{{1.0}, {0.0}}));
    EXPECT_NE(r.out.find("Warning: $PCS_RENAME_INIT: the operator \"2\" at the end of the line "
                         "has no operand and is ignored\n  file \"" +
                         Base() + ".rei\", line 3"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("$PCS_RENAME_INIT: the operator or factor \"plus\" is no number and is "
                         "taken as 0"),
              std::string::npos)
        << r.out;
    REIDelete();
    // A list without END ends at the next keyword, which is still read.
    REACTINT& open = Block("$PCS_RENAME_PRE\n C 1 A\n$PRESSURE\n CONSTANT 3\n", &r);
    // The missing END costs nothing but a warning: the line before it is kept and $PRESSURE is not
    // taken for a renaming line.
    EXPECT_EQ(open.rename_pre_targets, (Names{"C"}));
    EXPECT_EQ(open.pressure, 3.0);
    EXPECT_NE(r.out.find("$PCS_RENAME_PRE: the list ends without an END line"), std::string::npos)
        << r.out;
}

// Unlike a wrong word, a missing or malformed value ends the run with exit code 1. A following
// keyword or #STOP is not accepted as the value, which gives "has no value"; a value line that is
// too short gives "too few values". Numbers must match as a whole: "1,5" is not read as 1, nor
// "2.5" as an interval of 2.
TEST_F(InterfaceFile, ValuesAreRequiredAndNumbersStrict)
{
    const struct
    {
        const char* keywords;
        const char* message;
    } cases[] = {
        {"$PRESSURE\n$TEMPERATURE\n CONSTANT 300\n", "Error: $PRESSURE has no value"},
        {"$PRESSURE\n CONSTANT\n", "Error: $PRESSURE has too few values"},
        {"$PRESSURE\n CONSTANT 1,5\n", "Error: $PRESSURE value \"1,5\""},
        {"$WATER_SATURATION_LIMIT\n low\n", "Error: $WATER_SATURATION_LIMIT value \"low\""},
        {"$ALL_PCS_DUMP\n 2.5\n", "Error: $ALL_PCS_DUMP value \"2.5\""},
        {"$VLE\n CO2_g\n", "Error: $VLE has too few values"},
        {"$SODIUM_SPECIES_NAME\n", "Error: $SODIUM_SPECIES_NAME has no value"},
    };
    for (const auto& c : cases)
    {
        const CallResult r =
            Read(std::string("#REACTION_INTERFACE\n") + c.keywords + "#STOP\n");
        EXPECT_EQ(r.exit_code, 1) << c.keywords;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("file \"" + Base() + ".rei\", line "), std::string::npos) << r.out;
        // The registry is emptied after each aborted read, whatever that read had already entered.
        REIDelete();
    }
}

// The skipping covers the value line of the unknown keyword too: "CONSTANT 4" reaches no setting,
// so the pressure stays at 1.0, and reading resumes at $MOL_PER.
TEST_F(InterfaceFile, UnknownKeywordIsWarnedAbout)
{
    CallResult r;
    const REACTINT& rei = Block("$PRESURE\n CONSTANT 4\n$MOL_PER\n VOLUME\n", &r);
    EXPECT_NE(r.out.find("unknown keyword \"$PRESURE\" in #REACTION_INTERFACE is skipped; did "
                         "you mean \"$PRESSURE\"?"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(rei.mol_per_volume);
    EXPECT_EQ(rei.pressure, 1.0);
}
}  // namespace
}  // namespace trx::test
