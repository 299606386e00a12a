// The reaction step of the PHREEQC coupling (ExecuteReactionsPHREEQCNew,
// RunPhreeqc) with the stand-in program "phreeqc": the mineral M dissolves
// into D up to the solubility 1 while it lasts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "chemistry/phreeqc_coupling.h"
#include "control/time_discretization.h"
#include "kinetics/kinetic_reaction_data.h"
#include "kinetics/kinetic_reactions.h"
#include "tests/chemistry/phreeqc_test_model.h"
#include "tests/support/standin_scope.h"

namespace trx::test
{
namespace
{
const std::string kTemplate =
    "SOLUTION 1\n D 0 # comp\n pH 7 # comp\n pe 4 # comp\n#ende\n"
    "EQUILIBRIUM_PHASES 1\n M 0 1 # comp\n#ende\n"
    "SELECTED_OUTPUT\n -file column.sel\n#ende\nUSER_PUNCH\n#ende\n";
const std::string kChemistry = "mineral M\ndissolves D\nsolubility 1\n";

// Three nodes: D below the solubility at nodes 0 and 1, M enough at node 0
// only. The stand-in's log and control file lie in the model's folder.
struct StepModel : PhreeqcTestModel
{
    StepModel() : PhreeqcTestModel(3), standins(dir.path())
    {
        d = Component("D", {0.25, 0.5, 1.5});
        Component("pH", {7.0, 7.5, 8.0});
        Component("pe", {4.0, 4.0, 4.0});
        m = Component("M", {2.0, 0.125, 0.0}, 1);
        time_registry.push_back(new CTimeDiscretization());
        standins.Control("phreeqc", kChemistry);
        CPhreeqcCoupling& c = Coupling(kTemplate);
        Capture([&] { c.GetTransportResults(); });
    }
    // Runs one reaction step as step `step` of the model.
    CallResult Step(int step)
    {
        current_time_step = step;
        time_registry.front()->step_count = step;
        return Capture([] { GetPhreeqcCoupling()->ExecuteReactionsPHREEQCNew(); });
    }
    StandInScope standins;
    CQVProcess* d = nullptr;
    CQVProcess* m = nullptr;
};

TEST(PhreeqcReactionStep, WritesRunsAndReadsBackEveryNodeTheSetUpWithoutTheMineral)
{
    StepModel s;
    const CallResult setup = s.Step(0);
    ASSERT_FALSE(setup.exit_code) << setup.out;
    EXPECT_EQ(setup.out,
              "   ExecuteReactionsPHREEQCNew:\n Found in *.pqc file: 1 master species (excluding "
              "pH, H+ and pe), 1 equilibrium phases,  0 ion exchangers, 0 (exclusively) kinetic "
              "species, 0 gas species and 0 secondary species, 0 additional punch commands.\n"
              " CheckNoReactionNodes \n Calculated equilibrium geochemistry at 3 nodes.\n");
    const std::vector<standin::Call> calls = s.standins.Calls("phreeqc");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args,
              (std::vector<std::string>{"phreeqc", "phinp.dat", "phinp.out", "phreeqc.dat"}));
    EXPECT_TRUE(std::filesystem::equivalent(calls[0].working_directory, s.dir.path()));
    EXPECT_EQ(GetPhreeqcCoupling()->skipped_rows_per_node, 1);
    // d = min(1 - c, m): node 0 dissolves 0.75, node 1 its 0.125, node 2
    // is above the solubility. At the set-up the mineral is not stored.
    const auto d = [&](long n) { return PhreeqcTestModel::New(s.d, n); };
    const auto m = [&](long n) { return PhreeqcTestModel::New(s.m, n); };
    EXPECT_EQ(d(0), 1.0);
    EXPECT_EQ(d(1), 0.625);
    EXPECT_EQ(d(2), 1.5);
    EXPECT_EQ(m(0), 2.0);
    EXPECT_EQ(m(1), 0.125);

