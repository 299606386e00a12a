#include "process/source_term_assembly.h"

#include <gtest/gtest.h>

#include "control/functions.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "math/eqs_record.h"
#include "process/sub_domain.h"
#include "tests/fem/element_std_test_support.h"
#include "tests/process/condition_fixture.h"

namespace
{
using trx::test::CallResult;

// Source-term records of a GROUNDWATER_FLOW process on the strip, added into
// the right-hand side of its dense system.
class STAssembly : public trx::test::ConditionFixture
{
protected:
    void SetUp() override
    {
        ConditionFixture::SetUp();
        mesh_ = trx::test::MakeStripMesh();
        process_ = &AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get());
        process_->eqs = EQSRecord::Create(1, static_cast<int>(mesh_->nodes.size()));
        EQSRecord::Init(process_->eqs);
        current_time = 5.0;
        // Curve 1 is 0.5 on [0, 10].
        curve_table.push_back({{{0.0, 0.5}, {10.0, 0.5}}});
        dir_.Write("m.fct", "#FUNCTION\n$TYPE\n  TWICE\n$VARIABLES\n TIME VALUE\n$DATA\n0 2\n10 2\n"
                            "#FUNCTION\n$TYPE\n  THRICE\n$VARIABLES\n TIME VALUE\n$DATA\n0 3\n10 3\n"
                            "#STOP\n");
        trx::test::Capture([&] { FCTRead(base()); });
    }
    void TearDown() override { EQSRecord::Destroy(process_->eqs); }

    // A record at `node` with the value, curve and term (none when null).
    void Add(long node, double value, int curve, CSourceTerm* st)
    {
        auto* r = new CSTNodeRecord();
        r->geo_node_number = r->msh_node_number = node;
        r->node_value = value;
        r->CurveIndex = curve;
        process_->st_node_records.push_back(r);
        if (st != nullptr)
            process_->st_node_sources.push_back(st);
    }
    CSourceTerm* Term(const std::string& function = "")
    {
        auto* st = new CSourceTerm();
        st->setType(ProcessType::GROUNDWATER_FLOW);
        st->setDisType(DistributionType::CONSTANT);
        st->function_name = function;
        st_registry.push_back(st);
        return st;
    }
    std::vector<double>& Rhs() { return process_->eqs->b; }

    std::unique_ptr<CFEMesh> mesh_;
    CQVProcess* process_ = nullptr;
};

TEST_F(STAssembly, CurvesAndFunctionsScaleTheValues)
{
    Add(0, 3.0, -1, Term());        // unscaled
    Add(1, 3.0, 1, Term());         // halved by the curve
    Add(2, 3.0, 1, Term("TWICE"));  // the function replaces the curve
    Add(3, 4.0, -1, nullptr);       // beyond st_node_sources: no term
    const CallResult r = trx::test::Capture([&] { process_->IncorporateSourceTerms(-1); });
    EXPECT_EQ(r.out, "");
    EXPECT_DOUBLE_EQ(Rhs()[0], 3.0);
    EXPECT_DOUBLE_EQ(Rhs()[1], 1.5);
    EXPECT_DOUBLE_EQ(Rhs()[2], 6.0);
    EXPECT_DOUBLE_EQ(Rhs()[3], 4.0);

    // On a "LOCAL" mesh the process's position picks the function.
    mesh_->geo_name = "LOCAL_COLUMN";
    process_->process_index = 1;  // THRICE
    Rhs().assign(Rhs().size(), 0.0);
    process_->IncorporateSourceTerms(-1);
    EXPECT_DOUBLE_EQ(Rhs()[2], 9.0);
}

