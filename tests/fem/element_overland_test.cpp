// The overland element under Newton iteration: the friction-law fluxes of
// the shape kernels against Manning's law, the effective and upwinded
// depths, the Jacobian against the derivatives of the residual taken by
// hand, and what the element adds to the global system.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/fem/element_std_test_support.h"

namespace
{
using trx::test::Capture;
using trx::test::ElementsOf;
using trx::test::Xyz;

constexpr double kDt = 10.0;
// Manning's law: flux per width (1 / n) d^(5/3) S^(1/2), here n = 0.05.
constexpr double kFriction = 20.0;
constexpr double kSlopeExponent = 0.5;
constexpr double kDepthExponent = 2.0 / 3.0;
constexpr double kWidth = 1.5;

class OverlandElement : public trx::test::ElementModel
{
protected:
    // An OVERLAND_FLOW process under Newton iteration on the mesh, with its
    // medium (Manning friction, width) and element.
    FiniteElement::CFiniteElementStd& Overland(const std::vector<Xyz>& xyz,
                                               const std::vector<trx::test::ElementNodes>& elements)
    {
        UseMesh(xyz, elements, xyz.size() == 2 ? 11 : 21);
        process_ = AddProcess(ProcessType::OVERLAND_FLOW, 66, {"HEAD"}, {}, kDt);
        process_->numerics->nonlinear_iteration_type = NonlinearIterationType::NEWTON;
        medium_ = &AddMedium();
        medium_->friction_coefficient = kFriction;
        medium_->friction_exp_slope = kSlopeExponent;
        medium_->friction_exp_depth = kDepthExponent;
        medium_->overland_width = kWidth;
        AddFluid();
        AddEquationSystem(process_);
        return MakeElement(process_);
    }
    // New and old heads at the nodes (old = new unless given).
    void Heads(const std::vector<double>& now, std::vector<double> before = {})
    {
        if (before.empty())
            before = now;
        for (std::size_t k = 0; k < now.size(); ++k)
        {
            process_->SetNodeValueAt(static_cast<long>(k), 0, before[k]);
            process_->SetNodeValueAt(static_cast<long>(k), 1, now[k]);
        }
    }
    // The kernels of the prepared element and its residual.
    struct Kernels
    {
        double ax = 0.0, ay = 0.0, storage = 0.0;
        double depth[4] = {}, depth_old[4] = {}, d[16] = {}, c[16] = {};
        int upwind[16] = {};
        std::vector<double> r;
    };
    static Kernels Evaluate(FiniteElement::CFiniteElementStd& e)
    {
        const int n = e.node_count;
        Kernels k;
        if (n == 2)
            e.CalcOverlandCoefficientsLine(e.nodal_new, k.ax, k.storage);
        else if (n == 4)
            e.CalcOverlandCoefficientsQuad(e.nodal_new, k.ax, k.ay, k.storage);
        else
            e.CalcOverlandCoefficientsTri(e.nodal_new, k.ax, k.ay, k.storage);
        e.OverlandRillDepths(e.nodal_new, e.nodal_old, k.depth, k.depth_old);
        e.OverlandUpwindedDepthFunctions(e.nodal_new, k.d, k.upwind);
        e.OverlandConductanceMatrix(k.d, k.ax, k.ay, k.c);
        k.r.resize(static_cast<std::size_t>(n));
        e.OverlandResidual(e.nodal_new, k.depth, k.depth_old, k.storage, k.c, k.r.data());
        return k;
    }

