// Dirichlet values imposed on an identity system: MXRandbed leaves d x v in
// the right-hand side of a fixed equation (d = 1 here), so the right-hand
// side shows every value imposed, and 0 where nothing was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "control/functions.h"
#include "fem/element_std.h"
#include "materials/fluid_properties.h"
#include "process/source_term_group.h"
#include "process/sub_domain.h"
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
    AddRecord(head, 4, 2.5);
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
    EXPECT_EQ(out, "");

    // A quarter period later the full value.
    current_time = 21600.0;
    EXPECT_NEAR(Impose()[2], 3.0, 1e-12);
}

TEST_F(Dirichlet, AMissingFunctionOrCopyPointEndsTheRun)
{
    // Either would leave the condition with a value the model never gave.
    CBoundaryCondition& head = Condition(PrimaryVariable::HEAD);
    CBCNodeRecord& record = AddRecord(head, 4, 2.5);
    record.function_name = "NONE";
    EQSRecord::Reset(process_->eqs);
    auto r = Capture([&] { process_->IncorporateBoundaryConditions(-1); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Warning in CQVProcess::IncorporateBoundaryConditions - no FCT data\n");

    record.function_name.clear();
    record.copy_value = true;
    record.copy_point_name = "NOPE";
    EQSRecord::Reset(process_->eqs);
    r = Capture([&] { process_->IncorporateBoundaryConditions(-1); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, " Error !\n");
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
    FCTDelete();
}
}  // namespace

namespace
{
// Two sub-domains of the line of kNodes nodes: elements 0 and 1 (nodes 0 to
// 2) and elements 2 and 3 (nodes 2 to 4); node 2 is shared.
class DomainRecords : public Dirichlet
{
protected:
    void SetUp() override
    {
        Dirichlet::SetUp();
        process_registry.push_back(process_.get());
        for (const std::vector<int>& elements : {std::vector<int>{0, 1}, std::vector<int>{2, 3}})
        {
            auto* d = new CSubDomain();
            d->elements = elements;
            for (int e : elements)
                for (int k = 0; k < 2; ++k)
                    if (std::find(d->inner_nodes.begin(), d->inner_nodes.end(),
                                  mesh_->elements[e]->node_indices[k]) == d->inner_nodes.end())
                        d->inner_nodes.push_back(mesh_->elements[e]->node_indices[k]);
            dom_registry.push_back(d);
        }
        ASSERT_FALSE(Capture(DOMCreate).exit_code);
        DOMCountNodeMemberships(process_.get());
    }
    void TearDown() override
    {
        process_registry.clear();  // the process is the test's
        Dirichlet::TearDown();
    }
    void AddSourceTerm(long node, double value)
    {
        auto* r = new CSTNodeRecord();
        r->geo_node_number = r->msh_node_number = node;
        r->node_value = value;
        process_->st_node_records.push_back(r);
    }
};

TEST_F(DomainRecords, RecordsDistributedOnceAndSharedValuesDividedOnce)
{
    CBoundaryCondition& bc = Condition(PrimaryVariable::HEAD);
    AddRecord(bc, 0, 1.0);
    AddRecord(bc, 2, 2.0);
    AddRecord(bc, 4, 4.0);
    AddSourceTerm(2, 8.0);
    AddSourceTerm(3, 6.0);
    AddSourceTerm(7, 5.0);  // in no sub-domain
    // Run twice, as the deformation excavation does: the same lists and values.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        process_->DistributeBCNodesToDomains();
        EXPECT_EQ(process_->bc_domain_records, (std::vector<long>{0, 1, 1, 2}));
        EXPECT_EQ(process_->bc_domain_counts, (std::vector<long>{2, 4}));
        const CSubDomain& a = *dom_registry[0];
        const CSubDomain& b = *dom_registry[1];
        EXPECT_EQ(a.nodes[static_cast<std::size_t>(process_->bc_domain_local_nodes[1])], 2);
        EXPECT_EQ(b.nodes[static_cast<std::size_t>(process_->bc_domain_local_nodes[2])], 2);
        EXPECT_EQ(b.nodes[static_cast<std::size_t>(process_->bc_domain_local_nodes[3])], 4);
        EXPECT_EQ(process_->st_domain_records, (std::vector<long>{0, 0, 1}));
        EXPECT_EQ(process_->st_domain_counts, (std::vector<long>{1, 3}));
        EXPECT_DOUBLE_EQ(process_->st_node_records[0]->node_value, 4.0);
        EXPECT_DOUBLE_EQ(process_->st_node_records[1]->node_value, 6.0);
        EXPECT_DOUBLE_EQ(process_->st_node_records[2]->node_value, 5.0);
    }
}

TEST_F(DomainRecords, ValuesGoIntoTheSubDomainSystemsAtLocalNodes)
{
    CBoundaryCondition& bc = Condition(PrimaryVariable::HEAD);
    AddRecord(bc, 2, 2.0);
    AddRecord(bc, 4, 4.0);
    process_->DistributeBCNodesToDomains();
    for (int d = 0; d < 2; ++d)
    {
        CSubDomain& domain = *dom_registry[static_cast<std::size_t>(d)];
        EQSRecord::Reset(domain.eqs);
        AddIdentity(domain.eqs->dimension);
        ASSERT_FALSE(Capture([&] { process_->IncorporateBoundaryConditions(d); }).exit_code);
    }
    const auto local_value = [](const CSubDomain& d, int node)
    {
        const auto at = std::find(d.nodes.begin(), d.nodes.end(), node) - d.nodes.begin();
        return d.eqs->b[static_cast<std::size_t>(at)];
    };
    EXPECT_DOUBLE_EQ(local_value(*dom_registry[0], 2), 2.0);
    EXPECT_DOUBLE_EQ(local_value(*dom_registry[1], 2), 2.0);
    EXPECT_DOUBLE_EQ(local_value(*dom_registry[1], 4), 4.0);
    EXPECT_EQ(local_value(*dom_registry[0], 0), 0.0);
    for (double v : process_->eqs->b)
        EXPECT_EQ(v, 0.0);  // the process's own system is untouched
}
}  // namespace

namespace
{
TEST_F(DomainRecords, DecomposedAssemblyGoesThroughTheSubDomainSystemsOnly)
{
    CBoundaryCondition& bc = Condition(PrimaryVariable::HEAD);
    AddRecord(bc, 2, 2.0);
    AddRecord(bc, 4, 4.0);
    process_->DistributeBCNodesToDomains();
    for (MeshLib::CElem* e : mesh_->elements)
        e->marked = false;  // no element matrices: the diagonals stay 0
    EQSRecord::Reset(process_->eqs);
    const auto r = Capture([&] { process_->CQVProcess::GlobalAssembly(); });
    EXPECT_NE(r.out.find("      Domain Decomposition\n"), std::string::npos) << r.out;
    // Each system fixes its equations with the diagonal DBL_EPSILON; the
    // shared node gets both sub-domains' rows.
    EXPECT_DOUBLE_EQ(process_->eqs->b[4], DBL_EPSILON * 4.0);
    EXPECT_DOUBLE_EQ(process_->eqs->b[2], 2.0 * DBL_EPSILON * 2.0);
    EXPECT_EQ(process_->element_object->domain, nullptr);
}
}  // namespace
