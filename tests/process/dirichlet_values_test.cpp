// Dirichlet values imposed on an identity system: MXRandbed leaves d x v in
// the right-hand side of a fixed equation (d = 1 here), so the right-hand
// side shows every value imposed, and 0 where nothing was.

#include <gtest/gtest.h>

#include <cmath>

#include "control/functions.h"
#include "materials/fluid_properties.h"
#include "tests/process/step_fixture.h"

namespace
{
using trx::test::AddIdentity;
using trx::test::Capture;

constexpr int kNodes = 8;

class Dirichlet : public trx::test::StepFixture
{
protected:
    void SetUp() override
    {
        MakeProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD"}, kNodes);
        // Curves 1 and 2 unused, 3 is 2 and 4 is 0 on [0, 1e6]; 5 only
        // covers [0, 10]; 6 is 2 on [0, 1e6].
        for (double y : {1.0, 1.0, 2.0, 0.0})
            curve_table.push_back({{{0.0, y}, {1e6, y}}});
        curve_table.push_back({{{0.0, 1.0}, {10.0, 1.0}}});
        curve_table.push_back({{{0.0, 2.0}, {1e6, 2.0}}});
        current_time = 43200.0;
    }
    // Imposes into a fresh identity system and returns its right-hand side.
    std::vector<double> Impose(std::string* out = nullptr)
    {
        EQSRecord::Reset(process_->eqs);
        AddIdentity(process_->eqs->dimension);
        const auto r = Capture([&] { process_->IncorporateBoundaryConditions(-1); });
        if (out != nullptr)
            *out = r.out;
        EXPECT_FALSE(r.exit_code.has_value()) << r.out;
        return process_->eqs->b;
    }
};

TEST_F(Dirichlet, ValuesForTheCurrentTime)
{
    CBoundaryCondition& head = Condition(PrimaryVariable::HEAD);
    AddRecord(head, 0, 5.0, 10000003);  // the curve value is added: 7
    CBCNodeRecord& from_head = AddRecord(head, 1, 10.0);
    from_head.pressure_from_head = true;
    mesh_->nodes[1]->z = 4.0;
    auto* water = new CFluidProperties();
    water->density_model = 1;
    water->rho_0 = 1000.0;
    fluid_registry.push_back(water);
    CBoundaryCondition& periodic = Condition(PrimaryVariable::HEAD);
    periodic.periodic = true;
    periodic.periodic_period = 86400.0;
    AddRecord(periodic, 2, 3.0);
    CBoundaryCondition& switched = Condition(PrimaryVariable::HEAD);
    switched.time_switch_curve = 4;
    AddRecord(switched, 3, 3.0);
    AddRecord(head, 4, 2.5).function_name = "NONE";
    CBCNodeRecord& copy = AddRecord(head, 5, 1.0);
    copy.copy_value = true;
    copy.copy_point_name = "NOPE";
    AddRecord(head, 6, 1.0, 5);  // the curve has no value at t
    CBCNodeRecord& taken = AddRecord(head, 7, 0.0, 6);
    taken.take_from_node = 1;
    taken.source_node = 2;
    process_->SetNodeValueAt(2, 1, 9.0);

    std::string out;
    const std::vector<double> b = Impose(&out);
    EXPECT_DOUBLE_EQ(b[0], 7.0);
    EXPECT_DOUBLE_EQ(b[1], 6.0 * 9.81 * 1000.0);
    EXPECT_NEAR(b[2], 0.0, 1e-12);  // sin(pi) x 3
    EXPECT_EQ(b[3], 0.0);
    EXPECT_DOUBLE_EQ(b[4], 2.5);
    EXPECT_EQ(b[5], 0.0);
    EXPECT_EQ(b[6], 0.0);
    EXPECT_DOUBLE_EQ(b[7], 18.0);  // curve 6 x the new level at node 2
    EXPECT_EQ(out,
              "Warning in CQVProcess::IncorporateBoundaryConditions - no FCT data\n"
              " Error !\n");

    // A quarter period later the full value.
    current_time = 21600.0;
    EXPECT_NEAR(Impose()[2], 3.0, 1e-12);
}

TEST_F(Dirichlet, DomainRecordsOnInactiveElementsSwitchTheFollowingOnesOff)
{
    CBoundaryCondition& domain = Condition(PrimaryVariable::HEAD, GeoType::DOMAIN);
    CBoundaryCondition& line = Condition(PrimaryVariable::HEAD);
    mesh_->elements[0]->marked = false;  // node 0 touches only element 0
    AddRecord(domain, 0, 1.0);
    AddRecord(line, 1, 2.0);
    AddRecord(domain, 3, 3.0);
    AddRecord(line, 4, 4.0);
    const std::vector<double> b = Impose();
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[1], 0.0);
    EXPECT_DOUBLE_EQ(b[3], 3.0);
    EXPECT_DOUBLE_EQ(b[4], 4.0);
}

