/*
 * Checks the CElement kernel by comparing quadrature, Jacobians, shape-function gradients,
 * interpolation and extrapolation with closed-form or hand-computed values. The path is mostly the
 * same: choose a coordinate code and an order, set the Gauss points per axis, bind a mesh element
 * with LoadMeshElement, then step through the points with GetGaussData before asking for gradients
 * or coordinates there. The binding picks the rule, so the configured count has to be set first.
 * The later tests cover state that outlives one call: geometry kept in the element or in its mesh,
 * the configured point count, and tabulated shape values.
 */
#include "fem/element.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fem/quadrature.h"
#include "mesh/fem_mesh.h"
#include "tests/fem/fem_test_support.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using FiniteElement::CElement;
using trx::test::FirstNodes;
using trx::test::MakeElement;
using trx::test::TestElement;
using trx::test::Xyz;
namespace T = trx::test;

// Starts from 1 and multiplies from 2 up, so 0! and 1! both come out as 1. A double keeps the
// quotients in ExactMoment from being cut to integers.
double Factorial(int n)
{
    double f = 1.0;
    for (int k = 2; k <= n; ++k)
        f *= k;
    return f;
}

// Expects 0 <= k <= n, which the pyramid sum keeps. C(3, 1) = 6 / (1 * 2) = 3.
double Binomial(int n, int k)
{
    return Factorial(n) / (Factorial(k) * Factorial(n - k));
}

// Integral of x^a over [-1, 1].
double LineMoment(int a)
{
    // Odd powers cancel over the symmetric interval. For a = 2 the value is 2/3, for a = 0 the
    // length 2.
    return a % 2 == 0 ? 2.0 / (a + 1) : 0.0;
}

// Exact integrals of x^a y^b z^c over the reference domains.
double ExactMoment(MshElemType::type type, int a, int b, int c)
{
    switch (type)
    {
        case MshElemType::LINE:
            return b == 0 && c == 0 ? LineMoment(a) : 0.0;
        case MshElemType::QUAD:
            return c == 0 ? LineMoment(a) * LineMoment(b) : 0.0;
        case MshElemType::HEXAHEDRON:
            return LineMoment(a) * LineMoment(b) * LineMoment(c);
        case MshElemType::TRIANGLE:
            return c == 0 ? Factorial(a) * Factorial(b) / Factorial(a + b + 2) : 0.0;
        case MshElemType::TETRAHEDRON:
            return Factorial(a) * Factorial(b) * Factorial(c) / Factorial(a + b + c + 3);
        case MshElemType::PRISM:
            // The prism is the reference triangle times the axis [-1, 1], so its integral is the
            // product of the two.
            return Factorial(a) * Factorial(b) / Factorial(a + b + 2) * LineMoment(c);
        case MshElemType::PYRAMID:
        {
            // Square cross-sections of half-width h = (1 - z) / 2; with
            // u = h: the integral of z^c h^m over [-1, 1] is
            // 2 sum_k C(c, k) (-2)^k / (m + k + 1).
            if (a % 2 != 0 || b % 2 != 0)
                return 0.0;
            // Integrating x^a y^b over the square of half-width h gives 4 h^(a+b+2) /
            // ((a+1)(b+1)), which is where the power m comes from. Then z = 1 - 2h turns z^c into
            // the binomial sum, and dz gives the factor 2.
            const int m = a + b + 2;
            double s = 0.0;
            for (int k = 0; k <= c; ++k)
                s += Binomial(c, k) * std::pow(-2.0, k) / (m + k + 1);
            // For the plain volume m = 2 and s = 1/3, so 4 * 2 / 3 = 8/3, which is base area 4
            // times height 2 over 3.
            return 4.0 / ((a + 1) * (b + 1)) * 2.0 * s;
        }
        default:
            return 0.0;
    }
}

// The reference pyramid with its mid-edge nodes at the edges' midpoints.
std::vector<Xyz> ReferencePyramid13()
{
    // A copy is changed, so the shared node table stays as it is. Only x and y of nodes 9 to 12
    // are halved; halfway up the pyramid the half-width is 1/2, so z needs no change.
    std::vector<Xyz> p = T::kPyramid13Nodes;
    for (int k = 9; k < 13; ++k)
    {
        p[k][0] *= 0.5;
        p[k][1] *= 0.5;
    }
    return p;
}

// The tens digit of each code is the model's dimension. Codes for other axes, such as 11, 12, 22
// and the axisymmetric -21, are spelled out in the tests that need them.
int CodeOf(int dimension)
{
    return dimension == 1 ? 10 : dimension == 2 ? 21 : 32;
}

// Sum over the element's Gauss points of weight x f(x).
double Integrate(CElement& e, const std::function<double(const double*)>& f)
{
    // RealCoordinatesAtGaussPoint takes no point number: it works at the point GetGaussData has
    // just moved to, so the two calls must stay in this order. The returned weight already
    // contains the Jacobian determinant, so f = 1 yields the length, area or volume.
    double sum = 0.0;
    int i = 0, j = 0, k = 0;
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        const double w = e.GetGaussData(g, i, j, k);
        double x[3];
        e.RealCoordinatesAtGaussPoint(x);
        sum += w * f(x);
    }
    return sum;
}

// One element shape with the rule it is integrated by. The nodes are those of the reference
// element, so real and reference coordinates agree until a test moves them.
struct RuleCase
{
    const char* name;
    MshElemType::type type;
    int dimension;
    std::vector<Xyz> nodes;
    bool quadratic;
    int points_per_axis;  // quadrilaterals and hexahedra
    int degree;           // exact up to this total degree
};

// Shared by the exactness test and the distortion test, so a new row is checked by both, except
// that the second skips lines.
std::vector<RuleCase> RuleCases()
{
    using MshElemType::HEXAHEDRON;
    using MshElemType::LINE;
    using MshElemType::PRISM;
    using MshElemType::PYRAMID;
    using MshElemType::QUAD;
    using MshElemType::TETRAHEDRON;
    using MshElemType::TRIANGLE;
    // The 3 points per axis given for lines have no effect: a line keeps its 2 points, hence
    // degree 3 = 2 * 2 - 1. The quadratic pyramid has a higher degree than the linear one because
    // order 2 selects 8 points instead of 5.
    std::vector<RuleCase> cases = {
        {"line", LINE, 1, FirstNodes(T::kLine3Nodes, 2), false, 3, 3},
        {"line3", LINE, 1, T::kLine3Nodes, true, 3, 3},
        {"triangle", TRIANGLE, 2, FirstNodes(T::kTri6Nodes, 3), false, 3, 2},
        {"tri6", TRIANGLE, 2, T::kTri6Nodes, true, 3, 2},
        {"tetrahedron", TETRAHEDRON, 3, FirstNodes(T::kTet10Nodes, 4), false, 3, 3},
        {"tet10", TETRAHEDRON, 3, T::kTet10Nodes, true, 3, 3},
        {"prism", PRISM, 3, FirstNodes(T::kPrism15Nodes, 6), false, 3, 2},
        {"prism15", PRISM, 3, T::kPrism15Nodes, true, 3, 2},
        {"pyramid (5 points)", PYRAMID, 3, FirstNodes(T::kPyramid13Nodes, 5), false, 3, 2},
        {"pyramid13 (8 points)", PYRAMID, 3, ReferencePyramid13(), true, 3, 3},
        {"quad9", QUAD, 2, T::kQuad9Nodes, true, 3, 5},
        {"hex20", HEXAHEDRON, 3, T::kHex20Nodes, true, 3, 5},
    };
    // An n-point Gauss rule is exact up to degree 2n - 1 along its axis, so the product rule is
    // exact for that total degree: 1 for n = 1, 7 for n = 4. The loop stops at 4 because 5 points
    // per axis end the run.
    for (int n = 1; n <= 4; ++n)
    {
        cases.push_back({"quad", QUAD, 2, FirstNodes(T::kQuad9Nodes, 4), false, n, 2 * n - 1});
        cases.push_back(
            {"hex", HEXAHEDRON, 3, FirstNodes(T::kHex20Nodes, 8), false, n, 2 * n - 1});
    }
    return cases;
}

