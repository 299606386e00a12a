/*
 * Turns short time-stepping texts into records and checks the result: the fields set, the messages
 * printed and the exit code. Most tests pass a text through Read, which writes it to m.tim and
 * runs TIMRead under Capture, and then look at the records in the global time_registry. That
 * registry is shared state, so a test that reads again calls TIMDelete first; otherwise Only could
 * find more than one record. The last two tests build outputs and records by hand and call the
 * output-time and step-size functions without any file.
 */
#include "control/time_discretization.h"

#include <gtest/gtest.h>

#include "output/output.h"
#include "output/output_requests.h"
#include "process/process_lookup.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::TempDir;

// Appends an output definition with these output times to output_registry.
void AddOutput(const std::vector<double>& times)
{
    // The size is taken before the push, so the constructor gets the index the output will have: 0
    // for the first, 1 for the second.
    output_registry.push_back(new COutput(output_registry.size()));
    output_registry.back()->output_times = times;
}

class TimeStepping : public testing::Test
{
protected:
    // TIMRead gets the path without its ending, "m" for the file m.tim. The expectation inside the
    // lambda counts when TIMRead returns; input that ends the run shows up in the exit_code of the
    // result instead, which the caller has to check.
    CallResult Read(const std::string& text)
    {
        dir_.Write("m.tim", text);
        return Capture([&] { EXPECT_TRUE(TIMRead((dir_.path() / "m").string())); });
    }

    // The text with "<file>" replaced by the file's path.
    std::string WithFile(std::string text) const
    {
        for (auto at = text.find("<file>"); at != std::string::npos; at = text.find("<file>"))
            text.replace(at, 6, (dir_.path() / "m.tim").string());
        return text;
    }

    // An ASSERT macro cannot be used in a function that returns a value, so a wrong count is
    // recorded and the test goes on; at() then throws on an empty registry instead of reading past
    // its end. The reference points to the registry's own record, so take a new one after
    // TIMDelete.
    const CTimeDiscretization& Only()
    {
        EXPECT_EQ(time_registry.size(), 1u);
        return *time_registry.at(0);
    }

    // Reads a block whose only keyword is "$TIME_CONTROL" followed by `entries`.
    CallResult ReadControl(const std::string& entries)
    {
        return Read("#TIME_STEPPING\n$TIME_CONTROL\n" + entries);
    }

    // GoogleTest builds a new fixture for each test, so the model and the folder are not carried
    // from one test to the next.
    trx::test::FreshModel model_;
    TempDir dir_;
};

// Other tests lean on these values: a 3 in PI_AUTO_STEP_SIZE leaves the ratio at 0.2, and a
// $TIME_UNIT without a value leaves "SECOND". A changed default has to be followed up there too.
TEST_F(TimeStepping, ConstructorDefaults)
{
    const CTimeDiscretization t;
    EXPECT_EQ(t.end_time, 1.0);
    EXPECT_EQ(t.time_unit, "SECOND");
    EXPECT_EQ(t.max_step_size, 1e10);
    EXPECT_EQ(t.min_step_size, 2.220446049250313e-16);
    EXPECT_EQ(t.initial_step_size, 1.0);
    EXPECT_EQ(t.pi_control_mode, -1);
    EXPECT_EQ(t.relative_tolerance, 1e-4);
    EXPECT_EQ(t.absolute_tolerance, 1e-10);
    EXPECT_EQ(t.min_step_ratio, 0.2);
    EXPECT_EQ(t.max_step_ratio, 6.0);
    EXPECT_EQ(t.dynamic_threshold, 0.0);
    EXPECT_EQ(t.time_control_type, TimeControlType::INVALID_TIME_CONTROL);
    EXPECT_TRUE(t.active);
}

