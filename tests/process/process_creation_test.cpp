// CQVProcess::Create: stages, records attached or made, equation systems
// made or shared, condition groups, value tables, start values and element
// objects.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fem/element_matrix_set.h"
#include "fem/element_std.h"
#include "math/dense_matrix.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "math/sparse_matrix_dok.h"
#include "mesh/mesh_storage_connectivity.h"
#include "process/process_data_files.h"
#include "tests/process/process_model_fixture.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using Names = std::vector<std::string>;

class Create : public trx::test::ProcessModel
{
protected:
    void SetUp() override
    {
        ProcessModel::SetUp();
        mesh_ = AddMesh(trx::test::MakeVerticalStrip(2));  // 6 nodes, 2 elements
    }
    // Reads the processes, configures and creates them all in order.
    CallResult ConfigureAndCreate(const std::string& pcs)
    {
        ReadProcesses(pcs);
        const CallResult config = ConfigAll();
        EXPECT_FALSE(config.exit_code) << config.out;
        return Capture(
            []
            {
                for (CQVProcess* p : process_registry)
                    p->Create();
            });
    }
    // The "->" lines, without the notice of the run's first element object
    // (printed only where no element was made before).
    static Names StageLines(const std::string& out)
    {
        Names stages;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("->", 0) == 0 && line != "->  Gass flow is formulated as mass balance.")
                stages.push_back(line);
        return stages;
    }

    CFEMesh* mesh_ = nullptr;
};

TEST_F(Create, LiquidFlowStagesInOrder)
{
    ReadFile("num",
             "#NUMERICS\n $PCS_TYPE\n  LIQUID_FLOW\n $LINEAR_SOLVER\n  2 1 1e-10 100 1.0 1 4\n"
             "#STOP\n",
             ReadNumericsOfModel);
    const CallResult r = ConfigureAndCreate(Blocks({"LIQUID_FLOW"}));
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(StageLines(r.out),
              (Names{"->Create MMP", "->Create NUM", "->Create EQS", "->Create TIM", "->Create BC",
                     "->Create ST", "->Config ELE values", "->Config NOD values", "->Assign IC"}));
    EXPECT_NE(
        r.out.find("Warning: no boundary conditions specified for LIQUID_FLOW\n->Create ST\n"),
        std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("no NUM data"), std::string::npos);
    const CQVProcess& p = At(0);
    EXPECT_EQ(p.numerics, numerics_registry.front());
    ASSERT_NE(p.eqs, nullptr);
    EXPECT_EQ(p.eqs->dimension, 6);
    EXPECT_EQ(p.eqs_dimension, 6);
    EXPECT_EQ(p.eqs->storage_model, 4);
    EXPECT_NE(p.eqs->solver, nullptr);
    EXPECT_EQ(eqs_registry, std::vector<EQSRecord*>{p.eqs});
    // A default time record of the type name, in the registry.
    ASSERT_NE(p.time_record, nullptr);
    EXPECT_EQ(p.time_record->pcs_type_name, "LIQUID_FLOW");
    EXPECT_EQ(time_registry, std::vector<CTimeDiscretization*>{p.time_record});
    EXPECT_DOUBLE_EQ(p.time_unit_factor, 1.0);
    ASSERT_EQ(medium_group_registry.size(), 1u);
    EXPECT_EQ(medium_group_registry[0]->process_type_name, "LIQUID_FLOW");
    // One Gauss record per element; the element object of the mesh's code.
    EXPECT_EQ(gauss_values_registry.size(), 2u);
    EXPECT_EQ(gauss_values_registry[0]->process, &p);
    ASSERT_NE(p.element_object, nullptr);
    EXPECT_EQ(p.element_object->coordinate_system, 22);
    EXPECT_FALSE(p.element_object->axisymmetric);
    EXPECT_FALSE(mesh_->quadratic);
    EXPECT_TRUE(p.element_matrix_sets.empty());
    EXPECT_FALSE(p.fct_lumped_mass);
}

