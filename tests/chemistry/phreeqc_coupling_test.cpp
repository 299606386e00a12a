// The PHREEQC coupling object and its services: registration, the node
// arrays, the negative-concentration warnings and the nodes without
// reactions.

#include "chemistry/phreeqc_coupling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chemistry/reaction_interface.h"
#include "control/time_discretization.h"
#include "kinetics/kinetic_reaction_data.h"
#include "kinetics/kinetic_reactions.h"
#include "tests/chemistry/phreeqc_test_model.h"

namespace trx::test
{
namespace
{
TEST(PhreeqcCoupling, RegistersOneCouplingForATemplateThatOpens)
{
    PhreeqcTestModel m(1);
    // A template with nothing but this line is enough to register the coupling; PQCRead gets the
    // base name and the coupling holds it with .pqc added.
    m.dir.Write("m.pqc", "#STOP\n");
    const CallResult r = Capture([] { PQCRead("m"); });
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(phreeqc_registry.size(), 1u);
    const CPhreeqcCoupling* c = GetPhreeqcCoupling();
    EXPECT_EQ(c, phreeqc_registry.front());
    EXPECT_TRUE(c->pqc_valid);
    EXPECT_EQ(c->pqc_file, "m.pqc");
    EXPECT_EQ(c->input_file, "phinp.dat");
    EXPECT_EQ(c->selected_output_file, "phout_sel.dat");
    // No reaction step has run yet, so this and the two values below are what registration alone
    // leaves behind.
    EXPECT_EQ(c->skipped_rows_per_node, 1);
    EXPECT_EQ(c->pqc_temperature, -1.0);
    EXPECT_EQ(c->gamma_Hplus, -1.0);
    // The destroy call empties the registry, so c must not be used from here on.
    DestroyPhreeqcCoupling();
    EXPECT_TRUE(phreeqc_registry.empty());
    EXPECT_EQ(GetPhreeqcCoupling(), nullptr);
}

// The last process decides the node count, whatever its type.
TEST(PhreeqcCoupling, SizesTheNodeFlagsByTheLastProcessesMesh)
{
    PhreeqcTestModel m(3);
    m.Component("Ca", {0.0, 0.0, 0.0});
    // Added after Ca, this is the last process, and the mesh it is given below has two nodes
    // against the three of the model.
    CQVProcess* flow = m.Process(ProcessType::GROUNDWATER_FLOW, "HEAD", {0.0, 0.0});
    CFEMesh two;
    two.AddNode(0, 0.0, 0.0, 0.0);
    two.AddNode(1, 1.0, 0.0, 0.0);
    two.linear_node_count = 2;
    two.all_node_count = 2;
    flow->mesh = &two;
    CPhreeqcCoupling c;
    c.InitComponentArrays();
    EXPECT_EQ(c.node_count, 2);
    EXPECT_EQ(c.reaction_node_flags, (std::vector<int>{0, 0}));
    // The local mesh is destroyed before m, so the process gets the model's mesh back rather than
    // keep a pointer to a dead object.
    flow->mesh = m.mesh;
}

TEST(PhreeqcCoupling, WarnsAboutNegativeConcentrationsAndLetsEveryNodeReact)
{
    PhreeqcTestModel m(3);
    // Node 1 is clearly negative and is reported; the -1e-17 at node 2 is small enough to pass
    // without a warning.
    CQVProcess* ca = m.Component("Ca", {1.0, -0.25, -1e-17});
    // Negative pe values are legitimate and give no warning, yet pe still counts as component 1,
    // which makes Mg component 2 in the message.
    m.Component("pe", {-4.0, -4.0, -4.0});
    m.Component("Mg", {0.0, 0.0, -2e-3});
    CPhreeqcCoupling c;
    c.InitComponentArrays();
    const CallResult r = Capture([&] { c.GetTransportResults(); });
    EXPECT_EQ(r.out,
              " Neg. conc for component 0 at node 1; conc = -0.25 \n            "
              " Neg. conc for component 2 at node 2; conc = -0.002 \n            ");
    EXPECT_EQ(c.reaction_node_flags, (std::vector<int>{1, 1, 1}));
    // The warning does not clip anything: the negative value is still in the process afterwards.
    EXPECT_EQ(PhreeqcTestModel::New(ca, 1), -0.25);
}

// The kinetic settings' $NO_REACTIONS nodes and the reaction interface's
// dried-out nodes stop reacting once, at the first step from step 2 on;
// node 0 is one node like the others.
TEST(PhreeqcCoupling, TakesOutTheNodesWithoutReactionsOnceFromStepTwo)
{
    PhreeqcTestModel m(4);
    auto* kinetics = new CKinReactData();
    kinetics->no_reaction_nodes = {true, false, true, false};
    kinreactdata_registry.push_back(kinetics);
    auto* interface = new REACTINT();
    interface->saturation_limit_given = true;
    interface->dried_out_nodes = {false, true, false, false};
    reactint_registry.push_back(interface);
    CPhreeqcCoupling c;
    c.InitComponentArrays();
    // The flags start at 0, so they are set to 1 here; otherwise a node taken out would look the
    // same as one never let in.
    c.reaction_node_flags.assign(4, 1);
    for (const int step : {0, 1})
    {
        current_time_step = step;
        const CallResult r = Capture([&] { EXPECT_EQ(c.CheckNoReactionNodes(), 1); });
        EXPECT_EQ(r.out, " CheckNoReactionNodes \n");
        // The early calls must leave this false, or the check at step 2 would be skipped.
        EXPECT_FALSE(c.no_reaction_nodes_done);
        EXPECT_EQ(c.reaction_node_flags, (std::vector<int>{1, 1, 1, 1}));
    }
    current_time_step = 2;
    Capture([&] { c.CheckNoReactionNodes(); });
    EXPECT_TRUE(c.no_reaction_nodes_done);
    // Nodes 0 and 2 come from the kinetic settings and node 1 from the dried-out list, so only
    // node 3 still reacts.
    EXPECT_EQ(c.reaction_node_flags, (std::vector<int>{0, 0, 0, 1}));
    delete reactint_registry.front();
    reactint_registry.clear();
}

TEST(PhreeqcCoupling, ChecksNodesWithoutKineticSettingsAndStopsWithoutAMesh)
{
    {
        PhreeqcTestModel m(2);
        CPhreeqcCoupling c;
        c.InitComponentArrays();
        c.reaction_node_flags.assign(2, 1);
        current_time_step = 3;
        const CallResult r = Capture([&] { c.CheckNoReactionNodes(); });
        EXPECT_EQ(r.out,
                  " CheckNoReactionNodes \nNo CKinReactData available in CheckNoReactionNodes\n");
        // With neither kinetic settings nor a reaction interface there is no list to take nodes
        // from, so both keep reacting.
        EXPECT_EQ(c.reaction_node_flags, (std::vector<int>{1, 1}));
    }
    // The block above has ended the first model, so this one starts without processes and
    // therefore without a mesh.
    FreshModel model;
    CPhreeqcCoupling c;
    const CallResult r = Capture([&] { c.CheckNoReactionNodes(); });
    EXPECT_EQ(r.exit_code, 1);
    // The usual heading line is absent because the run ends before it is printed.
    EXPECT_EQ(r.out, "No mesh in CheckNoReactionNodes\n");
}
}  // namespace
}  // namespace trx::test