TEST_F(TimeStepping, StepListFollowedDirectlyByCriticalTimes)
{
    // A step line is a count and a size: "10 0.1" gives ten steps, "0 7" gives none and "5 1.0"
    // gives five, 15 together. The text after ";" is ignored, and the $CRITICAL_TIME line both
    // ends the list and is read as a keyword. The output is compared whole, so a warning would
    // fail the test.
    EXPECT_EQ(Read("#TIME_STEPPING\n $PCS_TYPE\n  LIQUID_FLOW\n $TIME_STEPS\n  10 0.1\n  0 7\n"
                   "  5 1.0 ; five more\n $CRITICAL_TIME\n  0.5\n  3\n#STOP\n")
                  .out,
              "TIMRead\n");
    const CTimeDiscretization& t = Only();
    EXPECT_EQ(t.pcs_type_name, "LIQUID_FLOW");
    // Stops the test on a shorter list, since the iterators below step ten entries in.
    ASSERT_EQ(t.step_history.size(), 15u);
    EXPECT_EQ(std::count(t.step_history.begin(), t.step_history.begin() + 10, 0.1), 10);
    EXPECT_EQ(std::count(t.step_history.begin() + 10, t.step_history.end(), 1.0), 5);
    EXPECT_EQ(t.critical_times, (std::vector<double>{0.5, 3}));
}

TEST_F(TimeStepping, ScalarKeywordsAndTheRawTimeUnitWord)
{
    // The unknown keyword and its value stand last in the first block, so the second record also
    // shows that reading goes on after them.
    Read(
        "#TIME_STEPPING\n$TIME_START\n 2.5\n$TIME_END\n 100\n$TIME_UNIT\n  HOUR ; c\n"
        "$INDEPENDENT\n 1\n$TIME_SPLITS\n 12\n$UNKNOWN\n 3\n"
        "#TIME_STEPPING\n$PCS_TYPE\nHEAT_TRANSPORT\n$TIME_UNIT\n DAYS\n");
    ASSERT_EQ(time_registry.size(), 2u);
    const CTimeDiscretization& t = *time_registry[0];
    EXPECT_EQ(t.start_time, 2.5);
    // One $TIME_START value sets two fields, the start time and the record time.
    EXPECT_EQ(t.record_time, 2.5);
    EXPECT_EQ(t.end_time, 100.0);
    EXPECT_EQ(t.time_unit, "HOUR");
    EXPECT_TRUE(t.independent);
    // The $TIME_SPLITS number lands in a global variable, not in the record.
    EXPECT_EQ(rwpt_substeps, 12);
    // The word is kept as it stands; it holds a unit.
    EXPECT_EQ(time_registry[1]->time_unit, "DAYS");
    // The lookup compares the whole process name: "HEAT" is the beginning of a stored name and
    // still finds nothing. A name without a record gives null, so callers must check the result.
    EXPECT_EQ(TIMGet("HEAT_TRANSPORT"), time_registry[1]);
    EXPECT_EQ(TIMGet("HEAT"), nullptr);
    EXPECT_EQ(TIMGet("X"), nullptr);
}

TEST_F(TimeStepping, PiAutoStepSize)
{
    // The leading 12 is stored as mode 1 and has all six numbers after it read, in the order of
    // the checks below: two tolerances, the next step size, two ratios and the largest step.
    ReadControl("PI_AUTO_STEP_SIZE\n 12 1e-3 1e-6 0.01 0.5 4 100\n");
    const CTimeDiscretization& a = Only();
    EXPECT_EQ(a.time_control_type, TimeControlType::PI_AUTO_STEP_SIZE);
    EXPECT_EQ(a.pi_control_mode, 1);
    EXPECT_EQ(a.relative_tolerance, 1e-3);
    EXPECT_EQ(a.absolute_tolerance, 1e-6);
    EXPECT_EQ(a.next_step_size, 0.01);
    EXPECT_EQ(a.min_step_ratio, 0.5);
    EXPECT_EQ(a.max_step_ratio, 4.0);
    EXPECT_EQ(a.max_step_size, 100.0);
    TIMDelete();
    // With 3 in front of the same numbers, the last three are not taken over: the lower ratio
    // keeps its default 0.2 instead of 0.5.
    ReadControl("PI_AUTO_STEP_SIZE\n 3 1e-3 1e-6 0.01 0.5 4 100\n");
    const CTimeDiscretization& b = Only();
    EXPECT_EQ(b.pi_control_mode, 3);
    // The largest step does not keep the constructor's 1e10 here; this mode sets it to 0.
    EXPECT_EQ(b.max_step_size, 0.0);
    EXPECT_EQ(b.min_step_ratio, 0.2);
}

