#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/time_discretization.h"
#include "geo/polyline.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "process/process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::BuildMesh;
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::ElementNodes;
using trx::test::Xyz;

// Element values of a flow process: every element moves with `v`.
void SetUniformVelocity(CQVProcess* p, std::size_t element_count, const Xyz& v,
                        const Xyz& second_phase = {0, 0, 0})
{
    p->element_value_names = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z",
                              "VELOCITY2_X", "VELOCITY2_Y", "VELOCITY2_Z"};
    p->element_value_stride = 6;
    p->element_values.assign(element_count * 6, 0.0);
    for (std::size_t e = 0; e < element_count; ++e)
        for (int k = 0; k < 3; ++k)
        {
            p->SetElementValueAt(static_cast<long>(e), k, v[k]);
            p->SetElementValueAt(static_cast<long>(e), 3 + k, second_phase[k]);
        }
}

// Polylines over points of their own; each stays alive as long as the test
// (the mesh keeps a node cache per polyline object).
class Polylines
{
public:
    const GEOLIB::Polyline& Make(const std::vector<Xyz>& corners)
    {
        auto& points = points_.emplace_back(std::make_unique<std::vector<GEOLIB::Point*>>());
        for (const Xyz& c : corners)
            points->push_back(new GEOLIB::Point(c[0], c[1], c[2]));
        auto& polyline = lines_.emplace_back(std::make_unique<GEOLIB::Polyline>(*points));
        for (std::size_t i = 0; i < corners.size(); ++i)
            polyline->addPoint(i);
        return *polyline;
    }
    ~Polylines()
    {
        for (auto& points : points_)
            for (GEOLIB::Point* p : *points)
                delete p;
    }

private:
    std::vector<std::unique_ptr<std::vector<GEOLIB::Point*>>> points_;
    std::vector<std::unique_ptr<GEOLIB::Polyline>> lines_;
};

// Two unit squares side by side: nodes 0 (0,0) 1 (1,0) 2 (2,0) on the
// bottom, 3 (0,1) 4 (1,1) 5 (2,1) on the top; the edge 1-4 is shared. With
// `xz_plane` the same squares stand in the x-z plane.
std::unique_ptr<CFEMesh> TwoSquares(bool xz_plane = false)
{
    std::vector<Xyz> xyz = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    if (xz_plane)
        for (Xyz& p : xyz)
            std::swap(p[1], p[2]);
    auto mesh =
        BuildMesh(xyz, {{MshElemType::QUAD, {0, 1, 4, 3}}, {MshElemType::QUAD, {1, 2, 5, 4}}});
    mesh->min_edge_length = 0.01;  // the polyline search tolerance
    return mesh;
}

class PolylineFluxes : public testing::Test
{
protected:
    CQVProcess* Flow(ProcessType type, CFEMesh& mesh)
    {
        CQVProcess* p = processes_.Add(type);
        p->mesh = &mesh;
        return p;
    }

    trx::test::FreshModel processes_;
    Polylines polylines_;
};

TEST_F(PolylineFluxes, VolumeFluxIsNormalVelocityTimesLength)
{
    struct Case
    {
        const char* what;
        std::vector<Xyz> polyline;
        double area;
        double expected;
    };
    // v = (2, 1, 0): the bottom sees v_y over length 2, the middle line v_x
    // over length 1 (its edge belongs to both squares and counts once), the
    // bend both; the cross-section area scales the flux.
    const Case cases[] = {
        {"bottom", {{0, 0, 0}, {2, 0, 0}}, 1.0, 1.0 * 2.0},
        {"shared middle edge", {{1, 0, 0}, {1, 1, 0}}, 1.0, 2.0 * 1.0},
        {"bend", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1.0, 1.0 * 1.0 + 2.0 * 1.0},
        {"bottom, area 0.5", {{0, 0, 0}, {2, 0, 0}}, 0.5, 0.5 * 1.0 * 2.0},
    };
    for (const Case& c : cases)
    {
        auto mesh = TwoSquares();
        for (MeshLib::CElem* e : mesh->elements)
            e->area = c.area;
        CQVProcess* flow = Flow(ProcessType::GROUNDWATER_FLOW, *mesh);
        SetUniformVelocity(flow, 2, {2, 1, 0});
        double q[2] = {-1, -1};
        flow->CalcPolylineElementFluxes(polylines_.Make(c.polyline), q);
        EXPECT_DOUBLE_EQ(q[0], c.expected) << c.what;
        EXPECT_EQ(q[1], 0.0) << c.what;
        PCSDeleteAll();
    }
}