TEST_F(Dirichlet, IncrementFormOfNewtonAndDeformation)
{
    CBoundaryCondition& head = Condition(PrimaryVariable::HEAD);
    AddRecord(head, 2, 5.0);
    process_->SetNodeValueAt(2, 0, 1.0);  // old
    process_->SetNodeValueAt(2, 1, 2.0);  // new
    EXPECT_DOUBLE_EQ(Impose()[2], 5.0);   // Picard: the value
    numerics_->nonlinear_iteration_type = NonlinearIterationType::NEWTON;
    EXPECT_DOUBLE_EQ(Impose()[2], 3.0);  // Newton: value - new level

    // Displacements: value - (new + old); JFNK in the first Newton step of a
    // load step also keeps it as the old level; "$NO_DISP_INCREMENT" imposes 0.
    process_->bc_node_records[0]->variable_name = "DISPLACEMENT_X1";
    EXPECT_DOUBLE_EQ(Impose()[2], 2.0);
    numerics_->nonlinear_iteration_type = NonlinearIterationType::JFNK;
    process_->newton_step = 1;
    EXPECT_DOUBLE_EQ(Impose()[2], 2.0);
    EXPECT_DOUBLE_EQ(process_->NodeValueAt(2, 0), 2.0);
    head.zero_displacement = 1;
    EXPECT_DOUBLE_EQ(Impose()[2], 0.0);
}

TEST_F(Dirichlet, ExcavationZoneAndPartlyExcavatedNodes)
{
    // Zone from x = 1 to x = 1 + 2 (curve 3); node 2's elements lie behind
    // the front, node 3 has one ahead of it.
    process_->excavation_axis = 0;
    process_->excavation_offset = 1.0;
    process_->excavation_curve = 3;
    process_->excavation_material_group = 0;
    CBoundaryCondition& bc = Condition(PrimaryVariable::HEAD);
    bc.excavation_condition = 1;
    AddRecord(bc, 0, 1.0).variable_name = "DISPLACEMENT_X1";  // outside
    AddRecord(bc, 2, 2.0).variable_name = "DISPLACEMENT_X1";  // inside, whole
    AddRecord(bc, 3, 3.0).variable_name = "DISPLACEMENT_X1";  // partly: not imposed
    AddRecord(bc, 4, 4.0);                                    // outside
    CBoundaryCondition& other = Condition(PrimaryVariable::HEAD);
    other.excavation_condition = 1;
    AddRecord(other, 3, 5.0, -1, 0);  // partly, but no displacement: imposed
    const std::vector<double> b = Impose();
    EXPECT_EQ(b[0], 0.0);
    EXPECT_DOUBLE_EQ(b[2], 2.0);
    EXPECT_DOUBLE_EQ(b[3], 5.0);
    EXPECT_EQ(b[4], 0.0);

    // Elements of another material group make the node partly excavated.
    process_->excavation_material_group = 1;
    EXPECT_EQ(Impose()[2], 0.0);
}

TEST_F(Dirichlet, ShiftedRecordsAndFunctions)
{
    trx::test::TempDir dir;
    dir.Write("m.fct",
              "#FUNCTION\n$TYPE\n  HALF\n$VARIABLES\n TIME VALUE\n$DATA\n0 0.5\n1e6 0.5\n"
              "#STOP\n");
    Capture([&] { FCTRead((dir.path() / "m").string()); });
    CBoundaryCondition& bc = Condition(PrimaryVariable::HEAD);
    AddRecord(bc, 1, 4.0, 3).function_name = "HALF";  // the function replaces the curve
    EXPECT_DOUBLE_EQ(Impose()[1], 2.0);
    FCTDelete();

    // Records read back from a file have no condition: the value as it
    // stands, and under Newton the increment of the record's variable.
    auto* from_file = new CBCNodeRecord();
    from_file->geo_node_number = from_file->msh_node_number = 3;
    from_file->node_value = 6.0;
    process_->bc_node_records.push_back(from_file);
    EXPECT_DOUBLE_EQ(Impose()[3], 6.0);
    numerics_->nonlinear_iteration_type = NonlinearIterationType::NEWTON;
    process_->SetNodeValueAt(3, 1, 1.5);
    EXPECT_DOUBLE_EQ(Impose()[3], 4.5);
    numerics_->nonlinear_iteration_type = NonlinearIterationType::PICARD;
    process_->bc_node_records.pop_back();
    delete from_file;

    // A record beyond the system ends the run naming the equation.
    AddRecord(bc, 2, 1.0, -1, kNodes);
    EQSRecord::Reset(process_->eqs);
    const auto r = Capture([&] { process_->IncorporateBoundaryConditions(-1); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("equation 10 is not in the system of the GROUNDWATER_FLOW process"),
              std::string::npos);
}
}  // namespace
