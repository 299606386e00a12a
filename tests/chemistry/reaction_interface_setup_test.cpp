// REACTINT::Initialize: node porosities, the element values of media of
// porosity model 13, restart porosities, the water concentration, the
// component slots and element counts, and the resolution and echo of the
// VLE pairs and the renaming expressions.

#include "chemistry/reaction_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "materials/medium_properties.h"
#include "tests/chemistry/reaction_interface_fixture.h"
#include "tests/support/capture.h"

namespace trx::test
{
namespace
{
// The order matters: the media test pairs entry i + 1 with component i of the permeability tensor,
// so POROSITY stays first and the three permeabilities follow in tensor order.
constexpr const char* kFlowElements[] = {"POROSITY", "PERMEABILITY", "PERMEABILITY_YY",
                                         "PERMEABILITY_ZZ"};

// Here the interface is set up through its fields instead of a file. The mesh has to come first,
// because adding a process sizes its value tables by the node and element counts of the first
// mesh; media, components and options follow, and Initialize runs last. Lists that the reader
// would fill with matching placeholders are filled by hand.
class InterfaceSetUp : public InterfaceModel
{
protected:
    // A line of `nodes` nodes, a GROUNDWATER_FLOW process with the element
    // values of porosity model 13, and one medium of it.
    CQVProcess* ColumnWithFlow(int nodes, double porosity = 0.3)
    {
        // AddFlow below sizes its tables from this mesh, so the line must be in the registry
        // before it.
        UseLine(nodes);
        AddMedium(porosity, 13).permeability_tensor[0] = 2e-12;
        return AddFlow(ProcessType::GROUNDWATER_FLOW, {"HEAD"},
                       {kFlowElements[0], kFlowElements[1], kFlowElements[2], kFlowElements[3]});
    }
    // Interface() returns the same object on each call, so options set before are in force here,
    // and a second call within a test works on the state that the first one left.
    CallResult Initialize()
    {
        return Capture([&] { Interface().Initialize(); });
    }
};

// Each element weighs in with the inverse distance from its centre to the node. For node 1 that is
// (0.2 + 0.1333) / (1 + 0.3333) = 0.25, closer to the near element's 0.2 than the plain mean of
// 0.3. The end nodes 0 and 2 touch one element each and take its porosity unchanged.
TEST_F(InterfaceSetUp, NodePorosityIsTheInverseDistanceMeanOfItsElements)
{
    // Node 1 lies 1 from the centre of element 0 (porosity 0.2) and 3 from
    // that of element 1 (0.4); node 3 touches no element.
    UseMesh(BuildMesh({{-2, 0, 0}, {0, 0, 0}, {6, 0, 0}, {100, 0, 0}},
                      {{MshElemType::LINE, {0, 1}}, {MshElemType::LINE, {1, 2}}}));
    AddMedium(0.2);
    AddMedium(0.4);
    // The patch index selects the medium by its position, so element 1 gets the second one with
    // 0.4 while element 0 stays with the first.
    Mesh().elements[1]->patch_index = 1;
    EXPECT_DOUBLE_EQ(REACTINT::GetPhaseVolumeAtNode(1, 0.0, 0),
                     (0.2 / 1.0 + 0.4 / 3.0) / (1.0 + 1.0 / 3.0));
    EXPECT_DOUBLE_EQ(REACTINT::GetPhaseVolumeAtNode(1, 0.0, 0), 0.25);
    EXPECT_DOUBLE_EQ(REACTINT::GetPhaseVolumeAtNode(0, 0.0, 0), 0.2);
    EXPECT_DOUBLE_EQ(REACTINT::GetPhaseVolumeAtNode(2, 0.0, 0), 0.4);
    // A node without elements has no weights to divide by; it gets the fixed value 0.99.
    EXPECT_EQ(REACTINT::GetPhaseVolumeAtNode(3, 0.0, 0), 0.99);
}

// The tensor type and the dimension decide which permeabilities are written. Type 0 writes the
// first component alone; type 1 writes as many as the dimension, so with dimension 2 _ZZ stays 0;
// type 2 writes none of the three. The porosity is written in all four cases.
TEST_F(InterfaceSetUp, MediaOfModel13GetTheirPorosityAndPermeabilityAsElementValues)
{
    const struct
    {
        int tensor_type;
        unsigned dimension;
        std::vector<double> expected;  // PERMEABILITY, _YY, _ZZ (0: not written)
    } cases[] = {
        {0, 1, {1e-12, 0, 0}},
        {1, 2, {1e-12, 2e-12, 0}},
        {1, 3, {1e-12, 2e-12, 3e-12}},
        {2, 3, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        // Each case needs its own model, or the meshes, media and processes of the earlier cases
        // would still be registered and front() would return theirs.
        FreshModel fresh;
        CQVProcess* flow = ColumnWithFlow(3, 0.35);
        CMediumProperties& m = *medium_registry.front();
        m.permeability_tensor_type = c.tensor_type;
        m.geo_dimension = c.dimension;
        // Three different values replace the single one from ColumnWithFlow, so that a component
        // written to the wrong variable shows up.
        m.permeability_tensor = {1e-12, 2e-12, 3e-12};
        const CallResult r = Initialize();
        ASSERT_FALSE(r.exit_code) << r.out;
        EXPECT_NE(r.out.find("SettingInitialPorosityAndPermToElementValue.\n"), std::string::npos);
        EXPECT_TRUE(Interface().porosity_update);
        // Three nodes make two elements. Both time levels are checked because the set-up fills old
        // and new alike.
        for (long e = 0; e < 2; ++e)
            for (bool level : {false, true})
            {
                EXPECT_EQ(ElementValue(flow, "POROSITY", e, level), 0.35);
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(ElementValue(flow, kFlowElements[i + 1], e, level), c.expected[i])
                        << c.tensor_type << " " << c.dimension << " " << kFlowElements[i + 1];
            }
        // All elements share 0.35, so their weighted mean is 0.35 at each node, whatever the
        // distances.
        EXPECT_EQ(Interface().node_porosity, std::vector<double>(3, 0.35));
        EXPECT_EQ(Interface().node_initial_porosity, Interface().node_porosity);
        EXPECT_EQ(Interface().flow_code, flow->type_code);
    }
}

// The gaps are deliberate: the solid component has a density but no molar weight, and the flow
// process lacks the _YY and _ZZ variables. Initialize reports them, skips what it cannot write and
// still sets the node porosities.
TEST_F(InterfaceSetUp, MissingSolidDataAndElementValuesOnlyWarn)
{
    UseLine(2);
    AddMedium(0.3, 13);
    AddFlow(ProcessType::LIQUID_FLOW, {"PRESSURE1"}, {"POROSITY", "PERMEABILITY"});
    AddComponent("Calcite", 1).mineral_density = 2700.0;
    const CallResult r = Initialize();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_NE(r.out.find(" Warning in REACINT: molar_weight has not been defined for ANY solid "
                         "phase species.\n  No porosity update possible.\n"),
              std::string::npos)
        << r.out;
    // The density was given, so its warning has to be absent; the two properties are checked
    // separately.
    EXPECT_EQ(r.out.find("mineral_density has not been defined"), std::string::npos) << r.out;
    // The warnings name the process by the number of its type, so the expected text is built from
    // the enum and survives a change in its order.
    const std::string type = std::to_string(static_cast<int>(ProcessType::LIQUID_FLOW));
    EXPECT_NE(r.out.find(" Warning in REACINT: No PERMEABILITY_YY ele index found with PCS " +
                         type + ".\n Warning in REACINT: No PERMEABILITY_ZZ ele index found with "
                                "PCS " +
                         type + ".\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Interface().node_porosity, (std::vector<double>{0.3, 0.3}));
}

// Counterpart to the model 13 tests: a medium of model 1 gives the nodes its 0.3, yet the flow
// process's POROSITY stays at the 0.0 of the fresh table although the variable exists.
TEST_F(InterfaceSetUp, NoMediumOfModel13LeavesTheElementValuesAlone)
{
    UseLine(2);
    AddMedium(0.3);
    CQVProcess* flow = AddFlow(ProcessType::GROUNDWATER_FLOW, {"HEAD"}, {"POROSITY"});
    const CallResult r = Initialize();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_FALSE(Interface().porosity_update);
    EXPECT_EQ(r.out.find("SettingInitialPorosity"), std::string::npos);
    EXPECT_EQ(ElementValue(flow, "POROSITY", 0), 0.0);
    EXPECT_EQ(Interface().node_porosity, (std::vector<double>{0.3, 0.3}));
}

// The restart file holds one value per node in node order. Text after the first number is ignored
// and blank lines do not count as nodes, so the four lines give 0.3, 0.2 and 0.1.
TEST_F(InterfaceSetUp, RestartPorositiesTakeTheFirstNumberOfEachLine)
{
    CQVProcess* flow = ColumnWithFlow(3);
    TempDir dir;
    REACTINT& rei = Interface();
    rei.porosity_restart = true;
    rei.porosity_restart_file = dir.Write("poro.txt", "0.3 x y\n\n0.2 1 2 3\n0.1\n").string();
    CallResult r = Initialize();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(rei.node_porosity, (std::vector<double>{0.3, 0.2, 0.1}));
    // The initial porosities keep the medium's 0.3; the restart replaces the current ones alone.
    EXPECT_EQ(rei.node_initial_porosity, (std::vector<double>(3, 0.3)));
    // An element gets the mean of its two nodes: (0.3 + 0.2) / 2 = 0.25 here and (0.2 + 0.1) / 2 =
    // 0.15 for the next one.
    EXPECT_DOUBLE_EQ(ElementValue(flow, "POROSITY", 0), 0.25);
    EXPECT_DOUBLE_EQ(ElementValue(flow, "POROSITY", 1), 0.15);
    // The restart writes the new level, so the old one still holds the porosity that the medium
    // gave.
    EXPECT_EQ(ElementValue(flow, "POROSITY", 1, false), 0.3);

    const struct
    {
        const char* text;
        const char* message;
    } broken[] = {
        {nullptr, " Input file not found in ReadRestartNodePoro\n"},
        {"0.3\n0.2\n", "ends after 2 of the 3 node porosities"},
        {"0.3\n\nporous\n0.1\n", "line 3 of the porosity restart file"},
    };
    for (const auto& b : broken)
    {
        // Initialize runs again on the same interface, so the node values of the round before are
        // cleared first.
        rei.node_porosity.clear();
        rei.node_initial_porosity.clear();
        rei.porosity_restart_file =
            b.text ? dir.Write("bad.txt", b.text).string() : (dir.path() / "none.txt").string();
        r = Initialize();
        EXPECT_EQ(r.exit_code, 1) << b.message;
        EXPECT_NE(r.out.find(b.message), std::string::npos) << r.out;
    }
}

// With 11 bar, or 11e5 Pa, and a reference pressure of 1e5 Pa the density is 1000 * (1 + 1e-9 *
// 1e6) = 1001. Passing the pressure on in bar would give a value below 1000. With mol_per_volume
// set, the water concentration is this density times the moles per kilogram.
TEST_F(InterfaceSetUp, WaterConcentrationAndComponentSlots)
{
    UseLine(2);
    AddMedium(0.3);
    CFluidProperties& liquid = AddLiquid(1000.0);
    // A linear pressure model: the interface's pressure (bar) enters it in
    // pascal.
    liquid.density_model = 2;
    liquid.drho_dp = 1e-9;
    liquid.p_0 = 1e5;
    AddComponent("Na+", 0, "Na");
    auto* unattached = new CompProperties();  // no transport process
    unattached->name = "Tracer";
    // The number and both registry entries are set by hand because AddComponent would attach a
    // process. AddComponent takes the registry size as the next number, so H2O becomes component
    // 2.
    unattached->number = 1;
    component_registry[1] = unattached;
    component_name_index["Tracer"] = 1;
    AddComponent("H2O", 0, "H2O");
    REACTINT& rei = Interface();
    rei.mol_per_volume = true;
    rei.pressure = 11.0;
    const CallResult r = Initialize();
    ASSERT_FALSE(r.exit_code) << r.out;
    const double rho = 1000.0 * (1.0 + 1e-9 * (11e5 - 1e5));
    EXPECT_EQ(rei.water_concentration, std::vector<double>(2, rho * kWaterMolesPerKg));
    // One slot per component, -1 for the one without a transport process:
    // the slots of the later ones do not move.
    EXPECT_EQ(rei.component_value_slots, (std::vector<int>{1, -1, 1}));
    EXPECT_TRUE(rei.component_element_counts.empty());  // constant water concentration
    EXPECT_EQ(rei.node_count, 2);
}

// Only a component that is both in the relevant list and aqueous gets its elements counted.
// Calcite is listed but belongs to phase 1, and SO4-2 is aqueous but not listed, so both keep ten
// zeros. NaCl has a one in columns 1 and 5.
TEST_F(InterfaceSetUp, VariableWaterConcentrationCountsTheElementsOfTheBrine)
{
    UseLine(2);
    AddMedium(0.3);
    AddLiquid(1000.0);
    AddComponent("NaCl", 0);  // no formula: its name is parsed
    AddComponent("Calcite", 1, "CaCO3");
    AddComponent("SO4-2", 0, "SO4");
    REACTINT& rei = Interface();
    rei.mol_per_volume = true;
    rei.constant_water_concentration = false;
    rei.water_relevant_species = {"NaCl", "Calcite"};  // Calcite is no aqueous species
    Concentration("NaCl", 0, false) = 100.0;  // the set-up copies old to new first
    const CallResult r = Initialize();
    ASSERT_FALSE(r.exit_code) << r.out;
    using Counts = std::vector<int>;
    EXPECT_EQ(rei.component_element_counts,
              (std::vector<Counts>{{0, 1, 0, 0, 0, 1, 0, 0, 0, 0}, Counts(10, 0), Counts(10, 0)}));
    // The listed species are echoed in list order, under the formula if there is one and the name
    // otherwise. Calcite therefore appears as CaCO3, with its zeros.
    EXPECT_NE(r.out.find("NaCl: \n 0 1 2 3 4 5 6 7 8 9\n 0 1 0 0 0 1 0 0 0 0\n"
                         "CaCO3: \n 0 1 2 3 4 5 6 7 8 9\n 0 0 0 0 0 0 0 0 0 0\n"),
              std::string::npos)
        << r.out;
    // Node 0 holds salt, node 1 fresh water.
    EXPECT_LT(rei.water_concentration[0], rei.water_concentration[1]);
}

// Initialize replaces the -1 of each pair with the number of the process that carries the name.
// The echo prints the aq name before the vp name, the reverse of the input order.
TEST_F(InterfaceSetUp, VLEPairsResolveToTheirProcessesWithEcho)
{
    UseLine(2);
    AddMedium(0.3);
    AddComponent("CO2_w");
    AddComponent("CO2_g");
    REACTINT& rei = Interface();
    rei.vle = true;
    rei.vle_pairs.resize(1);
    rei.vle_pairs[0].vp_name = "CO2_g";
    rei.vle_pairs[0].aq_name = "CO2_w";
    CallResult r = Initialize();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(rei.vle_pairs[0].aq_index, Transport("CO2_w")->process_number);
    EXPECT_EQ(rei.vle_pairs[0].vp_index, Transport("CO2_g")->process_number);
    EXPECT_NE(r.out.find(" VLE \n CO2_w CO2_g\n"), std::string::npos) << r.out;

    // One name of each pair exists and the other does not, so the message has to name the right
    // side as well as the right list.
    const struct
    {
        bool p_vle;
        const char* vp;
        const char* aq;
        const char* message;
    } unresolved[] = {
        {false, "CO2_g", "CO2_x", " VLE aq_name is not a pcs name \n"},
        {true, "H2O_g", "CO2_w", " VLE_P vp_name is not a pcs name \n"},
    };
    for (const auto& u : unresolved)
    {
        // Just one of the two lists is active per round, so the error can come from no other; the
        // pair is also built anew, without the indices of earlier runs.
        rei.vle = !u.p_vle;
        rei.p_vle = u.p_vle;
        std::vector<VLEPair>& pairs = u.p_vle ? rei.p_vle_pairs : rei.vle_pairs;
        pairs.assign(1, VLEPair{});
        pairs[0].vp_name = u.vp;
        pairs[0].aq_name = u.aq;
        r = Initialize();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find(u.message), std::string::npos) << r.out;
    }
}

// Two processes carry a variable C, and the later one is the target. The init list is also
// evaluated during Initialize, as C = 1 * A - 2.5 * B at each node: node 0 gives 2 - 0 = 2 and
// node 1 gives 0 - 2.5 * 5 = -12.5.
TEST_F(InterfaceSetUp, RenamingResolvesToTheLastProcessOfTheNameAndRunsTheInitList)
{
    UseLine(2);
    AddMedium(0.3);
    AddComponent("A");
    AddComponent("B");
    CQVProcess* first_c = AddProcess(ProcessType::HEAT_TRANSPORT, {"C"});
    CQVProcess* second_c = AddProcess(ProcessType::HEAT_TRANSPORT, {"C"});
    Concentration("A", 0, false) = 2.0;  // the set-up copies old to new first
    Concentration("B", 1, false) = 5.0;
    REACTINT& rei = Interface();
    rei.rename_init = true;
    rei.rename_init_targets = {"C"};
    // The targets, operands, operators and process numbers are parallel lists, so the placeholders
    // need the same shape as the names.
    rei.rename_init_target_pcs = {-1};
    rei.rename_init_operands = {{"A", "B"}};
    rei.rename_init_operand_pcs = {{-1, -1}};
    rei.rename_init_operators = {{1.0, -2.5}};
    const CallResult r = Initialize();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(rei.rename_init_target_pcs, (std::vector<int>{second_c->process_number}));
    EXPECT_EQ(rei.rename_init_operand_pcs,
              (std::vector<std::vector<int>>{
                  {Transport("A")->process_number, Transport("B")->process_number}}));
    EXPECT_NE(r.out.find("\n PCS_RENAME_INIT \n            C <---     1  A    -2.5  B\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Value(second_c, "C", 0), 2.0);
    EXPECT_EQ(Value(second_c, "C", 1), -12.5);
    // The earlier process of the same name must stay untouched.
    EXPECT_EQ(Value(first_c, "C", 0), 0.0);
}

// Lines are resolved and echoed one by one. The first, A from 2 B, is printed in full before the
// unknown Q in the second ends the run; the message counts lines within the list from 1, not lines
// of an input file.
TEST_F(InterfaceSetUp, UnknownRenamingOperandEndsTheRunAfterTheLinesBefore)
{
    UseLine(2);
    AddMedium(0.3);
    AddComponent("A");
    AddComponent("B");
    REACTINT& rei = Interface();
    rei.rename_post = true;
    rei.rename_post_targets = {"A", "B"};
    rei.rename_post_target_pcs = {-1, -1};
    rei.rename_post_operands = {{"B"}, {"Q"}};
    rei.rename_post_operand_pcs = {{-1}, {-1}};
    rei.rename_post_operators = {{2.0}, {1.0}};
    const CallResult r = Initialize();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("\n PCS_RENAME_POST \n            A <---     2  B\n"
                         " Warning!!!, line 2 can not be found in PCS list ! \n"),
              std::string::npos)
        << r.out;
}

// Giving a saturation limit makes Initialize size the flags to one per node, with no node marked
// yet.
TEST_F(InterfaceSetUp, SaturationLimitPreparesTheDriedOutFlags)
{
    UseLine(3);
    AddMedium(0.3);
    REACTINT& rei = Interface();
    rei.saturation_limit_given = true;
    rei.water_saturation_limit = 0.1;
    ASSERT_FALSE(Initialize().exit_code);
    EXPECT_EQ(rei.dried_out_nodes, std::vector<bool>(3, false));
}
}  // namespace
}  // namespace trx::test
