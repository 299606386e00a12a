/*
 * Checks the text files that a process writes its boundary values, source terms and primary values
 * to, and reads them back from. The tests first fix the file names, then write records or node
 * values, look at the raw text and load it again. Bad input is written by hand into the same
 * files, and the read runs inside Capture, which hands back the exit code and the printed text for
 * comparison. A read that fails has to leave the process's earlier records and values as they
 * were. Model paths and the current time step are state outside the process, so tests set them
 * before the call that depends on them.
 */
#include "process/process_data_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "control/time_discretization.h"
#include "tests/process/condition_fixture.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::ReadFile;

// Builds every process on one small strip mesh, so node numbers run from 0 to 11 and a process
// with one primary variable has 12 unknowns. The expected messages and counts below rest on those
// sizes.
class ProcessDataFiles : public trx::test::ConditionFixture
{
protected:
    void SetUp() override
    {
        // This override hides the base version, so the base set-up runs only because it is called
        // here.
        ConditionFixture::SetUp();
        mesh_ = trx::test::MakeStripMesh();  // 12 nodes
    }
    // Each call adds another process of the same type and variable. Calling it twice is how a test
    // gets namesakes whose files need a rank.
    CQVProcess& Liquid() { return AddProcess(ProcessType::LIQUID_FLOW, "PRESSURE1", mesh_.get()); }

    // Returns a heap record that the tests put straight into bc_node_records. ReadEqsBCFile later
    // deletes such records, so they must come from new and not be stack objects.
    static CBCNodeRecord* BC(long node, long equation, int curve, double value)
    {
        auto* r = new CBCNodeRecord();
        r->geo_node_number = node;
        r->msh_node_number = equation;
        r->CurveIndex = curve;
        r->node_value = value;
        return r;
    }

    // The suffix starts with an underscore because the base path ends in the model name. With the
    // model named "m", File("_LIQUID_FLOW_ST_RHS.asc") is the same file that dir_.Write reaches as
    // "m_LIQUID_FLOW_ST_RHS.asc".
    std::string File(const std::string& suffix) const { return base() + suffix; }

    // Owns the mesh; the processes are given only a raw pointer to it.
    std::unique_ptr<CFEMesh> mesh_;
};

// The first of several namesakes carries no number and the second gets _2. Record files count
// namesakes by type alone, primary value files by type and variable together.
TEST_F(ProcessDataFiles, NamesFollowTypeVariableAndRankAmongNamesakes)
{
    // The order of these calls sets the ranks, so swapping two processes of one type would change
    // the expected names.
    CQVProcess& first = Liquid();
    CQVProcess& second = Liquid();
    CQVProcess& heat = AddProcess(ProcessType::HEAT_TRANSPORT, "TEMPERATURE1", mesh_.get());
    CQVProcess& component = AddProcess(ProcessType::MASS_TRANSPORT, "../Na+", mesh_.get());
    CQVProcess& other = AddProcess(ProcessType::MASS_TRANSPORT, "Cl", mesh_.get());
    EXPECT_EQ(ProcessDataFileName(first, ProcessDataFile::kSourceTermValues),
              File("_LIQUID_FLOW_ST_RHS.asc"));
    EXPECT_EQ(ProcessDataFileName(second, ProcessDataFile::kSourceTermValues),
              File("_LIQUID_FLOW_2_ST_RHS.asc"));
    EXPECT_EQ(ProcessDataFileName(second, ProcessDataFile::kBoundaryValues),
              File("_LIQUID_FLOW_2_eqs_BC.asc"));
    EXPECT_EQ(ProcessDataFileName(first, ProcessDataFile::kPrimaryValues),
              File("_LIQUID_FLOW_PRESSURE1_primary_value.asc"));
    // Here the rank follows the variable, whereas in the record file names it follows the type.
    EXPECT_EQ(ProcessDataFileName(second, ProcessDataFile::kPrimaryValues),
              File("_LIQUID_FLOW_PRESSURE1_2_primary_value.asc"));
    EXPECT_EQ(ProcessDataFileName(heat, ProcessDataFile::kNodeLists),
              File("_HEAT_TRANSPORT_BC_ST.asc"));
    // Components of one type: distinct primary values (the component name
    // cannot leave the directory), ranked record files.
    EXPECT_EQ(ProcessDataFileName(component, ProcessDataFile::kPrimaryValues),
              File("_MASS_TRANSPORT___Na+_primary_value.asc"));
    // Although this is the second MASS_TRANSPORT process, no other one has the variable Cl, so
    // there is no rank.
    EXPECT_EQ(ProcessDataFileName(other, ProcessDataFile::kPrimaryValues),
              File("_MASS_TRANSPORT_Cl_primary_value.asc"));
    // The record file name leaves the variable out, so the same process now needs the 2 to keep
    // its file apart from that of the first component.
    EXPECT_EQ(ProcessDataFileName(other, ProcessDataFile::kSourceTermValues),
              File("_MASS_TRANSPORT_2_ST_RHS.asc"));
}

