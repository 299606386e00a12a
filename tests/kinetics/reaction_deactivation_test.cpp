// Reaction deactivation: which nodes the decision deactivates in each mode,
// absolute and relative, its place in the kinetic step (not before step 3,
// all nodes again every tenth step, the reset of mode 2), and the Tecplot
// file of the active nodes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/model_paths.h"
#include "tests/kinetics/kinetic_model_fixture.h"

namespace trx::test
{
namespace
{
// "$REACTION_DEACTIVATION" with mode, first threshold, output flag, the
// relative word and second threshold.
std::string Deactivation(int mode, double first, int output, const char* word, double second)
{
    return " $REACTION_DEACTIVATION\n  " + std::to_string(mode) + " " + Number(first) + " " +
           std::to_string(output) + " " + word + " " + Number(second) + "\n";
}

class ReactionDeactivation : public KineticModel
{
protected:
    // A line of `nodes` nodes, S and A exchanging, deactivation as given.
    void MakeDeactivating(int nodes, const std::string& deactivation)
    {
        MakeModel(nodes);
        AddTransported("S", 3, 0.0);
        AddTransported("A", 3, 1.0);
        Configured(TwoBoxExchange(0.5) + KineticSettings(1, deactivation));
    }
    double& Reference(std::size_t node, const std::string& name)
    {
        return Settings()
            .reference_concentrations[node * component_registry.size() +
                                      static_cast<std::size_t>(component_name_index.at(name))];
    }
    // The decision at time step `step`, capturing what it prints.
    CallResult Decide(int step)
    {
        current_time_step = step;
        return Capture([&] { Settings().ReactionDeactivation(static_cast<long>(NodeCount())); });
    }
};

TEST_F(ReactionDeactivation, ModesTwoAndThreeMeasureTheChangeOfEveryComponent)
{
    // S changes at both nodes of a line of two (A stays at 1 at both levels
    // and in the references); node 0 changes little, node 1 much.
    struct Node
    {
        double old_level, reference, new_level;
        bool deactivated;
    };
    const struct
    {
        const char* name;
        int mode;
        const char* word;
        double first, second;
        Node nodes[2];
    } cases[] = {
        // The reference starts at 0: the first change is measured from 0.
        {"mode 2 from 0", 2, "ABSOLUTE", 0.1, -1.0, {{9, 0, 0.05, true}, {9, 0, 0.5, false}}},
        {"mode 2", 2, "ABSOLUTE", 0.1, -1.0, {{9, 1, 1.05, true}, {9, 1, 1.5, false}}},
        {"mode 3", 3, "ABSOLUTE", 0.1, -1.0, {{1, 9, 1.05, true}, {1, 9, 1.5, false}}},
        // Relative to the larger value and divided by the two components:
        // 0.5 / 10.5 / 2 and 0.1 / 0.2 / 2.
        {"mode 3 relative", 3, "RELATIVE", 0.1, 0.0, {{10, 0, 10.5, true}, {0.1, 0, 0.2, false}}},
        // Values below the second threshold count for nothing: f = 0.
        {"relative below the second threshold",
         3,
         "RELATIVE",
         0.1,
         100.0,
         {{10, 0, 10.5, true}, {0.1, 0, 0.2, true}}},
        {"first threshold 0",
         3,
         "RELATIVE",
         0.0,
         100.0,
         {{10, 0, 10.5, false}, {0.1, 0, 0.2, false}}},
        // u = 1 is not above a second threshold of 1 in modes 2 and 3.
        {"absolute at the second threshold",
         3,
         "ABSOLUTE",
         0.1,
         1.0,
         {{1, 0, 1.05, true}, {1, 0, 1.5, true}}},
        // Both values 0: no change, not 0 / 0.
        {"relative zeros", 3, "RELATIVE", 0.1, -1.0, {{0, 0, 0, true}, {0, 0, 0.5, false}}},
        {"unknown mode", 4, "ABSOLUTE", 0.1, -1.0, {{0, 0, 5, true}, {0, 0, 9, true}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        MakeDeactivating(2, Deactivation(c.mode, c.first, 0, c.word, c.second));
        for (std::size_t k = 0; k < 2; ++k)
        {
            OldValue("S", k) = c.nodes[k].old_level;
            Reference(k, "S") = c.nodes[k].reference;
            Value("S", k) = c.nodes[k].new_level;
            OldValue("A", k) = Value("A", k) = Reference(k, "A") = 1.0;
        }
        const CallResult r = Decide(3);
        ASSERT_FALSE(r.exit_code) << r.out;
        for (std::size_t k = 0; k < 2; ++k)
        {
            EXPECT_EQ(Settings().deactivated_nodes[k], c.nodes[k].deactivated) << "node " << k;
            // Mode 2 takes the new values as its references; mode 3 keeps
            // them.
            EXPECT_EQ(Reference(k, "S"), c.mode == 2 ? c.nodes[k].new_level : c.nodes[k].reference);
        }
    }
}

TEST_F(ReactionDeactivation, ThePrintedLineNamesTheModeAndTheChangeMeasure)
{
    const struct
    {
        const char* word;
        const char* line;
    } cases[] = {
        {"RELATIVE", " Reaction deactivation mode 2 with relative concentration change! \n"},
        {"ABSOLUTE", " Reaction deactivation  mode 2 with absolute concentration change! \n"},
    };
    for (const auto& c : cases)
    {
        TearDown();
        MakeDeactivating(2, Deactivation(2, 0.1, 0, c.word, -1.0));
        EXPECT_EQ(Decide(3).out, c.line);
    }
}

TEST_F(ReactionDeactivation, ModeOneSumsTheReactionChangesOfTheNeighbourhood)
{
    // A line of six nodes: the neighbourhood of node k is k - 2 .. k + 2. Only
    // at node 0 did the reactions change S (from the reference 1 to the old
    // level 0.5) in the step before; the step is 1.
    const struct
    {
        const char* word;
        double first, second;
        std::vector<bool> deactivated;
    } cases[] = {
        // 0.5 reaches nodes 0, 1 and 2.
        {"ABSOLUTE", 0.1, -1.0, {false, false, false, true, true, true}},
        // 0.5 / 1 divided by the neighbourhood's size and the two
        // components: node 0 0.5 / 3 / 2, node 1 0.5 / 4 / 2, node 2
        // 0.5 / 5 / 2. u = max(1, 0.5) equals the second threshold: counted.
        {"RELATIVE", 0.06, 1.0, {false, false, true, true, true, true}},
        // Above it: nothing counts.
        {"RELATIVE", 0.06, 1.5, {true, true, true, true, true, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.word) + " " + Number(c.first) + " " + Number(c.second));
        TearDown();
        MakeDeactivating(6, Deactivation(1, c.first, 0, c.word, c.second));
        for (std::size_t k = 0; k < 6; ++k)
        {
            OldValue("S", k) = Reference(k, "S") = 2.0;
            Value("S", k) = 3.0;
            OldValue("A", k) = Value("A", k) = Reference(k, "A") = 1.0;
        }
        OldValue("S", 0) = 0.5;
        Reference(0, "S") = 1.0;
        ASSERT_FALSE(Decide(3).exit_code);
        EXPECT_EQ(Settings().deactivated_nodes, c.deactivated);
        // A counted component takes the new value as its reference; the
        // change sums are cleared.
        EXPECT_EQ(Reference(0, "S"), c.second > 1.0 ? 1.0 : 3.0);
        EXPECT_EQ(Settings().node_change_sums, std::vector<double>(6, 0.0));
    }
}

TEST_F(ReactionDeactivation, EveryTenthStepActivatesAllNodesAndTakesNewReferences)
{
    for (int mode : {2, 3})
    {
        SCOPED_TRACE(mode);
        TearDown();
        MakeDeactivating(2, Deactivation(mode, 1e10, 0, "ABSOLUTE", -1.0));
        Value("S", 0) = 0.25;
        ASSERT_FALSE(Decide(3).exit_code);
        EXPECT_EQ(Settings().deactivated_nodes, std::vector<bool>(2, true));
        Value("S", 0) = 0.75;
        ASSERT_FALSE(Decide(20).exit_code);
        EXPECT_EQ(Settings().deactivated_nodes, std::vector<bool>(2, false));
        EXPECT_EQ(Reference(0, "S"), mode == 2 ? 0.75 : 0.0);
    }
}

TEST_F(ReactionDeactivation, TheKineticStepSkipsDeactivatedNodesFromTheThirdStepToTheTenth)
{
    // Every change is below the first threshold.
    MakeDeactivating(2, Deactivation(3, 1e10, 0, "ABSOLUTE", -1.0));
    for (int step = 1; step <= 11; ++step)
    {
        SCOPED_TRACE(step);
        const CallResult r = Step(step, 1.0, step);
        ASSERT_FALSE(r.exit_code) << r.out;
        const bool decided = step > 2;
        const bool integrated = step <= 2 || step == 10;
        EXPECT_EQ(r.out.find(" Reaction deactivation  mode 3") != std::string::npos, decided);
        EXPECT_NE(r.out.find(std::string("Kinetic reactions executed at ") +
                             (integrated ? "2" : "0") + " of 2 nodes."),
                  std::string::npos)
            << r.out;
    }
}

TEST_F(ReactionDeactivation, ModeTwoPutsTheOldValuesBackAtDeactivatedNodes)
{
    // Node 1 has not changed since its reference: deactivated, and its new
    // level goes back to the old one; node 0 reacts.
    MakeDeactivating(2, Deactivation(2, 0.1, 0, "ABSOLUTE", -1.0));
    for (std::size_t k = 0; k < 2; ++k)
    {
        OldValue("S", k) = 0.125;
        Value("S", k) = Reference(k, "S") = 0.25;
        OldValue("A", k) = Value("A", k) = Reference(k, "A") = 1.0;
    }
    Value("S", 0) = 0.5;
    ASSERT_FALSE(Step(3.0, 1.0, 3).exit_code);
    EXPECT_EQ(Settings().deactivated_nodes, (std::vector<bool>{false, true}));
    EXPECT_EQ(Value("S", 1), 0.125);
    EXPECT_EQ(Value("A", 1), 1.0);
    EXPECT_GT(Value("S", 0), 0.5);
}

TEST_F(ReactionDeactivation, TheTecplotFileHoldsOneZonePerStepWithTheActiveNodes)
{
    // Node 0 never reacts; from step 3 on every node is deactivated.
    SetModelPaths(base());
    MakeDeactivating(3,
                     " $NO_REACTIONS\n  POINT P0\n" + Deactivation(3, 1e10, 1, "ABSOLUTE", -1.0));
    const std::string file = base() + "_Deactivated_nodes.tec";
    dir_.Write("m_Deactivated_nodes.tec", "earlier run\n");
    for (int step = 1; step <= 3; ++step)
        ASSERT_FALSE(Step(step, 1.0, step).exit_code);
    SetModelPaths("");
    const auto zone = [](int step, const char* active)
    {
        return std::string("VARIABLES = \"x\" \"y\" \"z\" \"active\"\n") +
               "ZONE T=\"aktueller_zeitschritt=" + std::to_string(step) +
               "\", N=3, E=2, F=FEPOINT, ET=QUADRILATERAL\n" + "0 0 0 " + active[0] + "\n" +
               "1 0 0 " + active[1] + "\n" + "2 0 0 " + active[2] + "\n" +
               "1  2  2  1\n2  3  3  2\n";
    };
    EXPECT_EQ(ReadFile(file), zone(1, "011") + zone(2, "011") + zone(3, "000"));
}

TEST_F(ReactionDeactivation, AMixedMeshGetsOneZonePerElementType)
{
    // A quadrilateral and a triangle beside it.
    SetModelPaths(base());
    UseMesh(BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
                      {{MshElemType::QUAD, {0, 1, 2, 3}}, {MshElemType::TRIANGLE, {1, 4, 2}}}));
    AddMedium(0.25);
    AddTimeRecord(1.0);
    AddTransported("S", 3, 0.0);
    AddTransported("A", 3, 1.0);
    Configured(TwoBoxExchange(0.5) + KineticSettings(1, Deactivation(3, 0.0, 1, "ABSOLUTE", -1.0)));
    ASSERT_FALSE(Step(1.0, 1.0, 1).exit_code);
    SetModelPaths("");
    const std::string nodes = "0 0 0 1\n1 0 0 1\n1 1 0 1\n0 1 0 1\n2 0 0 1\n";
    EXPECT_EQ(ReadFile(base() + "_Deactivated_nodes.tec"),
              "VARIABLES = \"x\" \"y\" \"z\" \"active\"\n"
              "ZONE T=\"aktueller_zeitschritt=1\", N=5, E=1, F=FEPOINT, ET=QUADRILATERAL\n" +
                  nodes + "1  2  3  4  \n" +
                  "ZONE T=\"aktueller_zeitschritt=1\", N=5, E=1, F=FEPOINT, ET=QUADRILATERAL\n" +
                  nodes + "2  5  3  2\n");
}
}  // namespace
}  // namespace trx::test
