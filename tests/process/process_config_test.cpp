// CQVProcess::Config: the internal type code and the variable tables of
// every process type.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinetics/reactive_system_kinetics.h"
#include "math/aligned_doubles.h"
#include "math/bulirsch_stoer_stepper.h"
#include "process/deformation_process.h"
#include "tests/process/process_model_fixture.h"

namespace
{
using trx::test::CallResult;
using Names = std::vector<std::string>;

// Runs the configuration step on a small x-z strip of two quadrilaterals and checks the tables it
// leaves in each process. A test reads its input records first, then the process blocks, then
// calls ConfigAll, because the tables are built from whatever has been read or set by then.
// Results land partly in the process and partly in run-wide variables such as mesh_max_dim and
// deformation_coupling_mode, so tests that loop over cases clear the earlier processes before each
// new one.
class Config : public trx::test::ProcessModel
{
protected:
    void SetUp() override
    {
        ProcessModel::SetUp();
        mesh_ = AddMesh(trx::test::MakeVerticalStrip(2));  // 6 nodes, code 22
        // The order matters: the first MASS_TRANSPORT process takes Tracer as its primary variable
        // and the second takes Salt.
        ReadFile("mcp",
                 "#COMPONENT_PROPERTIES\n $NAME\n  Tracer\n $MOBILE\n  1\n"
                 "#COMPONENT_PROPERTIES\n $NAME\n  Salt\n $MOBILE\n  1\n#STOP\n",
                 CPRead);
        // The two component names come back as the third and fourth primary variables of
        // MULTI_COMPONENTIAL_FLOW.
        ReadFile("mfp",
                 "#FLUID_PROPERTIES\n $FLUID_TYPE\n  LIQUID\n $COMPONENTS\n  2 CH4 N2\n"
                 "#STOP\n",
                 MFPRead);
    }
    // One process of the type line, configured.
    CQVProcess& ConfigOne(const std::string& type_line, const std::string& extra = "")
    {
        ReadProcesses(Blocks({type_line}, extra));
        // A run that ends inside Config comes back as an exit code. The check on it is not fatal,
        // so the caller still receives process 0, whatever state it is in.
        const CallResult r = ConfigAll();
        EXPECT_FALSE(r.exit_code) << r.out;
        return At(0);
    }