// An empty list still produces a complete file with a count of 0, so a later read finds a valid
// file rather than a missing one.
TEST_F(ProcessDataFiles, EmptySourceTermListWritesHeaderAndZeroAndReadsBackEmpty)
{
    CQVProcess& p = Liquid();
    p.WriteSTRHSFile();
    EXPECT_EQ(ReadFile(File("_LIQUID_FLOW_ST_RHS.asc")),
              "$PCS_TYPE  \nLIQUID_FLOW\ngeo_node_number  msh_node_number  CurveIndex node_value "
              "\n0\n");
    p.st_node_records.push_back(new CSTNodeRecord());  // made earlier, owned: deleted
    // Goes with the stale record above. The read has to empty both lists, otherwise a source entry
    // would be left without a record.
    p.st_node_sources.push_back(nullptr);
    p.ReadSTRHSFile();
    EXPECT_TRUE(p.st_node_records.empty());
    EXPECT_TRUE(p.st_node_sources.empty());
}

// The values are printed with one digit before the point and fourteen after it, so a reloaded
// value may differ slightly from the one in memory.
TEST_F(ProcessDataFiles, BoundaryRecordsRoundTripWithFourteenDigits)
{
    CQVProcess& p = Liquid();
    // A second primary variable doubles the unknowns to 24. Without it the equation number 23 used
    // below would be out of range on 12 nodes, and the read would end the run.
    p.AddPrimaryVariable("SATURATION2", "");
    p.AllocateValueTables(12, 5);
    // One third has no finite decimal form and so shows the rounding; the other two cover a
    // negative value and both signs of the exponent.
    p.bc_node_records = {BC(0, 0, -1, 1.0 / 3.0), BC(11, 23, 4, -2.5e-7), BC(5, 5, 0, 6.02e23)};
    p.WriteEqsBCFile();
    const std::string text = ReadFile(File("_LIQUID_FLOW_eqs_BC.asc"));
    EXPECT_NE(text.find("\n3\n0  0  -1  3.33333333333333e-01  \n11  23  4  -2.50000000000000e-07"),
              std::string::npos)
        << text;

    struct Fields
    {
        long geo, msh;
        int curve;
        double value;
    };
    // Plain copies of the fields, because the read deletes the records and the old pointers cannot
    // be used for comparison afterwards.
    std::vector<Fields> written;
    for (const CBCNodeRecord* r : p.bc_node_records)
        written.push_back({r->geo_node_number, r->msh_node_number, r->CurveIndex, r->node_value});
    // A leftover entry that the read must clear, since it would refer to positions in the replaced
    // record list.
    p.bc_function_group_starts.push_back(0);
    p.ReadEqsBCFile();  // the records made before go
    ASSERT_EQ(p.bc_node_records.size(), 3u);
    EXPECT_TRUE(p.bc_function_group_starts.empty());
    for (std::size_t i = 0; i < 3; ++i)
    {
        const CBCNodeRecord& b = *p.bc_node_records[i];
        EXPECT_EQ(b.geo_node_number, written[i].geo);
        EXPECT_EQ(b.msh_node_number, written[i].msh);
        EXPECT_EQ(b.CurveIndex, written[i].curve);
        // The tolerance scales with the value. Rounding at the fourteenth decimal of the mantissa
        // gives a relative error of at most 5e-15, which stays below 1e-14.
        EXPECT_NEAR(b.node_value, written[i].value, 1e-14 * std::fabs(written[i].value));
    }
}