TEST(ElementKernel, RulesIntegratePolynomialsOfTheirDegreeExactly)
{
    for (const RuleCase& c : RuleCases())
    {
        SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(c.points_per_axis));
        const TestElement t = MakeElement(c.type, c.nodes, c.quadratic);
        // Order 2 makes the element use its quadratic functions and, for the pyramid, the larger
        // rule.
        CElement e(CodeOf(c.dimension), c.quadratic ? 2 : 1);
        e.SetGaussPointsPerAxis(c.points_per_axis);
        e.LoadMeshElement(t.get());
        // Walks the monomials whose total degree is within the rule's. The side conditions hold
        // the exponents of absent axes at 0; a triangle of degree 2 therefore gets 1, y, y^2, x,
        // xy and x^2.
        for (int a = 0; a <= c.degree; ++a)
            for (int b = 0; a + b <= c.degree && (c.dimension > 1 || b == 0); ++b)
                for (int d = 0; a + b + d <= c.degree && (c.dimension > 2 || d == 0); ++d)
                {
                    // std::pow(0, 0) is 1, so the coordinates a line or a plane element lacks drop
                    // out of the product.
                    const double got = Integrate(e, [&](const double* x)
                                                 { return std::pow(x[0], a) * std::pow(x[1], b) *
                                                          std::pow(x[2], d); });
                    EXPECT_NEAR(got, ExactMoment(c.type, a, b, d), 1e-12)
                        << "x^" << a << " y^" << b << " z^" << d;
                }
    }
}

TEST(ElementKernel, PyramidRulesOneDegreeHigherAreNotExact)
{
    // The 5-point rule stops at degree 2: z^3 is integrated wrongly, which
    // shows the test above is sharp.
    const TestElement t = MakeElement(MshElemType::PYRAMID, FirstNodes(T::kPyramid13Nodes, 5));
    // Order 1 is what selects the 5-point rule; with order 2 the pyramid would take 8 points,
    // which do integrate cubic terms exactly.
    CElement e(32, 1);
    e.LoadMeshElement(t.get());
    const double got = Integrate(e, [](const double* x) { return x[2] * x[2] * x[2]; });
    // The exact value is -0.8: with m = 2 the sum is 1/3 - 3/2 + 12/5 - 4/3 = -0.1, times 4 * 2.
    // The threshold 1e-3 lies far above rounding, so a pass means a real quadrature error.
    EXPECT_GT(std::fabs(got - ExactMoment(MshElemType::PYRAMID, 0, 0, 3)), 1e-3);
}

// The element's nodes under x -> A x + b.
std::vector<Xyz> Affine(const std::vector<Xyz>& nodes, const double (&a)[3][3], const Xyz& b)
{
    // Works on a copy, node by node, and keeps the order, so mid-edge nodes remain the midpoints
    // of their mapped edges.
    std::vector<Xyz> out;
    for (const Xyz& p : nodes)
    {
        Xyz q;
        for (int r = 0; r < 3; ++r)
            q[r] = a[r][0] * p[0] + a[r][1] * p[1] + a[r][2] * p[2] + b[r];
        out.push_back(q);
    }
    return out;
}

TEST(ElementKernel, VolumesOfAffineImagesAndGradientsOfLinearFieldsOnDistortedElements)
{
    // Close to a scaled identity with a positive determinant, so the mapped elements keep their
    // orientation.
    const double a[3][3] = {{1.3, 0.2, -0.1}, {0.1, 0.9, 0.3}, {-0.2, 0.1, 1.1}};
    double det3 = 0.0;
    // Expands along the first row. The cyclic column indices already carry the sign of each
    // cofactor, so the terms are simply added: 1.248 - 0.034 - 0.019 = 1.195.
    for (int c = 0; c < 3; ++c)
        det3 += a[0][c] * (a[1][(c + 1) % 3] * a[2][(c + 2) % 3] -
                           a[1][(c + 2) % 3] * a[2][(c + 1) % 3]);
    // The in-plane part alone: 1.3 * 0.9 - 0.2 * 0.1 = 1.15.
    const double det2 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    const Xyz shift = {0.4, -0.7, 2.0};
    // A fixed seed repeats the same distortions from run to run. The sequence is drawn across the
    // whole case list, so inserting a case changes the shapes of those after it.
    std::mt19937 random(5);
    // Small against reference edges of length 1 to 2, so the elements are visibly distorted
    // without folding over.
    std::uniform_real_distribution<double> jitter(-0.08, 0.08);
    const double gradient[3] = {0.7, -1.9, 2.6};

    for (const RuleCase& c : RuleCases())
    {
        // A line's length changes by the stretch along its own direction, not by a determinant, so
        // the comparison below would not hold for it.
        if (c.dimension == 1)
            continue;
        SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(c.points_per_axis));
        // Plane elements use only the x-y block; the 1 in the corner leaves z at the constant
        // shift 2.0, so the mapped element stays parallel to the x-y plane.
        double a2[3][3] = {{a[0][0], a[0][1], 0}, {a[1][0], a[1][1], 0}, {0, 0, 1}};
        const auto& map = c.dimension == 2 ? a2 : a;
        const double det = c.dimension == 2 ? det2 : det3;
        const TestElement affine = MakeElement(c.type, Affine(c.nodes, map, shift), c.quadratic);
        CElement e(CodeOf(c.dimension), c.quadratic ? 2 : 1);
        e.SetGaussPointsPerAxis(c.points_per_axis);
        e.LoadMeshElement(affine.get());
        // An affine map has a constant Jacobian, so even the one-point rules give the exact size:
        // 1.15 * 4 = 4.6 for the quadrilateral, 1.195 * 8 = 9.56 for the hexahedron.
        EXPECT_NEAR(Integrate(e, [](const double*) { return 1.0; }),
                    det * ExactMoment(c.type, 0, 0, 0), 1e-12);

        // Each node is now moved independently, mid-edge nodes included, but only along the
        // element's own axes so that plane elements stay plane. Their size is no longer known in
        // closed form, so only gradients are checked from here on.
        std::vector<Xyz> distorted = Affine(c.nodes, map, shift);
        for (Xyz& p : distorted)
            for (int k = 0; k < c.dimension; ++k)
                p[k] += jitter(random);
        const TestElement t = MakeElement(c.type, distorted, c.quadratic);
        e.LoadMeshElement(t.get());
        const int order = c.quadratic ? 2 : 1;
        const int n = c.quadratic ? e.node_count_hq : e.node_count;
        int i = 0, j = 0, k = 0;
        for (int g = 0; g < e.gauss_point_count; ++g)
        {
            // GetGaussData moves to point g and GlobalShapeGradients then works there without
            // being given a point; swapping them would pair the derivatives with the wrong point.
            e.GetGaussData(g, i, j, k);
            e.GlobalShapeGradients(order);
            // Linear and quadratic derivatives are held in separate arrays, so the array, the node
            // count n and the order must be chosen together.
            const double* d = c.quadratic ? e.dshape_hq : e.dshape;
            for (int axis = 0; axis < c.dimension; ++axis)
            {
                double sum = 0.0;
                for (int node = 0; node < n; ++node)
                {
                    // Shape functions that also map the geometry reproduce a linear field whatever
                    // the node positions, so the gradient must come out exactly at each point, not
                    // just on average.
                    const Xyz& p = distorted[node];
                    // In plane elements z is 2.0 at each node, so the third term is a constant,
                    // and the derivatives of the functions, which sum to 1, cancel it.
                    const double f = gradient[0] * p[0] + gradient[1] * p[1] + gradient[2] * p[2];
                    // Derivatives are stored axis by axis, n entries each: with n = 4, d/dy of
                    // node 2 is entry 6.
                    sum += d[axis * n + node] * f;
                }
                EXPECT_NEAR(sum, gradient[axis], 1e-11) << "point " << g << " axis " << axis;
            }
        }
    }
}

