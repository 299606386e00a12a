/*
 * Feeds small source term texts to STRead and checks the CSourceTerm objects it leaves in the
 * global st_registry, or the messages and exit code when the input is bad. Each text goes through
 * the fixture's Read, which returns the captured output as a CallResult, so a read that ends the
 * run can still be examined. The registry outlives a single read, so tests that read more than
 * once call STDelete in between. Terms are then looked up by index, in the order their blocks
 * stand in the text.
 */
#include "process/source_term.h"

#include <gtest/gtest.h>

#include "tests/process/condition_fixture.h"
#include "tests/support/broken_files.h"

namespace
{
using trx::test::CallResult;

class STReader : public trx::test::ConditionFixture
{
protected:
    // The lambda drops STRead's return value, so tests using this helper judge a read by its
    // output, its exit code and the registry. A test that needs the returned flag has to call
    // STRead itself.
    CallResult Read(const std::string& text)
    {
        return ReadFileWith("st", text, [](const std::string& b, GEOLIB::GEOObjects& g,
                                           const std::string& n) { STRead(b, g, n); });
    }
};

// Ends without #STOP on purpose: tests append more keywords to the same block, put it behind
// another block, or leave the end marker out altogether.
constexpr const char* kWell =
    "#SOURCE_TERM\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
    " $GEO_TYPE\n  POINT P1\n $DIS_TYPE\n  CONSTANT -1.5e-3\n $TIM_TYPE\n  CURVE 2\n";

TEST_F(STReader, KeywordsOfOneBlock)
{
    // $NODE_AVERAGING and $DISTRIBUTE_VOLUME_FLUX are followed directly by the next keyword, so
    // their mere presence must set the flag, while $CHANNEL takes its value from the next line.
    const CallResult r = Read(std::string(kWell) +
                              " $FCT_TYPE\n  PUMP_METHOD 3\n $MSH_TYPE\n  NODE 5\n"
                              " $TIME_INTERPOLATION\n  PIECEWISE_CONSTANT\n $NODE_AVERAGING\n"
                              " $DISTRIBUTE_VOLUME_FLUX\n $CHANNEL\n 1\n $AIR_BREAKING\n 0.5 2 1\n"
                              "#STOP\n");
    EXPECT_EQ(r.out, "STRead ... done, read 1 source terms\n");
    // An ASSERT leaves the test on failure, which keeps the index below from reaching into an
    // empty registry.
    ASSERT_EQ(st_registry.size(), 1u);
    const CSourceTerm& st = *st_registry[0];
    EXPECT_EQ(st.getType(), ProcessType::GROUNDWATER_FLOW);
    EXPECT_EQ(st.getVariable(), PrimaryVariable::HEAD);
    EXPECT_EQ(st.getGeometryType(), GeoType::POINT);
    EXPECT_EQ(st.geometry_name, "P1");
    EXPECT_EQ(st.getDisType(), DistributionType::CONSTANT);
    EXPECT_DOUBLE_EQ(st.geo_node_value, -1.5e-3);
    EXPECT_EQ(st.tim_type_name, "CURVE");
    EXPECT_EQ(st.curve_index, 2);
    EXPECT_EQ(st.function_name, "PUMP_METHOD");
    EXPECT_EQ(st.function_method, 3);
    EXPECT_EQ(st.msh_type_name, "NODE");
    EXPECT_EQ(st.mesh_node, 5);
    EXPECT_EQ(st.interpolation_method, 1);
    EXPECT_TRUE(st.node_averaging);
    EXPECT_TRUE(st.distribute_volume_flux);
    EXPECT_TRUE(st.channel);
    EXPECT_TRUE(st.channel_value);
    // The three $AIR_BREAKING numbers 0.5 2 1 all differ, so expecting 1.0 pins this field to the
    // third of them.
    EXPECT_DOUBLE_EQ(st.air_breaking_lower_pressure, 1.0);
}

// The totals over analytical terms are filled in when #STOP is met. The same two blocks are read
// without and with that line: the counts stay 0 and 0 first, then become 1 and 7.
TEST_F(STReader, BlocksWithoutStopLeaveAnalyticalCountsAtZero)
{
    const std::string analytical =
        "#SOURCE_TERM\n $PCS_TYPE\n  HEAT_TRANSPORT\n $PRIMARY_VARIABLE\n  TEMPERATURE1\n"
        " $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  ANALYTICAL 1 2 3 4 5 6 7 8 9\n";
    Read(analytical + kWell);
    ASSERT_EQ(st_registry.size(), 2u);
    EXPECT_TRUE(st_registry[0]->analytical);
    EXPECT_EQ(st_registry[0]->analytical_term_count, 7u);
    EXPECT_EQ(st_registry[0]->analytical_source_count, 0);
    EXPECT_EQ(st_registry[0]->analytical_max_terms, 0u);
    EXPECT_EQ(analytical_geometry_names, (std::vector<std::string>{"BOTTOM"}));
    // Without this the second read would append behind the first two terms, and index 1 would
    // still be a term from the read without #STOP.
    STDelete();
    Read(analytical + kWell + "#STOP\n");
    // Index 1 is the well at POINT P1, not the analytical term, so the totals must also reach
    // terms that are not analytical themselves.
    EXPECT_EQ(st_registry[1]->analytical_source_count, 1);
    EXPECT_EQ(st_registry[1]->analytical_max_terms, 7u);
}

TEST_F(STReader, ABlockThatReadsNothingEndsTheRun)
{
    // The source term would be dropped.
    const CallResult r = Read("#SOURCE_TERM\n#STOP\n");
    EXPECT_EQ(r.exit_code, 1);
    // Searching backwards from position 0 can match just at the start, so this tests that the
    // error output begins with the warning; further text may follow.
    EXPECT_EQ(r.err.rfind("WARNING: in STRead: could not read source term\n", 0), 0u) << r.err;
}

// One DISPLACEMENT_N block yields an X1 and a Y1 term, so the two blocks here give three registry
// entries and the LIQUID_FLOW term moves to index 2.
TEST_F(STReader, DisplacementNormalSplitsIntoTwoTermsSharingTheirParts)
{
    const CallResult r = Read(
        "#SOURCE_TERM\n $PCS_TYPE\n  DEFORMATION\n $PRIMARY_VARIABLE\n  DISPLACEMENT_N\n"
        " $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  FUNCTION\n 1+1*x\n"
        "#SOURCE_TERM\n $PCS_TYPE\n  LIQUID_FLOW\n $DIS_TYPE\n  CONSTANT_NEUMANN 0\n"
        "#STOP\n");
    // The message is matched character for character, so rewording it in the reader means changing
    // it here too. It does not stop the read: the zero-valued term is still registered at index 2.
    EXPECT_NE(r.out.find("Warning in CSourceTerm::ReadDistributionType (): Zero is set to the "
                         "distribution type CONSTANT_NEUMANN, which actually does nothing. There "
                         "might be a mistake in yoru ST file. \n"),
              std::string::npos)
        << r.out;
    ASSERT_EQ(st_registry.size(), 3u);
    EXPECT_EQ(st_registry[0]->getVariable(), PrimaryVariable::DISPLACEMENT_X1);
    EXPECT_EQ(st_registry[1]->getVariable(), PrimaryVariable::DISPLACEMENT_Y1);
    EXPECT_TRUE(st_registry[0]->split_displacement);
    EXPECT_TRUE(st_registry[1]->split_displacement);
    EXPECT_EQ(st_registry[0]->distribution_function, st_registry[1]->distribution_function);
    EXPECT_EQ(st_registry[2]->getDisType(), DistributionType::CONSTANT_NEUMANN);
    // TearDown deletes both halves; the sanitizer build catches a double release.
}

TEST_F(STReader, DistributionValues)
{
    // Six header lines come first, then pairs of time and file name up to #STOP. The entry for
    // time 99 stands behind #STOP and must not show up in file_times or file_names.
    dir_.Write("rain.lst",
               "ncols 2\nnrows 3\nxllcorner 0.5\nyllcorner 1.5\ncellsize 10\nNODATA_value -9\n"
               "0 r0.bin\n10 r10.bin\n#STOP\n99 never.bin\n");
    dir_.Write("climate.stn", trx::test::ReadFile(std::string(TRX_TEST_DATA_DIR) +
                                                   "/geo/data/stations/climate.stn"));
    const char* head = "#SOURCE_TERM\n $PCS_TYPE\n  OVERLAND_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n";
    std::string text;
    // The position in this list is the index checked below: LINEAR_NEUMANN becomes s[0] and
    // SYSTEM_DEPENDENT s[9]. A new entry in the middle shifts the later checks; one at the end
    // still moves the condition block from s[10].
    for (const char* dis :
         {"LINEAR_NEUMANN 2\n  0 1.5 ; first\n  1 0\n", "CRITICALDEPTH 2\n 0.25\n",
          "NORMALDEPTH 3\n -1 0.5\n", "GREEN_AMPT 1\n 0.1 2e-6 1e-5 0.3\n",
          "TRANSFER_SURROUNDING 20 285\n", "DIRECT nodes.txt\n", "PRECIPITATION rain.lst\n",
          "CLIMATE climate.stn\n", "RECHARGE 4\n", "SYSTEM_DEPENDENT\n"})
        text += std::string(head) + " $DIS_TYPE\n  " + dis;
    // The coupled form spreads over four lines: distribution and value, coupled process, coupled
    // variable, then four numbers. These land in order as coefficient 1e-3, rill depth 0.01, given
    // value 2 and leakance fraction 0.25.
    text += std::string(head) + " $DIS_TYPE_CONDITION\n  CONSTANT 1\n  PCS LIQUID_FLOW\n"
            "  PRESSURE1\n  1e-3 0.01 2 0.25\n";
    Read(text + "#STOP\n");
    ASSERT_EQ(st_registry.size(), 11u);
    const auto& s = st_registry;
    EXPECT_EQ(s[0]->linear_point_ids, (std::vector<int>{0, 1}));
    // The text after the semicolon on the first pair must not disturb the reading of the second
    // pair.
    EXPECT_EQ(s[0]->linear_point_values, (std::vector<double>{1.5, 0.0}));
    EXPECT_DOUBLE_EQ(s[1]->geo_node_value, 2);
    EXPECT_DOUBLE_EQ(s[1]->rill_depth, 0.25);
    EXPECT_DOUBLE_EQ(s[2]->normal_depth_slope, -1);
    EXPECT_DOUBLE_EQ(s[2]->rill_depth, 0.5);
    EXPECT_DOUBLE_EQ(s[3]->green_ampt_moisture_deficit, 0.3);
    EXPECT_DOUBLE_EQ(s[4]->transfer_coefficient, 20);
    EXPECT_DOUBLE_EQ(s[4]->surrounding_value, 285);
    // DIRECT stores the name with the model directory in front, whereas CLIMATE keeps it as
    // written in the file.
    EXPECT_EQ(s[5]->file_name, model_directory + "nodes.txt");
    ASSERT_NE(s[6]->precipitation_header, nullptr);
    EXPECT_EQ(*s[6]->precipitation_header, (std::array<double, 6>{2, 3, 0.5, 1.5, 10, -9}));
    EXPECT_EQ(s[6]->file_times, (std::vector<double>{0, 10}));
    EXPECT_EQ(s[6]->file_names, (std::vector<std::string>{"r0.bin", "r10.bin"}));
    EXPECT_EQ(s[7]->file_name, "climate.stn");
    EXPECT_EQ(s[7]->stations.size(), 4u);  // two stations and two boreholes
    EXPECT_DOUBLE_EQ(s[8]->geo_node_value, 4);
    EXPECT_EQ(s[9]->getDisType(), DistributionType::SYSTEM_DEPENDENT);
    const CSourceTerm& c = *s[10];
    EXPECT_TRUE(c.coupled);
    EXPECT_EQ(c.coupled_process_type_name, "LIQUID_FLOW");
    EXPECT_EQ(c.coupled_variable_name, "PRESSURE1");
    EXPECT_DOUBLE_EQ(c.coupling_coefficient, 1e-3);
    EXPECT_DOUBLE_EQ(c.rill_depth, 0.01);
    EXPECT_DOUBLE_EQ(c.given_coupling_value, 2);
    EXPECT_DOUBLE_EQ(c.residual_leakance_fraction, 0.25);
}

TEST_F(STReader, FatalInput)
{
    // Both strings are fragments looked for anywhere in the captured output, so wording around
    // them may change without breaking a case.
    struct Case
    {
        const char* block;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {" $PCS_TYPE\n MASS_TRANSPORT\n $COMP_NAME\n  Tracer\n",
         "Error: In reading ST file, the input component names are not found in MCP file!!!\n",
         ""},
        {" $DIS_TYPE\n  PRECIPITATION missing.lst\n", "Could not find file ", ""},
        {" $DIS_TYPE\n  UNIFORM 1\n", "convertDisType #UNIFORM# not found", ""},
        {" $DIS_TYPE\n  LINEAR 2\n 0 1\n", "m.st: $DIS_TYPE LINEAR 2", ""},
        {" $DIS_TYPE\n  CLIMATE none.stn\n", "$DIS_TYPE CLIMATE none.stn: no station", ""},
    };
    for (const Case& c : cases)
    {
        const CallResult r = Read(std::string("#SOURCE_TERM\n") + c.block + "#STOP\n");
        EXPECT_EQ(r.exit_code, 1) << c.block;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Clears whatever the failed read had already registered, so that the next case starts
        // from an empty registry.
        STDelete();
    }
}

// Every mistake is named with the file, the line and the word; unknown
// keywords are warned about and skipped, everything else ends the run.
TEST_F(STReader, BrokenFilesAreReportedWhereTheyAreBroken)
{
    // Gives the model one known process, which the report on a misspelt process type lists as the
    // model's processes.
    AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", nullptr);
    const std::string head = "#SOURCE_TERM\n $PCS_TYPE\n  GROUNDWATER_FLOW\n";
    const std::string well = head + " $PRIMARY_VARIABLE\n  HEAD\n $GEO_TYPE\n  POINT P1\n";
    using trx::test::BrokenFile;
    // A trailing false marks the cases that merely warn and let the run go on, here the misspelt
    // keyword and the content without a block.
    const BrokenFile cases[] = {
        {"misspelt variable", head + " $PRIMARY_VARIABLE\n  HEADD\n",
         "Error: $PRIMARY_VARIABLE \"HEADD\" is no primary variable (did you mean \"HEAD\"?)\n",
         "m.st\", line 5, word \"HEADD\""},
        {"misspelt process type", "#SOURCE_TERM\n $PCS_TYPE\n  LIQUID_FLOWS\n",
         "\"LIQUID_FLOWS\" is no process type (did you mean \"LIQUID_FLOW\"?); the model's "
         "processes are \"GROUNDWATER_FLOW\"\n"},
        {"mesh type other than NODE", well + " $MSH_TYPE\n  ELEMENT 4\n",
         "Error: $MSH_TYPE \"ELEMENT\" is no mesh type of a source term; the one mesh type is "
         "\"NODE\"\n",
         "line 9"},
        {"constant without value", well + " $DIS_TYPE\n  CONSTANT\n",
         "$DIS_TYPE has too few values: value 2 is missing from \"CONSTANT\""},
        {"second line of a distribution missing", well + " $DIS_TYPE\n  CRITICALDEPTH 1\n#STOP\n",
         "Error: $DIS_TYPE CRITICALDEPTH has no value\n", "line 9"},
        {"geometry type missing", head + " $GEO_TYPE\n $DIS_TYPE\n  CONSTANT 1\n",
         "Error: $GEO_TYPE has no value\n", "line 4"},
        {"unknown interpolation", well + " $TIME_INTERPOLATION\n  CUBIC\n",
         "Error: $TIME_INTERPOLATION \"CUBIC\" is no interpolation; the interpolations are"},
        {"flag beyond 0 and 1", well + " $CHANNEL\n  2\n",
         "Error: $CHANNEL value \"2\" must be from 0 to 1\n"},
        {"misspelt keyword", well + " $DIS_TYP\n  CONSTANT 1\n#STOP\n",
         "Warning: unknown keyword \"$DIS_TYP\" in #SOURCE_TERM is skipped; did you mean "
         "\"$DIS_TYPE\"?\n",
         "line 8", false},
        {"random bytes", std::string("\x93\x11 \xfe\n\x01\x02\n", 8),
         "Warning: the file has content, but no #SOURCE_TERM block was read from it\n", "m.st\"\n",
         false},
    };
    for (const BrokenFile& c : cases)
    {
        trx::test::ExpectReport(Read(c.text), c);
        STDelete();
    }
}

TEST_F(STReader, MissingFileWarns)
{
    // Calls STRead directly because Read would first write the file whose absence is tested. A
    // missing file makes it return false with a warning as the whole standard output.
    const CallResult r = trx::test::Capture([&] { EXPECT_FALSE(STRead(base(), geo_, geo_name_)); });
    EXPECT_EQ(r.out, "! Warning in STRead: No source terms !\n");
}
}  // namespace