// Besides the round trip, this covers ownership: a read deletes old records only if they are
// marked as owned.
TEST_F(ProcessDataFiles, SourceTermRecordsRoundTrip)
{
    CQVProcess& p = Liquid();
    auto* r = new CSTNodeRecord();
    r->geo_node_number = 7;
    r->msh_node_number = 7;
    r->CurveIndex = 2;
    r->node_value = -1e-3;
    p.st_node_records.push_back(r);
    p.WriteSTRHSFile();
    auto* borrowed = new CSTNodeRecord();
    borrowed->owned = false;  // another list's record: left alone
    // Assigning the list drops r without freeing it, and the read leaves the borrowed record
    // alone, so the test deletes both itself at the end.
    p.st_node_records = {borrowed};
    p.ReadSTRHSFile();
    ASSERT_EQ(p.st_node_records.size(), 1u);
    EXPECT_EQ(p.st_node_records[0]->geo_node_number, 7);
    EXPECT_EQ(p.st_node_records[0]->CurveIndex, 2);
    EXPECT_DOUBLE_EQ(p.st_node_records[0]->node_value, -1e-3);
    delete r;
    delete borrowed;
}

TEST_F(ProcessDataFiles, RecordFilesThatDoNotFitEndTheRunNamingTheFile)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"$PCS_TYPE  \nLIQUID_FLOW\ncolumns\n", ": line 4 holds no record count (\"\")\n"},
        {"$PCS_TYPE  \nLIQUID_FLOW\ncolumns\nmany\n",
         ": line 4 holds no record count (\"many\")\n"},
        {"$PCS_TYPE  \nLIQUID_FLOW\ncolumns\n-1\n", ": line 4 holds no record count (\"-1\")\n"},
        {"$PCS_TYPE  \nLIQUID_FLOW\ncolumns\n3\n0 0 -1 1\n1 1 -1 2\n",
         ": 3 records announced, the file holds 2\n"},
        {"$PCS_TYPE  \nLIQUID_FLOW\ncolumns\n1000000000000\n0 0 -1 1\n",
         ": 1000000000000 records announced, the file holds 1\n"},
        {"$PCS_TYPE  \nLIQUID_FLOW\ncolumns\n2\n0 0 -1 1\n1 1.5 -1 2\n",
         ": record 2 holds \"1.5\" where its msh_node_number is expected\n"},
        {"$PCS_TYPE  \nLIQUID_FLOW\ncolumns\n1\n0 0 -1 nan\n",
         ": record 1 holds \"nan\" where its node_value is expected\n"},
        {"$PCS_TYPE  \nLIQUID_FLOW\ncolumns\n1\n12 12 -1 1\n",
         ": record 1: geo_node_number 12 is not a node of the mesh (12 nodes)\n"},
        {"$PCS_TYPE  \nLIQUID_FLOW\ncolumns\n1\n0 12 -1 1\n",
         ": record 1: msh_node_number 12 lies outside the 12 unknowns of the LIQUID_FLOW "
         "process\n"},
    };
    CQVProcess& p = Liquid();
    // Stands for the data present before the read. After each failure the list must still hold
    // this very pointer, which shows that the old records are not released until the whole file
    // has been accepted.
    CSTNodeRecord* kept = new CSTNodeRecord();
    p.st_node_records = {kept};
    for (const auto& c : cases)
    {
        dir_.Write("m_LIQUID_FLOW_ST_RHS.asc", c.text);
        const CallResult r = Capture([&] { p.ReadSTRHSFile(); });
        EXPECT_EQ(r.exit_code, 1) << c.text;
        EXPECT_EQ(r.out, "Error in " + File("_LIQUID_FLOW_ST_RHS.asc") + c.message) << c.text;
        ASSERT_EQ(p.st_node_records.size(), 1u);  // nothing changed
        EXPECT_EQ(p.st_node_records[0], kept);
    }
    // Removing a file that does not exist is no error, so this line only makes sure that the next
    // read finds nothing.
    std::filesystem::remove(File("_LIQUID_FLOW_eqs_BC.asc"));
    const CallResult missing = Capture([&] { p.ReadEqsBCFile(); });
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.out, "File " + File("_LIQUID_FLOW_eqs_BC.asc") + " is not found\n");
}