TEST_F(PolylineFluxes, EdgesOnThePolylineAreLeftMarked)
{
    auto mesh = TwoSquares();
    CQVProcess* flow = Flow(ProcessType::LIQUID_FLOW, *mesh);
    SetUniformVelocity(flow, 2, {0, 1, 0});
    double q[2];
    flow->CalcPolylineElementFluxes(polylines_.Make({{0, 0, 0}, {2, 0, 0}}), q);
    for (const MeshLib::CEdge* edge : mesh->edges)
    {
        const bool bottom = edge->GetNode(0)->y == 0.0 && edge->GetNode(1)->y == 0.0;
        EXPECT_EQ(edge->marked, bottom) << "edge " << edge->index;
    }
    // A second call finds the same edges again.
    flow->CalcPolylineElementFluxes(polylines_.Make({{0, 0, 0}, {2, 0, 0}}), q);
    EXPECT_DOUBLE_EQ(q[0], 2.0);
}

TEST_F(PolylineFluxes, SecondPhaseAndXZPlane)
{
    auto mesh = TwoSquares();
    CQVProcess* multiphase = Flow(ProcessType::MULTI_PHASE_FLOW, *mesh);
    SetUniformVelocity(multiphase, 2, {0, 1, 0}, {0, -3, 0});
    double q[2];
    multiphase->CalcPolylineElementFluxes(polylines_.Make({{0, 0, 0}, {2, 0, 0}}), q);
    EXPECT_DOUBLE_EQ(q[0], 2.0);
    EXPECT_DOUBLE_EQ(q[1], 6.0);

    // In the x-z plane the element values (v_x, v_y, v_z) stand for
    // (v_x, 0, v_y): across the bottom only the second value counts.
    auto xz = TwoSquares(true);
    ASSERT_EQ(xz->coordinate_system, 22);
    CQVProcess* flow = Flow(ProcessType::GROUNDWATER_FLOW, *xz);
    SetUniformVelocity(flow, 2, {5, 1, 7});
    flow->CalcPolylineElementFluxes(polylines_.Make({{0, 0, 0}, {2, 0, 0}}), q);
    EXPECT_DOUBLE_EQ(q[0], 1.0 * 2.0);
}

