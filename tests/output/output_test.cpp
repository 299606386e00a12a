/*
 * Checks how OUTRead turns the text of an .out file into the entries of output_registry: block
 * boundaries, value lists, time lists, single values and the words that end the run. The fixture
 * first loads a small geometry, because the names after $GEO_TYPE are looked up in it. The tests
 * then write m.out into a temporary directory and read it under Capture, which hands back the
 * printed text and the exit code. The registry is shared state, so a test that reads several files
 * in a loop empties it with OUTDelete between rounds.
 */
#include "output/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geo/gli_reader.h"
#include "geo/polyline.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::TempDir;

class OutputFile : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string gli = dir_.Write("m.gli",
                                           "#POINTS\n"
                                           "0 0 0 0 $NAME P1\n"
                                           "1 1 0 0\n"
                                           "#POLYLINE\n"
                                           "$NAME PLY_1 $POINTS 0 1\n"
                                           "#STOP\n")
                                    .string();
        std::vector<std::string> errors;
        Capture([&] { GEOLIB::readGLIFile(gli, geo_, geo_name_, errors); });
    }
    // The path without an extension: OUTRead reads Base() + ".out", and file_base_name of the
    // outputs starts from the same string.
    std::string Base() const { return (dir_.path() / "m").string(); }

    // Writes m.out and reads it.
    CallResult Read(const std::string& text)
    {
        dir_.Write("m.out", text);
        // The return value is checked inside the lambda because Capture gives back the CallResult
        // and not what OUTRead returned.
        return Capture([&] { EXPECT_TRUE(OUTRead(Base(), geo_, geo_name_)); });
    }

    // Reads one block and returns the output it gave.
    const COutput& ReadOne(const std::string& block)
    {
        // The closing #STOP is added here, so block holds keyword lines and has to end with a line
        // break unless it is empty.
        Read("#OUTPUT\n" + block + "#STOP\n");
        // ASSERT_EQ needs a function returning void, so a wrong count is recorded and the code
        // goes on; at(0) then throws on an empty registry instead of reading past its end.
        EXPECT_EQ(output_registry.size(), 1u);
        return *output_registry.at(0);
    }

    // Declared first, so it is constructed before the directory and the geometry and destroyed
    // after them.
    trx::test::FreshModel model_;
    TempDir dir_;
    GEOLIB::GEOObjects geo_;
    std::string geo_name_;
};

TEST_F(OutputFile, MissingFileReturnsFalseSilently)
{
    const CallResult r = Capture([&] { EXPECT_FALSE(OUTRead(Base(), geo_, geo_name_)); });
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_TRUE(output_registry.empty());
}

TEST_F(OutputFile, StopFirstGivesNoOutputs)
{
    // The complete block behind #STOP would give one entry if reading went on, so the empty
    // registry shows that #STOP ends the file.
    const CallResult r = Read("#STOP\n#OUTPUT\n $NOD_VALUES\n  HEAD\n");
    EXPECT_EQ(r.out, "OUTRead\n");
    EXPECT_TRUE(output_registry.empty());
}

TEST_F(OutputFile, DefaultsOfABlockWithoutKeywords)
{
    const COutput& out = ReadOne("");
    EXPECT_EQ(out.getGeometryType(), GeoType::DOMAIN);
    EXPECT_EQ(out.getGeometryObject(), nullptr);
    EXPECT_EQ(out.getType(), ProcessType::INVALID_PROCESS);
    EXPECT_EQ(out.getDisType(), DistributionType::INVALID_DIS_TYPE);
    EXPECT_EQ(out.dat_type_name, "TECPLOT");
    EXPECT_EQ(out.step_interval, -1);
    EXPECT_EQ(out.time_mode, "TIMES");
    EXPECT_TRUE(out.output_times.empty());
    EXPECT_EQ(out.amplifier, 0.0);
    EXPECT_FALSE(out.write_started);
    EXPECT_EQ(out.file_base_name, Base());
}