TEST_F(TimeStepping, DynamicControls)
{
    // After the method word the checks cover the second number (smallest step 1e-3), the third
    // (threshold 0.8), the six tolerances 1 to 6 and the closing 0.25. The two 9s stand in places
    // that no check here looks at, so they differ from the checked values to show a shifted
    // reading.
    ReadControl("DYNAMIC_VARIABLE\n LMAX 9 1e-3 0.8 9 1 2 3 4 5 6 0.25\n");
    const CTimeDiscretization& lmax = Only();
    EXPECT_EQ(lmax.dynamic_error_method_word, "LMAX");
    EXPECT_EQ(lmax.min_step_size, 1e-3);
    EXPECT_EQ(lmax.dynamic_threshold, 0.8);
    EXPECT_EQ(lmax.dynamic_tolerances, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(lmax.dynamic_parameter, 0.25);
    TIMDelete();
    // ENORM has one tolerance on its line. The unused places hold -1, which tells them from a
    // tolerance that was read.
    ReadControl("DYNAMIC_VARIABLE\n ENORM 9 1e-3 0.8 9 1e-2\n");
    const CTimeDiscretization& enorm = Only();
    EXPECT_EQ(enorm.dynamic_tolerances[0], 1e-2);
    EXPECT_EQ(enorm.dynamic_tolerances[1], -1.0);
    EXPECT_EQ(enorm.dynamic_parameter, -1.0);
    TIMDelete();
    // One $TIME_CONTROL takes several entries in a row. The type is overwritten by each, so
    // NEUMANN remains, while the numbers set by the two entries before it are kept.
    ReadControl("DYNAMIC_PRESSURE\n 9 1e-4 0.3 0.02\nSTEP_SIZE_RESTRICTION\n 0.1 3\nNEUMANN\n");
    const CTimeDiscretization& pressure = Only();
    EXPECT_EQ(pressure.min_step_size, 1e-4);
    EXPECT_EQ(pressure.dynamic_parameter, 0.3);
    EXPECT_EQ(pressure.dynamic_tolerances[0], 0.02);
    EXPECT_EQ(pressure.min_step_ratio, 0.1);
    EXPECT_EQ(pressure.max_step_ratio, 3.0);
    EXPECT_EQ(pressure.time_control_type, TimeControlType::NEUMANN);  // the last entry
}

TEST_F(TimeStepping, SelfAdaptiveEntriesThenTheNextKeyword)
{
    // Two entry names can share a line; their values follow on lines of their own in the same
    // order, so 100 goes to the maximum and 0.5 to the minimum. MULTIPLIER takes pairs of
    // threshold and factor until a line is no such pair. COUPLED takes no value, so the one line
    // after "INI_TIME_STEP COUPLED" belongs to the initial step. The $TIME_END at the end shows
    // that the line closing the entries is not lost.
    ReadControl(
        "SELF_ADAPTIVE\n MAX_TIME_STEP MIN_TIME_STEP\n 100\n 0.5\n MULTIPLIER\n 5 1.5\n 10 0.5\n"
        " INI_TIME_STEP COUPLED\n 2.0e-1x\n$TIME_END\n 99\n");
    const CTimeDiscretization& t = Only();
    EXPECT_EQ(t.time_control_type, TimeControlType::SELF_ADAPTIVE);
    EXPECT_EQ(t.max_step_size, 100.0);
    EXPECT_EQ(t.min_step_size, 0.5);
    EXPECT_EQ(t.adaptive_thresholds, (std::vector<int>{5, 10}));
    EXPECT_EQ(t.adaptive_multipliers, (std::vector<double>{1.5, 0.5}));
    EXPECT_EQ(t.initial_step_size, 0.2);
    EXPECT_TRUE(t.coupled);
    EXPECT_EQ(t.end_time, 99.0);
}

TEST_F(TimeStepping, ErrorControlMarksTheRecordsProcessForBackup)
{
    CQVProcess* groundwater = model_.Add(ProcessType::GROUNDWATER_FLOW);
    CQVProcess* heat = model_.Add(ProcessType::HEAT_TRANSPORT);
    // Has no time record of its own, so its flag has to stay clear.
    CQVProcess* liquid = model_.Add(ProcessType::LIQUID_FLOW);
    Read(
        "#TIME_STEPPING\n$TIME_CONTROL\nERROR_CONTROL_ADAPTIVE\n"
        "#TIME_STEPPING\n$PCS_TYPE\nHEAT_TRANSPORT\n$TIME_CONTROL\nERROR_CONTROL_ADAPTIVE\n"
        "#TIME_STEPPING\n$PCS_TYPE\nMASS_TRANSPORT\n$TIME_CONTROL\nERROR_CONTROL_ADAPTIVE\n");
    // Runs after the reading because it goes from the records to the processes they name. A record
    // whose process type is not in the model must be passed over without ending the run.
    PCSSetTimeControlBackups();
    EXPECT_EQ(time_registry.size(), 3u);
    // The first block's record belongs to the GROUNDWATER_FLOW process; the
    // third names a type that no process has.
    EXPECT_TRUE(groundwater->time_control_backup);
    EXPECT_TRUE(heat->time_control_backup);
    EXPECT_FALSE(liquid->time_control_backup);
}

// "NEUMANN2" shows that a known word with something added is not accepted. BNORM and L2 fail
// differently: the first is a known method that this control does not take, the second is no
// method name at all.
TEST_F(TimeStepping, FatalControlEntriesAndLines)
{
    // Each message is followed by the line that names the file, the line and
    // the word read there.
    const std::pair<std::string, std::string> cases[] = {
        {"$TIME_CONTROL\nDYNAMIC_COURANT\n",
         "Tamsel apologizes (especially to Brindo), but promises DYNAMIC_COURANT will be "
         "merged into the next release.\nemoticon:: sad face\n  file \"<file>\", line 3\n"},
        {"$TIME_CONTROL\nSTEPS\n",
         "ERROR: Unrecognized time control type.\n  file \"<file>\", line 3, word \"STEPS\"\n"},
        {"$TIME_CONTROL\nNEUMANN2\n",
         "ERROR: Unrecognized time control type.\n  file \"<file>\", line 3, word "
         "\"NEUMANN2\"\n"},
        {"$TIME_CONTROL\nDYNAMIC_VARIABLE\nBNORM 0 1e-3 1 0 1e-2\n",
         "ERROR in TIMRead. BNORM not configured for time control.\nWe suggest ENORM as a "
         "valid companion for NEWTON couplings.\n  file \"<file>\", line 4\n"},
        {"$TIME_CONTROL\nDYNAMIC_VARIABLE\nL2 0 1e-3 1 0 1e-2\n",
         "convertErrorMethod #L2# not found\n  file \"<file>\", line 4\n"},
        {"$TIME_STEPS\n10\n",
         "Error in <file>: $TIME_STEPS line \"10\" does not hold the expected numbers\n  file "
         "\"<file>\", line 3\n"},
        {"$CRITICAL_TIME\nsoon\n",
         "Error: $CRITICAL_TIME value \"soon\" is not a finite number\n  file \"<file>\", line "
         "3\n"},
        {"$TIME_STEPS\n2000000000 1\n",
         "Error: $TIME_STEPS count 2000000000 takes the prescribed steps of the file beyond the "
         "limit of 100000000\n  file \"<file>\", line 3\n"}};
    for (const auto& [block, message] : cases)
    {
        const auto r = Read("#TIME_STEPPING\n" + block);
        EXPECT_EQ(r.exit_code, 1) << block;
        EXPECT_EQ(r.out, "TIMRead\n" + WithFile(message)) << block;
        // A read that failed can have left records behind; the next case must not start with them.
        TIMDelete();
    }
}

// Broken files: bad values end the run naming the keyword, the value, the
// file and the line; a keyword without its value, an over-long line and a file
// without blocks are reported and the records read are kept.
TEST_F(TimeStepping, BrokenFiles)
{
    struct Case
    {
        std::string text;
        // Empty when TIMRead is expected to return, 1 when the input ends the run.
        std::optional<int> exit_code;
        std::string message;  // after "TIMRead\n"
        // Compared just for the cases that return; the cases that end the run leave it at 0
        // unchecked.
        std::size_t records = 0;
    };
    const std::string big = "#TIME_STEPPING\n$TIME_STEPS\n100000000 1.0\n";
    // Cases without an exit code show how far a reported file is still read. A header found in
    // place of a value still opens its block, which gives 2 records for the MULTIPLIER case. The
    // line of 3000 characters ends the input, so the header after it is not seen and 1 record
    // remains. A misspelt keyword is a warning, while a misspelt block header ends the run.
    const Case cases[] = {
        // The cap holds for the whole file, not for each block.
        {big + big + big, 1,
         "Error: $TIME_STEPS count 100000000 takes the prescribed steps of the file beyond the "
         "limit of 100000000\n  file \"<file>\", line 6\n"},
        {"#TIME_STEPPING\n$TIME_STEPS\n5 0\n", 1,
         "Error: $TIME_STEPS value \"0\" must be greater than 0\n  file \"<file>\", line 3\n"},
        {"#TIME_STEPPING\n$TIME_STEPS\n5junk 1\n", 1,
         "Error: $TIME_STEPS value \"5junk\" is not an integer\n  file \"<file>\", line 3\n"},
        {"#TIME_STEPPING\n$TIME_CONTROL\nSELF_ADAPTIVE\nMAX_TIME_STEP\nnan\n", 1,
         "Error: MAX_TIME_STEP value \"nan\" is not a finite number\n  file \"<file>\", line 5\n"},
        {"#TIME_STEPPING\n$TIME_CONTROL\nSELF_ADAPTIVE\nMIN_TIME_STEP\n -inf\n", 1,
         "Error: MIN_TIME_STEP value \"-inf\" is not a finite number\n  file \"<file>\", line "
         "5\n"},
        {"#TIME_STEPPING\n$TIME_CONTROL\nSELF_ADAPTIVE\nMIN_TIME_STEP\n-1\n", 1,
         "Error: MIN_TIME_STEP value \"-1\" must be greater than 0\n  file \"<file>\", line 5\n"},
        {"#TIME_STEPPING\n$TIME_CONTROL\nPI_AUTO_STEP_SIZE\n12 1e-3 -1e-10 0.1\n", 1,
         "Error: PI_AUTO_STEP_SIZE value \"-1e-10\" must be greater than 0\n  file \"<file>\", "
         "line 4\n"},
        {"#TIME_STEPPING\n$TIME_CONTROL\nSELF_ADAPTIVE\nMULTIPLIER\n2 x\n", 1,
         "Error: MULTIPLIER value \"x\" is not a finite number\n  file \"<file>\", line 5\n"},
        {"#TIME_STEPPING\n$INDEPENDENT\n2\n", 1,
         "Error: $INDEPENDENT value \"2\" must be from 0 to 1\n  file \"<file>\", line 3\n"},
        {"#TIME_STEPPING\n$PCS_TYPE\nHEAT_TRANSPORT\n$TIME_START\n10\n$TIME_END\n5\n", 1,
         "Error: the end time 5 ($TIME_END) of HEAT_TRANSPORT is not after its start time 10 "
         "($TIME_START)\n  file \"<file>\"\n"},
        {"#TIME_STEPPING\n$TIME_UNIT\n#STOP\n", std::nullopt,
         "Warning: $TIME_UNIT has no value; the line in its place is read as the next keyword "
         "line\n  file \"<file>\", line 3\n",
         1},
        {"#TIME_STEPPING\n$TIME_CONTROL\nSELF_ADAPTIVE\nMULTIPLIER\n2 0.5\n#TIME_STEPPING\n",
         std::nullopt,
         "Warning: MULTIPLIER has no value; the line in its place is read as the next keyword "
         "line\n  file \"<file>\", line 6\n",
         2},
        {"#TIME_STEPPING\n$TIME_END\n2\n" + std::string(3000, ';') + "\n#TIME_STEPPING\n",
         std::nullopt,
         "Warning: a line longer than 2047 characters ends the input here\n  file \"<file>\", "
         "line 4\n",
         1},
        {"#TIME_STEPPIN\n$TIME_END\n2\n", 1,
         "Error: block header \"#TIME_STEPPIN\" is no block of this file (did you mean "
         "\"#TIME_STEPPING\"?); its block would be skipped; the blocks of this file are "
         "\"#TIME_STEPPING\", \"#STOP\"\n  file \"<file>\", line 1, word \"#TIME_STEPPIN\"\n"},
        {"#TIME_STEPPING\n$TIME_STEPS\n-20 10.0\n", 1,
         "Error: $TIME_STEPS value \"-20\" must be at least 0\n  file \"<file>\", line 3\n"},
        {"#TIME_STEPPING\n$TIME_UNIT\nFORTNIGHT\n", 1,
         "Error: $TIME_UNIT \"FORTNIGHT\" is no time unit; the units are \"MINUTE\", \"HOUR\", "
         "\"DAY\", \"MONTH\", \"YEAR\", \"SECOND\"\n  file \"<file>\", line 3, word "
         "\"FORTNIGHT\"\n"},
        {"#TIME_STEPPING\n$TIME_STEP\n20 10.0\n#STOP\n", std::nullopt,
         "Warning: unknown keyword \"$TIME_STEP\" in #TIME_STEPPING is skipped; did you mean "
         "\"$TIME_STEPS\"?\n  file \"<file>\", line 2, word \"$TIME_STEP\"\n",
         1},
    };
    for (const Case& c : cases)
    {
        const auto r = Read(c.text);
        // The label is cut to 80 characters because one text holds a line of 3000.
        EXPECT_EQ(r.exit_code, c.exit_code) << c.text.substr(0, 80);
        EXPECT_EQ(r.out, "TIMRead\n" + WithFile(c.message)) << c.text.substr(0, 80);
        if (!c.exit_code)
        {
            EXPECT_EQ(time_registry.size(), c.records) << c.text.substr(0, 80);
        }
        TIMDelete();
    }
    // What is kept of the reported files.
    Read("#TIME_STEPPING\n$TIME_UNIT\n#STOP\n");
    // "#STOP" was read as a keyword line and not as the unit, so the default is still there.
    EXPECT_EQ(Only().time_unit, "SECOND");
    TIMDelete();
    Read("#TIME_STEPPING\n$TIME_CONTROL\nSELF_ADAPTIVE\nMULTIPLIER\n2 0.5\n#TIME_STEPPING\n");
    // Taken with at(0) because this file leaves two records and Only expects one. The pair read
    // before the missing value is kept.
    EXPECT_EQ(time_registry.at(0)->adaptive_multipliers, (std::vector<double>{0.5}));
}

TEST_F(TimeStepping, LargeStepCountsCostOneRun)
{
    // The counts add up to 99999990 + 4 + 6 = 100000000, the largest total that is accepted.
    Read("#TIME_STEPPING\n$TIME_STEPS\n99999990 1.0\n4 0.5\n6 1.0\n");
    const PrescribedSteps& steps = Only().step_history;
    ASSERT_EQ(steps.size(), 100000000u);
    // The indices sit on both sides of each change of size: the first run ends at 99999989, the
    // second covers 99999990 to 99999993 and the third starts at 99999994.
    EXPECT_EQ(steps[0], 1.0);
    EXPECT_EQ(steps[99999989], 1.0);
    EXPECT_EQ(steps[99999990], 0.5);
    EXPECT_EQ(steps[99999993], 0.5);
    EXPECT_EQ(steps[99999994], 1.0);
    EXPECT_EQ(steps.back(), 1.0);
    // Sums across runs; a count beyond the list sums all of it.
    EXPECT_EQ(steps.SumOfFirst(0), 0.0);
    // The count reaches two entries into the second run, which add 2 * 0.5 = 1.0.
    EXPECT_EQ(steps.SumOfFirst(99999992), 99999990.0 + 1.0);
    // The second run adds 4 * 0.5 = 2.0 and the third 6 * 1.0 = 6.0.
    EXPECT_EQ(steps.SumOfFirst(200000000), 99999990.0 + 2.0 + 6.0);
    // Steps can also be appended one at a time. Equal neighbours must still come back as separate
    // entries when the list is iterated.
    PrescribedSteps proposals;
    proposals.push_back(2.0);
    proposals.push_back(2.0);
    proposals.push_back(3.0);
    EXPECT_EQ(std::vector<double>(proposals.begin(), proposals.end()),
              (std::vector<double>{2.0, 2.0, 3.0}));
}

TEST_F(TimeStepping, LastListRunsToTheEndOfTheFile)
{
    // The text ends without a line break after "2", and that value must still be read.
    Read("#TIME_STEPPING\n$TIME_STEPS\n3 0.5\n#TIME_STEPPING\n$CRITICAL_TIME\n1\n2");
    ASSERT_EQ(time_registry.size(), 2u);
    EXPECT_EQ(time_registry[0]->step_history.size(), 3u);
    EXPECT_EQ(time_registry[1]->critical_times, (std::vector<double>{1, 2}));
}

TEST_F(TimeStepping, MissingFileIsSilent)
{
    // Calls TIMRead directly because Read expects success. Even the "TIMRead" line is absent, so a
    // missing file leaves no trace but the false result.
    const auto r = Capture([] { EXPECT_FALSE(TIMRead("/nonexistent/dir/m")); });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(time_registry.empty());
}

TEST_F(TimeStepping, OutputTimesBecomeSortedCriticalTimesOnce)
{
    // This record is not in time_registry; the function works on the object it is called on. The
    // time 2.0 is in the record and in an output and must appear once afterwards.
    CTimeDiscretization t;
    t.critical_times = {2.0};
    AddOutput({0.5});
    AddOutput({2.0});
    t.AddOutputTimesToCriticalTimes(OUTOutputTimes());
    EXPECT_EQ(t.critical_times, (std::vector<double>{0.5, 2.0}));
    OUTDelete();
    // Unsorted and with 3.0 twice: the second call has to sort the new times in among the 0.5 and
    // 2.0 already there and drop the repeat.
    AddOutput({3.0, 1.0, 3.0});
    t.AddOutputTimesToCriticalTimes(OUTOutputTimes());
    EXPECT_EQ(t.critical_times, (std::vector<double>{0.5, 1.0, 2.0, 3.0}));
}
TEST_F(TimeStepping, FirstRecordStepSizeIsAskedWithoutMovingTheRecord)
{
    current_dt = 0.25;
    // With an empty registry the global current_dt is the answer.
    EXPECT_EQ(FirstRecordStepSize(), 0.25);  // no time record
    for (double step : {2.0, 3.0})
    {
        // Allocated with new and handed to the registry, not deleted here. The two sizes differ so
        // that the answer 2.0 can come from the first record alone.
        auto* record = new CTimeDiscretization();
        record->step_size = step;
        record->next_time = 7.0;
        time_registry.push_back(record);
    }
    EXPECT_EQ(FirstRecordStepSize(), 2.0);
    EXPECT_EQ(time_registry.front()->next_time, 7.0);
    EXPECT_EQ(time_registry.front()->step_size, 2.0);
    // The variable is global and outlives the fixture, so it is set back for the tests that run
    // later.
    current_dt = 0.0;
}
}  // namespace