TEST_F(PolylineFluxes, MissingVelocitiesEndTheRun)
{
    auto mesh = TwoSquares();
    const GEOLIB::Polyline& bottom = polylines_.Make({{0, 0, 0}, {2, 0, 0}});
    CQVProcess* flow = Flow(ProcessType::GROUNDWATER_FLOW, *mesh);
    double q[5];
    CallResult r = Capture([&] { flow->CalcPolylineElementFluxes(bottom, q); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "0 -2Velocity output is not specified\n");

    // A multiphase process needs the second phase too.
    CQVProcess* multiphase = Flow(ProcessType::MULTI_PHASE_FLOW, *mesh);
    multiphase->element_value_names = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z", "VELOCITY2_X"};
    multiphase->element_value_stride = 4;
    multiphase->element_values.assign(8, 0.0);
    r = Capture([&] { multiphase->CalcPolylineElementFluxes(bottom, q); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "1 -2Velocity output is not specified\n");

    // A transport process takes the velocities of the first groundwater
    // process, and there is none with them.
    CQVProcess* transport = Flow(ProcessType::MASS_TRANSPORT, *mesh);
    r = Capture([&] { transport->CalcPolylineMassFluxes(bottom, "B", q); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "0 -2Velocity output is not specified\n");
}

// A transport process on the two squares with the groundwater velocities,
// porosity 0.25, tortuosity 0.5, molecular diffusion 1e-3 (D = 1.25e-4),
// dispersivities 0.1 and 0.01.
class PolylineMassFluxes : public PolylineFluxes
{
protected:
    void SetUp() override
    {
        mesh_ = TwoSquares();
        Setup(*mesh_);
    }

    void Setup(CFEMesh& mesh)
    {
        flow_ = Flow(ProcessType::GROUNDWATER_FLOW, mesh);
        SetUniformVelocity(flow_, mesh.elements.size(), {1, 0, 0});
        transport_ = processes_.Add(ProcessType::MASS_TRANSPORT, {"C1", "C1"});
        transport_->mesh = &mesh;
        transport_->primary_variable_names[0] = "C1";
        transport_->primary_variable_count = 1;
        transport_->component_index = 0;
        transport_->time_record = &time_;
        transport_->node_values.assign(2, std::vector<double>(mesh.nodes.size(), 0.0));
        auto* medium = new CMediumProperties;
        medium->porosity_model = 1;
        medium->porosity_model_values[0] = 0.25;
        medium->tortuosity_model = 1;
        medium->tortuosity_tensor[0] = 0.5;
        medium->mass_dispersion_longitudinal = 0.1;
        medium->mass_dispersion_transverse = 0.01;
        medium_registry.push_back(medium);
        auto* component = new CompProperties;
        component->diffusion_model = 1;
        component->diffusion_value_count = 1;
        component->diffusion_model_values = {1e-3};
        component_registry[0] = component;
    }

    // New-level concentration a + b x at every node.
    void LinearConcentration(double a, double b)
    {
        for (const MeshLib::CNode* n : transport_->mesh->nodes)
            transport_->SetNodeValueAt(n->index, 1, a + b * n->x);
    }

    std::vector<double> Fluxes(const GEOLIB::Polyline& polyline, const std::string& name, int step,
                               double dt)
    {
        time_.step_count = step;
        time_.step_size = dt;
        std::vector<double> out(5, -1.0);
        transport_->CalcPolylineMassFluxes(polyline, name, out.data());
        return out;
    }

    std::unique_ptr<CFEMesh> mesh_;
    CTimeDiscretization time_;
    CQVProcess* flow_ = nullptr;
    CQVProcess* transport_ = nullptr;
};

TEST_F(PolylineMassFluxes, AdvectionDispersionDiffusionAcrossAnEdge)
{
    struct Case
    {
        const char* what;
        Xyz velocity;
        double a, b;  // c = a + b x
        double advective, dispersive, diffusive;
    };
    // Across x = 1 (one shared edge of length 1, normal x), with the mean
    // concentration of the first square c = a + 0.5 b and the gradient b:
    // advective v_x c, dispersive (aL v_x^2 / |v|) b n, diffusive D b.
    const Case cases[] = {
        {"uniform concentration", {1, 0, 0}, 2.0, 0.0, 2.0, 0.0, 0.0},
        {"linear concentration", {1, 0, 0}, 3.0, 1.0, 3.5, 0.1 * 1.0 * 1.0 * 0.25, 1.25e-4},
        {"no flow", {0, 0, 0}, 3.0, 1.0, 0.0, 0.0, 1.25e-4},
        // Flow along the edge: nothing is carried across, and the
        // transverse dispersivity acts on the gradient.
        {"flow along the edge", {0, 2, 0}, 3.0, 1.0, 0.0, 0.01 * 2.0 * 0.25, 1.25e-4},
    };
    const GEOLIB::Polyline& middle = polylines_.Make({{1, 0, 0}, {1, 1, 0}});
    for (const Case& c : cases)
    {
        SetUniformVelocity(flow_, 2, c.velocity);
        LinearConcentration(c.a, c.b);
        const std::vector<double> f = Fluxes(middle, c.what, 0, 0.0);
        EXPECT_DOUBLE_EQ(f[0], c.advective) << c.what;
        EXPECT_DOUBLE_EQ(f[1], c.dispersive) << c.what;
        EXPECT_DOUBLE_EQ(f[2], c.diffusive) << c.what;
        EXPECT_DOUBLE_EQ(f[3], c.advective + c.dispersive + c.diffusive) << c.what;
        EXPECT_EQ(f[4], 0.0) << c.what;
    }
}

TEST_F(PolylineMassFluxes, TotalsAccumulateOverStepsPerPolyline)
{
    // Uniform c = 2 and v = (1, 0, 0): 2 across x = 1, 2 x 2 across x = 0
    // and x = 2 together.
    LinearConcentration(2.0, 0.0);
    const GEOLIB::Polyline& middle = polylines_.Make({{1, 0, 0}, {1, 1, 0}});
    const GEOLIB::Polyline& sides = polylines_.Make({{0, 1, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    EXPECT_EQ(Fluxes(middle, "MID", 0, 0.5)[4], 0.5 * 2.0);  // a new total with this step
    EXPECT_EQ(Fluxes(sides, "SIDES", 0, 0.0)[3], 4.0);
    EXPECT_DOUBLE_EQ(Fluxes(middle, "MID", 1, 2.0)[4], 0.5 * 2.0 + 2.0 * 2.0);
    EXPECT_DOUBLE_EQ(Fluxes(sides, "SIDES", 1, 2.0)[4], 2.0 * 4.0);
    EXPECT_DOUBLE_EQ(Fluxes(middle, "MID", 2, 0.25)[4], 0.5 * 2.0 + 2.0 * 2.0 + 0.25 * 2.0);
    // A step of no length adds nothing; step 0 starts a new total.
    EXPECT_DOUBLE_EQ(Fluxes(middle, "MID", 3, 0.0)[4], 5.5);
    EXPECT_EQ(Fluxes(middle, "MID", 0, 0.0)[4], 0.0);
    EXPECT_DOUBLE_EQ(Fluxes(sides, "SIDES", 4, 1.0)[4], 8.0 + 4.0);
}

TEST_F(PolylineMassFluxes, MoreThanTenPolylinesKeepTheirTotals)
{
    LinearConcentration(2.0, 0.0);
    const GEOLIB::Polyline& middle = polylines_.Make({{1, 0, 0}, {1, 1, 0}});
    for (int i = 0; i < 12; ++i)
        Fluxes(middle, "P" + std::to_string(i), 0, 0.0);
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(Fluxes(middle, "P" + std::to_string(i), 1, 1.0 + i)[4], 2.0 * (1.0 + i));
}

TEST_F(PolylineMassFluxes, LineElementsCountTheCrossingOnce)
{
    // Two lines along x; the polyline crosses at node 1. The second line
    // shares that node and adds nothing.
    auto lines = BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                           {{MshElemType::LINE, {0, 1}}, {MshElemType::LINE, {1, 2}}});
    lines->min_edge_length = 0.01;
    PCSDeleteAll();
    MMPDelete();
    CPDelete();
    Setup(*lines);
    for (MeshLib::CElem* e : lines->elements)
        e->area = 2.0;
    LinearConcentration(3.0, 1.0);
    const std::vector<double> f = Fluxes(polylines_.Make({{1, -1, 0}, {1, 1, 0}}), "X", 0, 0.0);
    // A |v| c, A aL |v| n g and A D g with c = 3.5 and g = 1 along the line.
    EXPECT_DOUBLE_EQ(f[0], 2.0 * 1.0 * 3.5);
    EXPECT_DOUBLE_EQ(f[1], 2.0 * 0.1 * 1.0 * 0.25 * 1.0);
    EXPECT_DOUBLE_EQ(f[2], 2.0 * 1.25e-4 * 1.0);
}

TEST_F(PolylineMassFluxes, ConcentrationGradientByElementType)
{
    double g[3] = {9, 9, 9};
    // c = 3 + x - 2 y on the first square (corners 0, 1, 4, 3).
    const double square[4] = {3.0, 4.0, 2.0, 1.0};
    transport_->CalcConcentrationGradient(0, square, g);
    EXPECT_DOUBLE_EQ(g[0], 1.0);
    EXPECT_DOUBLE_EQ(g[1], -2.0);
    EXPECT_EQ(g[2], 0.0);

    auto box = BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                         {{MshElemType::TETRAHEDRON, {0, 1, 2, 3}}});
    transport_->mesh = box.get();
    double unchanged[3] = {7, 8, 9};
    const double c[4] = {1, 2, 3, 4};
    const CallResult r = Capture([&] { transport_->CalcConcentrationGradient(0, c, unchanged); });
    EXPECT_EQ(r.out,
              "This element option is not yet considered for calculating the concentration "
              "gradient!\n");
    EXPECT_EQ(unchanged[0], 7.0);
    EXPECT_EQ(unchanged[2], 9.0);
    transport_->mesh = mesh_.get();
}

// The right-hand side around a node of a column of lines along x.
class ParabolicRHS : public PolylineFluxes
{
protected:
    void SetUp() override
    {
        mesh_ = BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                          {{MshElemType::LINE, {0, 1}}, {MshElemType::LINE, {1, 2}}});
        flow_ = Flow(ProcessType::GROUNDWATER_FLOW, *mesh_);
        eqs_.b.assign(3, 5.0);
        flow_->eqs = &eqs_;
    }
    void TearDown() override { flow_->eqs = nullptr; }

    std::unique_ptr<CFEMesh> mesh_;
    CQVProcess* flow_ = nullptr;
    EQSRecord eqs_;
};

TEST_F(ParabolicRHS, UpstreamLineElementsAreAssembled)
{
    // Flow in +x: at node 1 the element upstream is line 0; it is named and
    // then assembled (this process has no element object, which ends the run
    // once the assembly is reached).
    SetUniformVelocity(flow_, 2, {1, 0, 0});
    CallResult r = Capture([&] { flow_->AssembleParabolicEquationRHSVector(mesh_->nodes[1]); });
    EXPECT_EQ(r.out.substr(0, 2), "0\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(eqs_.b[1], 0.0);
    EXPECT_EQ(eqs_.b[0], 5.0);  // only the node's entry is cleared

    SetUniformVelocity(flow_, 2, {-1, 0, 0});
    r = Capture([&] { flow_->AssembleParabolicEquationRHSVector(mesh_->nodes[1]); });
    EXPECT_EQ(r.out.substr(0, 2), "1\n");
    // A node with one element takes it whatever the flow.
    r = Capture([&] { flow_->AssembleParabolicEquationRHSVector(mesh_->nodes[0]); });
    EXPECT_EQ(r.out.substr(0, 2), "0\n");
}

TEST_F(ParabolicRHS, WithoutVelocitiesOrForOtherElementsTheRunEnds)
{
    // Either would leave the node's right-hand side without its terms.
    CallResult r = Capture([&] { flow_->AssembleParabolicEquationRHSVector(mesh_->nodes[1]); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "-20 Warning in CQVProcess::AssembleParabolicEquationRHSVector - no PCS-VEL data\n");

    auto squares = TwoSquares();
    flow_->mesh = squares.get();
    SetUniformVelocity(flow_, 2, {1, 0, 0});
    r = Capture([&] { flow_->AssembleParabolicEquationRHSVector(squares->nodes[0]); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Warning in CQVProcess::AssembleParabolicEquationRHSVector - not implemented "
              "for this element type\n");
    flow_->mesh = mesh_.get();
}
}  // namespace