TEST(ElementKernel, JacobianOfAHandComputedTetrahedron)
{
    // The edges from node 0 run along the axes with lengths 2, 3 and 4, so the volume is 2 * 3 * 4
    // / 6 = 4 and the Jacobian is diagonal.
    const TestElement t =
        MakeElement(MshElemType::TETRAHEDRON, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}});
    CElement e(32, 1);
    e.LoadMeshElement(t.get());
    int i = 0, j = 0, k = 0;
    double volume = 0.0;
    for (int g = 0; g < 5; ++g)
        volume += e.GetGaussData(g, i, j, k);
    EXPECT_NEAR(volume, 4.0, 1e-12);
    // Being diagonal, these matrices check the entries but do not tell row-wise from column-wise
    // storage.
    const double expected_jacobian[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    const double expected_inverse[9] = {0.5, 0, 0, 0, 1.0 / 3, 0, 0, 0, 0.25};
    for (int m = 0; m < 9; ++m)
    {
        EXPECT_DOUBLE_EQ(e.jacobian[m], expected_jacobian[m]);
        EXPECT_DOUBLE_EQ(e.inverse_jacobian[m], expected_inverse[m]);
    }
    // The determinant is six times the volume, because the reference tetrahedron has volume 1/6.
    EXPECT_DOUBLE_EQ(e.EvaluateJacobian(1), 24.0);
    e.GlobalShapeGradients(1);
    // Node 0: -(1/2, 1/3, 1/4); node 1: (1/2, 0, 0).
    EXPECT_DOUBLE_EQ(e.dshape[0], -0.5);
    // Four nodes per axis: entries 0 to 3 are d/dx, 4 to 7 d/dy and 8 to 11 d/dz, so index 4 is
    // d/dy of node 0.
    EXPECT_DOUBLE_EQ(e.dshape[4], -1.0 / 3.0);
    EXPECT_DOUBLE_EQ(e.dshape[8], -0.25);
    EXPECT_DOUBLE_EQ(e.dshape[1], 0.5);
    EXPECT_DOUBLE_EQ(e.dshape[5], 0.0);
}

// The largest error of d/dx of the field x over the Gauss points of the bound element (linear
// functions).
double XGradientError(CElement& e)
{
    // The derivative of x with respect to x is 1 at any point, so a deviation means the gradients
    // and the coordinates belong to different geometries. It reads the element's own node_x rather
    // than the mesh nodes, and so follows changes made in place as well.
    double worst = 0.0;
    int i = 0, j = 0, k = 0;
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        e.GetGaussData(g, i, j, k);
        e.GlobalShapeGradients(1);
        double sum = 0.0;
        for (int n = 0; n < e.node_count; ++n)
            sum += e.dshape[n] * e.node_x[n];
        worst = std::max(worst, std::fabs(sum - 1.0));
    }
    return worst;
}

// The geometry of the bound element is kept from one routine to the next, and refreshed when the
// element's nodes move: in place (NodeCoordinatesChanged) or in the mesh (a new binding). The
// quadrilateral's corner moves from (2, 2) to (4, 2), a trapezoid of area 6 whose Jacobian
// differs between the points; the tetrahedron keeps one Jacobian per element.
TEST(ElementKernel, AMovedNodeRefreshesTheElementsGeometry)
{
    const struct
    {
        MshElemType::type type;
        int code;
        std::vector<Xyz> nodes;
        double volume;  // before any move
        int moved;      // the node moved in the mesh
        Xyz to;         // its new place
        double moved_volume;
    } cases[] = {
        {MshElemType::QUAD,
         21,
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
         4.0,
         2,
         {4, 2, 0},
         6.0},
        {MshElemType::TETRAHEDRON,
         32,
         {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}},
         4.0,
         3,
         {0, 0, 8},
         8.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        const TestElement t = MakeElement(c.type, c.nodes);
        CElement e(c.code, 1);
        e.SetGaussPointsPerAxis(2);
        e.LoadMeshElement(t.get());
        // d/dx of the field x over all points, which each routine's pass reads again.
        const auto x_gradient_error = [&] { return XGradientError(e); };
        const auto one = [](const double*) { return 1.0; };
        // The first pass computes the geometry, the second reads what was kept; both must agree,
        // with integration and gradients taking turns.
        for (int pass = 0; pass < 2; ++pass)
        {
            EXPECT_NEAR(Integrate(e, one), c.volume, 1e-12) << "pass " << pass;
            EXPECT_LT(x_gradient_error(), 1e-12) << "pass " << pass;
        }
        // Stretched in place along x: the measure doubles.
        for (int n = 0; n < e.node_count; ++n)
            e.node_x[n] *= 2.0;
        // Writing node_x directly goes unnoticed by the element, so this call has to follow the
        // change before the next integral.
        e.NodeCoordinatesChanged();
        EXPECT_NEAR(Integrate(e, one), 2.0 * c.volume, 1e-12);
        EXPECT_LT(x_gradient_error(), 1e-12);
        // Moved in the mesh and bound again.
        MeshLib::CNode& node = *t.node_objects[static_cast<std::size_t>(c.moved)];
        // The mesh node never saw the stretching above. Binding again reads the mesh coordinates,
        // so the expected size is 6 for the quadrilateral, not 12.
        node.x = c.to[0];
        node.y = c.to[1];
        node.z = c.to[2];
        e.LoadMeshElement(t.get());
        EXPECT_NEAR(Integrate(e, one), c.moved_volume, 1e-12);
        EXPECT_LT(x_gradient_error(), 1e-12);
    }
}