    CQVProcess* process_ = nullptr;
    CMediumProperties* medium_ = nullptr;
};

// A line of 2 m falling from z = 1 to z = 0.
const std::vector<Xyz> kSlopedLine = {{0, 0, 1}, {2, 0, 0}};

TEST_F(OverlandElement, LineCarriesManningFluxAndStoresItsArea)
{
    FiniteElement::CFiniteElementStd& e =
        Overland(kSlopedLine, ElementsOf(MshElemType::LINE, {{0, 1}}));
    // Depth 0.3 m at the upper node, 0.1 m at the lower; both rose by
    // 0.05 m in the step.
    Heads({1.3, 0.1}, {1.25, 0.05});
    Prepare(process_);
    const Kernels k = Evaluate(e);
    EXPECT_DOUBLE_EQ(k.storage, 2.0 * kWidth / (2.0 * kDt));
    // Water-surface slope 0.6; the upper node is upwind, its depth carries.
    const double flux = kFriction * kWidth * std::pow(0.3, 5.0 / 3.0) * std::sqrt(0.6);
    EXPECT_NEAR(k.r[0], k.storage * 0.05 + flux, 1e-12);
    EXPECT_NEAR(k.r[1], k.storage * 0.05 - flux, 1e-12);
}

TEST_F(OverlandElement, FlatSurfaceRaisesTheSlopeAndStaysAtRest)
{
    FiniteElement::CFiniteElementStd& e =
        Overland(kSlopedLine, ElementsOf(MshElemType::LINE, {{0, 1}}));
    Heads({1.2, 1.2});
    Prepare(process_);
    const Kernels k = Evaluate(e);
    // |S| = 0 is taken as 1e-10: (1e10)^(1/2) n_f w / L, finite.
    EXPECT_DOUBLE_EQ(k.ax, 1e5 * kFriction * kWidth / 2.0);
    EXPECT_EQ(k.r[0], 0.0);
    EXPECT_EQ(k.r[1], 0.0);
}

TEST_F(OverlandElement, EffectiveDepthsOfRillsAndChannels)
{
    FiniteElement::CFiniteElementStd& e =
        Overland(kSlopedLine, ElementsOf(MshElemType::LINE, {{0, 1}}));
    Prepare(process_);
    struct Case
    {
        double r1, r2, water;  // rill height and epsilon, head - bed
        bool channel;
        double depth;
    };
    const Case cases[] = {
        // Without rill storage the plain depth, negative below the bed.
        {0.02, 0.0, 0.03, false, 0.03},
        {0.02, 0.0, -0.01, false, -0.01},
        {0.02, 0.0, -0.01, true, -0.01},
        // (e + r2)^2 / (e + r2 + r1) - r2^2 / (r2 + r1) above the bed, 0 below.
        {0.02, 0.01, 0.03, false, 0.04 * 0.04 / 0.06 - 0.0001 / 0.03},
        {0.02, 0.01, -0.01, false, 0.0},
        // Channel: b = e / r2; b^(2 (1 - b)) e up to b = 1, e above, 0 below.
        {0.0, 0.04, 0.02, true, 0.5 * 0.02},
        {0.0, 0.04, 0.06, true, 0.06},
        {0.0, 0.04, -0.02, true, 0.0},
    };
    for (const Case& c : cases)
    {
        medium_->rill_height = c.r1;
        medium_->rill_epsilon = c.r2;
        const double head[2] = {1.0 + c.water, c.water};
        double depth[2], depth_old[2];
        if (c.channel)
            e.OverlandChannelDepths(head, head, depth, depth_old);
        else
            e.OverlandRillDepths(head, head, depth, depth_old);
        EXPECT_NEAR(depth[0], c.depth, 1e-15) << c.r2 << " " << c.water << " " << c.channel;
        EXPECT_NEAR(depth[1], c.depth, 1e-15);
    }
}

TEST_F(OverlandElement, UpwindedDepthFunctionOfAPair)
{
    FiniteElement::CFiniteElementStd& e =
        Overland(kSlopedLine, ElementsOf(MshElemType::LINE, {{0, 1}}));
    Prepare(process_);
    struct Case
    {
        double h0, h1, r1;
        bool channel;
        int upwind01, upwind10;
        double d01, d10;
    };
    const double wet = std::pow(0.2, 5.0 / 3.0);
    const double radius = 0.2 * kWidth / (0.4 + kWidth);
    const Case cases[] = {
        // Upper node upwind: its head above the higher bed (1.0).
        {1.2, 0.1, 0.0, false, 0, 0, wet, wet},
        // Rill height 0.25 takes the whole 0.2 m: no flow.
        {1.2, 0.1, 0.25, false, 0, 0, 0.0, 0.0},
        // The lower node upwind, its level below the upper bed: no flow.
        {0.95, 0.98, 0.0, false, 1, 1, 0.0, 0.0},
        {0.9, 1.2, 0.0, false, 1, 1, wet, wet},
        // Equal heads: the second node of each pair.
        {1.2, 1.2, 0.0, false, 1, 0, wet, wet},
        // A channel of width w: hydraulic radius d w / (2 d + w).
        {1.2, 0.1, 0.0, true, 0, 0, std::pow(radius, 2.0 / 3.0) * 0.2,
         std::pow(radius, 2.0 / 3.0) * 0.2},
    };
    for (const Case& c : cases)
    {
        medium_->rill_height = c.r1;
        medium_->channel = c.channel;
        const double head[2] = {c.h0, c.h1};
        double d[4];
        int upwind[4];
        e.OverlandUpwindedDepthFunctions(head, d, upwind);
        SCOPED_TRACE(testing::Message() << c.h0 << " " << c.h1 << " " << c.r1);
        EXPECT_EQ(upwind[1], c.upwind01);
        EXPECT_EQ(upwind[2], c.upwind10);
        EXPECT_NEAR(d[1], c.d01, 1e-15);
        EXPECT_NEAR(d[2], c.d10, 1e-15);
        EXPECT_EQ(d[0], 0.0);
        // The single-pair form takes the upwind node from the table, not
        // from the heads: raising the other node changes nothing.
        double raised[2] = {c.h0, c.h1};
        raised[1 - c.upwind01] += 5.0;
        EXPECT_EQ(e.OverlandUpwindedDepthFunction(0, 1, raised, upwind), d[1]);
    }
}

TEST_F(OverlandElement, JacobianIsTheDerivativeOfTheResidual)
{
    FiniteElement::CFiniteElementStd& e =
        Overland(kSlopedLine, ElementsOf(MshElemType::LINE, {{0, 1}}));
    Heads({1.3, 0.1}, {1.25, 0.05});
    Prepare(process_);
    const Kernels k = Evaluate(e);
    double jacobian[4];
    e.CalcOverlandJacobian(jacobian, e.nodal_new, e.nodal_old, k.ax, k.ay, k.c, k.storage,
                           k.depth_old, k.r.data(), k.upwind);
    // With ax held: R0 = S (d0 - d0old) + ax D(d0) (h0 - h1), R1 = S (d1 -
    // d1old) - ax D(d0) (h0 - h1), D = d^(5/3), d0 = h0 - 1.
    const double dd = 0.3;
    const double dh = 1.2;
    const double big_d = std::pow(dd, 5.0 / 3.0);
    const double d_big_d = 5.0 / 3.0 * std::pow(dd, 2.0 / 3.0);
    const double ax = k.ax;
    const double expect[4] = {k.storage + ax * (d_big_d * dh + big_d), -ax * big_d,
                              -ax * (d_big_d * dh + big_d), k.storage + ax * big_d};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(jacobian[i], expect[i], 1e-6 * std::fabs(expect[i])) << i;
}

TEST_F(OverlandElement, AssemblyAddsMinusTheResidualAndTheJacobian)
{
    FiniteElement::CFiniteElementStd& e =
        Overland(kSlopedLine, ElementsOf(MshElemType::LINE, {{0, 1}}));
    // No storage change: the residual is the conductance's flux.
    Heads({1.3, 0.1});
    Prepare(process_);
    const Kernels k = Evaluate(e);
    const std::vector<double>& r = k.r;
    const double storage = k.storage;
    EXPECT_GT(r[0], 0.0);
    e.LoadMeshElement(Mesh().elements[0], true);
    e.AssembleElement();
    const std::vector<double>& b = process_->eqs->b;
    EXPECT_DOUBLE_EQ(b[0], -r[0]);
    EXPECT_DOUBLE_EQ(b[1], -r[1]);
    // The columns of the Jacobian sum to the storage factor (what leaves one
    // node enters the other), and the flux grows with the upwind head.
    EXPECT_NEAR(MXGet(0, 0) + MXGet(1, 0), storage, 1e-6 * storage);
    EXPECT_NEAR(MXGet(0, 1) + MXGet(1, 1), storage, 1e-6 * storage);
    EXPECT_GT(MXGet(0, 0), 0.0);
    EXPECT_EQ(trx::test::At(e.stiffness, 0, 1), MXGet(0, 1));
    EXPECT_EQ(trx::test::At(e.rhs, 1, 0), -r[1]);
}

// A rectangle of 4 x 2 m, nodes 0-1 along x, 0-3 along y, its bed falling
// 0.01 per metre in x so that a water surface parallel to it has a uniform
// depth.
const std::vector<Xyz> kRectangle = {{0, 0, 0.04}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0.04}};