TEST_F(Create, NodeAndElementTables)
{
    // GROUNDWATER_FLOW: 1 primary and 8 secondaries -> 10 slots.
    ConfigureAndCreate(Blocks({"GROUNDWATER_FLOW", "HEAT_TRANSPORT"}));
    const CQVProcess& gw = At(0);
    EXPECT_EQ(gw.node_value_slot_count, 10);
    ASSERT_EQ(gw.node_values.size(), 10u);
    for (const std::vector<double>& slot : gw.node_values)
        EXPECT_EQ(slot, std::vector<double>(mesh_->all_node_count, 0.0));
    EXPECT_EQ((Names{gw.node_value_names.begin(), gw.node_value_names.begin() + 4}),
              (Names{"HEAD", "HEAD", "FLUX", "WDEPTH"}));
    EXPECT_EQ(gw.element_value_names.size(), 16u);
    EXPECT_EQ(std::vector<double>(gw.element_values.begin(), gw.element_values.end()),
              std::vector<double>(2 * 16, 0.0));
    // HEAT_TRANSPORT has no element variables and no element values.
    EXPECT_TRUE(At(1).element_value_names.empty());
    EXPECT_TRUE(At(1).element_values.empty());
    EXPECT_EQ(gauss_values_registry.size(), 4u);  // both processes' records
}

TEST_F(Create, EquationSystemsAreSharedOnlyBetweenEqualUnknownCounts)
{
    ReadFile("mcp", "#COMPONENT_PROPERTIES\n $NAME\n  Tracer\n $MOBILE\n  1\n#STOP\n", CPRead);
    ConfigureAndCreate(Blocks({"LIQUID_FLOW", "PS_GLOBAL", "HEAT_TRANSPORT", "MASS_TRANSPORT"}));
    EXPECT_EQ(At(0).eqs->dimension, 6);
    // Two unknowns per node: its own system of twice the size.
    EXPECT_NE(At(1).eqs, At(0).eqs);
    EXPECT_EQ(At(1).eqs->dimension, 12);
    // One unknown per node, like the first: its system is shared.
    EXPECT_EQ(At(2).eqs, At(0).eqs);
    EXPECT_EQ(At(3).eqs, At(0).eqs);
    EXPECT_EQ(eqs_registry.size(), 2u);
}

TEST_F(Create, TheVelocityReconstructionSolvesOneComponentAtATimeInASystemOfItsOwn)
{
    // Three velocity unknowns, one block of the linear nodes: the
    // components are solved one after the other; a block of the flow's
    // size is still not the flow's system.
    ConfigureAndCreate(Blocks({"LIQUID_FLOW", "FLUID_MOMENTUM"}));
    EXPECT_EQ(At(1).primary_variable_count, 3);
    EXPECT_NE(At(1).eqs, At(0).eqs);
    EXPECT_EQ(At(1).eqs->dimension, 6);
    EXPECT_EQ(eqs_registry.size(), 2u);
}

TEST_F(Create, ProcessesOnTwoMeshesHaveTheirOwnSystems)
{
    mesh_->pcs_type_name = "LIQUID_FLOW";
    AddMesh(trx::test::MakeVerticalStrip(3))->pcs_type_name = "HEAT_TRANSPORT";
    ConfigureAndCreate(Blocks({"LIQUID_FLOW", "HEAT_TRANSPORT"}));
    EXPECT_NE(At(0).eqs, At(1).eqs);
    EXPECT_EQ(At(1).eqs->dimension, 8);
    EXPECT_EQ(eqs_registry.size(), 2u);
}