TEST(ElementKernel, GaussPointCountsByTypeAndConfiguredPointsPerAxis)
{
    struct Case
    {
        MshElemType::type type;
        std::vector<Xyz> nodes;
        int order;
        int configured;  // 0: the default
        int count;
    };
    // Quadrilaterals and hexahedra take the configured count to the power of their dimension: 2
    // gives 4 and 8, the default 3 gives 9 and 27. Lines, triangles, tetrahedra and prisms keep
    // their own number whatever is configured, and the pyramid's depends on the order.
    const Case cases[] = {
        {MshElemType::QUAD, FirstNodes(T::kQuad9Nodes, 4), 1, 0, 9},
        {MshElemType::QUAD, FirstNodes(T::kQuad9Nodes, 4), 1, 2, 4},
        {MshElemType::HEXAHEDRON, FirstNodes(T::kHex20Nodes, 8), 1, 0, 27},
        {MshElemType::HEXAHEDRON, FirstNodes(T::kHex20Nodes, 8), 1, 2, 8},
        {MshElemType::LINE, FirstNodes(T::kLine3Nodes, 2), 1, 3, 2},
        {MshElemType::LINE, FirstNodes(T::kLine3Nodes, 2), 1, 1, 2},
        {MshElemType::PYRAMID, FirstNodes(T::kPyramid13Nodes, 5), 1, 0, 5},
        {MshElemType::PYRAMID, FirstNodes(T::kPyramid13Nodes, 5), 2, 0, 8},
        {MshElemType::PRISM, FirstNodes(T::kPrism15Nodes, 6), 1, 4, 6},
        {MshElemType::TRIANGLE, FirstNodes(T::kTri6Nodes, 3), 1, 2, 3},
        {MshElemType::TETRAHEDRON, FirstNodes(T::kTet10Nodes, 4), 1, 2, 5},
    };
    for (const Case& c : cases)
    {
        const TestElement t = MakeElement(c.type, c.nodes);
        // The order comes from the row while the mesh element stays linear, so the second pyramid
        // row shows that the order alone switches from 5 to 8 points.
        CElement e(32, c.order);
        if (c.configured > 0)
            e.gauss_points_per_axis = c.configured;  // as the process sets it
        e.LoadMeshElement(t.get());
        EXPECT_EQ(e.gauss_point_count, c.count) << c.type << " configured " << c.configured;
    }
}

TEST(ElementKernel, QuadrilateralsKeepTheConfiguredCountInMixedMeshes)
{
    const TestElement tet = MakeElement(MshElemType::TETRAHEDRON, FirstNodes(T::kTet10Nodes, 4));
    const TestElement quad = MakeElement(MshElemType::QUAD, FirstNodes(T::kQuad9Nodes, 4));
    CElement e(32, 1);
    e.SetGaussPointsPerAxis(2);
    e.LoadMeshElement(tet.get());
    // The tetrahedron overwrites the field with its own 5. Unless the configured 2 is remembered
    // separately, the quadrilateral bound next would take 5, a count that ends the run.
    EXPECT_EQ(e.gauss_points_per_axis, 5);
    e.LoadMeshElement(quad.get());
    EXPECT_EQ(e.gauss_points_per_axis, 2);
    EXPECT_EQ(e.gauss_point_count, 4);
}

TEST(ElementKernel, PointsPerAxisOutsideTheRulesEndTheRun)
{
    const TestElement quad = MakeElement(MshElemType::QUAD, FirstNodes(T::kQuad9Nodes, 4));
    CElement e(21, 1);
    // Setting the count is accepted here; the refusal comes when a quadrilateral is bound, so the
    // capture wraps the binding.
    e.SetGaussPointsPerAxis(5);
    const auto r = trx::test::Capture([&] { e.LoadMeshElement(quad.get()); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("$ELE_GAUSS_POINTS"), std::string::npos);
    EXPECT_NE(r.out.find("given 5"), std::string::npos);
}

TEST(ElementKernel, GaussPointIndexing)
{
    // Starting at -1 makes an index that is not written show up.
    int i = -1, j = -1, k = -1;
    const TestElement hex = MakeElement(MshElemType::HEXAHEDRON, FirstNodes(T::kHex20Nodes, 8));
    CElement e(32, 1);
    e.LoadMeshElement(hex.get());
    // The last index runs fastest. Point 14 is in the middle of the first two axes and at the end
    // of the third.
    e.SetGaussPoint(14, i, j, k);  // 14 = 1 * 9 + 1 * 3 + 2
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 1);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(e.unit[2], FiniteElement::GaussLegendrePoint(3, 2));
    EXPECT_EQ(e.GetLocalIndex(1, 1, 2), -1);  // (0, 0, -): no node

    // Prisms: triangle point fastest, then the two axis points.
    const TestElement prism = MakeElement(MshElemType::PRISM, FirstNodes(T::kPrism15Nodes, 6));
    e.LoadMeshElement(prism.get());
    // 4 = 1 * 3 + 1: triangle point 1 on axis point 1. The first two coordinates come from the
    // three-point triangle rule, the third from the two-point line rule.
    e.SetGaussPoint(4, i, j, k);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 1);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(e.unit[0], FiniteElement::TriangleGaussPoint(3, 1, 0));
    EXPECT_EQ(e.unit[1], FiniteElement::TriangleGaussPoint(3, 1, 1));
    EXPECT_EQ(e.unit[2], FiniteElement::GaussLegendrePoint(2, 1));
    // The axis weight does not appear because both weights of the two-point Gauss rule are 1.
    EXPECT_DOUBLE_EQ(e.GetGaussData(4, i, j, k),
                     FiniteElement::TriangleGaussWeight(3, 1) * e.EvaluateJacobian(1));

    const TestElement quad = MakeElement(MshElemType::QUAD, FirstNodes(T::kQuad9Nodes, 4));
    e.LoadMeshElement(quad.get());
    // The 3 x 3 points are numbered like the nodes of the nine-node quadrilateral: corners first,
    // then mid-sides, then the centre.
    EXPECT_EQ(e.GetLocalIndex(1, 1, 0), 8);  // centre of the 3 x 3 rule
    EXPECT_EQ(e.GetLocalIndex(0, 0, 0), 0);
    EXPECT_EQ(e.GetLocalIndex(2, 0, 0), 1);
    EXPECT_EQ(e.GetLocalIndex(1, 2, 0), 6);
}

TEST(ElementKernel, LineOfLengthTwoAndAreaFactors)
{
    TestElement t = MakeElement(MshElemType::LINE, {{0, 0, 0}, {2, 0, 0}});
    CElement e(10, 1);
    e.LoadMeshElement(t.get());
    int i = 0, j = 0, k = 0;
    // Length 2 over a reference length of 2 gives a Jacobian of 1, and each of the two points has
    // weight 1, so together they return the length.
    EXPECT_DOUBLE_EQ(e.GetGaussData(0, i, j, k), 1.0);
    EXPECT_DOUBLE_EQ(e.GetGaussData(1, i, j, k), 1.0);
    // Changed after the binding and without a new one: the cross-section is read from the mesh
    // element at each call, so the weight follows at once.
    t->area = 0.25;
    EXPECT_DOUBLE_EQ(e.GetGaussData(0, i, j, k), 0.25);
}

