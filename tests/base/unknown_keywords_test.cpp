/*
 * Checks the warnings given for words in input files that no reader knows. A keyword is cut from
 * its line, compared with the list of known words, and the nearest one within two edits is offered
 * as a suggestion. The warning tests run inside an input scope, from which the message gets its
 * file name and line number, and compare the captured output as a whole, so changes of wording
 * show up here.
 */
#include "base/unknown_keywords.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/input_context.h"
#include "base/keyword_line_reader.h"
#include "tests/support/capture.h"

namespace
{
constexpr const char* kFluidKeywords[] = {"$FLUID_TYPE", "$DENSITY", "$VISCOSITY",
                                          "$HEAT_CONDUCTIVITY"};

TEST(NearestKnownWord, WithinTwoEditsCaseNotCounted)
{
    const trx::KnownWords known = trx::MakeKnownWords(kFluidKeywords);
    const std::pair<const char*, const char*> cases[] = {
        {"$VISCOSTY", "$VISCOSITY"},   // one letter dropped
        {"$DENSTIY", "$DENSITY"},      // two letters swapped: two edits
        {"$viscosity", "$VISCOSITY"},  // letter case
        {"$DENSITYS", "$DENSITY"},     // one letter more
        {"XDENSITYX", "$DENSITY"},     // first letter changed, one letter more at the end
        {"$DENSI", "$DENSITY"},        // two letters short at the end
        {"DENSITY", "$DENSITY"},       // one letter short at the start
        {"$DENS", ""},                 // three letters short
        {"$TIME_STEP", ""},
        {"", ""},
    };
    // An empty expected word means that nothing is near enough: "$DENS" needs three more letters
    // to become "$DENSITY", one beyond the limit.
    for (const auto& [word, nearest] : cases)
        EXPECT_EQ(trx::NearestKnownWord(word, known), nearest) << word;
    // Of two at the same distance, the first in the reader's order.
    EXPECT_EQ(trx::NearestKnownWord("$AB", {"$AC", "$AD"}), "$AC");
}

TEST(KeywordOfLine, FromTheDollarToTheNextBlank)
{
    // Text before the "$" is skipped, and a tab ends the keyword as a blank does. Without a "$"
    // the first word of the line is taken.
    EXPECT_EQ(trx::KeywordOfLine(" $VISCOSTY 5e-3"), "$VISCOSTY");
    EXPECT_EQ(trx::KeywordOfLine("x$A\tB"), "$A");
    EXPECT_EQ(trx::KeywordOfLine("  WORD rest"), "WORD");
}

// Runs `warn` after reading the lines of `text` up to line `line` of "m.mfp".
std::string WarningAt(const std::string& text, int line, const std::function<void()>& warn)
{
    return trx::test::Capture(
               [&]
               {
                   std::istringstream in(text);
                   trx::InputFileScope scope("m.mfp", in);
                   std::string read;
                   for (int i = 0; i < line; ++i)
                       ReadKeywordLine(in, read);
                   warn();
               })
        .out;
}

TEST(WarnUnknownKeyword, NamesWordBlockFileLineAndTheNearestKeyword)
{
    // The first call passes the whole line, and only the keyword, without "5e-3", appears in the
    // message.
    const trx::KnownWords known = trx::MakeKnownWords(kFluidKeywords);
    const std::string text = "#FLUID_PROPERTIES\n $DENSITY\n  1 1000\n $VISCOSTY 5e-3\n";
    EXPECT_EQ(
        WarningAt(text, 4,
                  [&] { trx::WarnUnknownKeyword(" $VISCOSTY 5e-3", "#FLUID_PROPERTIES", known); }),
        "Warning: unknown keyword \"$VISCOSTY\" in #FLUID_PROPERTIES is skipped; did you "
        "mean \"$VISCOSITY\"?\n  file \"m.mfp\", line 4, word \"$VISCOSTY\"\n");
    // This word is more than two edits from all four keywords, so the "did you mean" part is left
    // out. It does not occur in the text either: the word comes from the argument, the line number
    // from the reader.
    EXPECT_EQ(
        WarningAt(text, 4,
                  [&] { trx::WarnUnknownKeyword("$PERMEABILITY", "#FLUID_PROPERTIES", known); }),
        "Warning: unknown keyword \"$PERMEABILITY\" in #FLUID_PROPERTIES is skipped\n"
        "  file \"m.mfp\", line 4, word \"$PERMEABILITY\"\n");
}

TEST(WarnWordTakenByFirstLetter, OnlyForAWordThatIsNoneOfTheKnown)
{
    const char* const tensors[] = {"ISOTROPIC", "ORTHOTROPIC", "ANISOTROPIC", "FILE"};
    const trx::KnownWords known = trx::MakeKnownWords(tensors);
    const std::string text = "$PERMEABILITY_TENSOR\n ISOTROPC 1e-4\n";
    const auto warn = [&](const char* word)
    {
        return WarningAt(
            text, 2,
            [&]
            { trx::WarnWordTakenByFirstLetter("$PERMEABILITY_TENSOR", word, known, "ISOTROPIC"); });
    };
    // The message lists the known words in the order of the table, then names the one passed as
    // the reading taken.
    EXPECT_EQ(
        warn("ISOTROPC"),
        "Warning: $PERMEABILITY_TENSOR word \"ISOTROPC\" is none of \"ISOTROPIC\", "
        "\"ORTHOTROPIC\", \"ANISOTROPIC\", \"FILE\"; it is read as \"ISOTROPIC\" by its first "
        "letter\n  file \"m.mfp\", line 2, word \"ISOTROPC\"\n");
    // A word that is in the list prints nothing at all.
    EXPECT_EQ(warn("ISOTROPIC"), "");
}

TEST(QuotedList, QuotesEachWord)
{
    EXPECT_EQ(trx::QuotedList({"HEAD", "TEMPERATURE1"}), "\"HEAD\", \"TEMPERATURE1\"");
    // An empty list gives the bare word none, without quotes.
    EXPECT_EQ(trx::QuotedList({}), "none");
}

struct Row
{
    const char* keyword;
    int code;
};

TEST(MakeKnownWords, FromTheKeywordsOfATable)
{
    constexpr Row rows[] = {{"$A", 1}, {"$B", 2}};
    // The member pointer selects which column of the table supplies the words; their order is that
    // of the rows.
    EXPECT_EQ(trx::MakeKnownWords(rows, &Row::keyword), (trx::KnownWords{"$A", "$B"}));
}
}  // namespace