TEST_F(Create, MissingNumericsAndTheRandomWalk)
{
    // RANDOM_WALK takes no numerics record, even one of its name.
    ReadFile("num", "#NUMERICS\n $PCS_TYPE\n  RANDOM_WALK\n#STOP\n", ReadNumericsOfModel);
    const CallResult r = ConfigureAndCreate(Blocks({"HEAT_TRANSPORT", "RANDOM_WALK"}));
    ASSERT_FALSE(r.exit_code) << r.out;
    const Names stages = StageLines(r.out);
    std::size_t warnings = 0;
    for (std::size_t at = r.out.find("Warning in CQVProcess::Create() - no NUM data\n");
         at != std::string::npos;
         at = r.out.find("Warning in CQVProcess::Create() - no NUM data\n", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 2u);
    EXPECT_EQ(At(0).numerics, At(0).owned_numerics.get());
    EXPECT_EQ(At(0).numerics->pcs_type_name, "HEAT_TRANSPORT");
    EXPECT_NE(At(1).numerics, numerics_registry.front());
    // The random walk has no unknowns and no element object.
    EXPECT_EQ(At(1).eqs->dimension, 0);
    EXPECT_EQ(At(1).element_object, nullptr);
}

TEST_F(Create, NumericsFoundByThePrimaryVariableName)
{
    ReadFile("num", "#NUMERICS\n $PCS_TYPE\n  TEMPERATURE1\n#STOP\n", ReadNumericsOfModel);
    ConfigureAndCreate(Blocks({"HEAT_TRANSPORT"}));
    EXPECT_EQ(At(0).numerics, numerics_registry.front());
}

TEST_F(Create, TimeRecordUnitAndControl)
{
    const struct
    {
        const char* unit;
        double factor;
    } cases[] = {{"SECOND", 1.0},  {"MINUTE", 60.0},     {"HOUR", 3600.0},
                 {"DAY", 86400.0}, {"MONTH", 2592000.0}, {"YEAR", 31536000.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.unit);
        PCSDestroyAll();
        SetUp();
        ReadFile("tim",
                 std::string("#TIME_STEPPING\n $PCS_TYPE\n  LIQUID_FLOW\n $TIME_STEPS\n  4 2.5\n"
                             " $TIME_END\n  10\n $TIME_UNIT\n  ") +
                     c.unit + "\n#STOP\n",
                 TIMRead);
        ConfigureAndCreate(Blocks({"LIQUID_FLOW"}));
        EXPECT_EQ(At(0).time_record, time_registry.front());
        EXPECT_DOUBLE_EQ(At(0).time_unit_factor, c.factor);
        // No control given, but steps: the steps control the time.
        EXPECT_EQ(At(0).time_record->time_control_type, TimeControlType::STEPS);
    }
}

TEST_F(Create, MassTransportConditionGroups)
{
    ReadFile("mcp", "#COMPONENT_PROPERTIES\n $NAME\n  Tracer\n $MOBILE\n  1\n#STOP\n", CPRead);
    const CallResult r = ConfigureAndCreate(Blocks({"MASS_TRANSPORT"}));
    ASSERT_FALSE(r.exit_code) << r.out;
    ASSERT_EQ(bc_group_registry.size(), 1u);
    EXPECT_EQ(bc_group_registry[0]->process_type_name, "MASS_TRANSPORT");
    EXPECT_EQ(bc_group_registry[0]->variable_name, "CONCENTRATION1");
    ASSERT_EQ(st_group_registry.size(), 1u);
    EXPECT_EQ(st_group_registry[0]->variable_name, "Tracer");
}

TEST_F(Create, ConditionGroupsPerPrimaryVariable)
{
    ConfigureAndCreate(Blocks({"PS_GLOBAL", "PS_GLOBAL"}));
    // A second process of the type replaces the boundary-condition groups
    // and keeps the source-term groups.
    ASSERT_EQ(bc_group_registry.size(), 2u);
    EXPECT_EQ(bc_group_registry[0]->variable_name, "PRESSURE1");
    EXPECT_EQ(bc_group_registry[1]->variable_name, "SATURATION2");
    EXPECT_EQ(st_group_registry.size(), 2u);
}

TEST_F(Create, ReloadBypassesTheInitialConditions)
{
    // The primary values saved by an earlier run: old and new level per node.
    ReadProcesses(Blocks({"LIQUID_FLOW"}, "$RELOAD\n2\n"));
    ConfigAll();
    std::ofstream(ProcessDataFileName(At(0), ProcessDataFile::kPrimaryValues))
        << "1 2\n1 2\n1 2\n1 2\n1 2\n3 4\n";
    const CallResult r = Capture([&] { At(0).Create(); });
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_NE(r.out.find("->Config NOD values\nReloading the primary variables... \n"
                         "RELOAD is set to be 2. So, bypassing IC's\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("->Assign IC"), std::string::npos);
    const int slot = At(0).FindNodeValueSlot("PRESSURE1", false);
    EXPECT_DOUBLE_EQ(At(0).NodeValueAt(5, slot), 3.0);
    EXPECT_DOUBLE_EQ(At(0).NodeValueAt(5, slot + 1), 4.0);
}

TEST_F(Create, DeformationSystemsBySizeAndReload)
{
    ReadFile(
        "num",
        "#NUMERICS\n $PCS_TYPE\n  DEFORMATION\n $NON_LINEAR_ITERATION\n  NEWTON ERNORM 5 1e-6\n"
        "#STOP\n",
        ReadNumericsOfModel);
    const struct
    {
        const char* type_line;
        const char* extra;
        int unknowns;
        int (*dimension)(int all, int linear);
        // The matrix lays out its rows from the connections of all nodes
        // (the mid-edge ones too) when every unknown sits on every node.
        bool laid;
    } cases[] = {
        {"DEFORMATION", "$RELOAD\n2\n", 2, [](int all, int) { return 2 * all; }, true},
        {"DEFORMATION\nLIQUID_FLOW", "", 3, [](int all, int linear) { return 2 * all + linear; },
         false},
        {"DEFORMATION\nLIQUID_FLOW", "$NUM_TYPE\nEXCAVATION\n", 2,
         [](int all, int) { return 3 * all; }, true},
        {"DEFORMATION_H2", "", 4, [](int all, int linear) { return 2 * all + 2 * linear; },
         false},
    };
    // The row size source of a model's set-up (MSHConstructGrids), for this
    // test only.
    struct RowSizeSource
    {
        RowSizeSource() { MSHInstallStorageConnectivity(); }
        ~RowSizeSource() { MXSetRowSizeSource(nullptr); }
    } const source;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type_line) + " " + c.extra);
        PCSDeleteAll();
        PCSResetRunState();
        EQSDelete();
        MSHDelete();
        mesh_ = AddMesh(trx::test::MakeVerticalStrip(2));
        const CallResult r = ConfigureAndCreate(Blocks({c.type_line}, c.extra));
        // The deformation set-up ends the run in this build; what comes
        // before it is made.
        ASSERT_NE(At(0).eqs, nullptr) << r.out;
        EXPECT_EQ(At(0).eqs->unknowns_per_node, c.unknowns);
        EXPECT_EQ(At(0).eqs->dimension,
                  c.dimension(mesh_->all_node_count, mesh_->linear_node_count));
        EXPECT_EQ(At(0).node_values.front().size(),
                  static_cast<std::size_t>(mesh_->all_node_count));
        ASSERT_NE(At(0).eqs->matrix, nullptr);
        EXPECT_EQ(At(0).eqs->matrix->laid_rows, c.laid);
        if (std::string(c.extra).find("RELOAD") != std::string::npos)
        {
            // A deformation process reloads nothing here; only the initial
            // conditions are skipped.
            EXPECT_EQ(r.out.find("Reloading"), std::string::npos);
            EXPECT_NE(r.out.find("RELOAD is set to be 2. So, bypassing IC's\n"), std::string::npos);
        }
    }
}