TEST_F(OverlandElement, RectangleCarriesManningFluxAcrossItsWidth)
{
    FiniteElement::CFiniteElementStd& e =
        Overland(kRectangle, ElementsOf(MshElemType::QUAD, {{0, 1, 2, 3}}));
    const double depth = 0.1;
    Heads({0.04 + depth, depth, depth, 0.04 + depth});
    Prepare(process_);
    const Kernels k = Evaluate(e);
    const std::vector<double>& r = k.r;
    // Along x the edge length includes the bed: Lx = sqrt(16 + 0.04^2).
    const double lx = std::sqrt(16.0 + 0.04 * 0.04);
    EXPECT_DOUBLE_EQ(k.storage, lx * 2.0 / (4.0 * kDt));
    // The upper side (nodes 0, 3) passes Manning's flux over the 2 m width
    // to the lower side.
    const double flux = kFriction * std::pow(depth, 5.0 / 3.0) * std::sqrt(0.04 / lx) * 2.0;
    EXPECT_NEAR(r[0] + r[3], flux, 1e-12);
    EXPECT_NEAR(r[1] + r[2], -flux, 1e-12);
    EXPECT_NEAR(r[0], r[3], 1e-15);
}

TEST_F(OverlandElement, TriangleConductsLikeItsLinearElementWhicheverWayRound)
{
    // A right triangle of legs 2 m, the head falling 0.01 per metre in x and
    // the bed with it: 0.1 m of water at every node.
    std::vector<double> residuals[2];
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}};
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        FiniteElement::CFiniteElementStd& e =
            Overland({{0, 0, 0.02}, {2, 0, 0}, {0, 2, 0.02}},
                     ElementsOf(MshElemType::TRIANGLE, {orders[k]}));
        Heads({0.12, 0.1, 0.12});
        Prepare(process_);
        const Kernels kernels = Evaluate(e);
        residuals[k] = kernels.r;
        EXPECT_DOUBLE_EQ(kernels.storage, 2.0 / (3.0 * kDt));
        // Gradient 0.01: ax = n_f |g|^(-1/2) A.
        EXPECT_NEAR(kernels.ax, kFriction / std::sqrt(0.01) * 2.0, 1e-9);
        PCSDestroyAll();
    }
    // Node order 0 2 1 lists node 2 second: compare node by node.
    EXPECT_NEAR(residuals[0][0], residuals[1][0], 1e-15);
    EXPECT_NEAR(residuals[0][1], residuals[1][2], 1e-15);
    EXPECT_NEAR(residuals[0][2], residuals[1][1], 1e-15);
    // What leaves the upper nodes arrives at the lower one: the linear
    // element's A grad N_1 . k grad h with k = n_f |grad h|^(-1/2) D, D the
    // depth term 0.1^(5/3), grad N_1 = (0.5, 0) and grad h = (-0.01, 0).
    EXPECT_NEAR(residuals[0][0] + residuals[0][1] + residuals[0][2], 0.0, 1e-15);
    const double k = kFriction / std::sqrt(0.01) * std::pow(0.1, 5.0 / 3.0);
    EXPECT_NEAR(residuals[0][1], 2.0 * 0.5 * k * -0.01, 1e-15);
}

TEST_F(OverlandElement, ModelsTheElementCannotTakeEndTheRun)
{
    struct Case
    {
        const char* what;
        MshElemType::type type;
        std::vector<Xyz> xyz;
        double friction, width;
        const char* message;
    };
    const std::vector<Xyz> tet = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Case cases[] = {
        {"tetrahedron", MshElemType::TETRAHEDRON, tet, kFriction, kWidth,
         "Error in CFiniteElementStd::CalcOverlandCoefficients !!!\n"},
        {"no friction", MshElemType::LINE, kSlopedLine, -1.0, kWidth, "$SURFACE_FRICTION"},
        {"no width", MshElemType::LINE, kSlopedLine, kFriction, 0.0, "$WIDTH"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FiniteElement::CFiniteElementStd& e =
            Overland(c.xyz, ElementsOf(c.type, {trx::test::Sequence(c.xyz.size())}));
        medium_->friction_coefficient = c.friction;
        medium_->overland_width = c.width;
        Prepare(process_);
        const trx::test::CallResult r = Capture([&] { e.CalcOverlandCoefficients(); });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        PCSDestroyAll();
    }
}
}  // namespace
