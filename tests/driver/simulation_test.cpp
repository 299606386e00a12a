// The set-up of the run driver: the order of its steps, where it stops, the
// overall coupling limits, the time frame, and the shutdown.

#include "driver/simulation.h"

#include <gtest/gtest.h>

#include "materials/medium_properties.h"
#include "tests/driver/scripted_services.h"

namespace trx::test
{
namespace
{
// The log is compared from behind CURRead, the last reader call, so the order of the readers is
// left open here. From there on the whole vector must match, and an extra or missing call fails as
// surely as a swapped one.
TEST(SimulationSetUp, RunsItsStepsInOrderOverTheProcesses)
{
    SimulationFixture f;
    CQVProcess* gw = f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW"));
    CQVProcess* mt = f.AddProcess(ProcessType::MASS_TRANSPORT, f.AddRecord("MASS_TRANSPORT"));
    mt->primary_variable_names[0] = "Na";
    mt->component_index = 0;
    AddMeshWithGroups({0});
    // One medium for the one material group 0. With fewer media than groups the set-up would end
    // the run, as the next test shows.
    AddMedia(1);
    const CallResult r = f.Build();
    // The checks below read f.sim, which stays null when the set-up ends the run, so the test has
    // to stop here.
    ASSERT_FALSE(r.exit_code) << r.out;

    const auto& calls = f.Calls();
    const auto after_readers = std::find(calls.begin(), calls.end(), "CURRead");
    // The range below starts at after_readers + 1, which is past the end of the log if CURRead was
    // not found.
    ASSERT_NE(after_readers, calls.end());
    const std::vector<std::string> set_up(after_readers + 1, calls.end());
    EXPECT_EQ(set_up, (std::vector<std::string>{
                          "DOMRead", "Config GROUNDWATER_FLOW", "Config MASS_TRANSPORT",
                          "Create GROUNDWATER_FLOW", "Create MASS_TRANSPORT",
                          "SetElementDynamicFlag GROUNDWATER_FLOW",
                          "SetElementDynamicFlag MASS_TRANSPORT", "CreateSubDomains",
                          "UpdateSecondaryVariables(1) GROUNDWATER_FLOW",
                          "SetMediumNodeValues GROUNDWATER_FLOW",
                          "UpdateSecondaryVariables(1) MASS_TRANSPORT",
                          "SetMediumNodeValues MASS_TRANSPORT"}));
    // The "for Na" line with component number 0 comes from the variable name and component index
    // given to the mass-transport process above; the groundwater process prints no such line.
    EXPECT_NE(r.out.find("---------------------------------------------\nCreate PCS processes\n"
                         ".............................................\nCreate: "
                         "GROUNDWATER_FLOW\n\n"
                         ".............................................\nCreate: "
                         "MASS_TRANSPORT\n for Na  pcs_component_number 0\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("QVR: no restart data\n"), std::string::npos);
    EXPECT_EQ(gw->simulation, f.sim.get());
    EXPECT_EQ(gw->process_number, 0);
    EXPECT_EQ(mt->process_number, 1);
    EXPECT_TRUE(f.sim->SetUpComplete());
    // The fixture's constructor deletes all clock records, so the one found here was made by the
    // set-up. The check must be fatal because front() needs an entry.
    ASSERT_EQ(clocktimes_registry.size(), 1u);
    // Without kinetic reactions no report can be written: no booking is kept.
    EXPECT_FALSE(clocktimes_registry.front()->keep_bookings);
}

TEST(SimulationSetUp, MoreMaterialGroupsThanMediaEndsTheRunBeforeTheProcesses)
{
    SimulationFixture f;
    f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW", {1.0}));
    // Three groups against two media: group 2 has no medium.
    AddMeshWithGroups({0, 1, 2});
    AddMedia(2);
    const CallResult r = f.Build();
    EXPECT_EQ(r.exit_code, 1);
    // The message ends standard output, on a line of its own.
    const std::string last = "Error: not enough MMP data\n";
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << r.out;
    EXPECT_TRUE(CallsStartingWith(f.Calls(), "Config").empty());
    // The log belongs to the fixture and the services just hold a reference to it, so it can still
    // be read after the ended set-up has deleted them.
    EXPECT_EQ(f.Calls().back(), "DestroyModel");
}

// The heading for creating processes is printed but the restart message is not, which places the
// stop between the two.
TEST(SimulationSetUp, NoProcessEndsTheRunAfterCreatingProcesses)
{
    SimulationFixture f;
    const CallResult r = f.Build();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Create PCS processes\n"), std::string::npos);
    EXPECT_EQ(r.out.find("QVR: no restart data"), std::string::npos);
    // The message holds the fixture's temporary directory, so the expected text has to be put
    // together at run time.
    const std::string last = "Error: no process is defined in " + f.base() + ".pcs\n";
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << r.out;
    EXPECT_EQ(CallsStartingWith(f.Calls(), "CreateSubDomains").size(), 0u);
}

TEST(SimulationSetUp, PorosityModel13WithoutReactionInterfaceEndsTheRun)
{
    SimulationFixture f;
    f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW"));
    AddMedia(1, 13);
    const CallResult r = f.Build();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(" Error in Model setup: Porosity model 13 is used, \n"
                         " but no reaction interface is defined! Exiting now...\n"),
              std::string::npos);
    // The model read so far is torn down on the way out.
    EXPECT_EQ(f.Calls().back(), "DestroyModel");
    // Build assigns sim after the constructor has returned, which it does not do when the set-up
    // ends the run.
    EXPECT_EQ(f.sim, nullptr);
}

TEST(SimulationSetUp, DeformationProcessRunsItsExcavationStartUpLast)
{
    SimulationFixture f;
    f.AddProcess(ProcessType::DEFORMATION, f.AddRecord("DEFORMATION"));
    ASSERT_FALSE(f.Build().exit_code);
    const std::vector<std::string>& calls = f.Calls();
    // Both checks below index from the end of the log; the second one needs at least two entries.
    ASSERT_FALSE(calls.empty());
    // After every process computed its secondary variables.
    EXPECT_EQ(calls.back(), "RunExcavation DEFORMATION");
    EXPECT_EQ(calls[calls.size() - 2], "SetMediumNodeValues DEFORMATION");
}

// One .num text and the two limits it must give. The name becomes part of the test's name, so it
// may hold just letters, digits and underscores and must be unique.
struct CouplingCase
{
    const char* name;
    const char* num_file;  // null: no .num file
    int minimum;
    int maximum;
};

class OverallCoupling : public testing::TestWithParam<CouplingCase>
{
};

TEST_P(OverallCoupling, ComesFromTheLineAfterTheKeyword)
{
    SimulationFixture f;
    // The file must exist before Build, whose base name is "m" in this directory. The scripted
    // ReadNumerics merely logs its call, so the limits checked below are read by the simulation
    // itself.
    if (GetParam().num_file)
        f.dir.Write("m.num", GetParam().num_file);
    f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW"));
    ASSERT_FALSE(f.Build().exit_code);
    EXPECT_EQ(f.sim->outer_coupling_min, GetParam().minimum);
    EXPECT_EQ(f.sim->outer_coupling_max, GetParam().maximum);
}

// A limit that is not given stays 1, each on its own: the single number 4 gives minimum 4 and
// maximum 1, and the maximum is not raised to match. Text around the keyword and after a semicolon
// is ignored, and a line starting with a semicolon does not count as the line after the keyword.
INSTANTIATE_TEST_SUITE_P(
    SimulationSetUp, OverallCoupling,
    testing::Values(
        CouplingCase{"no_file", nullptr, 1, 1},
        CouplingCase{"no_keyword", "#NUMERICS\n $PCS_TYPE\n  GROUNDWATER_FLOW\n#STOP\n", 1, 1},
        CouplingCase{"comment_line_skipped", "$OVERALL_COUPLING\n; min max\n 2 5\n#STOP\n", 2, 5},
        CouplingCase{"keyword_inside_a_line", "  $OVERALL_COUPLING ; limits\n3 4 ; ok\n", 3, 4},
        CouplingCase{"line_without_numbers", "$OVERALL_COUPLING\n#NUMERICS\n", 1, 1},
        CouplingCase{"after_stop_not_read", "#STOP\n$OVERALL_COUPLING\n2 5\n", 1, 1},
        CouplingCase{"minimum_only", "$OVERALL_COUPLING\n4\n", 4, 1}),
    [](const testing::TestParamInfo<CouplingCase>& info) { return info.param.name; });

// The earliest start of 0, 10 and 5 is 0 and the latest end of 100, 50 and 200 is 200. They come
// from different records, so taking either one record's frame would fail.
TEST(SimulationSetUp, TimeFrameSpansEveryRecord)
{
    SimulationFixture f;
    f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW", {}, 0.0, 100.0));
    f.AddProcess(ProcessType::HEAT_TRANSPORT, f.AddRecord("HEAT_TRANSPORT", {}, 10.0, 50.0));
    f.AddProcess(ProcessType::LIQUID_FLOW, f.AddRecord("LIQUID_FLOW", {}, 5.0, 200.0));
    ASSERT_FALSE(f.Build().exit_code);
    EXPECT_EQ(f.sim->start_time, 0.0);
    EXPECT_EQ(f.sim->end_time, 200.0);
    EXPECT_EQ(f.sim->model_time, 0.0);
    // No record lists steps here, so the limit is the default, 2^32 - 2. Without a record in PI
    // mode the solution buffers stay empty.
    EXPECT_EQ(f.sim->step_limit, 4294967294u);
    EXPECT_TRUE(f.sim->solution_buffers.step_start.empty());
    // The set-up leaves the global model time alone.
    EXPECT_EQ(current_time, 0.0);
}

TEST(SimulationSetUp, StepLimitIsTheLongestStepListAndPiModeMakesBuffers)
{
    SimulationFixture f;
    CQVProcess* gw =
        f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW", {1, 1, 1}));
    CTimeDiscretization* heat = f.AddRecord("HEAT_TRANSPORT", {1, 1, 1, 1, 1});
    // PI mode on one record is enough to get the buffers made; the groundwater record keeps its
    // default.
    heat->pi_control_mode = 1;
    CQVProcess* ht = f.AddProcess(ProcessType::HEAT_TRANSPORT, heat);
    // The dimensions must be set before Build, which sizes the buffers. The expected 12 is both
    // the larger dimension and that of the PI-controlled process, so this test does not tell the
    // two rules apart.
    gw->eqs_dimension = 7;
    ht->eqs_dimension = 12;
    ASSERT_FALSE(f.Build().exit_code);
    EXPECT_EQ(f.sim->step_limit, 5u);
    EXPECT_EQ(f.sim->solution_buffers.step_start.size(), 12u);
    EXPECT_EQ(f.sim->solution_buffers.iterate.size(), 12u);
    // The process points into the simulation's own member, so this pointer is valid no longer than
    // f.sim.
    EXPECT_EQ(ht->solution_buffers, &f.sim->solution_buffers);
}
}  // namespace
}  // namespace trx::test