// Mode 3 writes when the step is a multiple of the interval: 10, 20 and 30 with interval 10, but
// not 15. Modes 2 and -1 write nothing even at a step that the interval divides.
TEST_F(ProcessDataFiles, PrimaryValuesAreWrittenEveryIntervalOfSteps)
{
    CQVProcess& p = Liquid();
    const std::string path = File("_LIQUID_FLOW_PRESSURE1_primary_value.asc");
    const struct
    {
        int mode;
        long interval;
        int step;
        bool writes;
    } cases[] = {{3, 10, 10, true}, {3, 10, 20, true}, {3, 10, 30, true}, {3, 10, 15, false},
                 {1, 1, 7, true},   {2, 1, 10, false}, {-1, 1, 10, false}};
    for (const auto& c : cases)
    {
        // A file left by the case before would make a case that writes nothing look as if it had
        // written.
        std::filesystem::remove(path);
        p.reload_mode = c.mode;
        p.reload_step_interval = c.interval;
        current_time_step = c.step;
        const CallResult r = Capture([&] { p.WritePrimaryValueFile(); });
        EXPECT_EQ(std::filesystem::exists(path), c.writes) << c.mode << " " << c.step;
        EXPECT_EQ(r.out, c.writes ? "Write solutions for timestep " + std::to_string(c.step) +
                                        " into file " + path + "\n"
                                  : "");
    }
}

// With two primary variables each node has four slots, old and new for each variable. Only the new
// values are saved, and the read puts them into both levels.
TEST_F(ProcessDataFiles, TwoPrimaryVariablesRestoreBothLevels)
{
    CQVProcess& p = Liquid();
    p.AddPrimaryVariable("SATURATION2", "");
    p.AllocateValueTables(12, 5);
    for (long j = 0; j < 12; ++j)
    {
        p.SetNodeValueAt(j, 0, -1.0);  // old levels: not written
        // Odd slots are the new levels. Thirds give most nodes a value that cannot be written
        // exactly, while the quarters in slot 3 can.
        p.SetNodeValueAt(j, 1, 1e5 + j / 3.0);
        p.SetNodeValueAt(j, 2, -2.0);
        p.SetNodeValueAt(j, 3, 0.25 * j);
    }
    p.reload_mode = 1;
    Capture([&] { p.WritePrimaryValueFile(); });
    const std::string text = ReadFile(File("_LIQUID_FLOW_PRESSURE1_primary_value.asc"));
    std::istringstream lines(text);
    std::string first;
    std::getline(lines, first);
    // Node 0 has the new values 1e5 and 0. The pair appears twice in the line, once for each level
    // to be restored, and the -1 and -2 of the old levels do not appear.
    EXPECT_EQ(first, "1.000000000000000e+05  0.000000000000000e+00  1.000000000000000e+05  "
                     "0.000000000000000e+00  ");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);

    // Overwrites every slot with a value that is not in the file, so what is found afterwards can
    // only have come from the read.
    for (auto& slot : p.node_values)
        std::fill(slot.begin(), slot.end(), 9.0);
    p.ReadPrimaryValueFile();
    for (long j = 0; j < 12; ++j)
    {
        // Fifteen decimals on a mantissa near 1e5 leave a rounding error of about 5e-11, well
        // within 1e-9.
        EXPECT_NEAR(p.NodeValueAt(j, 0), 1e5 + j / 3.0, 1e-9) << j;
        EXPECT_NEAR(p.NodeValueAt(j, 1), 1e5 + j / 3.0, 1e-9) << j;
        EXPECT_DOUBLE_EQ(p.NodeValueAt(j, 2), 0.25 * j) << j;
        EXPECT_DOUBLE_EQ(p.NodeValueAt(j, 3), 0.25 * j) << j;
    }
}