TEST(ElementKernel, AxisymmetricWeightCarriesTheRadius)
{
    const std::vector<Xyz> nodes = {{2, 0, 0}, {5, 1, 0}, {3, 4, 0}};
    const TestElement t = MakeElement(MshElemType::TRIANGLE, nodes);
    CElement plain(21, 1);
    // The negative code selects the axisymmetric form of the same plane element.
    CElement axisymmetric(-21, 1);
    plain.LoadMeshElement(t.get());
    axisymmetric.LoadMeshElement(t.get());
    int i = 0, j = 0, k = 0;
    for (int g = 0; g < 3; ++g)
    {
        const double w = plain.GetGaussData(g, i, j, k);
        const double r = plain.unit[0];
        const double s = plain.unit[1];
        // The radius is x interpolated with the linear functions from the node values 2, 5 and 3;
        // at (1/6, 1/6) it is 4/3 + 5/6 + 1/2 = 8/3. The weight gains this factor alone, without 2
        // pi.
        const double x = (1 - r - s) * 2 + r * 5 + s * 3;
        EXPECT_NEAR(axisymmetric.GetGaussData(g, i, j, k), w * x, 1e-12);
        EXPECT_NEAR(axisymmetric.radius, x, 1e-12);
    }
}

TEST(ElementKernel, DegenerateElementsEndTheRun)
{
    struct Case
    {
        MshElemType::type type;
        std::vector<Xyz> nodes;
        int code;
        const char* message;
    };
    // Collinear nodes, coplanar nodes and two coincident nodes. Binding them goes through; it is
    // the first request for a Gauss point that computes the determinant and stops.
    const Case cases[] = {
        {MshElemType::TRIANGLE, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 21, "\n*** Jacobian: Det == 0 "},
        {MshElemType::TETRAHEDRON,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
         32,
         "\n*** Jacobian: DetJac == 0 "},
        {MshElemType::LINE, {{1, 0, 0}, {1, 0, 0}}, 10, "\n*** Jacobian: Det == 0 "},
    };
    for (const Case& c : cases)
    {
        const TestElement t = MakeElement(c.type, c.nodes);
        CElement e(c.code, 1);
        e.LoadMeshElement(t.get());
        int i = 0, j = 0, k = 0;
        const auto r = trx::test::Capture([&] { e.GetGaussData(0, i, j, k); });
        EXPECT_EQ(r.exit_code, 1) << c.type;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the output begins with the message.
        EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << r.out;
        // The element is named, with the mesh file.
        EXPECT_NE(r.out.find("\n  element " + std::to_string(t.get()->index) + " (material group"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(".msh\" has no area or volume"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.back(), '\n');
    }
}

TEST(ElementKernel, CoordinateFrames)
{
    struct Case
    {
        int code;
        MshElemType::type type;
        std::vector<Xyz> nodes;
        std::vector<Xyz> frame;  // expected (node_x, node_y, node_z)
    };
    // Code 11 swaps x and y, 12 swaps x and z, and 22 swaps y and z, so that the model's own axes
    // come first. The line in 3-D has the direction (1, 2, 2) and length 3, which becomes its
    // local x.
    const Case cases[] = {
        {11, MshElemType::LINE, {{5, 1, 7}, {5, 3, 7}}, {{1, 5, 7}, {3, 5, 7}}},
        {12, MshElemType::LINE, {{5, 1, 7}, {5, 1, 9}}, {{7, 1, 5}, {9, 1, 5}}},
        {10, MshElemType::LINE, {{1, 2, 3}, {4, 2, 3}}, {{1, 2, 3}, {4, 2, 3}}},
        {22,
         MshElemType::TRIANGLE,
         {{0, 1, 2}, {3, 1, 2}, {0, 1, 5}},
         {{0, 2, 1}, {3, 2, 1}, {0, 5, 1}}},
        // A line in 3-D: distance along it from node 0, the global z kept.
        {32, MshElemType::LINE, {{1, 1, 1}, {2, 3, 3}}, {{0, 0, 1}, {3, 0, 3}}},
    };
    for (const Case& c : cases)
    {
        const TestElement t = MakeElement(c.type, c.nodes);
        CElement e(c.code, 1);
        e.LoadMeshElement(t.get());
        for (std::size_t n = 0; n < c.frame.size(); ++n)
        {
            EXPECT_NEAR(e.node_x[n], c.frame[n][0], 1e-14) << c.code << " node " << n;
            EXPECT_NEAR(e.node_y[n], c.frame[n][1], 1e-14) << c.code << " node " << n;
            EXPECT_NEAR(e.node_z[n], c.frame[n][2], 1e-14) << c.code << " node " << n;
        }
        // With the second argument true the element keeps the global coordinates instead of
        // turning them into its own frame.
        e.LoadMeshElement(t.get(), true);
        EXPECT_EQ(e.node_x[1], c.nodes[1][0]);
        EXPECT_EQ(e.node_y[1], c.nodes[1][1]);
        EXPECT_EQ(e.node_z[1], c.nodes[1][2]);
    }
}

TEST(ElementKernel, GradientsOfEmbeddedElements)
{
    // A line of length 5 in a 2-D model: two components along (3, 4) / 5.
    const TestElement line = MakeElement(MshElemType::LINE, {{1, 1, 0}, {4, 5, 0}});
    CElement e(21, 1);
    e.LoadMeshElement(line.get());
    int i = 0, j = 0, k = 0;
    // Half the length 5, since the two points share it equally.
    EXPECT_NEAR(e.GetGaussData(0, i, j, k), 2.5, 1e-14);
    e.GlobalShapeGradients(1);
    // dN/ds is -1/5 at node 0; times the direction (3/5, 4/5) this is (-0.12, -0.16). With two
    // nodes per axis, entries 0 and 1 are d/dx and 2 and 3 are d/dy.
    EXPECT_NEAR(e.dshape[0], -0.12, 1e-14);
    EXPECT_NEAR(e.dshape[2], -0.16, 1e-14);
    EXPECT_NEAR(e.dshape[1], 0.12, 1e-14);
    EXPECT_NEAR(e.dshape[3], 0.16, 1e-14);

    // A triangle in the tilted plane z = x of a 3-D model recovers the
    // in-plane gradient of a linear field, and its area.
    const std::vector<Xyz> nodes = {{0, 0, 0}, {2, 0, 2}, {0, 3, 0}};
    const TestElement tri = MakeElement(MshElemType::TRIANGLE, nodes);
    CElement f(32, 1);
    f.LoadMeshElement(tri.get());
    double area = 0.0;
    for (int g = 0; g < 3; ++g)
        area += f.GetGaussData(g, i, j, k);
    // The edges (2, 0, 2) and (0, 3, 0) are perpendicular with lengths sqrt(8) and 3.
    EXPECT_NEAR(area, 0.5 * 3.0 * std::sqrt(8.0), 1e-12);
    f.GlobalShapeGradients(1);
    // The plane's normal is (1, 0, -1) and its product with this vector is 0. A component along
    // the normal would leave the node values unchanged and could not be recovered.
    const double grad[3] = {0.5, -2.0, 0.5};  // lies in the plane
    for (int axis = 0; axis < 3; ++axis)
    {
        double sum = 0.0;
        for (int n = 0; n < 3; ++n)
            sum += f.dshape[axis * 3 + n] *
                   (grad[0] * nodes[n][0] + grad[1] * nodes[n][1] + grad[2] * nodes[n][2]);
        EXPECT_NEAR(sum, grad[axis], 1e-12) << axis;
    }
}

TEST(ElementKernel, ConfigNumericsTable)
{
    struct Row
    {
        int type;
        int dimension;
        int per_axis;
        int count;
        int extrapolation;
        FiniteElement::ShapeRoutine shape;
        FiniteElement::ShapeRoutine shape_hq;
    };
    using namespace FiniteElement;
    // For quadrilaterals and hexahedra the count is a power of the points per axis; triangle,
    // tetrahedron and pyramid hold their total in both columns, and the prism has 3 x 2 points.
    // The pyramid must stay last, because the checks after the loop expect its settings to be
    // still in place.
    const Row rows[] = {{1, 1, 2, 2, 0, ShapeFunctionLine, ShapeFunctionLine3},
                        {2, 2, 3, 9, 0, ShapeFunctionQuad, ShapeFunctionQuad9},
                        {3, 3, 3, 27, 0, ShapeFunctionHex, ShapeFunctionHex20},
                        {4, 2, 3, 3, 0, ShapeFunctionTri, ShapeFunctionTri6},
                        {5, 3, 5, 5, 0, ShapeFunctionTet, ShapeFunctionTet10},
                        {6, 3, 3, 6, 2, ShapeFunctionPrism, ShapeFunctionPrism15},
                        {7, 3, 5, 5, 2, ShapeFunctionPyramid, ShapeFunctionPyramid13}};
    CElement e(32, 1);
    for (const Row& r : rows)
    {
        e.ConfigNumerics(r.type);
        EXPECT_EQ(e.element_dimension, r.dimension) << r.type;
        EXPECT_EQ(e.gauss_points_per_axis, r.per_axis) << r.type;
        EXPECT_EQ(e.gauss_point_count, r.count) << r.type;
        EXPECT_EQ(e.extrapolation_method, r.extrapolation) << r.type;
        EXPECT_EQ(e.shape_function, r.shape) << r.type;
        EXPECT_EQ(e.shape_function_hq, r.shape_hq) << r.type;
    }
    // A type that is not known is reported on the error stream and the run goes on with the
    // previous configuration untouched, here the pyramid's.
    const auto invalid = trx::test::Capture([&] { e.ConfigNumerics(-1); });
    EXPECT_EQ(invalid.err, "[CElement::ConfigNumerics] invalid element type\n");
    const auto unknown = trx::test::Capture([&] { e.ConfigNumerics(9); });
    EXPECT_EQ(unknown.err, "[CElement::ConfigNumerics] unknown element type\n");
    EXPECT_EQ(e.element_dimension, 3);
    EXPECT_EQ(e.gauss_point_count, 5);
    EXPECT_EQ(e.shape_function, ShapeFunctionPyramid);
    EXPECT_FALSE(invalid.exit_code.has_value());
}

TEST(ElementKernel, UnknownTypesAreReportedAndGiveNothing)
{
    TestElement t = MakeElement(MshElemType::TETRAHEDRON, FirstNodes(T::kTet10Nodes, 4));
    CElement e(32, 1);
    e.LoadMeshElement(t.get());
    // Changed after a valid binding, so the element still holds a tetrahedron's settings and each
    // routine has to look at the type itself.
    t->elem_type = MshElemType::INVALID;
    const auto r = trx::test::Capture([&] { e.LoadMeshElement(t.get()); });
    EXPECT_EQ(r.err, "[CElement::ConfigNumerics] invalid element type\n");
    int i = 0, j = 0, k = 0;
    // Starts away from the expected 0, so the result must really have been returned. The index
    // below starts at 0 for the same reason, against an expected -1.
    double w = 1.0;
    const auto g = trx::test::Capture([&] { w = e.GetGaussData(0, i, j, k); });
    EXPECT_EQ(w, 0.0);
    EXPECT_EQ(g.err, "CElement::GetGaussData invalid mesh element type given\n");
    const auto s = trx::test::Capture([&] { e.SetGaussPoint(0, i, j, k); });
    EXPECT_EQ(s.err, "CElement::SetGaussPoint invalid mesh element type given\n");
    int index = 0;
    const auto l = trx::test::Capture([&] { index = e.GetLocalIndex(0, 0, 0); });
    EXPECT_EQ(index, -1);
    EXPECT_EQ(l.err, "CElement::GetLocalIndex invalid mesh element type given\n");
}

TEST(ElementKernel, InterpolationAndAveragesOfProcessValues)
{
    trx::test::FreshModel scope;
    CQVProcess* p = scope.Add(ProcessType::LIQUID_FLOW, {"PRESSURE1"});
    // One value slot for three nodes. On the reference triangle these values are the field 1 + r +
    // 2s, with the mean 2.
    p->node_values.assign(1, {1.0, 2.0, 3.0});
    const TestElement t = MakeElement(MshElemType::TRIANGLE, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    CElement e(21, 1);
    e.LoadMeshElement(t.get());
    EXPECT_DOUBLE_EQ(e.AverageNodeValues(0, p), 2.0);
    int i = 0, j = 0, k = 0;
    e.GetGaussData(1, i, j, k);
    // Interpolation reads the shape values of the current point, so they are evaluated after
    // GetGaussData has moved there.
    e.EvaluateShapeFunctions(1);
    // The field 1 + r + 2 s at the point.
    const double expected = 1.0 + e.unit[0] + 2.0 * e.unit[1];
    EXPECT_NEAR(e.InterpolateProcessVariable(0, p, 1), expected, 1e-14);
    EXPECT_NEAR(e.InterpolateNodeVariable(p, 0), expected, 1e-14);
    // With a single non-zero node value the result shows one shape function on its own.
    const double values[3] = {4.0, 0.0, 0.0};
    EXPECT_NEAR(e.InterpolateNodalValues(values, 1), 4.0 * e.shape[0], 1e-14);

    const auto r = trx::test::Capture([&] { e.InterpolateProcessVariable(-2, p, 1); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("LIQUID_FLOW"), std::string::npos);
}

TEST(ElementKernel, FaceIntegrationOfAConstant)
{
    struct Case
    {
        MshElemType::type type;
        std::vector<Xyz> nodes;
        bool quadratic;
        std::vector<double> shares;  // of v x measure per node
    };
    const double third = 1.0 / 3.0;
    const Case cases[] = {
        {MshElemType::LINE, {{0, 0, 0}, {3, 0, 0}}, false, {0.5, 0.5}},
        {MshElemType::LINE, {{0, 0, 0}, {3, 0, 0}, {1.5, 0, 0}}, true, {1.0 / 6, 1.0 / 6, 2 * third}},
        {MshElemType::TRIANGLE, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, false, {third, third, third}},
        {MshElemType::QUAD, {{2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}}, false, {0.25, 0.25, 0.25, 0.25}},
        // The 8-node functions: corners -1/12, mid-sides 1/3.
        {MshElemType::QUAD,
         {{2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}, {1, 2, 0}, {0, 1, 0}, {1, 0, 0}, {2, 1, 0}},
         true,
         {-1.0 / 12, -1.0 / 12, -1.0 / 12, -1.0 / 12, third, third, third, third}},
    };
    constexpr double v = 6.0;
    for (const Case& c : cases)
    {
        TestElement t = MakeElement(c.type, c.nodes);
        if (c.quadratic)
        {
            // Face elements carry 8 quadratic nodes on a quadrilateral.
            t->setElementProperties(c.type, true);
            // The flag and the longer node list replace what MakeElement set up for a linear
            // element; without them the mid-side nodes would not be part of the face.
            t->quadratic = true;
            std::vector<MeshLib::CNode*> list;
            for (auto& n : t.node_objects)
                list.push_back(n.get());
            t->SetNodes(list, true);
        }
        CElement e(32, 1);
        e.LoadMeshElement(t.get(), true);
        e.SetOrder(c.quadratic ? 2 : 1);
        std::vector<double> values(c.shares.size(), v);
        // The node values go in and the integrals come out in the same array. For the quadratic
        // quadrilateral of area 4 with v = 6, each corner becomes -2 and each mid-side 8, together
        // 24 = v times area.
        e.FaceIntegration(values.data());
        for (std::size_t n = 0; n < c.shares.size(); ++n)
            EXPECT_NEAR(values[n], v * t->volume * c.shares[n], 1e-11) << c.type << " node " << n;
        if (c.quadratic && c.type == MshElemType::QUAD)
        {
            // The face used the 8-node functions; binding again must bring back the 9-node ones,
            // or later integrals over the element would run with the face's functions.
            EXPECT_EQ(e.shape_function_hq, FiniteElement::ShapeFunctionQuad8);
            e.LoadMeshElement(t.get());
            EXPECT_EQ(e.shape_function_hq, FiniteElement::ShapeFunctionQuad9);
        }
    }
}

TEST(ElementKernel, CentreAndExtrapolationPoints)
{
    CElement e(32, 1);
    // The outer points of the three-point rule lie at 0.7746, so a node at 1 lies at about 1.291
    // in a frame where those points are at 1.
    const double x = 1.0 / 0.774596669241483;
    struct Case
    {
        int type;
        int node;  // -1: the centre
        Xyz unit;
    };
    // The simplex rows follow from shifting and scaling. Triangle node 1 at (1, 0) gives ((1 -
    // 1/6) / (1/2), (0 - 1/6) / (1/2)) = (5/3, -1/3), and tetrahedron node 3 at (0, 0, 1) gives
    // 2.5 along its axis and -0.5 along the others.
    const Case cases[] = {
        {4, -1, {0.3333333333333333, 0.3333333333333333, 0}},
        {5, -1, {0.25, 0.25, 0.25}},
        {6, -1, {0.3333333333333333, 0.3333333333333333, 0}},
        {3, -1, {0, 0, 0}},
        {2, 1, {-x, x, 0}},
        {3, 6, {-x, -x, -x}},
        {3, 3, {x, -x, x}},
        // The simplices: the nodes in the frame of the Gauss points (the
        // triangle's spaced 1/2 from (1/6, 1/6), the tetrahedron's points 1
        // to 4 spaced 1/3 from (1/6, 1/6, 1/6)).
        {4, 1, {5.0 / 3, -1.0 / 3, 0}},
        {4, 0, {-1.0 / 3, -1.0 / 3, 0}},
        {5, 3, {-0.5, -0.5, 2.5}},
        {5, 0, {-0.5, -0.5, -0.5}},
        {7, 4, {0, 0, 0.4}},
        {6, 2, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        e.ConfigNumerics(c.type);
        // The marker 9 exposes a coordinate that should have been set but was not.
        e.unit[0] = e.unit[1] = e.unit[2] = 9.0;
        // The caller stores the scale; it depends on the type and rule just configured, so it is
        // taken anew before each extrapolation point.
        e.extrapolation_scale = e.ExtrapolationScale();
        if (c.node < 0)
            e.SetCenterPoint();
        else
            e.SetExtrapolationPoint(c.node);
        // Extrapolation points of 2-D types set r and s only.
        const int set = c.node >= 0 && e.element_dimension == 2 ? 2 : 3;
        for (int k = 0; k < set; ++k)
            EXPECT_NEAR(e.unit[k], c.unit[k], 1e-14) << c.type << " node " << c.node << " " << k;
    }
    e.ConfigNumerics(4);
    EXPECT_EQ(e.ExtrapolationScale(), 0.0);
    // A line's end nodes in the frame of its two Gauss points (+-1/sqrt 3).
    e.ConfigNumerics(1);
    e.SetExtrapolationPoint(0);
    EXPECT_NEAR(std::fabs(e.unit[0]), std::sqrt(3.0), 1e-12);
    // The product is +1 only if node 0 lies on the same side as Gauss point 0, which the absolute
    // value above does not tell.
    EXPECT_NEAR(e.unit[0] * FiniteElement::GaussLegendrePoint(2, 0), 1.0, 1e-12);
    // The 6 lies beyond the line's two points and must not count; including it would give 3
    // instead of 1.5.
    const double values[3] = {1.0, 2.0, 6.0};
    EXPECT_DOUBLE_EQ(e.AverageGaussValues(values), 1.5);  // a line's 2 points
}

TEST(ElementKernel, ExtrapolationFromTwoByTwoGaussPointsReachesTheCorners)
{
    // Gauss values of a bilinear field, put at the corners GetLocalIndex
    // names and interpolated at the extrapolation points, give the field at
    // the element's nodes.
    const TestElement t = MakeElement(MshElemType::QUAD, FirstNodes(T::kQuad9Nodes, 4));
    CElement e(21, 1);
    e.SetGaussPointsPerAxis(2);
    e.LoadMeshElement(t.get());
    const auto field = [](double r, double s) { return 1.0 + 2.0 * r - s + 0.5 * r * s; };
    double at_corner[4] = {};
    int i = 0, j = 0, k = 0;
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        e.SetGaussPoint(g, i, j, k);
        // GetLocalIndex names the corner nearest to each Gauss point, so the value lands where the
        // shape functions expect that corner's value. Storing by g instead could assign values to
        // the wrong corners.
        at_corner[e.GetLocalIndex(i, j, k)] = field(e.unit[0], e.unit[1]);
    }
    e.extrapolation_scale = e.ExtrapolationScale();
    // The Gauss points lie at 1/sqrt(3), so the real corners are at sqrt(3) once those points are
    // taken as the corners.
    EXPECT_NEAR(e.extrapolation_scale, std::sqrt(3.0), 1e-14);
    for (int node = 0; node < 4; ++node)
    {
        e.SetExtrapolationPoint(node);
        e.EvaluateShapeFunctions(1);
        const double r = T::kQuad9Nodes[node][0];
        const double s = T::kQuad9Nodes[node][1];
        // Scaling r and s keeps the field bilinear, so four values fix it and the result is exact
        // even outside the square of Gauss points. At the corner (-1, 1) it is 1 - 2 - 1 - 0.5 =
        // -2.5.
        EXPECT_NEAR(e.InterpolateNodalValues(at_corner, 1), field(r, s), 1e-12) << node;
    }
}

TEST(ElementKernel, TabulatedShapeValuesNeverServeAnotherType)
{
    // The hexahedron's centre Gauss point (0, 0, 0) is also the centre of a
    // pyramid: its values there must be the pyramid's.
    const TestElement hex = MakeElement(MshElemType::HEXAHEDRON, FirstNodes(T::kHex20Nodes, 8));
    const TestElement pyramid =
        MakeElement(MshElemType::PYRAMID, FirstNodes(T::kPyramid13Nodes, 5));
    CElement e(32, 1);
    e.LoadMeshElement(hex.get());
    int i = 0, j = 0, k = 0;
    // 13 = 1 * 9 + 1 * 3 + 1, the middle point on each axis.
    e.SetGaussPoint(13, i, j, k);
    e.EvaluateShapeFunctions(1);
    EXPECT_DOUBLE_EQ(e.shape[0], 0.125);
    e.LoadMeshElement(pyramid.get());
    e.SetCenterPoint();
    e.EvaluateShapeFunctions(1);
    EXPECT_DOUBLE_EQ(e.shape[0], 0.125);
    // Entry 0 is 0.125 for both types, so this one decides: the hexahedron would give 0.125, the
    // pyramid's apex function gives 0.5, and the five values sum to 1.
    EXPECT_DOUBLE_EQ(e.shape[4], 0.5);
    e.EvaluateJacobian(1);
    // 14 = 2 * 5 + 4, the third axis and node 4. EvaluateJacobian leaves derivatives in reference
    // coordinates here, as GlobalShapeGradients has not been called.
    EXPECT_DOUBLE_EQ(e.dshape[14], 0.5);  // d N4 / dt of the pyramid
}
}  // namespace

// A simplex's first loop over the elements keeps no store (a steady model's only loop would write
// blocks nobody reads again); the loop that comes round to the first element again makes it, and
// from then on the elements read what was kept. Triangles (0,0) (1,0) (0,1), area 1/2, and
// (1,0) (3,0) (0,1), area 1; node 3 then moves to (5,0): area 2.
TEST(ElementKernel, SimplicesKeepTheirGeometryFromTheSecondLoopOn)
{
    std::unique_ptr<CFEMesh> mesh =
        trx::test::BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 0, 0}},
                             {{MshElemType::TRIANGLE, {0, 1, 2}}, {MshElemType::TRIANGLE, {1, 3, 2}}});
    // Declared after the mesh and so destroyed before it: the process holds a plain pointer to the
    // mesh.
    trx::test::FreshModel scope;
    CQVProcess* p = scope.Add(ProcessType::GROUNDWATER_FLOW);
    p->mesh = mesh.get();
    CElement e(mesh->coordinate_system, 1);
    e.process = p;
    // Each call binds anew, as an assembly loop does, so it shows what survives from one binding
    // to the next.
    const auto area = [&](int element)
    {
        e.LoadMeshElement(mesh->elements[static_cast<std::size_t>(element)]);
        return Integrate(e, [](const double*) { return 1.0; });
    };
    for (int loop = 0; loop < 2; ++loop)
    {
        EXPECT_NEAR(area(0), 0.5, 1e-12);
        EXPECT_NEAR(area(1), 1.0, 1e-12);
        // No store after loop 0, one after loop 1, so the loop number is itself the expected
        // count.
        EXPECT_EQ(mesh->geometry_stores.size(), static_cast<std::size_t>(loop)) << loop;
    }
    ASSERT_EQ(mesh->geometry_stores.size(), 1u);
    const MeshLib::ElementGeometryStore& store = *mesh->geometry_stores[0];
    EXPECT_NE(store.Known(0), 0);
    EXPECT_NE(store.Known(1), 0);

    // Kept: a move nobody was told of is not seen; told, it is.
    mesh->nodes[3]->x = 5.0;
    // Still the old area: a new binding alone does not reveal that a mesh node has moved once the
    // geometry is kept.
    EXPECT_NEAR(area(1), 1.0, 1e-12);
    // Drops element 1 alone. Its corners are now (1, 0), (5, 0) and (0, 1), half of 4 * 1.
    mesh->ForgetElementGeometry(1);
    EXPECT_NEAR(area(1), 2.0, 1e-12);
    EXPECT_NEAR(area(0), 0.5, 1e-12);
}