    // Not owned here. It has to be set again after MSHDelete, since the old mesh is gone.
    CFEMesh* mesh_ = nullptr;
};

TEST_F(Config, EveryTypeGetsItsCodeAndTables)
{
    // The solid and medium records serve TNEQ, which takes its solid density and its solid volume
    // fraction from them.
    ReadFile("msp", "#SOLID_PROPERTIES\n $DENSITY\n  1 2500\n#STOP\n", MSPRead);
    ReadFile("mmp", "#MEDIUM_PROPERTIES\n $POROSITY\n  1 0.25\n#STOP\n", MMPRead);
    const struct
    {
        // A line break puts two type names into one process block: DEFORMATION with LIQUID_FLOW is
        // a single process of code 41, not two processes.
        const char* type_line;
        // Not unique to a type: the first three flows share 1, and FLUID_MOMENTUM and RANDOM_WALK
        // share 55.
        int code;
        Names primaries;
        // Counts table entries, not distinct names. A name listed twice, like COUPLING in the
        // groundwater table, counts as two.
        int secondaries;
        int elements;
        // Not the number of primary variables: DEFORMATION_H2 has four primaries and 1 here, while
        // TNEQ has four and 4.
        int unknowns;
    } cases[] = {
        {"LIQUID_FLOW", 1, {"PRESSURE1"}, 6, 6, 1},
        {"FLUID_FLOW", 1, {"PRESSURE1"}, 6, 6, 1},
        {"GROUNDWATER_FLOW", 1, {"HEAD"}, 8, 8, 1},
        {"RICHARDS_FLOW", 14, {"PRESSURE1"}, 11, 8, 1},
        {"OVERLAND_FLOW", 66, {"HEAD"}, 8, 8, 1},
        {"AIR_FLOW", 5, {"PRESSURE1"}, 1, 3, 1},
        {"TWO_PHASE_FLOW", 12, {"PRESSURE1"}, 12, 7, 1},
        {"HEAT_TRANSPORT", 3, {"TEMPERATURE1"}, 0, 0, 1},
        {"MASS_TRANSPORT", 2, {"Tracer"}, 2, 0, 1},
        {"DEFORMATION", 4, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1"}, 21, 0, 1},
        {"DEFORMATION_DYNAMIC",
         4,
         {"ACCELERATION_X1", "ACCELERATION_Y1", "PRESSURE_RATE1"},
         26,
         0,
         1},
        {"DEFORMATION\nLIQUID_FLOW",
         41,
         {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "PRESSURE1"},
         27,
         6,
         1},
        {"DEFORMATION_H2",
         42,
         {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "PRESSURE1", "PRESSURE2"},
         30,
         10,
         1},
        {"FLUID_MOMENTUM", 55, {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"}, 0, 3, 1},
        {"RANDOM_WALK", 55, {}, 0, 1, 1},
        {"MULTI_PHASE_FLOW", 1212, {"PRESSURE1", "PRESSURE2"}, 9, 10, 2},
        {"PS_GLOBAL", 1313, {"PRESSURE1", "SATURATION2"}, 10, 2, 2},
        {"MULTI_COMPONENTIAL_FLOW", 1111, {"PRESSURE1", "TEMPERATURE1", "CH4", "N2"}, 3, 0, 4},
        {"TNEQ", 1414, {"PRESSURE1", "TEMPERATURE1", "TEMPERATURE2", "CONCENTRATION1"}, 5, 6, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type_line);
        // Configuring can change the mesh itself: DEFORMATION_H2 turns the 6 nodes into 15. A
        // fresh strip keeps one case's extra nodes out of the next.
        MSHDelete();
        mesh_ = AddMesh(trx::test::MakeVerticalStrip(2));
        // ConfigOne returns process 0, so the registry must be empty before the next case is read.
        PCSDeleteAll();
        PCSResetRunState();
        const CQVProcess& p = ConfigOne(c.type_line);
        EXPECT_EQ(p.mesh, mesh_);
        EXPECT_EQ(p.type_code, c.code);
        EXPECT_EQ(Primaries(p), c.primaries);
        EXPECT_EQ(p.secondary_variable_count, c.secondaries)
            << testing::PrintToString(Secondaries(p));
        EXPECT_EQ(p.element_variable_count, c.elements);
        EXPECT_EQ(p.unknowns_per_node, c.unknowns);
        EXPECT_EQ(p.continuum_fractions, std::vector<double>{1.0});
    }
}

TEST_F(Config, GroundwaterTableInOrder)
{
    const CQVProcess& p = ConfigOne("GROUNDWATER_FLOW");
    EXPECT_EQ(Secondaries(p), (Names{"FLUX", "WDEPTH", "COUPLING", "COUPLING", "STORE",
                                     "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"}));
    // The two COUPLING entries at positions 2 and 3 are told apart only by their time level, 0 and
    // then 1.
    EXPECT_EQ(p.secondary_variable_time_levels[2], 0);
    EXPECT_EQ(p.secondary_variable_time_levels[3], 1);
    EXPECT_EQ(ElementVariables(p),
              (Names{"VOLUME", "VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z", "PERMEABILITY",
                     "POROSITY", "PERMEABILITY_YY", "PERMEABILITY_ZZ"}));
    // The name is built on the primary variable, here HEAD.
    EXPECT_EQ(p.linear_solver_properties_name, "LINEAR_SOLVER_PROPERTIES_HEAD");
}

TEST_F(Config, LiquidFlowAnnouncesItselfAndOverlandFlowIsOneDimensional)
{
    ReadProcesses(Blocks({"LIQUID_FLOW", "OVERLAND_FLOW"}));
    ASSERT_EQ(mesh_max_dim, 1);  // the x-z strip
    // Raised by hand, so that the 1 found after ConfigAll must have been written by the
    // configuration and is not the value the strip started with.
    mesh_max_dim = 2;
    const CallResult r = ConfigAll();
    // Compared as a whole, so OVERLAND_FLOW must print nothing.
    EXPECT_EQ(r.out, "CQVProcess::Config LIQUID_FLOW\n");
    EXPECT_EQ(mesh_max_dim, 1);
}

TEST_F(Config, RichardsOptionalEntriesSitAfterTheFlux)
{
    const CQVProcess& plain = ConfigOne("RICHARDS_FLOW");
    EXPECT_EQ(plain.type_code, 14);
    EXPECT_EQ(plain.continuum_fractions, std::vector<double>{1.0});
    EXPECT_EQ(Secondaries(plain),
              (Names{"SATURATION1", "SATURATION1", "PRESSURE_CAP1", "FLUX", "FLUX", "VELOCITY_X1",
                     "VELOCITY_Y1", "VELOCITY_Z1", "COUPLING", "COUPLING", "HEAD"}));
    EXPECT_EQ(ElementVariables(plain),
              (Names{"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z", "POROSITY", "POROSITY_IL",
                     "PERMEABILITY", "n_sw", "n_sw_rate"}));

    PCSDeleteAll();
    PCSResetRunState();
    ReadProcesses(Blocks({"RICHARDS_FLOW"}, "$NEGLECT_H_INI_EFFECT\n2\n"));
    // Must be set between reading and configuring, because the table is laid out during ConfigAll;
    // ConfigOne leaves no room for that.
    At(0).time_control_backup = true;  // as ERROR_CONTROL_ADAPTIVE sets it
    ConfigAll();
    const Names with = Secondaries(At(0));
    // Fatal on purpose: the range below reads up to position 7 and would run past the end of a
    // shorter table. The plain table has 11 entries and the two options bring it to 13.
    ASSERT_EQ(with.size(), 13u);
    // The two entries go in after the second FLUX, so later ones move by two: VELOCITY_X1 goes
    // from position 5 to 7. Code that reads these entries by fixed position would miss them.
    EXPECT_EQ((Names{with.begin() + 4, with.begin() + 8}),
              (Names{"FLUX", "PRESSURE1_Ini", "STORAGE_P", "VELOCITY_X1"}));
}

TEST_F(Config, DualContinuumRichardsFlow)
{
    // The medium type alone turns code 14 into 22 and adds a second pressure, with two unknowns
    // per node.
    const CQVProcess& p = ConfigOne("RICHARDS_FLOW", "$MEDIUM_TYPE\nDUAL\n  CONTINUUM 0.8\n");
    EXPECT_EQ(p.type_code, 22);
    EXPECT_TRUE(has_dual_richards);
    EXPECT_EQ(p.unknowns_per_node, 2);
    EXPECT_EQ(Primaries(p), (Names{"PRESSURE1", "PRESSURE2"}));
    // The unknowns are stored in blocks, one per pressure: PRESSURE2 of node n sits at
    // dof_shift[1] + n.
    EXPECT_EQ(p.dof_shift[1], mesh_->all_node_count);
    EXPECT_EQ(p.secondary_variable_count, 12);
}

TEST_F(Config, TwoPhaseFlowByProcessNumber)
{
    // Both blocks have the same type; only their order decides that the first solves for pressure
    // and the second for saturation.
    ReadProcesses(Blocks({"TWO_PHASE_FLOW", "TWO_PHASE_FLOW"}));
    ConfigAll();
    EXPECT_EQ(Primaries(At(0)), Names{"PRESSURE1"});
    EXPECT_EQ(Primaries(At(1)), Names{"SATURATION2"});
    EXPECT_EQ(Secondaries(At(1))[2], "PRESSURE_CAP");
    EXPECT_EQ(At(1).secondary_variable_time_levels[2], 1);
    EXPECT_EQ(ElementVariables(At(1))[3], "POROSITY");

    // Kept out of the registry and numbered by hand, which reaches the refusal of number 2
    // directly.
    auto extra = std::make_unique<CQVProcess>();
    extra->setType(ProcessType::TWO_PHASE_FLOW);
    extra->process_number = 2;
    const CallResult r = trx::test::Capture([&] { extra->Config(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("process 0 (pressure) and process 1 (saturation), not process 2"),
              std::string::npos)
        << r.out;
}

TEST_F(Config, MassTransportNamesItsComponent)
{
    ReadProcesses(Blocks({"MASS_TRANSPORT", "MASS_TRANSPORT"}));
    ConfigAll();
    EXPECT_EQ(At(0).component_index, 0);
    EXPECT_EQ(Primaries(At(1)), Names{"Salt"});
    EXPECT_EQ(At(1).component_index, 1);
    // The suffix is the component index, so Salt gets 1. Both entries carry the same name and
    // differ in time level.
    EXPECT_EQ(Secondaries(At(1)), (Names{"MASS_FLUX_1", "MASS_FLUX_1"}));
    EXPECT_EQ(At(1).secondary_variable_time_levels[0], 0);
    EXPECT_EQ(At(1).secondary_variable_time_levels[1], 1);

    // A third transport process has no component: its variable would have no
    // name, so the run ends.
    PCSDeleteAll();
    PCSResetRunState();
    ReadProcesses(Blocks({"MASS_TRANSPORT", "MASS_TRANSPORT", "MASS_TRANSPORT"}));
    At(2).time_control_backup = true;
    const CallResult r = ConfigAll();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error in CQVProcess::ConfigMassTransport - not enough MCP data\n"),
              std::string::npos)
        << r.out;
    // The failing third process must leave the table of the one before it as it was, with two
    // entries.
    EXPECT_EQ(At(1).secondary_variable_count, 2);
}

TEST_F(Config, BackedUpTransportKeepsItsConcentration)
{
    ReadProcesses(Blocks({"MASS_TRANSPORT"}));
    At(0).time_control_backup = true;
    ConfigAll();
    // The backup entry is added at the end, so the two flux entries keep their positions.
    EXPECT_EQ(Secondaries(At(0)), (Names{"MASS_FLUX_0", "MASS_FLUX_0", "CONC_BACK_0"}));
}

TEST_F(Config, MonolithicDeformationWithTwoPhases)
{
    // The record is read under the name DEFORMATION, and configuring renames it to DEFORMATION_H2,
    // as checked below.
    ReadFile(
        "num",
        "#NUMERICS\n $PCS_TYPE\n  DEFORMATION\n $NON_LINEAR_ITERATION\n  NEWTON ERNORM 5 1e-6\n"
        "#STOP\n",
        ReadNumericsOfModel);
    const CQVProcess& p = ConfigOne("DEFORMATION_H2");
    const int all = mesh_->all_node_count;
    const int linear = mesh_->linear_node_count;
    EXPECT_EQ(linear, 6);
    // Two quadrilaterals sharing one side have 4 + 4 - 1 = 7 sides, hence 7 mid-edge nodes, and
    // with the 2 centres 15 nodes in all.
    EXPECT_EQ(all, 6 + 7 + 2);  // mid-edge nodes and quadrilateral centres
    EXPECT_EQ(deformation_dimension, 2);
    // Displacements live on all 15 nodes, the two pressures on the 6 corner nodes only.
    EXPECT_EQ(p.primary_node_counts, (std::vector<int>{all, all, linear, linear}));
    // Each shift is the sum of the node counts before it: 0, 15, 30 and 36. Changing the order of
    // the primaries or their node counts moves every later block.
    EXPECT_EQ((std::vector<int>(p.dof_shift, p.dof_shift + 4)),
              (std::vector<int>{0, all, 2 * all, 2 * all + linear}));
    EXPECT_EQ(p.primary_new_level_slots.size(), 4u);
    EXPECT_EQ(p.coupling_type, "MONOLITHIC");
    EXPECT_EQ(numerics_registry.front()->pcs_type_name, "DEFORMATION_H2");
    EXPECT_EQ(deformation_coupling_mode, 110);  // NEWTON
    EXPECT_EQ(p.linear_solver_properties_name, "LINEAR_SOLVER_PROPERTIES_DISPLACEMENT1");
}

TEST_F(Config, DeformationCouplingModes)
{
    const struct
    {
        const char* type_line;
        const char* iteration;
        // NEWTON is not a fixed offset from PICARD: 1 becomes 101, but 11 becomes 110.
        int mode;
    } cases[] = {
        {"DEFORMATION", "PICARD", 1},
        {"DEFORMATION", "NEWTON", 101},
        {"DEFORMATION\nLIQUID_FLOW", "PICARD", 11},
        {"DEFORMATION\nLIQUID_FLOW", "NEWTON", 110},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type_line) + " " + c.iteration);
        PCSDestroyAll();
        // The base set-up is called, not the one of this class, so the component and fluid files
        // are not read again and the mesh has to be added here.
        ProcessModel::SetUp();
        mesh_ = AddMesh(trx::test::MakeVerticalStrip(2));
        ReadFile("num",
                 std::string("#NUMERICS\n $PCS_TYPE\n  DEFORMATION\n $NON_LINEAR_ITERATION\n  ") +
                     c.iteration + " ERNORM 5 1e-6\n#STOP\n",
                 ReadNumericsOfModel);
        const CQVProcess& p = ConfigOne(c.type_line);
        EXPECT_EQ(deformation_coupling_mode, c.mode);
        // Only the coupled type has a pressure block, which starts after two displacement blocks
        // of 15 nodes each, at 30.
        if (p.type_code == 41)
        {
            const int all = mesh_->all_node_count;
            EXPECT_EQ(p.primary_node_counts,
                      (std::vector<int>{all, all, mesh_->linear_node_count}));
            EXPECT_EQ(p.dof_shift[2], 2 * all);
        }
    }
}

TEST_F(Config, RandomWalkElementsGetZeroPlaneRotations)
{
    // One element starts with a rotation that is not zero, so the test covers clearing existing
    // values as well as providing the array for the other element.
    mesh_->elements[1]->Rare().plane_rotation = std::make_unique<double[]>(3);
    mesh_->elements[1]->PlaneRotation()[0] = 5.0;
    const CQVProcess& p = ConfigOne("RANDOM_WALK");
    EXPECT_EQ(ElementVariables(p), Names{"CONCENTRATION0"});
    for (const MeshLib::CElem* e : mesh_->elements)
    {
        ASSERT_TRUE(e->PlaneRotation() != nullptr);
        EXPECT_EQ(e->PlaneRotation()[0], 0.0);
        EXPECT_EQ(e->PlaneRotation()[2], 0.0);
    }
}

TEST_F(Config, MultiphaseShiftsByLinearNodesOtherCoupledTypesByAllNodes)
{
    ReadProcesses(Blocks({"MULTI_PHASE_FLOW", "PS_GLOBAL", "MULTI_COMPONENTIAL_FLOW"}));
    ConfigAll();
    EXPECT_EQ(At(0).primary_node_counts, (std::vector<int>{6, 6}));
    EXPECT_EQ(At(0).dof_shift[1], mesh_->linear_node_count);
    EXPECT_EQ(At(1).dof_shift[1], mesh_->all_node_count);
    // With four unknowns on every node, the last block starts after three full node blocks.
    EXPECT_EQ(At(2).dof_shift[3], 3 * mesh_->all_node_count);
}

TEST_F(Config, TNEQMakesItsReactiveSolid)
{
    ReadFile("msp", "#SOLID_PROPERTIES\n $DENSITY\n  1 1800\n $REACTIVE_SYSTEM\n  CaOH2\n#STOP\n",
             MSPRead);
    ReadFile("mmp", "#MEDIUM_PROPERTIES\n $POROSITY\n  1 0.25\n#STOP\n", MMPRead);
    const CQVProcess& p = ConfigOne("TNEQ");
    EXPECT_DOUBLE_EQ(p.initial_solid_density, 1800.0);
    ASSERT_TRUE(p.reaction_kinetics);
    EXPECT_DOUBLE_EQ(p.reaction_kinetics->solid_density, 1800.0);
    // One minus the porosity: 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(p.reaction_kinetics->solid_volume_fraction, 0.75);
    EXPECT_EQ(p.reaction_kinetics->reactive_system, CReactiveSystemKinetics::kCaOH2);
    // Neither this value nor the temperature below appears in the input read here; both are set in
    // code.
    EXPECT_DOUBLE_EQ(p.reaction_kinetics->density_high, 2200.0);
    EXPECT_DOUBLE_EQ(p.reaction_kinetics->solid_temperature, 573.0);
    ASSERT_TRUE(p.solid_density_stepper);
    // The stepper works on the vector the process holds, not on a copy, so a value written through
    // either is seen by both, and the vector must outlive the stepper.
    EXPECT_EQ(&p.solid_density_stepper->state, p.stepper_state.get());
    EXPECT_DOUBLE_EQ((*p.stepper_state)[0], 1800.0);
    EXPECT_DOUBLE_EQ((*p.stepper_derivative)[0], 0.0);
    EXPECT_DOUBLE_EQ(p.solid_density_stepper->relative_tolerance, 1e-6);
    EXPECT_TRUE(p.solid_density_stepper->dense_output);
}

TEST_F(Config, MissingInputEndsOrLeavesTheProcessEmpty)
{
    // No mesh for the type: the process could compute nothing, the run ends.
    MSHDelete();
    ReadProcesses(Blocks({"HEAT_TRANSPORT"}));
    CallResult r = ConfigAll();
    EXPECT_EQ(r.out, "Error in CQVProcess::Config - no MSH data\n");
    EXPECT_EQ(r.exit_code, 1);
    // The run ends before any table is filled.
    EXPECT_EQ(At(0).primary_variable_count, 0);

    // The materials that TNEQ and MULTI_COMPONENTIAL_FLOW read.
    AddMesh(trx::test::MakeVerticalStrip(2));
    // Drops the fluid record that SetUp read. No solid or medium file is read in this test either,
    // so with the mesh back in place the run must end on the missing materials.
    MFPDelete();
    const char* types[] = {"TNEQ", "MULTI_COMPONENTIAL_FLOW"};
    for (const char* type : types)
    {
        PCSDeleteAll();
        PCSResetRunState();
        ReadProcesses(Blocks({type}));
        r = ConfigAll();
        EXPECT_EQ(r.exit_code, 1) << type;
        EXPECT_NE(r.out.find("data"), std::string::npos) << r.out;
    }
}
}  // namespace
