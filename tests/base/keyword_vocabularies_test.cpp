/*
 * Fixes the words of the input files to the numeric codes of their enums, in both directions where
 * a reverse conversion exists. Unknown process types, primary variables and time controls come
 * back as an invalid or zero code, whereas an unknown distribution type or error method ends the
 * program. The tests compare plain integers, so a reordered enum is noticed even if its words
 * still match. The last test sorts the process codes into classes that overlap.
 */
#include "base/keyword_vocabularies.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

TEST(ProcessTypeWords, CodesAndWordsBothWays)
{
    // Samples from 1 to 21, the two ends included. An entry inserted in the middle of the enum
    // would shift the later codes and fail here.
    const std::pair<int, const char*> cases[] = {
        {1, "AIR_FLOW"},     {2, "DEFORMATION"},     {9, "GROUNDWATER_FLOW"},
        {11, "LIQUID_FLOW"}, {12, "MASS_TRANSPORT"}, {17, "MULTI_COMPONENTIAL_FLOW"},
        {18, "TNEQ"},        {20, "RICHARDS_FLOW"},  {21, "TWO_PHASE_FLOW"}};
    for (const auto& [code, word] : cases)
    {
        EXPECT_EQ(static_cast<int>(convertProcessType(word)), code) << word;
        EXPECT_EQ(convertProcessTypeToString(static_cast<ProcessType>(code)), word);
    }
}

TEST(ProcessTypeWords, UnknownWordsAndCodesAreInvalidWithoutMessage)
{
    const auto r = Capture(
        []
        {
            // The whole word must match exactly: lower case or a trailing blank makes it unknown,
            // so callers have to trim before they convert.
            EXPECT_EQ(convertProcessType("liquid_flow"), ProcessType::INVALID_PROCESS);
            EXPECT_EQ(convertProcessType("LIQUID_FLOW "), ProcessType::INVALID_PROCESS);
            EXPECT_EQ(convertProcessType(""), ProcessType::INVALID_PROCESS);
        });
    // No message is written, so it is left to the caller to report an unknown word.
    EXPECT_EQ(r.out, "");
    // 0 and 22 lie just outside the codes 1 to 21; -1 checks that a negative code does not reach a
    // word either.
    for (int code : {0, 22, -1})
        EXPECT_EQ(convertProcessTypeToString(static_cast<ProcessType>(code)), "INVALID_PROCESS");
}

// The two directions are not fully inverse: codes 29 and 30 both give "TEMPERATURE1", but that
// word converts to 29, so code 30 does not survive a round trip.
TEST(PrimaryVariableWords, CodesAndWordsBothWays)
{
    const std::pair<int, const char*> cases[] = {
        {1, "ACCELERATION_X1"}, {11, "PRESSURE1"},   {14, "SATURATION1"},
        {22, "STRAIN_PLS"},     {28, "STRESS_ZZ"},   {29, "TEMPERATURE1"},
        {31, "TEMPERATURE2"},   {35, "VELOCITY1_X"}, {41, "NITROGEN1"}};
    for (const auto& [code, word] : cases)
    {
        EXPECT_EQ(static_cast<int>(convertPrimaryVariable(word)), code) << word;
        EXPECT_EQ(convertPrimaryVariableToString(static_cast<PrimaryVariable>(code)), word);
    }
    // Code 30 has no word of its own.
    EXPECT_EQ(convertPrimaryVariableToString(static_cast<PrimaryVariable>(30)), "TEMPERATURE1");
    EXPECT_EQ(convertPrimaryVariable("pressure1"), PrimaryVariable::INVALID_PRIMARY_VARIABLE);
    // 42 is one past the last code, 41 for "NITROGEN1".
    for (int code : {0, 42, -3})
        EXPECT_EQ(convertPrimaryVariableToString(static_cast<PrimaryVariable>(code)),
                  "INVALID_PRIMARY_VARIABLE");
}

TEST(DistributionTypeWords, CodesAndWordsBothWays)
{
    const std::pair<int, const char*> cases[] = {
        {1, "ANALYTICAL"}, {3, "CONSTANT"}, {8, "RECHARGE_DIRECT"}, {13, "LINEAR"},
        {16, "POINT"},     {20, "CLIMATE"}, {21, "RECHARGE"}};
    for (const auto& [code, word] : cases)
    {
        EXPECT_EQ(static_cast<int>(convertDisType(word)), code) << word;
        EXPECT_EQ(convertDisTypeToString(static_cast<DistributionType>(code)), word);
    }
    // Going from code to word never ends the program here, unlike going from an unknown word to a
    // code.
    for (int code : {0, 22, -1})
        EXPECT_EQ(convertDisTypeToString(static_cast<DistributionType>(code)), "INVALID_DIS_TYPE");
}

