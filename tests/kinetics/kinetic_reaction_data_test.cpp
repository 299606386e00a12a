// The "#KINREACTIONDATA" block: the first trial step, the sorption surfaces,
// the geometry lists, the copy modes and the deactivation settings.

#include "kinetics/kinetic_reaction_data.h"

#include <gtest/gtest.h>

#include "tests/kinetics/krc_fixture.h"

namespace trx::test
{
namespace
{
// Runs the text of a "#KINREACTIONDATA" block through the reader and checks the fields it leaves
// in the settings record. Most tests read into the fixture's record settings_, while those with a
// table of cases read each case into a fresh record, so that nothing carries over from one to the
// next. Faulty input shows in three ways: a warning on the output with the bad value dropped, a
// message on the output with exit code 1, or a message on the error stream with exit code 1.
class SettingsBlock : public KrcFixture
{
protected:
    CallResult ReadSettings(const std::string& text) { return ReadBlock(settings_, text); }
    CKinReactData settings_;
};

// No case gives both steps, so the larger value is always taken against a default. The empty block
// yields 1e-10, which means that neither default lies above it and that 1e-6 and 1e-3 win when
// given.
TEST_F(SettingsBlock, FirstTrialStepIsTheLargerOfInitialAndMinimumStep)
{
    const struct
    {
        const char* block;
        double usedt;
    } cases[] = {
        {" $INITIAL_TIMESTEP\n  1e-6\n", 1e-6},
        {" $MIN_TIMESTEP\n  1e-3\n", 1e-3},
        {"", 1e-10},
    };
    for (const auto& c : cases)
    {
        CKinReactData d;
        ReadBlock(d, c.block);
        EXPECT_EQ(d.usedt, c.usedt) << c.block;
    }
}

TEST_F(SettingsBlock, SurfacesAreStoredBySurfIdWithinTheirCount)
{
    // Surface 2 is never given and keeps the filler -1. Id 3 lies past the three slots and id -1
    // before them, so 40 and 50 are reported and dropped.
    const CallResult r = ReadSettings(" $SURFACES\n  0 10\n  1 20\n  3 40\n  -1 50\n#STOP\n");
    EXPECT_EQ(settings_.surface_capacities, (std::vector<double>{10, 20, -1}));
    EXPECT_EQ(r.out,
              " Warning in CKinReactData::Read: Specified surf_id 3 is equal\n"
              " or larger than max no. of surfaces maxSurfaces = 3.\n"
              " First surf_id specified in KRC input file should be 0.\n"
              "Warning: $SURFACES surf_id -1 is negative; its value is not stored\n");
}

TEST_F(SettingsBlock, EveryGeometryListOfTheBlockIsRead)
{
    // A repeated keyword appends to its list instead of replacing it. The last header names both
    // keywords, and P2 goes to the no-reaction list alone.
    ReadSettings(
        " $NO_REACTIONS\n  POINT P1\n"
        " $ALLOW_REACTIONS\n  POLYLINE LINE\n  SURFACE S1\n"
        " $NO_REACTIONS\n  DOMAIN\n"
        " $ALLOW_REACTIONS $NO_REACTIONS\n  POINT P2\n");
    // Kinds, names and ids are parallel lists with one entry per geometry. DOMAIN has no name, so
    // an empty one and id -1 keep the lists aligned.
    EXPECT_EQ(settings_.no_reaction_geometry_kinds,
              (std::vector<std::string>{"POINT", "DOMAIN", "POINT"}));
    EXPECT_EQ(settings_.no_reaction_geometry_names, (std::vector<std::string>{"P1", "", "P2"}));
    EXPECT_EQ(settings_.no_reaction_geometry_ids, (std::vector<int>{1, -1, 2}));
    EXPECT_EQ(settings_.allow_geometry_kinds, (std::vector<std::string>{"POLYLINE", "SURFACE"}));
    EXPECT_EQ(settings_.allow_geometry_names, (std::vector<std::string>{"LINE", "S1"}));
    EXPECT_EQ(settings_.allow_geometry_ids, (std::vector<int>{0, -1}));
}

TEST_F(SettingsBlock, UnknownGeometryOfAListEndsTheRun)
{
    const struct
    {
        const char* block;
        const char* message;
    } cases[] = {
        {" $NO_REACTIONS\n  POINT P9\n",
         "error in CKinReactData::Read: (type=POINT): P9 point name not found!\n"},
        {" $ALLOW_REACTIONS\n  POLYLINE NONE\n",
         "error in CKinReactData::Read: polyline name NONE not found!\n"},
    };
    for (const auto& c : cases)
    {
        CKinReactData d;
        const CallResult r = ReadBlock(d, c.block);
        EXPECT_EQ(r.exit_code, 1) << c.block;
        EXPECT_EQ(r.err, c.message);
    }
}

TEST_F(SettingsBlock, CopyConcentrationsTakesExactlyOneOfThreeModes)
{
    const std::string kIntro =
        "COPY_CONCENTRATIONS allows copying concentrations after reactions to neighbouring nodes "
        "for symmetric models:\n"
        " - BATCH: 2 node quasi 0D models.\n"
        " - RADIAL symmetric quasi 2D hex models with y = 0 as symmetry axis.\n"
        " - 2DIN3D: vertical x-z cross sections in full 3D hex models with arbitrary y as "
        "symmetry axis.\n";
    for (const char* mode : {"RADIAL", "BATCH", "2DIN3D"})
    {
        CKinReactData d;
        const CallResult r = ReadBlock(d, std::string(" $COPY_CONCENTRATIONS\n  ") + mode + "\n");
        EXPECT_EQ(r.out, kIntro);
        EXPECT_TRUE(d.copy_concentrations);
        EXPECT_EQ(d.copy_mode_radial, std::string(mode) == "RADIAL") << mode;
        EXPECT_EQ(d.copy_mode_batch, std::string(mode) == "BATCH") << mode;
        EXPECT_EQ(d.copy_mode_2din3d, std::string(mode) == "2DIN3D") << mode;
    }
    // The mode is matched by case, so "radial" is none of the three. The introduction is already
    // printed when the run ends.
    const CallResult r = ReadSettings(" $COPY_CONCENTRATIONS\n  radial\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kIntro +
                         "Error in CKinReactData::Read: $COPY_CONCENTRATIONS: No copy mode "
                         "defined.\n"
                         " Define either RADIAL or BATCH or 2DIN3D. Terminating now!\n");
}

TEST_F(SettingsBlock, DeactivationTakesItsFiveValues)
{
    ReadSettings(" $REACTION_DEACTIVATION\n  2 1e-5 1 RELATIVE 1e-6\n");
    EXPECT_EQ(settings_.deactivation_mode, 2);
    EXPECT_EQ(settings_.deactivation_threshold, 1e-5);
    EXPECT_EQ(settings_.deactivated_nodes_output, 1);
    EXPECT_TRUE(settings_.relative_deactivation);
    EXPECT_EQ(settings_.second_deactivation_threshold, 1e-6);

    // A line that stops after ABSOLUTE leaves the second threshold at -1. A new record is needed
    // because settings_ already holds the relative flag and 1e-6.
    CKinReactData absolute;
    ReadBlock(absolute, " $REACTION_DEACTIVATION\n  1 0.5 0 ABSOLUTE\n");
    EXPECT_FALSE(absolute.relative_deactivation);
    EXPECT_EQ(absolute.second_deactivation_threshold, -1.0);
}
}  // namespace
}  // namespace trx::test