TEST_F(OutputFile, NumbersAndVersionTag)
{
    // The version tag applies to the blocks that follow it: the first output keeps the plain base
    // name, the other two get the suffix. The comment line between blocks adds no entry, and
    // number counts the blocks from 0.
    Read("#OUTPUT\n $NOD_VALUES\n  HEAD\n"
         "; a comment between blocks\n#VERSION\n"
         "#OUTPUT\n $DAT_TYPE\n  VTK\n"
         "#OUTPUT\n#STOP\n");
    ASSERT_EQ(output_registry.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(output_registry[i]->number, i);
    EXPECT_EQ(output_registry[0]->file_base_name, Base());
    EXPECT_EQ(output_registry[1]->file_base_name, Base() + "(V5.5(QX))");
    EXPECT_EQ(output_registry[2]->file_base_name, Base() + "(V5.5(QX))");
    EXPECT_EQ(output_registry[0]->node_value_names, std::vector<std::string>{"HEAD"});
    EXPECT_EQ(output_registry[1]->dat_type_name, "VTK");
}

TEST_F(OutputFile, TimeLists)
{
    struct Case
    {
        const char* text;
        std::vector<double> times;
        int interval;
        const char* mode;
    };
    // STEPPING 0.5 2 adds the step up to and including the end; with 3 2 the first time is already
    // past the end, so the list stays empty. A line gives one time, so 30 is dropped; abc counts
    // as 0 and 2.5e1x as its leading number, 25. STEPS keeps the times read before it but switches
    // the mode.
    const Case cases[] = {
        {"STEPPING 0.5 2\n", {0.5, 1.0, 1.5, 2.0}, -1, "TIMES"},
        {"STEPPING 3 2\n", {}, -1, "TIMES"},
        {"10\n20\nSTEPS 5\n", {10.0, 20.0}, 5, "STEPS"},
        {"10 30\n abc\n 2.5e1x\n", {10.0, 0.0, 25.0}, -1, "TIMES"},
        {"STEPS 4\n 7\n", {}, 4, "STEPS"},  // the list ends after STEPS
    };
    for (const Case& c : cases)
    {
        const COutput& out = ReadOne(std::string(" $TIM_TYPE\n") + c.text);
        EXPECT_EQ(out.output_times, c.times) << c.text;
        EXPECT_EQ(out.step_interval, c.interval) << c.text;
        EXPECT_EQ(out.time_mode, c.mode) << c.text;
        // ReadOne expects exactly one entry, so the output of this round has to go before the next
        // one is read.
        OUTDelete();
    }
}

TEST_F(OutputFile, SteppingThatCannotEndIsRefused)
{
    // Steps of 0 and -1 never reach the end, x is no number, and 1e-300 is so small that adding it
    // soon leaves a double unchanged.
    for (const char* entry : {"STEPPING 0 2", "STEPPING -1 2", "STEPPING 1e-300 1", "STEPPING x 2"})
    {
        dir_.Write("m.out", std::string("#OUTPUT\n $TIM_TYPE\n  ") + entry + "\n#STOP\n");
        const CallResult r = Capture([&] { OUTRead(Base(), geo_, geo_name_); });
        EXPECT_EQ(r.exit_code, 1) << entry;
        EXPECT_NE(r.out.find("Error in " + Base() + ".out: $TIM_TYPE STEPPING"), std::string::npos)
            << r.out;
        OUTDelete();
    }
}

TEST_F(OutputFile, ListStyles)
{
    // In $NOD_VALUES a line gives its first word, so HEAD is dropped, and blank or comment lines
    // do not end the list. $PCON_VALUES takes each word of a line and knows no comments, which is
    // why ;D becomes a name.
    const COutput& out = ReadOne(
        " $NOD_VALUES\n  PRESSURE1 HEAD\n\n  ; comment\n  SATURATION1 ; note\n"
        " $PCON_VALUES\n  A B\n  C ;D\n"
        " $ELE_VALUES\n  VELOCITY1_X rest of line\n\n  VELOCITY1_Y\n"
        " $MMP_VALUES\n  POROSITY\n $MFP_VALUES\n  DENSITY1\n"
        " $RWPT_VALUES\n  PARTICLES\n");
    EXPECT_EQ(out.node_value_names, (std::vector<std::string>{"PRESSURE1", "SATURATION1"}));
    EXPECT_EQ(out.pcon_value_names, (std::vector<std::string>{"A", "B", "C", ";D"}));
    EXPECT_EQ(out.element_value_names, (std::vector<std::string>{"VELOCITY1_X", "VELOCITY1_Y"}));
    EXPECT_EQ(out.medium_value_names, std::vector<std::string>{"POROSITY"});
    EXPECT_EQ(out.fluid_value_names, std::vector<std::string>{"DENSITY1"});
    EXPECT_EQ(out.particle_value_names, std::vector<std::string>{"PARTICLES"});
}

TEST_F(OutputFile, ListEndingAtTheNextBlock)
{
    // Here the next #OUTPUT line is what ends a list or value. It must still open its own block;
    // if the list reader used it up, fewer than five outputs would result.
    Read("#OUTPUT\n $NOD_VALUES\n  HEAD\n#OUTPUT\n $PCON_VALUES\n  A\n#OUTPUT\n $ELE_VALUES\n  E\n"
         "#OUTPUT\n $TIM_TYPE\n 1\n#OUTPUT\n $DAT_TYPE\n  PVD\n#STOP\n");
    ASSERT_EQ(output_registry.size(), 5u);
    EXPECT_EQ(output_registry[0]->node_value_names, std::vector<std::string>{"HEAD"});
    EXPECT_EQ(output_registry[1]->pcon_value_names, std::vector<std::string>{"A"});
    EXPECT_EQ(output_registry[2]->element_value_names, std::vector<std::string>{"E"});
    EXPECT_EQ(output_registry[3]->output_times, std::vector<double>{1.0});
    EXPECT_EQ(output_registry[4]->dat_type_name, "PVD");
}

TEST_F(OutputFile, SingleValueKeywords)
{
    // $VARIABLESHARING and $TECPLOT_ZONE_SHARE are flags without a value line, so the keyword
    // right after them must still be recognised.
    const COutput& out = ReadOne(
        " $DAT_TYPE\n  PVD_A ignored\n $AMPLIFIER\n  100\n $PCS_TYPE\n  LIQUID_FLOW\n"
        " $DIS_TYPE\n  AVERAGE\n $MSH_TYPE\n  GROUNDWATER_FLOW\n $VARIABLESHARING\n"
        " $TECPLOT_ZONE_SHARE\n $GEO_TYPE\n  POLYLINE PLY_1\n");
    EXPECT_EQ(out.dat_type_name, "PVD_A");
    EXPECT_EQ(out.amplifier, 100.0);
    EXPECT_EQ(out.getType(), ProcessType::LIQUID_FLOW);
    EXPECT_EQ(out.getDisType(), DistributionType::AVERAGE);
    EXPECT_EQ(out.msh_type_name, "GROUNDWATER_FLOW");
    EXPECT_TRUE(out.variable_sharing);
    EXPECT_TRUE(out.zone_share);
    EXPECT_EQ(out.getGeometryType(), GeoType::POLYLINE);
    EXPECT_EQ(out.getGeoName(), "PLY_1");
    ASSERT_NE(out.getGeometryObject(), nullptr);
    EXPECT_NE(dynamic_cast<const GEOLIB::Polyline*>(out.getGeometryObject()), nullptr);
}

TEST_F(OutputFile, ValueWordsAreReadWithoutCommentHandling)
{
    // The semicolon itself is taken as the process name. It matches no process, which leaves
    // INVALID_PROCESS without ending the run.
    const COutput& out = ReadOne(" $PCS_TYPE\n; LIQUID_FLOW\n $DAT_TYPE\n ;c\n");
    EXPECT_EQ(out.getType(), ProcessType::INVALID_PROCESS);
    EXPECT_EQ(out.dat_type_name, ";c");
}

TEST_F(OutputFile, FatalWords)
{
    struct Case
    {
        const char* block;
        const char* message;
    };
    const Case cases[] = {
        {" $DIS_TYPE\n  FOO\n", "convertDisType #FOO# not found"},
        {" $GEO_TYPE\n  POLYLINE NOPE\n",
         "error in GeoIO::readGeoInfo: polyline name \"NOPE\" not found!"},
        {" $AMPLIFIER\n  big\n", "$AMPLIFIER needs a number, not \"big\""},
    };
    for (const Case& c : cases)
    {
        dir_.Write("m.out", std::string("#OUTPUT\n") + c.block + "#STOP\n");
        const CallResult r = Capture([&] { OUTRead(Base(), geo_, geo_name_); });
        EXPECT_EQ(r.exit_code, 1) << c.block;
        // The two streams are joined because the check does not depend on which of them carries
        // the message.
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
        OUTDelete();
    }
}

TEST_F(OutputFile, UnknownGeometryWordLeavesTheDomain)
{
    // LAYER is no known geometry word: unlike an unknown polyline name it does not end the run,
    // and the keyword after it is still read.
    const COutput& out = ReadOne(" $GEO_TYPE\n  LAYER 3\n $DAT_TYPE\n  VTK\n");
    EXPECT_EQ(out.getGeometryType(), GeoType::DOMAIN);
    EXPECT_EQ(out.dat_type_name, "VTK");
}

TEST(OutputHelpers, MarksAndNumbers)
{
    EXPECT_TRUE(HasKeywordMark("a#b"));
    EXPECT_FALSE(HasKeywordMark("a$b"));
    EXPECT_TRUE(HasSubKeywordMark(" $X"));
    EXPECT_EQ(unsignedToString(0), "0");
    // The largest 32-bit unsigned value; a detour through a signed int would print -1.
    EXPECT_EQ(unsignedToString(4294967295u), "4294967295");
}
}  // namespace
