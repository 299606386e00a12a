// The global assembly around the element loop: the time record, the order of
// the Dirichlet values for JFNK, and the partitioned-coupling terms.

#include <gtest/gtest.h>

#include "control/time_discretization.h"
#include "math/eqs_record.h"
#include "tests/process/condition_fixture.h"
#include "tests/process/step_fixture.h"

namespace
{
using trx::test::Capture;
using trx::test::StepProcess;

class Assembly : public trx::test::StepFixture
{
protected:
    // A process whose elements are all inactive, so that the assembly adds
    // only what follows the element loop.
    StepProcess& Inactive()
    {
        StepProcess& p = MakeProcess(ProcessType::GROUNDWATER_FLOW, {"HEAD"}, 4);
        for (MeshLib::CElem* e : mesh_->elements)
            e->marked = false;
        EQSRecord::Reset(p.eqs);
        return p;
    }
};

TEST_F(Assembly, WithoutTimeRecordNothingIsAssembled)
{
    StepProcess& p = Inactive();
    p.time_record = nullptr;
    CBoundaryCondition& bc = Condition(PrimaryVariable::HEAD);
    AddRecord(bc, 1, 3.0);
    const auto r = Capture([&] { p.CQVProcess::GlobalAssembly(); });
    EXPECT_EQ(r.out, "Error in CQVProcess::GlobalAssembly() - no TIM data\n");
    EXPECT_EQ(p.eqs->b[1], 0.0);
    EXPECT_EQ(p.element_object, nullptr);

    // With one: the element object is made and the value imposed.
    p.time_record = time_.get();
    Capture([&] { p.CQVProcess::GlobalAssembly(); });
    EXPECT_NE(p.element_object, nullptr);
    EXPECT_NE(p.eqs->b[1], 0.0);
}

TEST_F(Assembly, JfnkImposesTheDirichletValuesBeforeAndAfterTheElements)
{
    // In the first Newton step of a load step a JFNK displacement record
    // keeps its increment as the old level: once 5 - 0 = 5, a second time
    // 5 - (0 + 5) = 0.
    StepProcess& p = Inactive();
    numerics_->nonlinear_iteration_type = NonlinearIterationType::JFNK;
    p.newton_step = 1;
    CBoundaryCondition& bc = Condition(PrimaryVariable::HEAD);
    AddRecord(bc, 2, 5.0).variable_name = "DISPLACEMENT_X1";
    Capture([&] { p.CQVProcess::GlobalAssembly(); });
    EXPECT_DOUBLE_EQ(p.NodeValueAt(2, 0), 0.0);

    p.newton_step = 2;  // no old level kept: both passes impose 5
    EQSRecord::Reset(p.eqs);
    Capture([&] { p.CQVProcess::GlobalAssembly(); });
    EXPECT_DOUBLE_EQ(p.NodeValueAt(2, 0), 0.0);
    EXPECT_NE(p.eqs->b[2], 0.0);
}

class Coupling : public trx::test::ConditionFixture
{
protected:
    void SetUp() override
    {
        ConditionFixture::SetUp();
        own_mesh_ = trx::test::MakeStripMesh();
        partner_mesh_ = trx::test::MakeStripMesh();
        partner_mesh_->pcs_type_name = "OVERLAND_FLOW";
        partner_mesh_->geo_name = "SQUARE";
        own_ = &AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", own_mesh_.get(), 1, {"FLUX"});
        partner_ =
            &AddProcess(ProcessType::OVERLAND_FLOW, "HEAD", partner_mesh_.get(), 66, {"WDEPTH"});
        own_->eqs = EQSRecord::Create(1, 12);
        EQSRecord::Init(own_->eqs);
        own_->coupling_type = "OVERLAND_FLOW";
    }
    void TearDown() override
    {
        EQSRecord::Destroy(own_->eqs);
        own_->eqs = nullptr;
    }
    std::unique_ptr<CFEMesh> own_mesh_;
    std::unique_ptr<CFEMesh> partner_mesh_;
    CQVProcess* own_ = nullptr;
    CQVProcess* partner_ = nullptr;
};

TEST_F(Coupling, OverlandWaterDepthIntoTheGroundwaterRightHandSide)
{
    const int depth = partner_->FindNodeValueSlot("WDEPTH", false);
    partner_->SetNodeValueAt(0, depth, 1.0);
    partner_->SetNodeValueAt(1, depth, 0.001);
    own_->eqs->b[1] = 1.0;
    const auto r = Capture([&] { own_->SetCPL(); });
    EXPECT_EQ(r.out,
              "      ->CPL: OVERLAND_FLOW: CPL nodes = 10\n"
              "      ->CPL: GROUNDWATER_FLOW: CPL nodes = 10\n"
              "CPL value = 2e-11\n");
    EXPECT_DOUBLE_EQ(own_->eqs->b[0], 2e-11);
    EXPECT_DOUBLE_EQ(own_->eqs->b[1], 1.0 + 2e-14);
    EXPECT_EQ(own_->eqs->b[11], 0.0);  // not on the surface
}

TEST_F(Coupling, PartitionedOrMissingPartnersAddNothing)
{
    own_->coupling_type = "PARTITIONED";
    EXPECT_EQ(Capture([&] { own_->SetCPL(); }).out, "");
    own_->coupling_type = "RICHARDS_FLOW";
    EXPECT_EQ(Capture([&] { own_->SetCPL(); }).out,
              "Fatal error in CQVProcess::SetCPL: no PCS data\n");
    own_->coupling_type = "OVERLAND_FLOW";
    partner_mesh_->geo_name = "NOWHERE";
    EXPECT_EQ(Capture([&] { own_->SetCPL(); }).out,
              "Fatal error in CQVProcess::SetCPL: no GEO data\n");
    partner_->mesh = nullptr;
    EXPECT_EQ(Capture([&] { own_->SetCPL(); }).out,
              "Fatal error in CQVProcess::SetCPL: no MSH data\n");
    for (double v : own_->eqs->b)
        EXPECT_EQ(v, 0.0);
}
}  // namespace