TEST_F(ProcessDataFiles, ShortOrMalformedPrimaryValuesLeaveTheValuesAndEndTheRun)
{
    CQVProcess& p = Liquid();  // 12 nodes, one primary: 24 values
    const std::string path = File("_LIQUID_FLOW_PRESSURE1_primary_value.asc");
    std::string full;
    // Each line is 7 characters long. That is why substr(7) below drops exactly one node, and the
    // file with the "x" still holds 24 entries and gets past the count check.
    for (int j = 0; j < 12; ++j)
        full += "1  2  \n";
    const struct
    {
        std::string text;
        std::string message;
    } cases[] = {
        {"1  2  \n1  2  \n", ": 4 values, the 12 nodes of the mesh need 24 (2 per node)\n"},
        {full + "1  2  \n", ": 26 values, the 12 nodes of the mesh need 24 (2 per node)\n"},
        {"1  x  \n" + full.substr(7), ": value 2 of node 0 (\"x\") is not a number\n"},
    };
    for (const auto& c : cases)
    {
        dir_.Write("m_LIQUID_FLOW_PRESSURE1_primary_value.asc", c.text);
        // The files contain neither 7 nor 0, so a value loaded into node 3 despite the error would
        // show up in the last two checks.
        p.SetNodeValueAt(3, 1, 7.0);
        const CallResult r = Capture([&] { p.ReadPrimaryValueFile(); });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "Error in " + path + c.message);
        EXPECT_EQ(p.NodeValueAt(3, 1), 7.0);
        EXPECT_EQ(p.NodeValueAt(3, 0), 0.0);
    }
    std::filesystem::remove(path);
    const CallResult missing = Capture([&] { p.ReadPrimaryValueFile(); });
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.out, "Failure to open file: " + path + "\n");
}

TEST_F(ProcessDataFiles, UnwritablePathEndsTheRun)
{
    CQVProcess& p = Liquid();
    // The directory "absent" is never created, so the file cannot be opened for writing. The
    // process has no boundary records, yet the write still tries to open its file.
    SetModelPaths((dir_.path() / "absent" / "m").string());
    const CallResult r = Capture([&] { p.WriteEqsBCFile(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Failure to open file: " + (dir_.path() / "absent" / "m").string() +
                         "_LIQUID_FLOW_eqs_BC.asc\n");
}

// The list is meant for reading by eye: it gives each node's coordinates, variable name and value,
// with the boundary section before the source term section.
TEST_F(ProcessDataFiles, NodeListsHoldOnlyTheSectionsThatHaveNodes)
{
    CQVProcess& p = Liquid();
    const std::string path = File("_LIQUID_FLOW_BC_ST.asc");
    p.WriteBCSTNodeList();
    EXPECT_FALSE(std::filesystem::exists(path));  // no nodes: no file

    CSourceTerm term;
    term.setVariable(PrimaryVariable::PRESSURE1);
    auto* r = new CSTNodeRecord();
    r->geo_node_number = 8;  // (2, 1, 0)
    r->node_value = 0.5;
    p.st_node_records.push_back(r);
    // The record and its term are added as a pair. The record is given no variable name here, so
    // the PRESSURE1 in the output comes from the term.
    p.st_node_sources.push_back(&term);
    p.WriteBCSTNodeList();
    EXPECT_EQ(ReadFile(path), "#Source term or Neumann BC  (from " + path +
                                  ".st file) \n#Total ST nodes  1\n"
                                  "#Node index, x, y, z, name    value: \n"
                                  "8  PRESSURE1 2.000000000000e+00 1.000000000000e+00 "
                                  "0.000000000000e+00 5.000000000000e-01\n#STOP\n");

    p.bc_node_records.push_back(BC(1, 1, -1, -3.0));
    // A boundary record carries the variable name itself, unlike the source term record above.
    p.bc_node_records.back()->variable_name = "PRESSURE1";
    p.WriteBCSTNodeList();
    const std::string both = ReadFile(path);
    // Cuts the text at the source term heading, so only the boundary section in front of it is
    // compared.
    EXPECT_EQ(both.substr(0, both.find("#Source")),
              "#Dirchilet BC  (from " + path +
                  ".bc file) \n#Total BC nodes  1\n#Node index, name, x, y, z,   value: \n"
                  "1  PRESSURE1 1.000000000000e+00 0.000000000000e+00 0.000000000000e+00 "
                  "-3.000000000000e+00\n");
}
}  // namespace
