#include "control/time_discretization.h"

#include <gtest/gtest.h>

#include "output/output.h"
#include "tests/support/process_registry_scope.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::TempDir;

// Appends an output definition with these output times to output_registry.
void AddOutput(const std::vector<double>& times)
{
    output_registry.push_back(new COutput(output_registry.size()));
    output_registry.back()->output_times = times;
}

class TimeStepping : public testing::Test
{
protected:
    void TearDown() override
    {
        TIMDelete();
        OUTDelete();
        rwpt_substeps = -1;
    }

    CallResult Read(const std::string& text)
    {
        dir_.Write("m.tim", text);
        return Capture([&] { EXPECT_TRUE(TIMRead((dir_.path() / "m").string())); });
    }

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

    TempDir dir_;
};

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
    EXPECT_EQ(Read("#TIME_STEPPING\n $PCS_TYPE\n  LIQUID_FLOW\n $TIME_STEPS\n  10 0.1\n  0 7\n"
                   "  -2 7\n  5 1.0 ; five more\n $CRITICAL_TIME\n  0.5\n  3\n#STOP\n")
                  .out,
              "TIMRead\n");
    const CTimeDiscretization& t = Only();
    EXPECT_EQ(t.pcs_type_name, "LIQUID_FLOW");
    ASSERT_EQ(t.step_history.size(), 15u);
    EXPECT_EQ(std::count(t.step_history.begin(), t.step_history.begin() + 10, 0.1), 10);
    EXPECT_EQ(std::count(t.step_history.begin() + 10, t.step_history.end(), 1.0), 5);
    EXPECT_EQ(t.critical_times, (std::vector<double>{0.5, 3}));
}

TEST_F(TimeStepping, ScalarKeywordsAndTheRawTimeUnitWord)
{
    Read(
        "#TIME_STEPPING\n$TIME_START\n 2.5\n$TIME_END\n 100\n$TIME_UNIT\n  HOUR ; c\n"
        "$INDEPENDENT\n 1\n$TIME_SPLITS\n 12\n$UNKNOWN\n 3\n"
        "#TIME_STEPPING\n$PCS_TYPE\nHEAT_TRANSPORT\n$TIME_UNIT\n; DAY\n");
    ASSERT_EQ(time_registry.size(), 2u);
    const CTimeDiscretization& t = *time_registry[0];
    EXPECT_EQ(t.start_time, 2.5);
    EXPECT_EQ(t.record_time, 2.5);
    EXPECT_EQ(t.end_time, 100.0);
    EXPECT_EQ(t.time_unit, "HOUR");
    EXPECT_TRUE(t.independent);
    EXPECT_EQ(rwpt_substeps, 12);
    // The word is read from the file as it stands, comments included.
    EXPECT_EQ(time_registry[1]->time_unit, ";");
    EXPECT_EQ(TIMGet("HEAT_TRANSPORT"), time_registry[1]);
    EXPECT_EQ(TIMGet("HEAT"), nullptr);
    EXPECT_EQ(TIMGet("X"), nullptr);
}

TEST_F(TimeStepping, PiAutoStepSize)
{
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
    ReadControl("PI_AUTO_STEP_SIZE\n 3 1e-3 1e-6 0.01 0.5 4 100\n");
    const CTimeDiscretization& b = Only();
    EXPECT_EQ(b.pi_control_mode, 3);
    EXPECT_EQ(b.max_step_size, 0.0);
    EXPECT_EQ(b.min_step_ratio, 0.2);
}

