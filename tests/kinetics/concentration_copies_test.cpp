// The copy of the reacted concentrations onto the mirror nodes: the checks
// of the mesh on the first call (a switched-off option stays off), the
// batch line and the radially symmetric hexahedron.

#include <gtest/gtest.h>

#include "tests/kinetics/kinetic_nodes_fixture.h"

namespace trx::test
{
namespace
{
class ConcentrationCopies : public KineticNodes
{
protected:
    // The kinetic settings with the copy in `mode` and the nodes listed as
    // nodes without reactions.
    CKinReactData& Copy(const char* mode, std::vector<int> off)
    {
        CKinReactData& s = Settings();
        s.copy_concentrations = true;
        s.copy_mode_batch = std::string(mode) == "BATCH";
        s.copy_mode_radial = std::string(mode) == "RADIAL";
        s.no_reaction_nodes.assign(static_cast<std::size_t>(NodeCount()), false);
        for (const int i : off)
            s.no_reaction_nodes[static_cast<std::size_t>(i)] = true;
        return s;
    }
    static CallResult Run()
    {
        return Capture([] { Settings().CopyConcentrations(); });
    }
    // One hexahedron on y = -1 .. 1 (nodes 0, 1 at y = -1 and 2, 3 at y = 1
    // in the bottom face, 4 to 7 above them), mirrored about y = 0 when
    // `mirrored`.
    static void UseHexahedron(bool mirrored)
    {
        const double y = mirrored ? 1.0 : 2.0;
        mesh_registry.push_back(BuildMesh({{0, -1, 0},
                                           {1, -1, 0},
                                           {1, y, 0},
                                           {0, y, 0},
                                           {0, -1, 1},
                                           {1, -1, 1},
                                           {1, y, 1},
                                           {0, y, 1}},
                                          {{MshElemType::HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}}})
                                    .release());
    }
};

TEST_F(ConcentrationCopies, BatchLineCopiesIntoItsNodeWithoutReactions)
{
    UseLine(2);
    AddComponent("A", 0);
    SetConcentration("A", 0, 3.0, 1.0);
    SetConcentration("A", 1, 9.0, 1.0);
    Copy("BATCH", {1});
    const CallResult r = Run();
    EXPECT_EQ(r.out, " CopyConcentrations \n     at 1 of 2 nodes.\n");
    EXPECT_EQ(Concentration("A", 1), 3.0);
    EXPECT_EQ(Concentration("A", 1, false), 1.0);  // the old level is left
}

TEST_F(ConcentrationCopies, MeshesTheModeCannotServeSwitchItOff)
{
    const std::string off = " - Option switched off \n";
    const struct
    {
        const char* mode;
        bool tetrahedra;
        std::vector<int> off;
        std::string out;
    } cases[] = {
        {"BATCH",
         false,
         {0, 1},
         "\n Copy Concentrations only for a single (batch) line element with one deactivated "
         "node!" +
             off},
        {"RADIAL", true, {}, "\n Copy Cons only for hex elements !" + off},
        {"RADIAL",
         false,
         {0, 4},
         "\n Copy Cons - Please switch off one model side for reaction calculation !" + off},
    };
    for (const auto& c : cases)
    {
        if (c.tetrahedra)
            mesh_registry.push_back(MakeTetBox(1).release());
        else if (std::string(c.mode) == "BATCH")
            UseLine(2);
        else
            UseHexahedron(true);
        AddComponent("A", 0);
        CKinReactData& s = Copy(c.mode, c.off);
        EXPECT_EQ(Run().out, " CopyConcentrations \n" + c.out) << c.out;
        EXPECT_FALSE(s.copy_concentrations);
        EXPECT_EQ(Run().out, "");  // off for the rest of the run
        TearDown();
    }
}

TEST_F(ConcentrationCopies, RadialHexahedronMirrorsTheSwitchedOffSide)
{
    UseHexahedron(true);
    AddComponent("A", 0);
    for (long i = 0; i < 8; ++i)
        Concentration("A", i) = 10.0 + i;
    Copy("RADIAL", {0, 1, 4, 5});
    const CallResult r = Run();
    EXPECT_EQ(r.out,
              " CopyConcentrations \n\ncopy_nodes[i] = \n"
              "          0 = 3\n          1 = 2\n          2 = 2\n          3 = 3\n"
              "          4 = 7\n          5 = 6\n          6 = 6\n          7 = 7\n"
              "     at 4 of 8 nodes.\n");
    const double expected[8] = {13, 12, 12, 13, 17, 16, 16, 17};
    for (long i = 0; i < 8; ++i)
        EXPECT_EQ(Concentration("A", i), expected[i]) << i;
}

TEST_F(ConcentrationCopies, RadialGridThatIsNotMirroredEndsTheRun)
{
    UseHexahedron(false);
    AddComponent("A", 0);
    Copy("RADIAL", {0, 1, 4, 5});
    const CallResult r = Run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(" Error: Not y_i = -y_j for element nodes (0/3) or (1/2) of element 0 \n"
                         "\n Copy Cons - Grid not appliccable ! - Option switched off \n"),
              std::string::npos)
        << r.out;
}
}  // namespace
}  // namespace trx::test
