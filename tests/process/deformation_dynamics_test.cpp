// The dynamic deformation process: the Newmark update of displacements,
// velocities and pore pressure from the acceleration and pressure-rate
// increments, the Dirichlet conditions of displacement, velocity and
// pressure, and a condition on another variable.

#include <gtest/gtest.h>

#include <string>

#include "tests/fem/deformation_model.h"

namespace trx::test
{
namespace
{
constexpr double kDt = 0.1;
constexpr double kBeta0 = 0.6;
constexpr double kBeta1 = 0.4;

class DynamicDeformation : public DeformationModel
{
protected:
    void SetUp() override
    {
        AddElasticSolid(1e7, 0.25, 2000.0);
        AddMedium();
        Numerics().dynamic_damping = {kBeta0, kBeta1, 0.5};
        Build(BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                        {{MshElemType::QUAD, {0, 1, 2, 3}}}),
              ProcessType::DEFORMATION_DYNAMIC);
        time_.step_size = kDt;
    }
    int Slot(const char* name) { return Process().FindNodeValueSlot(name, false); }
    double At(long node, const char* name) { return Process().NodeValueAt(node, Slot(name)); }
    void Set(long node, const char* name, double value)
    {
        Process().SetNodeValueAt(node, Slot(name), value);
    }
    void AddCondition(long node, const char* name, double value)
    {
        auto* r = new CBCNodeRecord();
        r->geo_node_number = r->msh_node_number = node;
        r->node_value = value;
        r->variable_name = name;
        Process().bc_node_records.push_back(r);
    }
    CallResult Update(bool into_equations = false)
    {
        return Capture([&] { Process().CalcBC_or_SecondaryVariable_Dynamics(into_equations); });
    }
};

TEST_F(DynamicDeformation, AtRestTheDisplacementsStay)
{
    ASSERT_TRUE(Element().dynamic);
    for (int v = 0; v < Mesh().all_node_count; ++v)
        Set(v, "DISPLACEMENT_Y1", 0.01 * v);
    ASSERT_FALSE(Update().exit_code);
    for (int v = 0; v < Mesh().all_node_count; ++v)
        EXPECT_EQ(At(v, "DISPLACEMENT_Y1"), 0.01 * v);
}

// u += dt v + (a_n + beta1 da) dt^2 / 2; v += dt (a_n + beta0 da); p += dt
// (pdot_n + beta0 dpdot); a_n and pdot_n the saved values of the step start.
TEST_F(DynamicDeformation, NewmarkUpdateOfTheFreeNodes)
{
    const long v = 2;
    Set(v, "DISPLACEMENT_X1", 1.0);
    Set(v, "VELOCITY_DM_X", 2.0);
    Set(v, "ACCELERATION_X1", 3.0);  // old level: the increment da
    Set(v, "PRESSURE1", 100.0);
    Set(v, "PRESSURE_RATE1", 10.0);  // old level: the increment dpdot
    Process().saved_solution[static_cast<std::size_t>(Process().dof_shift[0] + v)] = 4.0;
    Process().saved_solution[static_cast<std::size_t>(Process().dof_shift[2] + v)] = 5.0;
    ASSERT_FALSE(Update().exit_code);
    EXPECT_DOUBLE_EQ(At(v, "DISPLACEMENT_X1"),
                     1.0 + kDt * 2.0 + (4.0 + kBeta1 * 3.0) * kDt * kDt / 2);
    EXPECT_DOUBLE_EQ(At(v, "VELOCITY_DM_X"), 2.0 + kDt * (4.0 + kBeta0 * 3.0));
    EXPECT_DOUBLE_EQ(At(v, "PRESSURE1"), 100.0 + kDt * (5.0 + kBeta0 * 10.0));
}

TEST_F(DynamicDeformation, ConditionsHoldTheirNodes)
{
    Set(1, "VELOCITY_DM_X", 2.0);
    Set(1, "ACCELERATION_X1", 3.0);
    Process().SetNodeValueAt(1, Slot("ACCELERATION_X1") + 1, 7.0);
    AddCondition(1, "DISPLACEMENT_X1", 0.3);
    Set(3, "DISPLACEMENT_Y1", 1.0);
    AddCondition(3, "VELOCITY_DM_Y", 0.5);
    AddCondition(0, "PRESSURE1", 50.0);
    Set(0, "PRESSURE_RATE1", 9.0);
    Process().SetNodeValueAt(0, Slot("PRESSURE_RATE1") + 1, 9.0);
    ASSERT_FALSE(Update().exit_code);
    // A displacement condition: its value, at rest.
    EXPECT_EQ(At(1, "DISPLACEMENT_X1"), 0.3);
    EXPECT_EQ(At(1, "VELOCITY_DM_X"), 0.0);
    EXPECT_EQ(Process().NodeValueAt(1, Slot("ACCELERATION_X1") + 1), 0.0);
    // A velocity condition: moves the node with that velocity.
    EXPECT_DOUBLE_EQ(At(3, "DISPLACEMENT_Y1"), 1.0 + 0.5 * kDt);
    EXPECT_EQ(At(3, "VELOCITY_DM_Y"), 0.5);
    // A pressure condition: the pressure, and no rate.
    EXPECT_EQ(At(0, "PRESSURE1"), 50.0);
    EXPECT_EQ(Process().NodeValueAt(0, Slot("PRESSURE_RATE1") + 1), 0.0);
}

// Into the equations: the increments of a displacement and of a pressure
// are fixed at 0; a pressure condition on a quadratic node has no equation.
TEST_F(DynamicDeformation, ConditionsFixTheIncrements)
{
    AddCondition(1, "DISPLACEMENT_Y1", 0.3);
    AddCondition(0, "PRESSURE1", 50.0);
    AddCondition(Mesh().linear_node_count, "PRESSURE1", 50.0);
    AddCondition(2, "VELOCITY_DM_X", 1.0);
    EQSRecord::Reset(Process().eqs);
    std::fill(Process().eqs->b.begin(), Process().eqs->b.end(), 1.0);
    ASSERT_FALSE(Update(true).exit_code);
    const std::vector<double>& b = Process().eqs->b;
    EXPECT_EQ(b[static_cast<std::size_t>(Process().dof_shift[1] + 1)], 0.0);
    EXPECT_EQ(b[static_cast<std::size_t>(Process().dof_shift[2] + 0)], 0.0);
    EXPECT_EQ(b[static_cast<std::size_t>(Process().dof_shift[0] + 2)], 1.0);
    EXPECT_EQ(b.size(),
              static_cast<std::size_t>(Process().dof_shift[2] + Mesh().linear_node_count));
}

TEST_F(DynamicDeformation, ConditionOnAnotherVariableEndsTheRun)
{
    AddCondition(0, "TEMPERATURE1", 1.0);
    const CallResult r = Update();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "No such primary variable found in CalcBC_or_SecondaryVariable_Dynamics.\n");
}
}  // namespace
}  // namespace trx::test