TEST_F(STAssembly, AFunctionThatDoesNotExistEndsTheRun)
{
    // The curve's value would stand for the one the model asks for.
    Add(2, 1.0, 1, Term("NONE"));
    const CallResult r = trx::test::Capture([&] { process_->IncorporateSourceTerms(-1); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Warning in CQVProcess::IncorporateSourceTerms - no FCT data\n");
}

TEST_F(STAssembly, CurveWithoutValidValueLeavesTheFactorOne)
{
    current_time = 20.0;  // beyond the curve
    Add(1, 3.0, 1, Term());
    const CallResult r = trx::test::Capture([&] { process_->IncorporateSourceTerms(-1); });
    EXPECT_EQ(r.out,
              "\n!!! Time dependent curve is not found. Results are not guaranteed \n"
              " in void CQVProcess::IncorporateSourceTerms(const double Scaling)\n");
    EXPECT_DOUBLE_EQ(Rhs()[1], 3.0);
}

TEST_F(STAssembly, ClimateRecordsFromTwoStations)
{
    dir_.Write("one.txt", "Date\tRecharge\n0\t1\n100\t1\n");
    dir_.Write("three.txt", "Date\tRecharge\n0\t3\n100\t3\n");
    CSourceTerm* st = Term();
    st->setDisType(DistributionType::CLIMATE);
    // Stations at (2, -1) and (2, 3) with recharge 1 and 3; the targets,
    // nodes 8 (2, 1) and 6 (0, 1), lie at equal distances from both.
    st->stations.push_back(std::make_shared<GEOLIB::Station>(2.0, -1.0, 0.0, "one"));
    st->stations.push_back(std::make_shared<GEOLIB::Station>(2.0, 3.0, 0.0, "three"));
    st->stations[0]->attachSensorData((dir_.path() / "one.txt").string());
    st->stations[1]->attachSensorData((dir_.path() / "three.txt").string());
    auto climate = std::make_shared<ClimateInterpolation>();
    climate->targets.emplace_back(2.0, 1.0, 0.0, 8);
    climate->targets.emplace_back(0.0, 1.0, 0.0, 6);
    std::vector<const GEOLIB::PointWithID*> targets{&climate->targets[0], &climate->targets[1]};
    std::vector<const GEOLIB::Station*> stations{st->stations[0].get(), st->stations[1].get()};
    climate->weights = std::make_unique<ClimateInterpolation::Weights>(targets, stations);
    st->station_interpolation = climate;
    mesh_->nodes[8]->patch_area = 0.5;
    mesh_->nodes[6]->patch_area = 0.25;
    Add(0, 7.0, -1, Term());
    Add(8, 2.2250738585072014e-308, -1, st);
    Add(6, 2.2250738585072014e-308, -1, st);
    process_->IncorporateSourceTerms(-1);
    // Equal weights at (2, 1): g = (1 + 3) / 2, times the patch area.
    EXPECT_DOUBLE_EQ(process_->st_node_records[1]->node_value, 0.5 * 2.0);
    EXPECT_DOUBLE_EQ(Rhs()[8], 1.0);
    EXPECT_DOUBLE_EQ(Rhs()[6], 0.25 * 2.0);
    // The records keep their place for the next call.
    process_->IncorporateSourceTerms(-1);
    EXPECT_DOUBLE_EQ(Rhs()[8], 2.0);
}

// A vertical column of four nodes (z = 0..3, bottom to top).
TEST_F(STAssembly, RechargeEntersAtTheNodeChosenByPressure)
{
    std::unique_ptr<CFEMesh> column = trx::test::BuildMesh(
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}},
        {{MshElemType::LINE, {0, 1}}, {MshElemType::LINE, {1, 2}}, {MshElemType::LINE, {2, 3}}});
    CQVProcess& p = AddProcess(ProcessType::RICHARDS_FLOW, "PRESSURE1", column.get());
    const int pressure = p.FindNodeValueSlot("PRESSURE1", true);
    const struct
    {
        std::vector<double> pressures;
        long node;
    } cases[] = {{{-1, -1, -1, 5}, 3}, {{-1, -1, -1, -1}, 0}, {{-1, -1, 2, -1}, 1}, {{-1, 2, -1, -1}, 0}};
    for (const auto& c : cases)
    {
        for (long n = 0; n < 4; ++n)
            p.SetNodeValueAt(n, pressure, c.pressures[static_cast<std::size_t>(n)]);
        EXPECT_EQ(GetNodePressureForST(&p, 0), c.node) << c.pressures[2];
        EXPECT_EQ(GetNodePressureForST(&p, 2), c.node) << "any node of the column";
    }
    EXPECT_EQ(GetNodePressureForST(&p, 9), -1) << "not in a column";

    // In the assembly the record moves there and adds its value there.
    p.eqs = EQSRecord::Create(1, 4);
    EQSRecord::Init(p.eqs);
    auto* r = new CSTNodeRecord();
    r->geo_node_number = r->msh_node_number = 0;
    r->node_value = 2.0;
    r->dis_type = DistributionType::RECHARGE;
    p.st_node_records.push_back(r);
    for (long n = 0; n < 4; ++n)
        p.SetNodeValueAt(n, pressure, n == 3 ? 1.0 : -1.0);
    p.IncorporateSourceTerms(-1);
    EXPECT_EQ(r->geo_node_number, 3);
    EXPECT_EQ(r->msh_node_number, 3);
    EXPECT_DOUBLE_EQ(p.eqs->b[3], 2.0);
    EQSRecord::Destroy(p.eqs);
    ReleaseRecords(p);
}