    // In a step the mineral is stored: node 0 is at the solubility now,
    // node 1 dissolves the 0.125 once more.
    ASSERT_FALSE(s.Step(1).exit_code);
    EXPECT_EQ(d(0), 1.0);
    EXPECT_EQ(m(0), 2.0);
    EXPECT_EQ(d(1), 0.75);
    EXPECT_EQ(m(1), 0.0);
    EXPECT_EQ(m(2), 0.0);
}

// Three rows per node at the first run: the third is the one read, in this
// and every later step.
TEST(PhreeqcReactionStep, CountsTheRowsPerNodeAtTheFirstRun)
{
    StepModel s;
    s.standins.Control("phreeqc", kChemistry + "rows 3\n");
    ASSERT_FALSE(s.Step(0).exit_code);
    EXPECT_EQ(GetPhreeqcCoupling()->skipped_rows_per_node, 2);
    EXPECT_EQ(PhreeqcTestModel::New(s.d, 1), 0.625);
}

// From step 2 on the nodes without reactions are left out of the input and
// the count; without a reacting node nothing runs and nothing is read.
TEST(PhreeqcReactionStep, LeavesOutTheNodesWithoutReactionsAndRunsNothingWithoutAny)
{
    StepModel s;
    auto* kinetics = new CKinReactData();
    kinetics->no_reaction_nodes = {true, false, false};
    kinreactdata_registry.push_back(kinetics);
    ASSERT_FALSE(s.Step(0).exit_code);
    ASSERT_FALSE(s.Step(1).exit_code);
    const CallResult two = s.Step(2);
    ASSERT_FALSE(two.exit_code) << two.out;
    EXPECT_NE(two.out.find(" Calculated equilibrium geochemistry at 2 nodes.\n"),
              std::string::npos);
    // The once-only blocks go with node 1, the first part written.
    const std::string input = ReadFile(s.dir.path() / "phinp.dat");
    EXPECT_EQ(input.find("SOLUTION 1 "), std::string::npos);
    EXPECT_EQ(input.find("SOLUTION 2 "), 0u) << input;
    EXPECT_NE(input.find("SELECTED_OUTPUT\n-file column.sel\n"), std::string::npos) << input;
    EXPECT_EQ(s.standins.Calls("phreeqc").size(), 3u);

    GetPhreeqcCoupling()->reaction_node_flags.assign(3, 0);
    const double before = PhreeqcTestModel::New(s.d, 1);
    const CallResult none = s.Step(3);
    ASSERT_FALSE(none.exit_code) << none.out;
    EXPECT_EQ(none.out,
              "   ExecuteReactionsPHREEQCNew:\n Calculated equilibrium geochemistry at 0 nodes.\n");
    EXPECT_EQ(s.standins.Calls("phreeqc").size(), 3u);
    EXPECT_EQ(ReadFile(s.dir.path() / "phinp.dat"), "");
    EXPECT_EQ(PhreeqcTestModel::New(s.d, 1), before);
}

// The database of the template reaches the program as one argument,
// whatever it holds; nothing reads it as a command.
TEST(PhreeqcReactionStep, StartsThePhreeqcOnPathWithTheDatabaseAsOneArgument)
{
    StepModel s;
    s.standins.Control("phreeqc", "silent_calls 1\n");
    CPhreeqcCoupling& c = *GetPhreeqcCoupling();
    c.database_file = "/data/my db;$(touch x)\".dat";
    const CallResult r = Capture([&] { EXPECT_EQ(c.RunPhreeqc(), 1); });
    ASSERT_FALSE(r.exit_code) << r.out;
    const std::vector<standin::Call> calls = s.standins.Calls("phreeqc");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"phreeqc", "phinp.dat", "phinp.out",
                                                       "/data/my db;$(touch x)\".dat"}));
    EXPECT_FALSE(std::filesystem::exists(s.dir.path() / "x"));
}

struct FailureCase
{
    const char* name;
    std::string control;  // the stand-in's knobs besides the chemistry
    std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class PhreeqcStepFailure : public testing::TestWithParam<FailureCase>
{
};

// A failing program, or results that cannot be read, end the run.
TEST_P(PhreeqcStepFailure, EndsTheRun)
{
    StepModel s;
    s.standins.Control("phreeqc", kChemistry + GetParam().control);
    const CallResult r = s.Step(0);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" Calculated equilibrium geochemistry"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Step, PhreeqcStepFailure,
    testing::Values(
        FailureCase{"ExitStatus", "exit 2\n",
                    "Warnung: Phreeqc doesn't run properly!!! \n            "},
        FailureCase{"NoSelectedOutput", "no_output 1\n",
                    "The selected output file doesn't exist!!!\nThe selected output file "
                    "doesn't exist!!!\n Error in call to PHREEQC !!!\n"},
        FailureCase{"NotANumber", "bad_value 2\n",
                    "Error: the selected output column.sel holds no number at node 1, row 2 of "
                    "the node, column 1 (D)\n Error in call to PHREEQC !!!\n"},
        FailureCase{"ShortRow", "short_row 3\n",
                    "Error: the selected output column.sel ends before node 2, row 2 of the node, "
                    "column 5 (M)\n Error in call to PHREEQC !!!\n"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(PhreeqcReactionStep, EndsTheRunWhenPhreeqcCannotBeStarted)
{
    StepModel s;
    const char* path = std::getenv("PATH");
    const std::string saved = path == nullptr ? "" : path;
    setenv("PATH", s.dir.path().c_str(), 1);
    const CallResult r = Capture([] { GetPhreeqcCoupling()->RunPhreeqc(); });
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Warnung: Phreeqc doesn't run properly!!! \n            ");
}

// The template and the input file are the step's own: without them the
// step cannot go on.
TEST(PhreeqcReactionStep, EndsTheRunWithoutItsTemplateOrItsInputFile)
{
    {
        StepModel s;
        std::filesystem::remove(s.dir.path() / "m.pqc");
        const CallResult r = s.Step(1);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find("! Error in ExecuteReactionsPHREEQCNew: no Input File (*.pqc) found "
                             "!\n  file \"m.pqc\" cannot be read\n"),
                  std::string::npos)
            << r.out;
    }
    StepModel s;
    std::filesystem::create_directory(s.dir.path() / "phinp.dat");
    const CallResult r = s.Step(1);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error: Outfile phinp.dat could not be opened for writing \n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(s.standins.Calls("phreeqc").empty());
}
}  // namespace
}  // namespace trx::test