TEST_F(TimeStepping, DynamicControls)
{
    ReadControl("DYNAMIC_VARIABLE\n LMAX 9 1e-3 0.8 9 1 2 3 4 5 6 0.25\n");
    const CTimeDiscretization& lmax = Only();
    EXPECT_EQ(lmax.dynamic_error_method_word, "LMAX");
    EXPECT_EQ(lmax.min_step_size, 1e-3);
    EXPECT_EQ(lmax.dynamic_threshold, 0.8);
    EXPECT_EQ(lmax.dynamic_tolerances, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(lmax.dynamic_parameter, 0.25);
    TIMDelete();
    ReadControl("DYNAMIC_VARIABLE\n ENORM 9 1e-3 0.8 9 1e-2\n");
    const CTimeDiscretization& enorm = Only();
    EXPECT_EQ(enorm.dynamic_tolerances[0], 1e-2);
    EXPECT_EQ(enorm.dynamic_tolerances[1], -1.0);
    EXPECT_EQ(enorm.dynamic_parameter, -1.0);
    TIMDelete();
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
    trx::test::ProcessRegistryScope registry;
    CQVProcess* groundwater = registry.Add(ProcessType::GROUNDWATER_FLOW);
    CQVProcess* heat = registry.Add(ProcessType::HEAT_TRANSPORT);
    CQVProcess* liquid = registry.Add(ProcessType::LIQUID_FLOW);
    Read(
        "#TIME_STEPPING\n$TIME_CONTROL\nERROR_CONTROL_ADAPTIVE\n"
        "#TIME_STEPPING\n$PCS_TYPE\nHEAT_TRANSPORT\n$TIME_CONTROL\nERROR_CONTROL_ADAPTIVE\n"
        "#TIME_STEPPING\n$PCS_TYPE\nMASS_TRANSPORT\n$TIME_CONTROL\nERROR_CONTROL_ADAPTIVE\n");
    EXPECT_EQ(time_registry.size(), 3u);
    // The first block's record belongs to the GROUNDWATER_FLOW process; the
    // third names a type that no process has.
    EXPECT_TRUE(groundwater->time_control_backup);
    EXPECT_TRUE(heat->time_control_backup);
    EXPECT_FALSE(liquid->time_control_backup);
}

TEST_F(TimeStepping, FatalControlEntriesAndLines)
{
    const std::pair<std::string, std::string> cases[] = {
        {"$TIME_CONTROL\nDYNAMIC_COURANT\n",
         "Tamsel apologizes (especially to Brindo), but promises DYNAMIC_COURANT will be "
         "merged into the next release.\nemoticon:: sad face\n"},
        {"$TIME_CONTROL\nSTEPS\n", "ERROR: Unrecognized time control type.\n"},
        {"$TIME_CONTROL\nNEUMANN2\n", "ERROR: Unrecognized time control type.\n"},
        {"$TIME_CONTROL\nDYNAMIC_VARIABLE\nBNORM 0 1e-3 1 0 1e-2\n",
         "ERROR in TIMRead. BNORM not configured for time control.\nWe suggest ENORM as a "
         "valid companion for NEWTON couplings.\n"},
        {"$TIME_CONTROL\nDYNAMIC_VARIABLE\nL2 0 1e-3 1 0 1e-2\n",
         "convertErrorMethod #L2# not found\n"},
        {"$TIME_STEPS\n10\n",
         "Error in <file>: $TIME_STEPS line \"10\" does not hold the "
         "expected numbers\n"},
        {"$CRITICAL_TIME\nsoon\n",
         "Error in <file>: $CRITICAL_TIME line \"soon\" does not hold "
         "the expected numbers\n"},
        {"$TIME_STEPS\n2000000000 1\n",
         "Error in <file>: $TIME_STEPS count 2000000000 exceeds the limit of 100000000 steps\n"}};
    const std::string file = (dir_.path() / "m.tim").string();
    for (const auto& [block, message] : cases)
    {
        const auto r = Read("#TIME_STEPPING\n" + block);
        EXPECT_EQ(r.exit_code, 1) << block;
        std::string expected = message;
        if (const auto at = expected.find("<file>"); at != std::string::npos)
            expected.replace(at, 6, file);
        EXPECT_EQ(r.out, "TIMRead\n" + expected) << block;
        TIMDelete();
    }
}

TEST_F(TimeStepping, LastListRunsToTheEndOfTheFile)
{
    Read("#TIME_STEPPING\n$TIME_STEPS\n3 0.5\n#TIME_STEPPING\n$CRITICAL_TIME\n1\n2");
    ASSERT_EQ(time_registry.size(), 2u);
    EXPECT_EQ(time_registry[0]->step_history.size(), 3u);
    EXPECT_EQ(time_registry[1]->critical_times, (std::vector<double>{1, 2}));
}

TEST_F(TimeStepping, MissingFileIsSilent)
{
    const auto r = Capture([] { EXPECT_FALSE(TIMRead("/nonexistent/dir/m")); });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(time_registry.empty());
}

TEST_F(TimeStepping, OutputTimesBecomeSortedCriticalTimesOnce)
{
    CTimeDiscretization t;
    t.critical_times = {2.0};
    AddOutput({0.5});
    AddOutput({2.0});
    t.AddOutputTimesToCriticalTimes();
    EXPECT_EQ(t.critical_times, (std::vector<double>{0.5, 2.0}));
    OUTDelete();
    AddOutput({3.0, 1.0, 3.0});
    t.AddOutputTimesToCriticalTimes();
    EXPECT_EQ(t.critical_times, (std::vector<double>{0.5, 1.0, 2.0, 3.0}));
}
}  // namespace