// The shared edge objects are made for the processes that read them, once:
// none for linear flow and for a transport with SUPG (its element length
// comes from the corner nodes), the strip's seven sides for a deformation
// process (its mid nodes sit on them).
TEST_F(Create, EdgesAreMadeOnlyForTheProcessesThatReadThem)
{
    const struct
    {
        const char* type;
        const char* numerics;
        bool edges;
    } cases[] = {
        {"LIQUID_FLOW", "", false},
        {"HEAT_TRANSPORT", " $ELE_SUPG\n  1 0 0\n", false},
        {"DEFORMATION", "", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        PCSDeleteAll();
        PCSResetRunState();
        EQSDelete();
        NUMDelete();
        MSHDelete();
        mesh_ = AddMesh(trx::test::MakeVerticalStrip(2));
        EXPECT_FALSE(mesh_->EdgesBuilt());
        ReadFile("num",
                 std::string("#NUMERICS\n $PCS_TYPE\n  ") + c.type + "\n" + c.numerics + "#STOP\n",
                 ReadNumericsOfModel);
        const CallResult r = ConfigureAndCreate(Blocks({c.type}));
        ASSERT_NE(At(0).eqs, nullptr) << r.out;
        EXPECT_EQ(mesh_->EdgesBuilt(), c.edges);
        ASSERT_EQ(mesh_->edges.size(), c.edges ? 7u : 0u);
        for (const MeshLib::CElem* e : mesh_->elements)
        {
            if (c.edges)
            {
                ASSERT_EQ(e->edges.Size(), 4u);
            }
            for (std::size_t k = 0; k < e->edges.Size(); ++k)
                EXPECT_EQ(e->edges[k] != nullptr, c.edges) << k;
        }
        if (c.edges)
        {
            EXPECT_EQ(mesh_->elements[0]->edges[1], mesh_->elements[1]->edges[3]);
        }
    }
}

TEST_F(Create, DynamicDeformationTakesTheDynamicGroupsAndAnOwnSystem)
{
    const CallResult r = ConfigureAndCreate(Blocks({"LIQUID_FLOW", "DEFORMATION_DYNAMIC"}));
    const CQVProcess& p = At(1);
    ASSERT_TRUE(p.IsDynamic());
    // Two acceleration increments on every node and the pressure-rate
    // increment on the corner nodes, not shared with the flow process.
    ASSERT_NE(p.eqs, nullptr) << r.out;
    EXPECT_EQ(p.eqs->dimension, 2 * mesh_->all_node_count + mesh_->linear_node_count);
    EXPECT_EQ(p.eqs->unknowns_per_node, 3);
    EXPECT_NE(p.eqs, At(0).eqs);
    EXPECT_EQ(p.dof_shift[2], 2 * mesh_->all_node_count);
    // The groups of the dynamic variables in place of one per primary.
    const std::string second = r.out.substr(r.out.find("->Create MMP", r.out.find("->Assign IC")));
    EXPECT_EQ(second.find("->Create ST"), std::string::npos) << second;
    std::vector<std::string> variables;
    for (const CBoundaryConditionsGroup* g : bc_group_registry)
        if (g->process_type_name == "DEFORMATION_DYNAMIC")
            variables.push_back(g->variable_name);
    EXPECT_EQ(variables, (Names{"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "VELOCITY_DM_X",
                                "VELOCITY_DM_Y", "PRESSURE1"}));
}

TEST_F(Create, TwoPhaseDeformationWithoutNewtonIsRefused)
{
    const CallResult r = ConfigureAndCreate(Blocks({"DEFORMATION_H2"}));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("->Create EQS\nError in CQVProcess::Create - the DEFORMATION_H2 process "
                         "needs the non-linear iteration type NEWTON"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(At(0).eqs, nullptr);
    EXPECT_TRUE(eqs_registry.empty());
}

TEST_F(Create, ElementObjectsAndCaches)
{
    ReadFile("num",
             "#NUMERICS\n $PCS_TYPE\n  HEAT_TRANSPORT\n $ELE_GAUSS_POINTS\n  2\n"
             " $FEM_FCT\n  1 0\n#STOP\n",
             ReadNumericsOfModel);
    mesh_->axisymmetric = true;
    ReadProcesses(Blocks({"HEAT_TRANSPORT"}, "$MEMORY_TYPE\n1\n"));
    ConfigAll();
    At(0).primary_new_level_slots = {0};
    At(0).compute_face_normals = true;
    has_heat_process = true;
    const CallResult r = Capture([&] { At(0).Create(); });
    ASSERT_FALSE(r.exit_code) << r.out;
    const CQVProcess& p = At(0);
    ASSERT_NE(p.element_object, nullptr);
    EXPECT_EQ(p.element_object->coordinate_system, 22);
    EXPECT_TRUE(p.element_object->axisymmetric);
    EXPECT_EQ(p.element_object->gauss_points_per_axis, 2);
    // $MEMORY_TYPE: one cache per element, type 5 with a heat process.
    ASSERT_EQ(p.element_matrix_sets.size(), 2u);
    EXPECT_TRUE(p.element_matrix_sets[0]->content);
    // $FEM_FCT: the flux-corrected transport objects over the linear nodes.
    ASSERT_TRUE(p.fct_antidiffusive_fluxes);
    ASSERT_TRUE(p.fct_lumped_mass);
    EXPECT_EQ(p.fct_lumped_mass->Rows(), 6);
    EXPECT_EQ(p.fct_limiter_plus->Cols(), 1);
    EXPECT_FALSE(mesh_->face_normals.empty());
    // The new level of the first primary variable.
    EXPECT_EQ(p.primary_new_level_slots, std::vector<int>{1});
}

TEST_F(Create, ElementMatrixFile)
{
    ReadProcesses(Blocks({"HEAT_TRANSPORT"}, "$ELEMENT_MATRIX_OUTPUT\n1\n"));
    ConfigAll();
    CallResult r = Capture([&] { At(0).Create(); });
    EXPECT_EQ(r.out.rfind("->Write Matrix\n->Create MMP\n", 0), 0u) << r.out;
    EXPECT_TRUE(std::filesystem::exists(Base() + "_HEAT_TRANSPORT_element_matrix.txt"));

    // A file that cannot be opened: a warning, and creation goes on.
    PCSDestroyAll();
    ProcessModel::SetUp();
    AddMesh(trx::test::MakeVerticalStrip(2));
    SetModelPaths((dir_.path() / "missing" / "m").string());
    ReadProcesses(Blocks({"HEAT_TRANSPORT"}, "$ELEMENT_MATRIX_OUTPUT\n1\n"));
    ConfigAll();
    r = Capture([&] { At(0).Create(); });
    EXPECT_FALSE(r.exit_code) << r.out;
    EXPECT_NE(r.out.find("->Write Matrix\nWarning in GlobalAssembly: Matrix files are not found\n"),
              std::string::npos)
        << r.out;
}

TEST_F(Create, ProcessedConditionFilesAreWrittenInModeOne)
{
    ConfigureAndCreate(Blocks({"HEAT_TRANSPORT"}, "$PROCESSED_BC\n1\n$ST_RHS\n1\n"));
    EXPECT_TRUE(
        std::filesystem::exists(ProcessDataFileName(At(0), ProcessDataFile::kBoundaryValues)));
    EXPECT_TRUE(
        std::filesystem::exists(ProcessDataFileName(At(0), ProcessDataFile::kSourceTermValues)));
}

TEST_F(Create, WithoutAMeshThereIsNothingToCreate)
{
    // (Config ends the run first; Create checks for itself.)
    MSHDelete();
    ReadProcesses(Blocks({"HEAT_TRANSPORT"}));
    const CallResult r = Capture([] { process_registry.front()->Create(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(
        r.out.find("Error in CQVProcess::Create - no MSH data for the HEAT_TRANSPORT process"),
        std::string::npos)
        << r.out;
}
}  // namespace
