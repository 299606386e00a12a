// Gauss-point and element velocities of a flow process.

#include <gtest/gtest.h>

#include "fem/gauss_values.h"
#include "materials/medium_properties.h"
#include "tests/process/step_fixture.h"

namespace
{
using trx::test::Capture;
using trx::test::StepProcess;

class Velocities : public trx::test::StepFixture
{
protected:
    // One Gauss record per element whose first column is (e, 2e, 3e) and
    // whose second-phase first column is (-e, -2e, -3e).
    void AddGaussRecords(StepProcess& p)
    {
        for (MeshLib::CElem* e : mesh_->elements)
        {
            auto* record = new CElementGaussValues(&p, *e, GaussValuesSettings{1212, 3, 0.0});
            for (int i = 0; i < 3; ++i)
            {
                record->velocity(i, 0) = (i + 1.0) * e->index;
                record->velocity(i, 1) = 100.0;
                (*record->velocity_phase2)(i, 0) = -(i + 1.0) * e->index;
            }
            gauss_values_registry.push_back(record);
        }
    }
};

TEST_F(Velocities, ElementVelocitiesFromTheFirstGaussPointAtBothLevels)
{
    StepProcess& p = MakeProcess(ProcessType::MULTI_PHASE_FLOW, {"PRESSURE1"}, 4);
    for (const char* name :
         {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z", "VELOCITY2_X", "VELOCITY2_Y", "VELOCITY2_Z"})
        p.AddElementVariable(name, "");
    p.AllocateValueTables(4, 3);
    AddGaussRecords(p);
    p.CalcELEVelocities();
    for (long e = 0; e < 3; ++e)
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_DOUBLE_EQ(p.ElementValueAt(e, 2 * i), (i + 1.0) * e);
            EXPECT_DOUBLE_EQ(p.ElementValueAt(e, 2 * i + 1), (i + 1.0) * e);
            EXPECT_DOUBLE_EQ(p.ElementValueAt(e, 6 + 2 * i + 1), -(i + 1.0) * e);
        }
}

TEST_F(Velocities, MissingElementVariablesAbort)
{
    StepProcess& p = MakeProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1"}, 4);
    p.AddElementVariable("VELOCITY1_X", "");
    p.AllocateValueTables(4, 3);
    const auto r = Capture([&] { p.CalcELEVelocities(); });
    EXPECT_EQ(r.out, "Fatal error in CQVProcess::CalcELEVelocities - abort\n");
    EXPECT_EQ(r.exit_code, 1);

    p.setType(ProcessType::RANDOM_WALK);
    EXPECT_FALSE(Capture([&] { p.CalcELEVelocities(); }).exit_code.has_value());
}

TEST_F(Velocities, GaussPointVelocitiesOnlyForFlowTypes)
{
    StepProcess& p = MakeProcess(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1"}, 4);
    p.velocities_computed = true;
    p.continuum = 1;
    const auto heat = Capture([&] { p.CalcGaussPointVelocities(); });
    EXPECT_EQ(heat.out, "");
    EXPECT_FALSE(p.velocities_computed);
    EXPECT_EQ(p.continuum, 0);

    // A flow process with no active element: the banner only, and with a
    // non-linear flow law the local Picard line after one pass.
    p.setType(ProcessType::GROUNDWATER_FLOW);
    for (MeshLib::CElem* e : mesh_->elements)
        e->marked = false;
    // The element object first (the first element of a run prints its
    // notice, which is not the velocity step's).
    Capture([&] { p.EnsureElementObject(); });
    EXPECT_EQ(Capture([&] { p.CalcGaussPointVelocities(); }).out, "->Calculate velocity\n");
    EXPECT_TRUE(p.velocities_computed);
    auto* medium = new CMediumProperties();
    medium->flowlinearity_model = 2;
    medium_registry.push_back(medium);
    numerics_->local_picard_max_iterations = 3;
    EXPECT_EQ(Capture([&] { p.CalcGaussPointVelocities(); }).out,
              "->Calculate velocity\n"
              "  Local Picard iteration: itr. count = 0/3, error(max. norm)=0\n");
    p.setType(ProcessType::TWO_PHASE_FLOW);
    Capture([&] { p.CalcGaussPointVelocities(); });
    EXPECT_FALSE(p.velocities_computed);
}
}  // namespace