// The geometry of a mesh's elements is kept in the mesh for every element object of the process,
// across bindings, and computed again only for the elements whose nodes moved. Two unit squares
// share the side x = 1; node 4, (2, 0), belongs to the second only and moves to (3, 0): a trapezoid
// of area 1.5.
TEST(ElementKernel, KeptGeometryIsSharedAndRefreshedOnlyWhereNodesMoved)
{
    std::unique_ptr<CFEMesh> mesh = trx::test::BuildMesh(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
        {{MshElemType::QUAD, {0, 1, 2, 3}}, {MshElemType::QUAD, {1, 4, 5, 2}}});
    trx::test::FreshModel scope;
    CQVProcess* p = scope.Add(ProcessType::GROUNDWATER_FLOW);
    p->mesh = mesh.get();
    CElement a(mesh->coordinate_system, 1);
    CElement b(mesh->coordinate_system, 1);
    // Both objects get the same process and the same 2 x 2 rule, so what one keeps fits the points
    // the other integrates with.
    for (CElement* e : {&a, &b})
    {
        e->process = p;
        e->SetGaussPointsPerAxis(2);
    }
    const auto one = [](const double*) { return 1.0; };
    const auto area = [&](CElement& e, int element)
    {
        e.LoadMeshElement(mesh->elements[static_cast<std::size_t>(element)]);
        return Integrate(e, one);
    };
    EXPECT_NEAR(area(a, 0), 1.0, 1e-14);
    EXPECT_NEAR(area(a, 1), 1.0, 1e-14);
    // Unlike the triangles above, quadrilaterals make their store in the first loop.
    ASSERT_EQ(mesh->geometry_stores.size(), 1u);
    MeshLib::ElementGeometryStore& store = *mesh->geometry_stores[0];
    EXPECT_NE(store.Known(0), 0);
    EXPECT_NE(store.Known(1), 0);

    // A node moved without a word: the other object still reads what was kept.
    mesh->nodes[4]->x = 3.0;
    // Object b has not bound this element before, so the old area can only come from what a left
    // in the store.
    EXPECT_NEAR(area(b, 1), 1.0, 1e-14);
    // Told: only the second square is computed again, by whichever object binds it.
    std::vector<bool> moved(mesh->nodes.size(), false);
    // One flag per mesh node. Node 4 is a corner of the second square only, so the first keeps its
    // entry.
    moved[4] = true;
    mesh->ForgetGeometryOfMovedNodes(moved);
    EXPECT_NE(store.Known(0), 0);
    EXPECT_EQ(store.Known(1), 0);
    EXPECT_NEAR(area(b, 1), 1.5, 1e-14);
    // Object a reads the area b has just computed, which shows that the refreshed entry is shared
    // too.
    EXPECT_NEAR(area(a, 1), 1.5, 1e-14);
    EXPECT_NEAR(area(a, 0), 1.0, 1e-14);
    // d/dx of the field x at every point of the trapezoid.
    b.LoadMeshElement(mesh->elements[1]);
    EXPECT_LT(XGradientError(b), 1e-13);

    // Coordinates changed in place: the binding computes its own, the store forgets the element.
    a.LoadMeshElement(mesh->elements[0]);
    for (int n = 0; n < a.node_count; ++n)
        a.node_x[n] *= 2.0;
    // The element's coordinates now differ from the mesh's. Its entry is dropped rather than
    // overwritten, so the stretched geometry stays private to this binding.
    a.NodeCoordinatesChanged();
    EXPECT_NEAR(Integrate(a, one), 2.0, 1e-14);
    EXPECT_EQ(store.Known(0), 0);
    EXPECT_NE(store.Known(1), 0);
    // Object b computes from the mesh nodes, which never moved here, and gets 1 rather than the 2
    // that a sees.
    EXPECT_NEAR(area(b, 0), 1.0, 1e-14);
}