TEST(ErrorMethodWords, CodesAndToleranceCounts)
{
    // Each row holds the word, its code and its number of tolerances: LMAX and EVNORM take six,
    // the others a single one.
    const std::tuple<const char*, int, int> cases[] = {
        {"LMAX", 1, 6}, {"ENORM", 2, 1}, {"EVNORM", 3, 6}, {"ERNORM", 4, 1}, {"BNORM", 5, 1}};
    for (const auto& [word, code, tolerances] : cases)
    {
        EXPECT_EQ(static_cast<int>(convertErrorMethod(word)), code) << word;
        EXPECT_EQ(ErrorMethodToleranceCount(convertErrorMethod(word)), tolerances) << word;
    }
}

TEST(FatalWords, UnknownDistributionOrErrorMethodEndsTheProgram)
{
    // The word is put between two "#" signs, so an empty word shows as "##". "INVALID_DIS_TYPE" is
    // refused as input although convertDisTypeToString gives it for an unknown code, so that
    // output cannot be read back.
    const std::tuple<std::function<void()>, const char*> cases[] = {
        {[] { convertDisType("FOO"); }, "convertDisType #FOO# not found\n"},
        {[] { convertDisType("INVALID_DIS_TYPE"); },
         "convertDisType #INVALID_DIS_TYPE# not found\n"},
        {[] { convertErrorMethod("lmax"); }, "convertErrorMethod #lmax# not found\n"},
        {[] { convertErrorMethod(""); }, "convertErrorMethod ## not found\n"}};
    for (const auto& [call, message] : cases)
    {
        // Capture catches the end of the program, which lets the loop go on to the next case.
        const auto r = Capture(call);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, message);
    }
}

TEST(TimeControlWords, WholeWordsAndContainedWords)
{
    // "DYNAMIC_COURANT" and "SELF_ADAPTIVE" are also found inside a longer word, as
    // "aDYNAMIC_COURANTb" gives 4. "STEPS" and "NEUMANN" must match whole, so "STEPS_X" and
    // "NEUMANN2" give 0, the code for an unknown word.
    const std::pair<const char*, int> cases[] = {{"STEPS", 1},
                                                 {"PI_AUTO_STEP_SIZE", 2},
                                                 {"DYNAMIC_VARIABLE", 3},
                                                 {"DYNAMIC_COURANT", 4},
                                                 {"aDYNAMIC_COURANTb", 4},
                                                 {"DYNAMIC_PRESSURE", 5},
                                                 {"STEP_SIZE_RESTRICTION", 6},
                                                 {"NEUMANN", 7},
                                                 {"NEUMANN2", 0},
                                                 {"ERROR_CONTROL_ADAPTIVE", 8},
                                                 {"SELF_ADAPTIVE", 9},
                                                 {"xSELF_ADAPTIVEy", 9},
                                                 {"STEPS_X", 0},
                                                 {"", 0}};
    for (const auto& [word, code] : cases)
        EXPECT_EQ(static_cast<int>(convertTimeControlType(word)), code) << word;
}

TEST(ProcessTypePredicates, FlagEveryCodeByItsClass)
{
    // The classes overlap. Codes 4 and 5 are both deformation and flow, 5 belongs to all three,
    // and the multi-phase codes are all flow codes as well. Code 12, mass transport, is in none of
    // them.
    const std::set<int> deformation = {2, 3, 4, 5};
    const std::set<int> flow = {1, 4, 5, 6, 9, 11, 13, 15, 16, 17, 18, 20, 21};
    const std::set<int> multi_phase = {5, 13, 16, 21};
    // Runs one code past each end of the range and also over the codes in no set, so a predicate
    // that answers true too often fails too. A code not in a set has count 0 and must give false.
    for (int code = -1; code <= 22; ++code)
    {
        const auto type = static_cast<ProcessType>(code);
        EXPECT_EQ(isDeformationProcess(type), deformation.count(code) == 1) << code;
        EXPECT_EQ(isFlowProcess(type), flow.count(code) == 1) << code;
        EXPECT_EQ(isMultiPhaseFlowProcess(type), multi_phase.count(code) == 1) << code;
    }
}
}  // namespace