// Two sub-domains of the strip: the records distributed to one of them go
// into its own system, at their local nodes and its variable offsets.
TEST_F(STAssembly, SubDomainCallsAddTheirOwnRecordsToTheirOwnSystems)
{
    process_->AddPrimaryVariable("SECOND", "");
    process_->dof_shift[1] = 12;
    for (int d = 0; d < 2; ++d)
    {
        auto* domain = new CSubDomain();
        dom_registry.push_back(domain);
        domain->node_count = domain->linear_node_count = 4;
        domain->variable_shifts = {0, 4, 0, 0, 0};
        domain->eqs = EQSRecord::Create(1, 8);
        EQSRecord::Init(domain->eqs);
    }
    Add(3, 1.0, -1, Term());       // variable 0 at node 3
    Add(3, 2.0, -1, Term());       // variable 1 at node 3
    Add(8, 4.0, -1, Term());       // in the second sub-domain
    Add(9, 8.0, -1, Term());       // distributed to none
    process_->st_node_records[1]->msh_node_number = 3 + 12;
    process_->st_domain_records = {0, 1, 2};
    process_->st_domain_local_nodes = {1, 1, 0};
    process_->st_domain_counts = {2, 3};

    process_->IncorporateSourceTerms(0);
    const std::vector<double>& first = dom_registry[0]->eqs->b;
    EXPECT_EQ(first, (std::vector<double>{0, 1, 0, 0, 0, 2, 0, 0}));
    EXPECT_EQ(dom_registry[1]->eqs->b, std::vector<double>(8, 0.0));
    process_->IncorporateSourceTerms(1);
    EXPECT_EQ(dom_registry[1]->eqs->b, (std::vector<double>{4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Rhs(), std::vector<double>(Rhs().size(), 0.0)) << "the process's own system";

    // An offset that belongs to no variable, a sub-domain the records were
    // not distributed to, and one that does not exist end the run.
    process_->st_node_records[1]->msh_node_number = 3 + 7;
    CallResult r = trx::test::Capture([&] { process_->IncorporateSourceTerms(0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("equation offset 7"), std::string::npos) << r.out;
    process_->st_domain_counts = {2};
    r = trx::test::Capture([&] { process_->IncorporateSourceTerms(1); });
    EXPECT_NE(r.out.find("not distributed to sub-domain 1"), std::string::npos) << r.out;
    r = trx::test::Capture([&] { process_->IncorporateSourceTerms(2); });
    EXPECT_NE(r.out.find("asks for sub-domain 2"), std::string::npos) << r.out;
    DOMDelete();
}

// SYSTEM_DEPENDENT terms with the scalar element: a GROUNDWATER_FLOW process
// whose head falls linearly, h = 10 - a x - b y (y: the second axis of the
// model's plane), flows at the Darcy velocity w = K (a, b) in every element.
class SystemDependentST : public trx::test::ElementModel
{
protected:
    static constexpr double kK = 2.0;
    static constexpr double kA = 0.25;  // w_x = 0.5
    static constexpr double kB = 0.75;  // w_y = 1.5

    // nx x ny quadrilaterals of dx x dy; node (i, j) is j (nx + 1) + i,
    // element (i, j) is j nx + i. Code 21 lies in x-y, code 22 in x-z.
    CQVProcess* Grid(int nx, int ny, double dx, double dy, int code = 21)
    {
        std::vector<trx::test::Xyz> xyz;
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                xyz.push_back(code == 22 ? trx::test::Xyz{i * dx, 0.0, j * dy}
                                         : trx::test::Xyz{i * dx, j * dy, 0.0});
        std::vector<trx::test::ElementNodes> quads;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
            {
                const int n0 = j * (nx + 1) + i;
                quads.push_back({MshElemType::QUAD, {n0, n0 + 1, n0 + nx + 2, n0 + nx + 1}});
            }
        UseMesh(xyz, quads, code);
        return Flow(code == 22);
    }
    // Line elements along x between the given positions (code 10).
    CQVProcess* Line(const std::vector<double>& x)
    {
        UseMesh(trx::test::PointsAlongX(x), trx::test::LineChain(static_cast<int>(x.size())), 10);
        return Flow(false);
    }
    CQVProcess* Flow(bool xz)
    {
        CQVProcess* p = AddProcess(ProcessType::GROUNDWATER_FLOW, 1, {"HEAD"}, {});
        AddMedium(kK);
        AddFluid();
        AddEquationSystem(p);
        MakeElement(p);
        SetHead(p, 1.0, xz);
        term_.setType(ProcessType::GROUNDWATER_FLOW);
        term_.setDisType(DistributionType::SYSTEM_DEPENDENT);
        return p;
    }
    // h = 10 - s (a x + b y), or with z for y in an x-z model.
    void SetHead(CQVProcess* p, double s, bool xz = false)
    {
        SetNodeValues(p, "HEAD", [&](double x, double y, double z)
                      { return 10.0 - s * (kA * x + kB * (xz ? z : y)); });
    }
    // A record of the term at `node` with the value its placement left.
    void AddRecord(CQVProcess* p, long node, double value = 0.0)
    {
        auto* r = new CSTNodeRecord();
        r->geo_node_number = r->msh_node_number = node;
        r->node_value = value;
        r->dis_type = DistributionType::SYSTEM_DEPENDENT;
        p->st_node_records.push_back(r);
        p->st_node_sources.push_back(&term_);
    }
    CSourceTerm term_;
};

TEST_F(SystemDependentST, TwoDimensionalElementsGiveHalfTheNormalFluxOfTheirLastBoundaryFace)
{
    // 3 x 3 cells of 2 x 0.5: w = (0.5, 1.5). Element 5 (cell (2, 1)) has
    // only its right side (normal +x, length 0.5) on the boundary, element 7
    // (cell (1, 2)) its top (normal +y, length 2), element 3 (cell (0, 1))
    // its left (normal -x), element 4 is inside.
    const struct
    {
        std::vector<long> elements;
        double value;  // of each record
    } cases[] = {
        {{5}, 0.5 * (0.5 * 0.5)},        // each node of the face: half its flux
        {{7}, 0.5 * (1.5 * 2.0)},
        {{3}, 0.5 * (-0.5 * 0.5)},
        {{7, 5}, 0.5 * (0.5 * 0.5)},     // the last face decides
        {{5, 4}, 0.5 * (0.5 * 0.5)},     // an inner element keeps the flux so far
        {{4}, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.elements));
        CQVProcess* p = Grid(3, 3, 2.0, 0.5);
        term_.element_list = c.elements;
        // The two nodes of element 5's right side, (6, 0.5) and (6, 1).
        AddRecord(p, 7, 9.0);
        AddRecord(p, 11, 9.0);
        const auto r = trx::test::Capture([&] { p->IncorporateSourceTerms(-1); });
        ASSERT_FALSE(r.exit_code.has_value()) << r.out;
        ASSERT_EQ(p->eqs->b.size(), 16u);
        for (std::size_t k = 0; k < 16; ++k)
            EXPECT_NEAR(p->eqs->b[k], k == 7 || k == 11 ? c.value : 0.0, 1e-15) << "node " << k;
        EXPECT_NEAR(p->st_node_records[0]->node_value, c.value, 1e-15);
        PCSDestroyAll();
    }
    // Together the face's two nodes take (w . n) x length.
    CQVProcess* p = Grid(3, 3, 2.0, 0.5);
    term_.element_list = {5};
    AddRecord(p, 7);
    AddRecord(p, 11);
    p->IncorporateSourceTerms(-1);
    EXPECT_NEAR(p->eqs->b[7] + p->eqs->b[11], 0.5 * 0.5, 1e-15);
}

TEST_F(SystemDependentST, AnXZModelDotsItsVerticalVelocityWithTheVerticalNormal)
{
    // The velocity of an x-z model keeps z in its second row; the top side
    // of cell (1, 2) has the normal +z and the length 2.
    CQVProcess* p = Grid(3, 3, 2.0, 0.5, 22);
    term_.element_list = {7};
    AddRecord(p, 13);
    p->IncorporateSourceTerms(-1);
    EXPECT_NEAR(p->eqs->b[13], 0.5 * (1.5 * 2.0), 1e-14);
}

TEST_F(SystemDependentST, LineElementsTakeTheVelocityOfEachCallWithoutGrowing)
{
    // w_x = K a = 0.5 along the line.
    CQVProcess* p = Line({0.0, 1.0, 3.0});
    term_.element_list = {0};
    AddRecord(p, 0, 7.0);  // the placement's value is replaced
    for (int call = 1; call <= 3; ++call)
    {
        p->IncorporateSourceTerms(-1);
        EXPECT_DOUBLE_EQ(p->st_node_records[0]->node_value, 0.5) << "call " << call;
        EXPECT_DOUBLE_EQ(p->eqs->b[0], 0.5 * call) << "call " << call;
    }
    // The velocities follow the head of each call; an inactive element
    // keeps the velocities it had.
    SetHead(p, 2.0);
    Mesh().elements[0]->marked = false;
    p->IncorporateSourceTerms(-1);
    EXPECT_DOUBLE_EQ(p->st_node_records[0]->node_value, 0.5);
    Mesh().elements[0]->marked = true;
    p->IncorporateSourceTerms(-1);
    EXPECT_DOUBLE_EQ(p->st_node_records[0]->node_value, 1.0);
    // Two line elements in one call add up.
    term_.element_list = {0, 1};
    p->IncorporateSourceTerms(-1);
    EXPECT_DOUBLE_EQ(p->st_node_records[0]->node_value, 2.0);
}

TEST_F(SystemDependentST, MultiComponentialFlowTakesItsOwnVelocities)
{
    // A multi-componential process on the same line: the velocity is
    // -k / mu dp/dx with the fluid's viscosity (no gravity along x).
    CQVProcess* p = Line({0.0, 1.0});
    CQVProcess* mcf = AddProcess(ProcessType::MULTI_COMPONENTIAL_FLOW, 1111,
                                 {"PRESSURE1", "TEMPERATURE1"}, {});
    mcf->dof_shift[1] = static_cast<int>(Mesh().nodes.size());
    AddEquationSystem(mcf, 2 * static_cast<int>(Mesh().nodes.size()));
    MakeElement(mcf);
    SetNodeValues(mcf, "PRESSURE1", [](double x, double, double) { return 100.0 - 3.0 * x; });
    SetNodeValues(mcf, "TEMPERATURE1", [](double, double, double) { return 300.0; });
    term_.setType(ProcessType::MULTI_COMPONENTIAL_FLOW);
    term_.element_list = {0};
    AddRecord(mcf, 0, 3.0);
    mcf->IncorporateSourceTerms(-1);
    // k = 2, mu = 1e-3 (the test fluid): w = 2 / 1e-3 * 3.
    EXPECT_NEAR(mcf->st_node_records[0]->node_value, 6000.0, 1e-9);
    (void)p;

    // A listed element the mesh does not have.
    term_.element_list = {4};
    const auto r = trx::test::Capture([&] { mcf->IncorporateSourceTerms(-1); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("lists element 4 of a mesh with 1 elements"), std::string::npos) << r.out;
}

TEST_F(STAssembly, UnavailablePartsEndTheRun)
{
    EXPECT_EQ(trx::test::Capture([&] { process_->IncorporateSourceTerms(0); }).exit_code, 1);
}
}  // namespace
