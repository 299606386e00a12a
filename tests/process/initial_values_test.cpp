// Start values of a created process: initial conditions into both levels, and
// the groups and initial values of the dynamic deformation variables.

#include <gtest/gtest.h>

#include "mesh/fem_mesh.h"
#include "tests/process/condition_fixture.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;

// Gives every process of a test the same 12-node strip mesh. Processes are added before conditions
// are read wherever a test depends on the owner that reading assigns.
class InitialValues : public trx::test::ConditionFixture
{
protected:
    void SetUp() override
    {
        ConditionFixture::SetUp();
        mesh_ = trx::test::MakeStripMesh();
    }

    // Only reads the blocks into ic_registry. No node value changes until a test calls
    // ApplyInitialConditions or SetICDynamic.
    void ReadICs(const std::string& blocks)
    {
        ReadFileWith("ic", blocks + "#STOP\n",
                     [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n)
                     { ICRead(b, g, n); });
    }
    static std::string DomainIC(const char* type, const char* variable, double value)
    {
        // std::to_string writes six decimals, so 7.0 is read back from 7.000000 and finer digits
        // of a value would be lost.
        return std::string("#INITIAL_CONDITION\n $PCS_TYPE\n  ") + type +
               "\n $PRIMARY_VARIABLE\n  " + variable + "\n $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n" +
               "  CONSTANT " + std::to_string(value) + "\n";
    }

    CQVProcess& Dynamic(const std::vector<const char*>& secondary = {})
    {
        CQVProcess& p =
            AddProcess(ProcessType::DEFORMATION_DYNAMIC, "ACCELERATION_X1", mesh_.get(), 4, secondary);
        // Each variable gets its own stretch of 12 equations, one per mesh node, so variable i
        // begins at 12 * i.
        for (int i = 0; i < kMaxDofShifts; ++i)
            p.dof_shift[i] = 12 * i;
        return p;
    }

    std::unique_ptr<CFEMesh> mesh_;
};

TEST_F(InitialValues, ConditionsFillBothLevelsAndTheLastProcessOfTheirVariableOwnsThem)
{
    CQVProcess& first = AddProcess(ProcessType::LIQUID_FLOW, "PRESSURE1", mesh_.get());
    CQVProcess& second = AddProcess(ProcessType::LIQUID_FLOW, "PRESSURE1", mesh_.get());
    CQVProcess& heat = AddProcess(ProcessType::HEAT_TRANSPORT, "TEMPERATURE1", mesh_.get());
    // The second condition has the right process type but a variable that neither liquid process
    // has. Its 2.0 would overwrite the 7.0 if the type alone decided.
    ReadICs(DomainIC("LIQUID_FLOW", "PRESSURE1", 7.0) + DomainIC("LIQUID_FLOW", "HEAD", 2.0) +
            DomainIC("HEAT_TRANSPORT", "TEMPERATURE1", 300.0));
    ASSERT_EQ(ic_registry.size(), 3u);
    // The order matters for the owner: each call takes over the conditions that match its process,
    // so the one applied last keeps them.
    first.ApplyInitialConditions();
    second.ApplyInitialConditions();
    for (CQVProcess* p : {&first, &second})
        for (long j = 0; j < 12; ++j)
        {
            EXPECT_EQ(p->NodeValueAt(j, 0), 7.0) << j;  // HEAD is not its variable
            EXPECT_EQ(p->NodeValueAt(j, 1), 7.0) << j;
        }
    EXPECT_EQ(ic_registry[0]->getOwnerProcess(), &second);
    // A condition of a variable that neither has stays with the process it
    // was read for.
    EXPECT_EQ(ic_registry[1]->getOwnerProcess(), &first);
    EXPECT_EQ(ic_registry[2]->getOwnerProcess(), &heat);    // as read
    // ApplyInitialConditions was never called for the heat process, so its values stay at 0
    // although its condition has been read and has an owner.
    EXPECT_EQ(heat.NodeValueAt(0, 0), 0.0);
    for (const CInitialCondition* ic : ic_registry)
        EXPECT_EQ(ic->mesh, mesh_.get());  // every condition gets the mesh
}

TEST_F(InitialValues, MassTransportConditionsGoToTheProcessOfTheirComponent)
{
    // Both processes have the same type, so the type cannot tell their conditions apart. The owner
    // set on the condition has to decide.
    CQVProcess& na = AddProcess(ProcessType::MASS_TRANSPORT, "Na", mesh_.get(), 2);
    CQVProcess& cl = AddProcess(ProcessType::MASS_TRANSPORT, "Cl", mesh_.get(), 2);
    auto* ic = new CInitialCondition();
    ic->setType(ProcessType::MASS_TRANSPORT);
    ic->setGeometryType(GeoType::DOMAIN);
    ic->geo_node_value = 0.1;
    ic->setOwnerProcess(&cl);
    ic_registry.push_back(ic);
    // The process that does not own the condition goes first: it must neither take the value 0.1
    // nor become the owner.
    na.ApplyInitialConditions();
    cl.ApplyInitialConditions();
    EXPECT_EQ(na.NodeValueAt(5, 1), 0.0);
    EXPECT_EQ(cl.NodeValueAt(5, 0), 0.1);
    EXPECT_EQ(cl.NodeValueAt(5, 1), 0.1);
    EXPECT_EQ(ic->getOwnerProcess(), &cl);
}

TEST_F(InitialValues, DynamicBoundaryGroupsReplaceThoseOfTheSamePair)
{
    // This global selects the list of variables, five for 1 and seven for 2, so it must be set
    // before the groups are created.
    mesh_max_dim = 1;  // the two-dimensional list of five variables
    CQVProcess& p = Dynamic();  // the owner of the conditions read
    ReadFileWith("bc",
                 "#BOUNDARY_CONDITION\n $PCS_TYPE\n  DEFORMATION_DYNAMIC\n $PRIMARY_VARIABLE\n"
                 "  VELOCITY_DM_X\n $GEO_TYPE\n  POINT P1\n $DIS_TYPE\n  CONSTANT 1.5\n#STOP\n",
                 [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n)
                 { BCRead(b, g, n); });
    // This group has the same process type and variable as one about to be created. The registry
    // must end with 5 groups, not 6, and the old pointer is not used after the call.
    auto* old_group = new CBoundaryConditionsGroup();
    old_group->process_type_name = "DEFORMATION_DYNAMIC";
    old_group->variable_name = "DISPLACEMENT_X1";
    bc_group_registry.push_back(old_group);
    const CallResult r = Capture([&] { p.CreateBCGroupsDynamic(); });
    EXPECT_EQ(r.out.rfind("->Create BC\n", 0), 0u) << r.out;
    const char* expected[] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "VELOCITY_DM_X",
                              "VELOCITY_DM_Y", "PRESSURE1"};
    ASSERT_EQ(bc_group_registry.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(bc_group_registry[i]->process_type_name, "DEFORMATION_DYNAMIC");
        EXPECT_EQ(bc_group_registry[i]->variable_name, expected[i]);
    }
    // VELOCITY_DM_X is entry 2: its records carry dof_shift[2].
    ASSERT_EQ(p.bc_node_records.size(), 1u);
    EXPECT_EQ(p.bc_node_records[0]->geo_node_number, 4);
    // The shift for entry 2 is 12 * 2 = 24, so node 4 becomes 28, while geo_node_number above
    // keeps the plain node 4.
    EXPECT_EQ(p.bc_node_records[0]->msh_node_number, 4 + 24);
    EXPECT_EQ(p.bc_node_records[0]->node_value, 1.5);
}

TEST_F(InitialValues, DynamicSourceTermGroupsKeepExistingOnes)
{
    mesh_max_dim = 2;  // seven variables
    CQVProcess& p = Dynamic();
    // Unlike the boundary groups, a source term group already present is kept: it stays at
    // position 0, and six new groups follow it.
    auto* existing = new CSourceTermGroup();
    existing->process_type_name = "DEFORMATION_DYNAMIC";
    existing->variable_name = "PRESSURE1";
    st_group_registry.push_back(existing);
    const CallResult r = Capture([&] { p.CreateSTGroupsDynamic(); });
    ASSERT_EQ(st_group_registry.size(), 7u);
    EXPECT_EQ(st_group_registry[0], existing);
    EXPECT_EQ(STGetGroup("DEFORMATION_DYNAMIC", "PRESSURE1"), existing);
    EXPECT_EQ(st_group_registry[6]->variable_name, "VELOCITY_DM_Z");
    int pressure_groups = 0;
    // The comparison adds 1 for each match, so the sum is the number of PRESSURE1 groups. A
    // duplicate would make it 2.
    for (const CSourceTermGroup* g : st_group_registry)
        pressure_groups += g->variable_name == "PRESSURE1";
    EXPECT_EQ(pressure_groups, 1);
}

TEST_F(InitialValues, DynamicInitialValuesFillOneSlotOfThisProcess)
{
    mesh_max_dim = 1;
    CQVProcess& liquid = AddProcess(ProcessType::LIQUID_FLOW, "PRESSURE1", mesh_.get());
    // No VELOCITY_DM_Y: skipped.
    CQVProcess& p = Dynamic({"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "VELOCITY_DM_X", "PRESSURE1"});
    ReadICs(DomainIC("LIQUID_FLOW", "PRESSURE1", 9.0) +
            DomainIC("DEFORMATION_DYNAMIC", "DISPLACEMENT_Y1", 3.0) +
            DomainIC("DEFORMATION_DYNAMIC", "VELOCITY_DM_Y", 4.0));
    // ApplyInitialConditions, which would hand out the mesh, is not called in this test, so the
    // conditions get it here before SetICDynamic uses them.
    for (CInitialCondition* ic : ic_registry)
        ic->mesh = mesh_.get();
    p.SetICDynamic();
    for (long j = 0; j < 12; ++j)
    {
        EXPECT_EQ(p.NodeValueAt(j, 2), 0.0);  // DISPLACEMENT_X1: no condition
        EXPECT_EQ(p.NodeValueAt(j, 3), 3.0);  // DISPLACEMENT_Y1
        EXPECT_EQ(p.NodeValueAt(j, 4), 0.0);  // VELOCITY_DM_X
        // Conditions are matched by variable name alone, so the 9.0 read for the liquid process
        // fills this slot. The liquid process itself receives nothing.
        EXPECT_EQ(p.NodeValueAt(j, 5), 9.0);  // PRESSURE1, whichever its type
        EXPECT_EQ(p.NodeValueAt(j, 0), 0.0);  // its own primary variable
        EXPECT_EQ(liquid.NodeValueAt(j, 0), 0.0);
    }
    EXPECT_EQ(ic_registry[0]->getOwnerProcess(), &liquid);  // the owner stays
}
}  // namespace
